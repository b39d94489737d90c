/* SelectStoredData, FetchSelectedEntries and EndSelection: one current
 * selection per process. SelectStoredData opens a read transaction, counts
 * the entries from the index in selection order, and prepares two ordered
 * queries; each fetch steps its query straight into the caller's buffer, so
 * the entries are in memory once. EndSelection ends the read transaction. */
#include "entry_keys.h"
#include "entry_kinds.h"
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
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
constexpr int64_t most_entries = INT32_MAX / sizeof(DB_SUBGROUP_ENTRY);

// The subgroups of a selection: those of ?1 at or after the subgroup
// (?2, ?3, ?4) in selection order.
#define ZEP_SELECTED_SUBGROUPS                                                                     \
    "s.characteristic_id = ?1 AND (s.interval_key, s.recorded_at, s.subgroup_id) >= (?2, ?3, ?4)"

// Where a selection begins in selection order: at its first subgroup.
struct SelectionStart {
    int64_t interval_key = INT32_MIN;
    std::string recorded_at; // "" comes before every time stamp
    int64_t subgroup_id = 0;
};

void bind_selection(Statement &query, int32_t characteristic_id, const SelectionStart &start)
{
    query.bind(1, int64_t{characteristic_id})
        .bind(2, start.interval_key)
        .bind(3, std::string_view(start.recorded_at))
        .bind(4, start.subgroup_id);
}

// The first of the latest `latest` subgroups; the start of all of them when
// `latest` is 0 or the characteristic has no more than that.
SelectionStart selection_start(sqlite3 *db, int32_t characteristic_id, int32_t latest)
{
    SelectionStart start;
    if (latest == 0) {
        return start;
    }
    Statement query(db, R"sql(
        SELECT interval_key, recorded_at, subgroup_id FROM subgroup
        WHERE characteristic_id = ?1
        ORDER BY interval_key DESC, recorded_at DESC, subgroup_id DESC LIMIT 1 OFFSET ?2)sql");
    query.bind(1, int64_t{characteristic_id}).bind(2, int64_t{latest} - 1);
    if (query.step()) {
        start = {query.integer(0), query.text(1), query.integer(2)};
    }
    return start;
}

struct SelectionSize {
    int64_t subgroups;
    int64_t values;
};

SelectionSize selection_size(sqlite3 *db, int32_t characteristic_id, const SelectionStart &start)
{
    Statement query(db, "SELECT count(*), coalesce(sum(s.value_count), 0) FROM subgroup s "
                        "WHERE " ZEP_SELECTED_SUBGROUPS);
    bind_selection(query, characteristic_id, start);
    query.step();
    return {query.integer(0), query.integer(1)};
}

std::vector<int32_t> counted_keys_of(sqlite3 *db, int32_t characteristic_id)
{
    Statement query(db, "SELECT value_key FROM counted_key WHERE characteristic_id = ?1 "
                        "ORDER BY value_key");
    query.bind(1, int64_t{characteristic_id});
    std::vector<int32_t> keys;
    while (query.step()) {
        keys.push_back(static_cast<int32_t>(query.integer(0)));
    }
    return keys;
}

void check_size(int64_t entries, const char *what)
{
    if (entries > most_entries) {
        throw StoreFailure("the selection holds more than " + std::to_string(most_entries) + " " +
                           what);
    }
}

// The trend library collects the selection's keys into a table of
// DB_KEY_TABLE_SLOTS slots; keys left out of it would silently change its
// percentages and definitions, so such a selection is refused. The keys are
// the definition keys, the characteristic id, the counted keys that occur
// and every value key. Small counts of the store bound them; only when the
// bound does not show that they fit are they counted in the selection.
int64_t key_bound(sqlite3 *db, int32_t characteristic_id, const SelectionSize &size)
{
    Statement query(db, R"sql(
        SELECT (SELECT count(*) FROM definition),
               (SELECT count(*) FROM counted_key WHERE characteristic_id = ?1),
               (SELECT count(*) FROM stored_value_key WHERE characteristic_id = ?1))sql");
    query.bind(1, int64_t{characteristic_id}).step();
    return std::min(size.subgroups, query.integer(0)) + (size.subgroups > 0 ? 1 : 0) +
           std::min(size.values, query.integer(1)) + std::min(size.values, query.integer(2));
}

