#include "trend/working_block.h"

#include <cstddef>

namespace {

/* Every working block is movable and zero-filled from the start. */
constexpr auto new_block_flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
/* What a resized block gains reads 0. */
constexpr auto resize_flags = GMEM_ZEROINIT;

} // namespace

int32_t trd_block_alloc(HGLOBAL &handle, void *&address, int32_t bytes)
{
    trd_block_free(handle);
    /* A negative size is no block at all: refused like an allocation that
     * fails, without asking the heap for a size it would misread. */
    handle = bytes < 0 ? nullptr : GlobalAlloc(new_block_flags, static_cast<size_t>(bytes));
    if (handle == nullptr) {
        return 0;
    }
    address = GlobalLock(handle);
    return 1;
}

int32_t trd_block_resize(HGLOBAL &handle, void *&address, int32_t bytes)
{
    if (handle == nullptr) {
        return trd_block_alloc(handle, address, bytes);
    }
    /* A negative size fails like a refused resize; the block stays locked
     * where it is. */
    if (bytes < 0) {
        return 0;
    }
    /* Unlocked, the block may move while it is resized. */
    GlobalUnlock(handle);
    int32_t resized = 0;
    if (HGLOBAL moved = GlobalReAlloc(handle, static_cast<size_t>(bytes), resize_flags)) {
        handle = moved;
        resized = 1;
    }
    address = GlobalLock(handle);
    return resized;
}

int32_t trd_block_free(HGLOBAL &handle)
{
    if (handle != nullptr) {
        GlobalUnlock(handle);
        handle = GlobalFree(handle);
    }
    return 1;
}
