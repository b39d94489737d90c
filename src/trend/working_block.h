#ifndef TRD_WORKING_BLOCK_H
#define TRD_WORKING_BLOCK_H

#include "host/windows_services.h"

#include <cstdint>

/* A working block: a movable, zero-filled block of the global heap, held as
 * a handle slot (0: no block) and the address at which it is locked. The
 * slots belong to the caller; both start at 0. */

/* Frees a block the handle slot holds, then allocates a fresh zero-filled
 * block of `bytes` and locks it. 1 on success; 0 when the allocation failed,
 * with the handle slot 0 and the address slot as it was. A negative size
 * fails so, without asking the heap. */
int32_t trd_block_alloc(HGLOBAL &handle, void *&address, int32_t bytes);

/* Resizes the block to `bytes` (trd_block_alloc when there is none); what a
 * growing block gains reads 0. 1 when the block now has the new size; 0 when
 * it failed, and the old block is kept unchanged. The address slot is valid
 * for the block held afterwards in either case. A negative size fails so,
 * without asking the heap. */
int32_t trd_block_resize(HGLOBAL &handle, void *&address, int32_t bytes);

/* Unlocks and frees a block the handle slot holds; always 1. The address
 * slot is not touched. */
int32_t trd_block_free(HGLOBAL &handle);

#endif