int64_t key_count(sqlite3 *db, int32_t characteristic_id, const SelectionStart &start)
{
    Statement query(db, "SELECT (SELECT count(DISTINCT s.definition_key) + (count(*) > 0) "
                        "        FROM subgroup s WHERE " ZEP_SELECTED_SUBGROUPS "), "
                        "(SELECT count(DISTINCT v.value_key) + count(DISTINCT c.value_key) "
                        " FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id "
                        " LEFT JOIN counted_key c ON c.characteristic_id = ?1 "
                        "                        AND c.value_key = v.value_key "
                        " WHERE " ZEP_SELECTED_SUBGROUPS ")");
    bind_selection(query, characteristic_id, start);
    query.step();
    return query.integer(0) + query.integer(1);
}

void check_keys_fit(sqlite3 *db, int32_t characteristic_id, const SelectionStart &start,
                    const SelectionSize &size)
{
    if (key_bound(db, characteristic_id, size) <= key_table_most_keys) {
        return;
    }
    const int64_t keys = key_count(db, characteristic_id, start);
    if (keys > key_table_most_keys) {
        throw StoreFailure("the selection has " + std::to_string(keys) +
                           " keys (definition keys, characteristic ids and value keys), more "
                           "than the " + std::to_string(key_table_most_keys) +
                           " that a key table of " + std::to_string(DB_KEY_TABLE_SLOTS) +
                           " slots holds");
    }
}

template <typename Entry> void put_entry(void *buffer, int32_t index, const Entry &entry)
{
    std::memcpy(static_cast<unsigned char *>(buffer) + sizeof(Entry) * static_cast<size_t>(index),
                &entry, sizeof entry);
}

// The subgroup entries, from the index alone, each with the run of value
// entries that the value stream gives it.
class SubgroupStream
{
public:
    SubgroupStream(sqlite3 *db, int32_t characteristic_id, const SelectionStart &start)
        : query_(db, "SELECT s.subgroup_id, s.definition_key, s.interval_key, s.stored_count, "
                     "s.recorded_at, s.value_count FROM subgroup s WHERE " ZEP_SELECTED_SUBGROUPS
                     " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id"),
          characteristic_id_(characteristic_id)
    {
        bind_selection(query_, characteristic_id, start);
    }

    int32_t fetch(void *buffer, int32_t count)
    {
        int32_t written = 0;
        while (written < count && !done_) {
            if (!query_.step()) {
                done_ = true;
                break;
            }
            PROCESS_SUBGROUP_ENTRY entry{};
            entry.subgroup_id = static_cast<int32_t>(query_.integer(0));
            entry.characteristic_id = characteristic_id_;
            entry.definition_key = static_cast<int32_t>(query_.integer(1));
            entry.interval_key = static_cast<int32_t>(query_.integer(2));
            entry.stored_count = static_cast<int32_t>(query_.integer(3));
            put_text(entry.recorded_at, sizeof entry.recorded_at, query_.text_view(4));
            entry.value_count = static_cast<int32_t>(query_.integer(5));
            entry.first_value = next_value_;
            entry.last_value = next_value_ + entry.value_count - 1;
            next_value_ += entry.value_count;
            put_entry(buffer, written++, entry);
        }
        return written;
    }

private:
    Statement query_;
    int32_t characteristic_id_;
    int32_t next_value_ = 0;
    bool done_ = false;
};

// The values of the store in the order of their key, (subgroup, position),
// read from a cursor that is moved to a subgroup's first value. Subgroups
// stored in the order they are selected in, the common case, then read the
// value table from one end to the other instead of looking each subgroup's
// values up: a subgroup just ahead of the cursor is reached by stepping over
// the values between, one further off or behind it by seeking again.
class ValueCursor
{
public:
    explicit ValueCursor(sqlite3 *db)
        : query_(db, "SELECT subgroup_id, position, value_key, value FROM value "
                     "WHERE subgroup_id >= ?1 ORDER BY subgroup_id, position")
    {
    }

