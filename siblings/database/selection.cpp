/* SelectStoredData, FetchSelectedEntries and EndSelection: one current
 * selection per process, taken from the store in one read transaction and
 * handed out entry by entry. */
#include "entry_keys.h"
#include "entry_kinds.h"
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zep_store
{

namespace
{

// The only mode there is: subgroups with their values.
constexpr int32_t subgroups_with_values = 3;

// The trend library sizes its subgroup block as N entries of 64 bytes in
// signed 32-bit arithmetic; a selection stays below that.
constexpr size_t most_entries = INT32_MAX / sizeof(DB_SUBGROUP_ENTRY);

// The two positions move independently, so fetching subgroups does not skip any values, and either
// kind can be fetched first.
struct Selection {
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups;
    std::vector<PROCESS_VALUE_ENTRY> values;
    size_t next_subgroup = 0;
    size_t next_value = 0;
};

// Guards current_selection; each of the three entry points holds it for its whole run, including
// the store reads and the copying.
std::mutex selection_mutex;
std::optional<Selection> current_selection;

void check_size(size_t entries, const char *what)
{
    // With 64-byte entries the limit is 2147483647 / 64 = 33554431, and exactly that many still
    // passes. One more would make the block 2147483648 bytes, past the signed range. The limit
    // also keeps the int32_t casts of sizes and indexes in range.
    if (entries > most_entries) {
        throw StoreFailure("the selection holds more than " + std::to_string(most_entries) + " " +
                           what);
    }
}

// The trend library collects the selection's keys into a table of
// DB_KEY_TABLE_SLOTS slots; keys left out of it would silently change its
// percentages and definitions, so such a selection is refused.
void check_keys_fit(const Selection &selection)
{
    const size_t keys = key_count(selection.subgroups, selection.values);
    if (keys > static_cast<size_t>(key_table_most_keys)) {
        throw StoreFailure("the selection has " + std::to_string(keys) +
                           " keys (definition keys, characteristic ids and value keys), more "
                           "than the " + std::to_string(key_table_most_keys) +
                           " that a key table of " + std::to_string(DB_KEY_TABLE_SLOTS) +
                           " slots holds");
    }
}

// The `latest` subgroups of the characteristic (all when 0), in ascending
// interval key, then time stamp, then id.
std::vector<PROCESS_SUBGROUP_ENTRY> read_subgroups(sqlite3 *db, int32_t characteristic_id,
                                                   int32_t latest)
{
    // Descending order lets LIMIT keep the latest subgroups; equal interval keys and time stamps
    // are settled by the higher id.
    Statement query(db, R"sql(
        SELECT subgroup_id, definition_key, interval_key, stored_count, recorded_at
        FROM subgroup WHERE characteristic_id = ?1
        ORDER BY interval_key DESC, recorded_at DESC, subgroup_id DESC LIMIT ?2)sql");
    // SQLite reads a negative LIMIT as no limit, whereas a LIMIT of 0 would return no rows, so 0
    // is turned into -1.
    query.bind(1, int64_t{characteristic_id}).bind(2, int64_t{latest == 0 ? -1 : latest});
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups;
    while (query.step()) {
        PROCESS_SUBGROUP_ENTRY entry{};
        entry.subgroup_id = static_cast<int32_t>(query.integer(0));
        entry.characteristic_id = characteristic_id;
        entry.definition_key = static_cast<int32_t>(query.integer(1));
        entry.interval_key = static_cast<int32_t>(query.integer(2));
        entry.stored_count = static_cast<int32_t>(query.integer(3));
        put_text(entry.recorded_at, sizeof entry.recorded_at, query.text(4));
        subgroups.push_back(entry);
    }
    // Back to ascending order: of interval keys 1 to 5 with `latest` 2, the query yields 5, 4 and
    // the caller gets 4, 5. This must happen before read_values, which stores positions in this
    // vector.
    std::reverse(subgroups.begin(), subgroups.end());
    return subgroups;
}

// Appends each subgroup's values in position order and sets its run.
std::vector<PROCESS_VALUE_ENTRY> read_values(sqlite3 *db, int32_t characteristic_id,
                                             std::vector<PROCESS_SUBGROUP_ENTRY> &subgroups)
{
    // One statement serves all subgroups. EXISTS gives 1 when the value's key is among the counted
    // keys of this characteristic, which becomes the PROCESS_VALUE_COUNTED flag below.
    Statement query(db, R"sql(
        SELECT v.position, v.value_key, v.value,
               EXISTS (SELECT 1 FROM counted_key c
                       WHERE c.characteristic_id = ?2 AND c.value_key = v.value_key)
        FROM value v WHERE v.subgroup_id = ?1 ORDER BY v.position)sql");
    std::vector<PROCESS_VALUE_ENTRY> values;
    for (size_t index = 0; index < subgroups.size(); ++index) {
        PROCESS_SUBGROUP_ENTRY &subgroup = subgroups[index];
        // Taken before any value is appended, so the run starts where the previous one ended.
        // Three values in the first subgroup give first 0, count 3, last 2; an empty second
        // subgroup then gets first 3, count 0, last 2, so a last below the first means an empty
        // run.
        subgroup.first_value = static_cast<int32_t>(values.size());
        query.bind(1, int64_t{subgroup.subgroup_id}).bind(2, int64_t{characteristic_id});
        while (query.step()) {
            PROCESS_VALUE_ENTRY entry{};
            entry.subgroup_id = subgroup.subgroup_id;
            entry.position = static_cast<int32_t>(query.integer(0));
            entry.characteristic_id = characteristic_id;
            entry.value_key = static_cast<int32_t>(query.integer(1));
            entry.entry_flags = query.integer(3) != 0 ? PROCESS_VALUE_COUNTED : 0;
            entry.value = query.real(2);
            entry.subgroup_index = static_cast<int32_t>(index);
            values.push_back(entry);
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // must precede the next subgroup's bind.
        query.reset();
        // Checked after each subgroup, before the size is narrowed to int32_t; an oversized
        // selection stops here instead of reading the remaining subgroups.
        check_size(values.size(), "value entries");
        subgroup.value_count = static_cast<int32_t>(values.size()) - subgroup.first_value;
        subgroup.last_value = subgroup.first_value + subgroup.value_count - 1;
    }
    return values;
}

// The trend library fetches the subgroups with the number of value entries
// as their count; placeholders make that number reach the subgroup count,
// so that every subgroup is delivered also when some have no values.
void pad_values(std::vector<PROCESS_VALUE_ENTRY> &values, size_t subgroup_count)
{
    // Belongs to no subgroup, hence the index -1; the other fields stay zero.
    PROCESS_VALUE_ENTRY placeholder{};
    placeholder.entry_flags = PROCESS_VALUE_PLACEHOLDER;
    placeholder.subgroup_index = -1;
    // The test keeps resize from cutting off real values when they outnumber the subgroups. Five
    // subgroups with three values get two placeholders; with eight values nothing changes.
    // Placeholders go at the end, so the runs already set stay valid.
    if (values.size() < subgroup_count) {
        values.resize(subgroup_count, placeholder);
    }
}

// The order matters: subgroups are counted before their indexes are narrowed, and padding comes
// after the runs are set.
Selection select_from_store(const OpenStore &store, int32_t characteristic_id, int32_t latest)
{
    sqlite3 *db = store.db.get();
    // One read transaction around all the queries, so that subgroups, values and counted keys come
    // from the same state of the store even if another connection writes meanwhile.
    Transaction snapshot(db, "BEGIN");
    Statement known(db, "SELECT 1 FROM characteristic WHERE characteristic_id = ?1");
    // An unknown characteristic is a failure, while a known one without subgroups gives an empty
    // selection.
    if (!known.bind(1, int64_t{characteristic_id}).step()) {
        throw StoreFailure("store '" + store.path + "' has no characteristic " +
                           std::to_string(characteristic_id));
    }
    Selection selection;
    selection.subgroups = read_subgroups(db, characteristic_id, latest);
    check_size(selection.subgroups.size(), "subgroups");
    selection.values = read_values(db, characteristic_id, selection.subgroups);
    pad_values(selection.values, selection.subgroups.size());
    check_keys_fit(selection);
    snapshot.commit();
    return selection;
}

// Continues where the last fetch of this kind stopped. The position advances by the number
// copy_entries reports, which need not be the `count` asked for.
template <typename Entry>
int32_t deliver(const std::vector<Entry> &entries, size_t &next, void *buffer, int32_t count)
{
    int32_t delivered = copy_entries(entries, next, buffer, count);
    next += static_cast<size_t>(delivered);
    return delivered;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SelectStoredData(int32_t owner, int32_t source,
                                                       int32_t selector_1, int32_t selector_2,
                                                       int32_t mode)
{
    static_cast<void>(owner);
    return at_boundary<int32_t>(-1, [&] {
        std::lock_guard lock(selection_mutex);
        // Dropped before the arguments are checked, so a refused or failed call leaves no
        // selection rather than the previous one, which a later fetch could mistake for the new.
        current_selection.reset();
        if (mode != subgroups_with_values) {
            throw StoreFailure("selection mode " + std::to_string(mode) +
                               " is not supported (3: subgroups with their values)");
        }
        if (selector_2 < 0) {
            throw StoreFailure("selector_2 " + std::to_string(selector_2) +
                               " is negative (0: all subgroups; n: the latest n)");
        }
        std::shared_ptr<OpenStore> store = find_store(source);
        current_selection = select_from_store(*store, selector_1, selector_2);
        // Placeholders are included, so this number is never below the subgroup count and can
        // serve as the count for fetching either kind. It is 0 for a characteristic without
        // subgroups, which is why failure is given -1 above.
        return static_cast<int32_t>(current_selection->values.size());
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FetchSelectedEntries(void *buffer, int32_t count,
                                                           int32_t kind)
{
    return at_boundary<int32_t>(0, [&] {
        std::lock_guard lock(selection_mutex);
        // True before the first selection, after EndSelection and after a failed SelectStoredData.
        // A selection that has been read to its end is still current.
        if (!current_selection) {
            throw StoreFailure("no selection to fetch from");
        }
        check_entry_kind(kind);
        Selection &selection = *current_selection;
        if (kind == kind_subgroups) {
            return deliver(selection.subgroups, selection.next_subgroup, buffer, count);
        }
        // Reached for whatever other kind check_entry_kind lets through.
        return deliver(selection.values, selection.next_value, buffer, count);
    });
}

// Frees the entries and both positions. Returns 1 when there was a selection to end and 0
// otherwise, so calling it twice is harmless.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL EndSelection(void)
{
    std::lock_guard lock(selection_mutex);
    bool had_selection = current_selection.has_value();
    current_selection.reset();
    return had_selection ? 1 : 0;
}
