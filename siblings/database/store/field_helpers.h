// Small helpers for filling the records' fields (for_each_entry, which
// hosts use too, is in process_store.h).
#ifndef ZEP_FIELD_HELPERS_H
#define ZEP_FIELD_HELPERS_H

#include "process_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zep_store {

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

// Gathers keys, each once, without keeping every key: a key equal to the
// one before it, the common case of runs of subgroups and values, costs a
// comparison, any other a look-up in the set of the keys seen.
class DistinctKeys {
public:
    void add(int32_t key)
    {
        if (!seen_.empty() && key == last_) {
            return;
        }
        last_ = key;
        seen_.insert(key);
    }

    // The keys in ascending order.
    std::vector<int32_t> ascending() const
    {
        std::vector<int32_t> keys(seen_.begin(), seen_.end());
        std::sort(keys.begin(), keys.end());
        return keys;
    }

private:
    std::unordered_set<int32_t> seen_;
    int32_t last_ = 0;
};

} // namespace zep_store

#endif
