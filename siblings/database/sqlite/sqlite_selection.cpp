/* A selection opens a read transaction, finds where it begins in selection
 * order and counts its entries from the index; its two streams then step
 * ordered queries straight into the caller's buffer. */
#include "sqlite_selection.h"

#include "selection_streams.h"

#include <string>
#include <vector>

namespace zep_store {

namespace {

// The subgroups of a selection: those of ?1 at or after the subgroup
// (?2, ?3, ?4) in selection order.
#define ZEP_SELECTED_SUBGROUPS                                                                     \
    "s.characteristic_id = ?1 AND (s.interval_key, s.recorded_at, s.subgroup_id) >= (?2, ?3, ?4)"

// Where a selection begins in selection order: at its first subgroup.
struct SelectionStart {
    int32_t characteristic_id = 0;
    int64_t interval_key = INT32_MIN;
    std::string recorded_at; // "" comes before every time stamp
    int64_t subgroup_id = 0;
};

void bind_selection(Statement &query, const SelectionStart &start)
{
    query.bind(1, int64_t{start.characteristic_id})
        .bind(2, start.interval_key)
        .bind(3, std::string_view(start.recorded_at))
        .bind(4, start.subgroup_id);
}

// The first of the latest `latest` subgroups; the start of all of them when
// `latest` is 0 or the characteristic has no more than that.
SelectionStart selection_start(sqlite3 *db, int32_t characteristic_id, int32_t latest)
{
    SelectionStart start;
    start.characteristic_id = characteristic_id;
    if (latest == 0) {
        return start;
    }
    Statement query(db, R"sql(
        SELECT interval_key, recorded_at, subgroup_id FROM subgroup
        WHERE characteristic_id = ?1
        ORDER BY interval_key DESC, recorded_at DESC, subgroup_id DESC LIMIT 1 OFFSET ?2)sql");
    query.bind(1, int64_t{characteristic_id}).bind(2, int64_t{latest} - 1);
    if (query.step()) {
        start = {characteristic_id, query.integer(0), query.text(1), query.integer(2)};
    }
    return start;
}

SelectionSize selection_size(sqlite3 *db, const SelectionStart &start)
{
    Statement query(db, "SELECT count(*), coalesce(sum(s.value_count), 0) FROM subgroup s "
                        "WHERE " ZEP_SELECTED_SUBGROUPS);
    bind_selection(query, start);
    query.step();
    return {query.integer(0), query.integer(1)};
}

constexpr const char *selected_subgroups_sql =
    " FROM subgroup s WHERE " ZEP_SELECTED_SUBGROUPS
    " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id";

// The subgroup rows, from the index alone.
class SubgroupRows {
public:
    SubgroupRows(sqlite3 *db, const SelectionStart &start)
        : query_(db, (std::string("SELECT s.subgroup_id, s.definition_key, s.interval_key, "
                                  "s.stored_count, s.recorded_at, s.value_count") +
                      selected_subgroups_sql)
                         .c_str())
    {
        bind_selection(query_, start);
    }

    bool next(SubgroupRow &row)
    {
        if (!query_.step()) {
            return false;
        }
        row.id = query_.integer(0);
        row.definition_key = query_.integer(1);
        row.interval_key = query_.integer(2);
        row.stored_count = query_.integer(3);
        row.recorded_at = query_.text_view(4);
        row.value_count = query_.integer(5);
        return true;
    }

private:
    Statement query_;
};

// The selected subgroups again, and the values of the store in the order of
// their key, (subgroup, position), read from a cursor that is moved to a
// subgroup's first value. Subgroups stored in the order they are selected
// in, the common case, then read the value table from one end to the other
// instead of looking each subgroup's values up: a subgroup just ahead of the
// cursor is reached by stepping over the values between, one further off or
// behind it by seeking again.
class ValueRows {
public:
    ValueRows(sqlite3 *db, const SelectionStart &start)
        : subgroups_(db,
                     (std::string("SELECT s.subgroup_id, s.value_count") + selected_subgroups_sql)
                         .c_str()),
          values_(db, "SELECT subgroup_id, position, value_key, value FROM value "
                      "WHERE subgroup_id >= ?1 ORDER BY subgroup_id, position")
    {
        bind_selection(subgroups_, start);
    }

