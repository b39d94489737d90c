/*
 * Keeps a process store open for the lifetime of an object and turns the status results of the C
 * interface into return values and exceptions. The constructor obtains the handle that the other
 * methods pass on, and the destructor closes it. Negative results become a StoreError with the
 * store's own message, while a failed lookup by name or id becomes a DataError naming what the
 * store holds.
 */
#include "store_access.h"

#include "spc_errors.h"

namespace zeptrend::spc {

OpenStore::OpenStore(const std::string &path)
    : path_(path), source_(OpenProcessStore(path.c_str(), 1))
{
    // Throwing here means the destructor never runs, so a zero handle is not passed to
    // CloseProcessStore.
    if (source_ == 0) {
        throw StoreError(GetStoreError());
    }
}

OpenStore::~OpenStore() { CloseProcessStore(source_); }

std::vector<PROCESS_CHARACTERISTIC_RECORD> OpenStore::characteristics() const
{
    // Each listing counts every subgroup of the store, so there is room for
    // the usual few characteristics at once; only a store with more is
    // listed again.
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records(16);
    for (;;) {
        const int32_t total =
            ListCharacteristics(source_, records.data(), static_cast<int32_t>(records.size()));
        if (total < 0) {
            throw StoreError(GetStoreError());
        }
        const auto listed = static_cast<std::size_t>(total);
        // The total may exceed the room given: 20 against 16 grows the buffer to 20 and lists
        // again, while 5 trims it to 5.
        if (listed <= records.size()) {
            records.resize(listed);
            return records;
        }
        records.resize(listed);
    }
}

PROCESS_CHARACTERISTIC_RECORD OpenStore::characteristic(const std::string &name_or_id) const
{
    PROCESS_CHARACTERISTIC_RECORD found{};
    if (DescribeCharacteristic(source_, name_or_id.c_str(), &found) != 0) {
        return found;
    }
    std::string known;
    // This listing can itself fail, in which case its StoreError replaces the DataError below.
    for (const auto &record : characteristics()) {
        known += (known.empty() ? "" : ", ") + std::string(record.name) + " (" +
                 std::to_string(record.characteristic_id) + ")";
    }
    throw DataError("no characteristic \"" + name_or_id + "\" in " + path_ +
                    (known.empty() ? "; it holds none" : "; it holds " + known));
}

PROCESS_KEY_TIME OpenStore::key_time(int32_t characteristic_id) const
{
    PROCESS_KEY_TIME key_time{};
    if (GetKeyTime(source_, characteristic_id, &key_time) < 0) {
        throw StoreError(GetStoreError());
    }
    return key_time;
}

std::optional<PROCESS_SUBGROUP_SPAN> OpenStore::subgroup_span(int32_t characteristic_id) const
{
    PROCESS_SUBGROUP_SPAN span{};
    const int32_t found = GetSubgroupSpan(source_, characteristic_id, &span);
    if (found < 0) {
        throw StoreError(GetStoreError());
    }
    // Only 1 means the span was filled in; other non-negative results give an empty optional.
    return found == 1 ? std::optional(span) : std::nullopt;
}

} // namespace zeptrend::spc
