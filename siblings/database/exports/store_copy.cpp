/* CopyProcessStore: everything one store holds, with its import log, its
 * history of limit settings, its kept chart limits and the inspection sizes
 * of its subgroups, written into another in one transaction,
 * whichever back ends hold them. The subgroups and values are
 * read through selections, a block at a time. */
#include "process_store.h"
#include "store_error.h"
#include "store_locator.h"
#include "store_locator_text.h"
#include "store_message.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zep_store {

namespace {

// Entries read from a selection at a time.
constexpr int32_t block_entries = 65536;

void copy_dictionary(StoreBackend &from, StoreWriter &to,
                     const std::vector<CharacteristicRow> &characteristics)
{
    for (const DefinitionRow &definition : from.every_definition()) {
        to.add_definition(definition.key, definition.counting_mode, definition.name);
    }
    for (const CharacteristicRow &c : characteristics) {
        const std::optional<StoredKeyTime> key_time = from.key_time(c.id);
        NewCharacteristic row{c.id,     c.name,        c.unit,        c.upper_limit, c.lower_limit,
                              c.target, c.upper_bound, c.lower_bound, std::nullopt,  std::nullopt};
        if (key_time && !key_time->unit.empty()) {
            row.key_unit = key_time->unit;
            row.key_origin = key_time->origin;
        }
        to.add_characteristic(row);
        for (int32_t key : from.counted_keys(c.id).value_or(std::vector<int32_t>{})) {
            to.add_counted_key(c.id, key);
        }
    }
}

// The subgroups of one characteristic with their values, a block of each at
// a time: a subgroup's values follow on from the previous subgroup's.
class SubgroupCopy {
public:
    SubgroupCopy(StoreBackend &from, StoreWriter &to, int32_t characteristic_id)
        : from_(from), to_(to), characteristic_id_(characteristic_id),
          selection_(from.select(characteristic_id, 0)), subgroups_(block_entries),
          values_(block_entries)
    {
    }

    void run()
    {
        while (const int32_t count =
                   selection_->fetch_subgroups(subgroups_.data(), block_entries)) {
            for (int32_t i = 0; i < count; ++i) {
                copy(subgroups_[static_cast<size_t>(i)]);
            }
        }
    }

private:
    void copy(const PROCESS_SUBGROUP_ENTRY &s)
    {
        to_.add_subgroup({s.subgroup_id, s.characteristic_id, s.definition_key, s.interval_key,
                          s.stored_count, std::string_view(s.recorded_at), s.value_count});
        for (int32_t i = 0; i < s.value_count; ++i) {
            const PROCESS_VALUE_ENTRY &v = next_value(s.subgroup_id);
            to_.add_value({s.subgroup_id, v.position, v.value_key, v.value});
            if (value_keys_.insert(v.value_key).second) {
                to_.note_value_key(characteristic_id_, v.value_key);
            }
        }
    }

    const PROCESS_VALUE_ENTRY &next_value(int32_t subgroup_id)
    {
        if (taken_ == in_block_) {
            in_block_ = selection_->fetch_values(values_.data(), block_entries);
            taken_ = 0;
            if (in_block_ == 0) {
                throw StoreError("store " + quoted(from_.name()) + " lost values of subgroup " +
                                 std::to_string(subgroup_id) + " while it was copied");
            }
        }
        return values_[static_cast<size_t>(taken_++)];
    }

    StoreBackend &from_;
    StoreWriter &to_;
    int32_t characteristic_id_;
    std::unique_ptr<SelectionCursor> selection_;
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups_;
    std::vector<PROCESS_VALUE_ENTRY> values_;
    std::set<int32_t> value_keys_;
    int32_t in_block_ = 0; // values in the block
    int32_t taken_ = 0;    // of them, by the subgroups copied
};

void copy_store(StoreBackend &from, StoreWriter &to, const std::string &to_name)
{
    if (to.largest_characteristic_id() != 0 || to.largest_definition_key() != 0) {
        throw StoreError("store " + quoted(to_name) +
                         " holds data already; a store is copied only into an empty one");
    }
    const std::vector<CharacteristicRow> characteristics =
        from.characteristics(StoredCounts::left_out);
    copy_dictionary(from, to, characteristics);
    // The settings that adding the characteristics gave them make way for
    // the copied ones, whose ids they may hold.
    for (const CharacteristicRow &c : characteristics) {
        to.put_limit_settings(c.id, {});
    }
    for (const CharacteristicRow &c : characteristics) {
        SubgroupCopy(from, to, c.id).run();
        for (const InspectionSizeRow &row : from.inspection_sizes(c.id)) {
            to.add_inspection_size(row);
        }
        to.put_limit_settings(c.id, from.limit_settings(c.id));
    }
    // In the order of their ids, which the copy's log then has too.
    for (const ImportLogRow &row : from.imports()) {
        to.add_import(row, from.import_parts(row.id));
    }
    // The kept chart limits by id, which the copy assigns alike.
    std::vector<ChartLimitsRow> kept = from.chart_limits(0);
    std::sort(kept.begin(), kept.end(),
              [](const ChartLimitsRow &a, const ChartLimitsRow &b) { return a.id < b.id; });
    for (const ChartLimitsRow &row : kept) {
        to.add_chart_limits(row);
    }
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CopyProcessStore(const char *from, const char *to)
{
    return at_boundary<int32_t>(0, [&] {
        if (from == nullptr || to == nullptr) {
            throw StoreError("no store to copy from, or none to copy to, given");
        }
        const std::unique_ptr<StoreBackend> source = open_store(from, true);
        write_in_one_transaction(to, [&](StoreWriter &writer) {
            copy_store(*source, writer, zep_text::shown_locator(to));
        });
        return 1;
    });
}