    bool next_subgroup(int64_t &subgroup_id, int64_t &value_count)
    {
        if (!subgroups_.step()) {
            return false;
        }
        subgroup_id = subgroups_.integer(0);
        value_count = subgroups_.integer(1);
        return true;
    }

    bool move_to(int64_t subgroup_id)
    {
        for (int steps = 0; on_row_ && current_ < subgroup_id && steps < most_steps; ++steps) {
            next();
        }
        if (!on_row_ || current_ != subgroup_id) {
            values_.reset();
            values_.bind(1, subgroup_id);
            next();
        }
        return on_row_ && current_ == subgroup_id;
    }

    void next()
    {
        on_row_ = values_.step();
        current_ = on_row_ ? values_.integer(0) : 0;
    }
    bool on_row() const { return on_row_; }
    int64_t current() const { return current_; }
    ValueRow row() const
    {
        return {current_, values_.integer(1), values_.integer(2), values_.real(3)};
    }

private:
    // Stepping over a value costs about a tenth of a seek.
    static constexpr int most_steps = 16;

    Statement subgroups_;
    Statement values_;
    bool on_row_ = false;
    int64_t current_ = 0;
};

// Members in this order, so that the queries end before the read
// transaction.
class SqliteSelection final : public SelectionCursor {
public:
    SqliteSelection(sqlite3 *db, const std::string &name, int32_t characteristic_id, int32_t latest)
        : db_(db), snapshot_(db, "BEGIN"), start_(known_start(db, name, characteristic_id, latest)),
          size_(selection_size(db, start_)), subgroups_(characteristic_id, db, start_),
          values_(name, characteristic_id, counted_keys_of(db, characteristic_id), size_, db,
                  start_)
    {
    }

    SelectionSize size() const override { return size_; }

    StoreKeyCounts store_key_counts() override
    {
        Statement query(db_, R"sql(
            SELECT (SELECT count(*) FROM definition),
                   (SELECT count(*) FROM counted_key WHERE characteristic_id = ?1),
                   (SELECT count(*) FROM stored_value_key WHERE characteristic_id = ?1))sql");
        query.bind(1, int64_t{start_.characteristic_id}).step();
        return {query.integer(0), query.integer(1), query.integer(2)};
    }

    int64_t selection_key_count() override
    {
        Statement query(db_, "SELECT (SELECT count(DISTINCT s.definition_key) + (count(*) > 0) "
                             "        FROM subgroup s WHERE " ZEP_SELECTED_SUBGROUPS "), "
                             "(SELECT count(DISTINCT v.value_key) + count(DISTINCT c.value_key) "
                             " FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id "
                             " LEFT JOIN counted_key c ON c.characteristic_id = ?1 "
                             "                        AND c.value_key = v.value_key "
                             " WHERE " ZEP_SELECTED_SUBGROUPS ")");
        bind_selection(query, start_);
        query.step();
        return query.integer(0) + query.integer(1);
    }

    int32_t fetch_subgroups(void *buffer, int32_t count) override
    {
        return subgroups_.fetch(buffer, count);
    }
    int32_t fetch_values(void *buffer, int32_t count) override
    {
        return values_.fetch(buffer, count);
    }

private:
    static SelectionStart known_start(sqlite3 *db, const std::string &name,
                                      int32_t characteristic_id, int32_t latest)
    {
        Statement known(db, "SELECT 1 FROM characteristic WHERE characteristic_id = ?1");
        if (!known.bind(1, int64_t{characteristic_id}).step()) {
            throw StoreError("store " + quoted(name) + " has no characteristic " +
                             std::to_string(characteristic_id));
        }
        return selection_start(db, characteristic_id, latest);
    }

    sqlite3 *db_;
    Transaction snapshot_;
    SelectionStart start_;
    SelectionSize size_;
    SubgroupStream<SubgroupRows> subgroups_;
    ValueStream<ValueRows> values_;
};

} // namespace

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

std::unique_ptr<SelectionCursor> select_from_sqlite(sqlite3 *db, const std::string &name,
                                                    int32_t characteristic_id, int32_t latest)
{
    return std::make_unique<SqliteSelection>(db, name, characteristic_id, latest);
}

} // namespace zep_store