    // Moves to the first value of subgroup `subgroup_id` or past it; true
    // when the cursor stands on a value of that subgroup.
    bool move_to(int64_t subgroup_id)
    {
        for (int steps = 0; on_row_ && current() < subgroup_id && steps < most_steps; ++steps) {
            next();
        }
        if (!on_row_ || current() != subgroup_id) {
            query_.reset();
            query_.bind(1, subgroup_id);
            next();
        }
        return on_row_ && current() == subgroup_id;
    }

    void next()
    {
        on_row_ = query_.step();
        current_ = on_row_ ? query_.integer(0) : 0;
    }
    bool on_row() const { return on_row_; }
    // The subgroup of the value the cursor stands on.
    int64_t current() const { return current_; }
    const Statement &row() const { return query_; }

private:
    // Stepping over a value costs about a tenth of a seek.
    static constexpr int most_steps = 16;

    Statement query_;
    bool on_row_ = false;
    int64_t current_ = 0;
};

// The value entries in subgroup order and, within a subgroup, by position;
// then the placeholders that bring them up to the number of subgroups. Each
// subgroup must hold as many values as its value_count says, which sized
// the selection and the runs of the subgroup entries.
class ValueStream
{
public:
    ValueStream(const OpenStore &store, int32_t characteristic_id, const SelectionStart &start,
                const SelectionSize &size)
        : subgroups_(store.db.get(),
                     "SELECT s.subgroup_id, s.value_count FROM subgroup s "
                     "WHERE " ZEP_SELECTED_SUBGROUPS
                     " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id"),
          values_(store.db.get()), store_path_(store.path), characteristic_id_(characteristic_id),
          counted_keys_(counted_keys_of(store.db.get(), characteristic_id)),
          placeholders_(std::max<int64_t>(size.subgroups - size.values, 0))
    {
        bind_selection(subgroups_, characteristic_id, start);
    }

    int32_t fetch(void *buffer, int32_t count)
    {
        int32_t written = 0;
        while (written < count && !rows_done_) {
            if (left_ == 0 && !next_subgroup()) {
                rows_done_ = true;
                break;
            }
            put_entry(buffer, written++, take_value());
        }
        PROCESS_VALUE_ENTRY placeholder{};
        placeholder.entry_flags = PROCESS_VALUE_PLACEHOLDER;
        placeholder.subgroup_index = -1;
        for (; written < count && placeholders_ > 0; --placeholders_) {
            put_entry(buffer, written++, placeholder);
        }
        return written;
    }

private:
    // Moves to the next subgroup that holds values; false after the last.
    bool next_subgroup()
    {
        while (subgroups_.step()) {
            ++subgroup_index_;
            subgroup_id_ = subgroups_.integer(0);
            expected_ = subgroups_.integer(1);
            left_ = expected_;
            const bool has_values = values_.move_to(subgroup_id_);
            if (has_values != (expected_ > 0)) {
                check_subgroup_end();
            }
            if (has_values) {
                return true;
            }
        }
        return false;
    }

    PROCESS_VALUE_ENTRY take_value()
    {
        const Statement &row = values_.row();
        PROCESS_VALUE_ENTRY entry{};
        entry.subgroup_id = static_cast<int32_t>(subgroup_id_);
        entry.position = static_cast<int32_t>(row.integer(1));
        entry.characteristic_id = characteristic_id_;
        entry.value_key = static_cast<int32_t>(row.integer(2));
        entry.entry_flags =
            std::binary_search(counted_keys_.begin(), counted_keys_.end(), entry.value_key)
                ? PROCESS_VALUE_COUNTED
                : 0;
        entry.value = row.real(3);
        entry.subgroup_index = subgroup_index_;
        values_.next();
        --left_;
        if ((left_ == 0) == on_subgroup()) {
            check_subgroup_end();
        }
        return entry;
    }

    bool on_subgroup() const { return values_.on_row() && values_.current() == subgroup_id_; }

    // A subgroup must hold just the values that its value_count says; the
    // cursor stands after those values.
    void check_subgroup_end()
    {
        int64_t seen = expected_ - left_;
        for (; on_subgroup(); values_.next()) {
            ++seen;
        }
        if (seen != expected_) {
            throw StoreFailure("store '" + store_path_ + "' is damaged: subgroup " +
                               std::to_string(subgroup_id_) + " holds " + std::to_string(seen) +
                               " values, its value_count says " + std::to_string(expected_));
        }
    }

