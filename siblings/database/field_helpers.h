// Small helpers for filling the records' fields.
#ifndef ZEP_FIELD_HELPERS_H
#define ZEP_FIELD_HELPERS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zep_store
{

// Copies `text` into a field of `size` bytes, NUL-terminated, cut to fit.
inline void put_text(char *field, size_t size, std::string_view text)
{
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

// The keys in ascending order, each once.
inline std::vector<int32_t> ascending_distinct(std::vector<int32_t> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Copies up to `capacity` entries, from entries[first] on, into `buffer`;
// returns how many it copied. Nothing is copied into a null buffer.
template <typename Entry>
int32_t copy_entries(const std::vector<Entry> &entries, size_t first, void *buffer,
                     int32_t capacity)
{
    if (buffer == nullptr || capacity <= 0 || first >= entries.size()) {
        return 0;
    }
    size_t count = std::min(entries.size() - first, static_cast<size_t>(capacity));
    std::memcpy(buffer, entries.data() + first, count * sizeof(Entry));
    return static_cast<int32_t>(count);
}

// Copies `count` entries in from the caller's memory (none when count <= 0).
template <typename Entry>
std::vector<Entry> read_entries(const void *entries, int32_t count)
{
    std::vector<Entry> copies(static_cast<size_t>(std::max(count, 0)));
    if (!copies.empty()) {
        std::memcpy(copies.data(), entries, copies.size() * sizeof(Entry));
    }
    return copies;
}

} // namespace zep_store

#endif
