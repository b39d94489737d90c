/* The global heap of the working blocks where the system has none: every
 * block is movable and zero-filled, whatever the flags ask. A handle names a
 * block's record, which stays where it is while the bytes behind it move on
 * a resize. A resize of a locked block is refused (its address must stay
 * valid), as is any block larger than the largest size a working block can
 * be asked for. Handles are trusted as they come, as the system's are. */
#include "host/windows_services.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct PortableBlock {
    unsigned char *bytes;
    size_t size;
    int32_t lock_count;
};

/* Working blocks are sized by signed 32-bit counts. */
constexpr size_t largest_block = INT32_MAX;

PortableBlock *portable_block(HGLOBAL handle) { return static_cast<PortableBlock *>(handle); }

/* At least one byte, so that an empty block still has an address. */
size_t storage_size(size_t bytes) { return bytes == 0 ? 1 : bytes; }

} // namespace

extern "C" HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes)
{
    static_cast<void>(flags);
    if (bytes > largest_block) {
        return nullptr;
    }
    auto *block = new (std::nothrow) PortableBlock{nullptr, bytes, 0};
    if (block == nullptr) {
        return nullptr;
    }
    block->bytes = static_cast<unsigned char *>(std::calloc(storage_size(bytes), 1));
    if (block->bytes == nullptr) {
        delete block;
        return nullptr;
    }
    return block;
}

extern "C" HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, uint32_t flags)
{
    static_cast<void>(flags);
    PortableBlock *block = portable_block(handle);
    if (block->lock_count != 0 || bytes > largest_block) {
        return nullptr;
    }
    /* realloc keeps the old bytes where they are when it fails. */
    void *moved = std::realloc(block->bytes, storage_size(bytes));
    if (moved == nullptr) {
        return nullptr;
    }
    block->bytes = static_cast<unsigned char *>(moved);
    if (bytes > block->size) {
        std::memset(block->bytes + block->size, 0, bytes - block->size);
    }
    block->size = bytes;
    return block;
}

extern "C" void *GlobalLock(HGLOBAL handle)
{
    PortableBlock *block = portable_block(handle);
    ++block->lock_count;
    return block->bytes;
}

/* Nonzero while the block stays locked, 0 once it is not. */
extern "C" int32_t GlobalUnlock(HGLOBAL handle)
{
    PortableBlock *block = portable_block(handle);
    if (block->lock_count > 0) {
        --block->lock_count;
    }
    return block->lock_count > 0 ? 1 : 0;
}

/* Null once the block is released. */
extern "C" HGLOBAL GlobalFree(HGLOBAL handle)
{
    PortableBlock *block = portable_block(handle);
    if (block != nullptr) {
        std::free(block->bytes);
        delete block;
    }
    return nullptr;
}