    Statement subgroups_;
    ValueCursor values_;
    std::string store_path_;
    int32_t characteristic_id_;
    std::vector<int32_t> counted_keys_;
    int64_t placeholders_;
    int32_t subgroup_index_ = -1;
    int64_t subgroup_id_ = 0;
    int64_t expected_ = 0; // the current subgroup's value_count
    int64_t left_ = 0;     // and those of its values not yet taken
    bool rows_done_ = false;
};

// Members in this order, so that the queries end before the read
// transaction, and the transaction before the store may close.
struct Selection {
    std::shared_ptr<OpenStore> store;
    std::unique_ptr<Transaction> snapshot;
    std::unique_ptr<SubgroupStream> subgroups;
    std::unique_ptr<ValueStream> values;
    int32_t size = 0;
};

std::mutex selection_mutex;
std::optional<Selection> current_selection;

// Set by WatchSelectedEntries; read and written under selection_mutex.
ZEP_ENTRY_WATCHER entry_watcher = nullptr;
void *entry_watcher_context = nullptr;

Selection select_from_store(const StoreInUse &store, int32_t characteristic_id, int32_t latest)
{
    Selection selection;
    sqlite3 *db = store->db.get();
    selection.snapshot = std::make_unique<Transaction>(db, "BEGIN");
    Statement known(db, "SELECT 1 FROM characteristic WHERE characteristic_id = ?1");
    if (!known.bind(1, int64_t{characteristic_id}).step()) {
        throw StoreFailure("store '" + store->path + "' has no characteristic " +
                           std::to_string(characteristic_id));
    }
    const SelectionStart start = selection_start(db, characteristic_id, latest);
    const SelectionSize size = selection_size(db, characteristic_id, start);
    check_size(size.subgroups, "subgroups");
    check_size(size.values, "value entries");
    check_keys_fit(db, characteristic_id, start, size);
    selection.size = static_cast<int32_t>(std::max(size.subgroups, size.values));
    selection.subgroups = std::make_unique<SubgroupStream>(db, characteristic_id, start);
    selection.values = std::make_unique<ValueStream>(*store, characteristic_id, start, size);
    selection.store = store.shared();
    return selection;
}

// Ends the current selection, if there is one, with its store locked while
// its queries and its read transaction end.
bool end_selection()
{
    if (!current_selection) {
        return false;
    }
    std::shared_ptr<OpenStore> store = current_selection->store;
    std::lock_guard in_use(store->in_use);
    current_selection.reset();
    return true;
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
        end_selection();
        if (mode != subgroups_with_values) {
            throw StoreFailure("selection mode " + std::to_string(mode) +
                               " is not supported (3: subgroups with their values)");
        }
        if (selector_2 < 0) {
            throw StoreFailure("selector_2 " + std::to_string(selector_2) +
                               " is negative (0: all subgroups; n: the latest n)");
        }
        current_selection = select_from_store(find_store(source), selector_1, selector_2);
        return current_selection->size;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FetchSelectedEntries(void *buffer, int32_t count,
                                                           int32_t kind)
{
    ZEP_ENTRY_WATCHER watcher = nullptr;
    void *context = nullptr;
    const int32_t written = at_boundary<int32_t>(0, [&] {
        std::lock_guard lock(selection_mutex);
        if (!current_selection) {
            throw StoreFailure("no selection to fetch from");
        }
        check_entry_kind(kind);
        if (buffer == nullptr || count <= 0) {
            return 0;
        }
        watcher = entry_watcher;
        context = entry_watcher_context;
        std::lock_guard in_use(current_selection->store->in_use);
        if (kind == kind_subgroups) {
            return current_selection->subgroups->fetch(buffer, count);
        }
        return current_selection->values->fetch(buffer, count);
    });
    if (watcher != nullptr && written > 0) {
        watcher(context, buffer, written, kind);
    }
    return written;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WatchSelectedEntries(ZEP_ENTRY_WATCHER watcher,
                                                           void *context)
{
    return at_boundary<int32_t>(0, [&] {
        std::lock_guard lock(selection_mutex);
        entry_watcher = watcher;
        entry_watcher_context = watcher != nullptr ? context : nullptr;
        return 1;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL EndSelection(void)
{
    std::lock_guard lock(selection_mutex);
    return end_selection() ? 1 : 0;
}
