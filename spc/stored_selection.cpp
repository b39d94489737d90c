#include "stored_selection.h"

#include "spc_errors.h"

#include "trend_rules.h"

#include <algorithm>
#include <cstring>

namespace zeptrend::spc {

namespace {

// Entries fetched per call: a block of each kind is all that is in memory.
constexpr int32_t block_entries = 4096;

// Ends the selection however the reading ends.
struct SelectionGuard {
    ~SelectionGuard() { EndSelection(); }
};

// The entries of one kind, fetched a block at a time in selection order and
// read by their index in the selection, which only moves forward.
template <typename Entry, int32_t kind>
class EntryWindow {
public:
    explicit EntryWindow(int32_t size) : size_(size) {}

    // The entry at `index`, or null when the selection has none there (or it
    // lies behind the block in memory).
    const Entry *at(int32_t index)
    {
        while (index >= first_ + static_cast<int32_t>(entries_.size()) && !done_) {
            fetch();
        }
        if (index < first_ || index >= first_ + static_cast<int32_t>(entries_.size())) {
            return nullptr;
        }
        return &entries_[static_cast<std::size_t>(index - first_)];
    }

private:
    void fetch()
    {
        first_ += static_cast<int32_t>(entries_.size());
        const int32_t wanted = std::min(block_entries, size_ - first_);
        entries_.resize(static_cast<std::size_t>(std::max(wanted, 0)));
        const int32_t got = wanted <= 0 ? 0 : FetchSelectedEntries(entries_.data(), wanted, kind);
        if (got < 0) {
            throw StoreError(GetStoreError());
        }
        entries_.resize(static_cast<std::size_t>(std::min(got, wanted)));
        done_ = got < block_entries;
    }

    int32_t size_;
    int32_t first_ = 0;
    std::vector<Entry> entries_;
    bool done_ = false;
};

} // namespace

bool passes_value_filter(const PROCESS_CHARACTERISTIC_RECORD &characteristic, double value)
{
    return olmtrd_value_accepted(characteristic.characteristic_flags, characteristic.upper_bound,
                                 characteristic.lower_bound, value) != 0;
}

void for_each_stored_subgroup(const OpenStore &store,
                              const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                              StoredValues which,
                              const std::function<bool(const StoredSubgroup &)> &visit)
{
    const SelectionGuard guard;
    // 0 as the second selector takes every subgroup, as the trend command's
    // extraction does; the result sizes both kinds of entries.
    const int32_t size = SelectStoredData(0, store.source(), characteristic.characteristic_id, 0,
                                          PROCESS_SELECT_SUBGROUPS_WITH_VALUES);
    if (size < 0) {
        throw StoreError(GetStoreError());
    }
    EntryWindow<PROCESS_SUBGROUP_ENTRY, PROCESS_ENTRY_SUBGROUPS> subgroups(size);
    EntryWindow<PROCESS_VALUE_ENTRY, PROCESS_ENTRY_VALUES> values(size);
    StoredSubgroup subgroup;
    for (int32_t i = 0; const PROCESS_SUBGROUP_ENTRY *entry = subgroups.at(i); ++i) {
        subgroup.subgroup_id = entry->subgroup_id;
        subgroup.interval_key = entry->interval_key;
        subgroup.definition_key = entry->definition_key;
        subgroup.stored_count = entry->stored_count;
        subgroup.recorded_at.assign(entry->recorded_at,
                                    strnlen(entry->recorded_at, sizeof entry->recorded_at));
        subgroup.values.clear();
        subgroup.value_keys.clear();
        for (int32_t v = std::max(entry->first_value, 0); v <= entry->last_value; ++v) {
            const PROCESS_VALUE_ENTRY *value = values.at(v);
            if (value == nullptr) {
                break;
            }
            // A copy: the packed entry's double may lie where no reference may point.
            const double x = value->value;
            if (which != StoredValues::filtered || passes_value_filter(characteristic, x)) {
                subgroup.values.push_back(x);
            }
            if (which == StoredValues::all_with_keys) {
                subgroup.value_keys.push_back({value->position, value->value_key});
            }
        }
        if (!visit(subgroup)) {
            return;
        }
    }
}

} // namespace zeptrend::spc
