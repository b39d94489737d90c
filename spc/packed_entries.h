// Reading the entries that a selection hands out, at 4-byte packing where
// the caller's buffer need not be aligned for them.
#ifndef ZEPTREND_SPC_PACKED_ENTRIES_H
#define ZEPTREND_SPC_PACKED_ENTRIES_H

#include <cstdint>
#include <cstring>

namespace zeptrend::spc {

// Calls `visit` with a copy of each of the `count` entries at `entries`, in
// order (none when count <= 0).
template <typename Entry, typename Visit>
void for_each_entry(const void *entries, std::int32_t count, Visit &&visit)
{
    const auto *bytes = static_cast<const unsigned char *>(entries);
    for (std::int32_t index = 0; index < count; ++index) {
        Entry entry;
        std::memcpy(&entry, bytes + sizeof(Entry) * static_cast<std::size_t>(index), sizeof entry);
        visit(entry);
    }
}

} // namespace zeptrend::spc

#endif
