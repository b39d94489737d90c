/* A selection begins a REPEATABLE READ, READ ONLY transaction, so that it
 * reads one snapshot and, as every reader of PostgreSQL, never waits for a
 * writer; it finds where it begins in selection order and counts its entries
 * from the index; then three cursors stream its subgroups, the subgroups
 * again and their values, all in selection order, a batch of rows at a time,
 * into the caller's buffers. Memory holds one batch of each, whatever the
 * size of the selection. */
#include "pg_selection.h"

#include "selection_streams.h"

#include <string>
#include <vector>

namespace zep_store
{

namespace
{

// Rows fetched from a cursor at a time.
constexpr int batch_rows = 8192;

// The subgroups of a selection: those of $1 at or after the subgroup
// ($2, $3, $4) in selection order.
#define ZEP_SELECTED                                                                               \
    " s.characteristic_id = $1 AND (s.interval_key, s.recorded_at, s.subgroup_id) >= ($2, $3, $4)"
#define ZEP_SELECTED_SUBGROUPS " FROM subgroup s WHERE" ZEP_SELECTED
#define ZEP_SELECTED_VALUES                                                                        \
    " FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id WHERE" ZEP_SELECTED
#define ZEP_SELECTION_ORDER " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id"

// Where a selection begins in selection order: at its first subgroup.
struct SelectionStart {
    int32_t characteristic_id = 0;
    int64_t interval_key = INT32_MIN;
    std::string recorded_at; // "" comes before every time stamp
    int64_t subgroup_id = 0;
};

Parameters parameters_of(const SelectionStart &start)
{
    return Parameters()
        .add(int64_t{start.characteristic_id})
        .add(start.interval_key)
        .add(std::string_view(start.recorded_at))
        .add(start.subgroup_id);
}

SelectionStart selection_start(Connection &connection, int32_t characteristic_id, int32_t latest)
{
    SelectionStart start;
    start.characteristic_id = characteristic_id;
    if (latest == 0) {
        return start;
    }
    const Result first = connection.query(
        R"sql(SELECT interval_key, recorded_at, subgroup_id FROM subgroup
              WHERE characteristic_id = $1
              ORDER BY interval_key DESC, recorded_at DESC, subgroup_id DESC
              LIMIT 1 OFFSET $2)sql",
        Parameters().add(int64_t{characteristic_id}).add(int64_t{latest} - 1));
    if (first.rows() == 1) {
        start = {characteristic_id, first.integer(0, 0), std::string(first.text(0, 1)),
                 first.integer(0, 2)};
    }
    return start;
}

// The rows of one cursor, a batch at a time.
class CursorRows
{
public:
    CursorRows(Connection &connection, const char *name, const std::string &query,
               const SelectionStart &start)
        : connection_(connection), fetch_("FETCH FORWARD " + std::to_string(batch_rows) +
                                          " FROM " + name)
    {
        connection.query(("DECLARE " + std::string(name) + " NO SCROLL CURSOR FOR " + query).c_str(),
                         parameters_of(start));
    }

    // Moves to the next row; false after the last.
    bool next()
    {
        if (++row_ < rows_) {
            return true;
        }
        if (done_) {
            return false;
        }
        try {
            batch_.emplace(connection_.query(fetch_.c_str()));
        } catch (const StoreError &failure) {
            throw StoreError("cannot read store " + quoted(connection_.shown_name()) + ": " +
                                 failure.what(),
                             failure.kind());
        }
        rows_ = batch_->rows();
        row_ = 0;
        done_ = rows_ < batch_rows;
        return rows_ > 0;
    }

    const Result &batch() const { return *batch_; }
    int row() const { return row_; }

private:
    Connection &connection_;
    std::string fetch_;
    std::optional<Result> batch_;
    int rows_ = 0;
    int row_ = 0;
    bool done_ = false;
};

class SubgroupRows
{
public:
    SubgroupRows(Connection &connection, const SelectionStart &start)
        : rows_(connection, "zep_subgroups",
                "SELECT s.subgroup_id, s.definition_key, s.interval_key, s.stored_count, "
                "s.recorded_at, s.value_count" ZEP_SELECTED_SUBGROUPS ZEP_SELECTION_ORDER,
                start)
    {
    }

    bool next(SubgroupRow &row)
    {
        if (!rows_.next()) {
            return false;
        }
        const Result &batch = rows_.batch();
        const int i = rows_.row();
        row.id = batch.integer(i, 0);
        row.definition_key = batch.integer(i, 1);
        row.interval_key = batch.integer(i, 2);
        row.stored_count = batch.integer(i, 3);
        row.recorded_at = batch.text(i, 4);
        row.value_count = batch.integer(i, 5);
        return true;
    }

private:
    CursorRows rows_;
};

// The selected subgroups again, and their values in selection order and by
// position: the values come in the order the subgroups do, so moving to a
// subgroup's values is a look at the current one.
class ValueRows
{
public:
    ValueRows(Connection &connection, const SelectionStart &start)
        : subgroups_(connection, "zep_value_subgroups",
                     "SELECT s.subgroup_id, s.value_count" ZEP_SELECTED_SUBGROUPS
                         ZEP_SELECTION_ORDER,
                     start),
          values_(connection, "zep_values",
                  "SELECT s.subgroup_id, v.position, v.value_key, v.value" ZEP_SELECTED_VALUES
                      ZEP_SELECTION_ORDER ", v.position",
                  start)
    {
        next();
    }

    bool next_subgroup(int64_t &subgroup_id, int64_t &value_count)
    {
        if (!subgroups_.next()) {
            return false;
        }
        subgroup_id = subgroups_.batch().integer(subgroups_.row(), 0);
        value_count = subgroups_.batch().integer(subgroups_.row(), 1);
        return true;
    }

    bool move_to(int64_t subgroup_id) { return on_row_ && current_ == subgroup_id; }

    void next()
    {
        on_row_ = values_.next();
        current_ = on_row_ ? values_.batch().integer(values_.row(), 0) : 0;
    }
    bool on_row() const { return on_row_; }
    int64_t current() const { return current_; }
    ValueRow row() const
    {
        const Result &batch = values_.batch();
        const int i = values_.row();
        return {current_, batch.integer(i, 1), batch.integer(i, 2), batch.real(i, 3)};
    }

private:
    CursorRows subgroups_;
    CursorRows values_;
    bool on_row_ = false;
    int64_t current_ = 0;
};

// Ends the snapshot's transaction when the selection ends; what the
// selection read needs no commit.
class Snapshot
{
public:
    explicit Snapshot(Connection &connection) : connection_(connection)
    {
        connection.execute("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY; "
                           "SET LOCAL cursor_tuple_fraction = 1.0");
    }
    ~Snapshot()
    {
        try {
            connection_.execute("ROLLBACK");
        } catch (const StoreError &) {
            // A connection that was lost has no transaction left to end.
        }
    }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    Connection &connection_;
};

std::vector<int32_t> counted_keys_of(Connection &connection, int32_t characteristic_id)
{
    const Result result = connection.query(
        "SELECT value_key FROM counted_key WHERE characteristic_id = $1 ORDER BY value_key",
        Parameters().add(int64_t{characteristic_id}));
    std::vector<int32_t> keys;
    for (int i = 0; i < result.rows(); ++i) {
        keys.push_back(static_cast<int32_t>(result.integer(i, 0)));
    }
    return keys;
}

// Members in this order, so that the cursors are declared inside the
// snapshot and it ends after them.
class ServerSelection final : public SelectionCursor
{
public:
    ServerSelection(Connection &connection, int32_t characteristic_id, int32_t latest)
        : connection_(connection), snapshot_(connection),
          start_(known_start(connection, characteristic_id, latest)), size_(selection_size()),
          subgroups_(characteristic_id, connection, start_),
          values_(connection.shown_name(), characteristic_id,
                  counted_keys_of(connection, characteristic_id), size_, connection, start_)
    {
    }

    SelectionSize size() const override { return size_; }

    StoreKeyCounts store_key_counts() override
    {
        const Result counts = connection_.query(
            R"sql(SELECT (SELECT count(*) FROM definition),
                         (SELECT count(*) FROM counted_key WHERE characteristic_id = $1),
                         (SELECT count(*) FROM stored_value_key WHERE characteristic_id = $1))sql",
            Parameters().add(int64_t{start_.characteristic_id}));
        return {counts.integer(0, 0), counts.integer(0, 1), counts.integer(0, 2)};
    }

    int64_t selection_key_count() override
    {
        const Result counts = connection_.query(
            "SELECT (SELECT count(DISTINCT s.definition_key) + (count(*) > 0)::integer"
            ZEP_SELECTED_SUBGROUPS "), "
            "(SELECT count(DISTINCT v.value_key) + count(DISTINCT c.value_key) "
            " FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id "
            " LEFT JOIN counted_key c ON c.characteristic_id = $1 AND c.value_key = v.value_key "
            " WHERE" ZEP_SELECTED ")",
            parameters_of(start_));
        return counts.integer(0, 0) + counts.integer(0, 1);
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
    static SelectionStart known_start(Connection &connection, int32_t characteristic_id,
                                      int32_t latest)
    {
        const Result known =
            connection.query("SELECT 1 FROM characteristic WHERE characteristic_id = $1",
                             Parameters().add(int64_t{characteristic_id}));
        if (known.rows() == 0) {
            throw StoreError("store " + quoted(connection.shown_name()) +
                             " has no characteristic " + std::to_string(characteristic_id));
        }
        return selection_start(connection, characteristic_id, latest);
    }

    SelectionSize selection_size()
    {
        const Result size = connection_.query(
            "SELECT count(*), coalesce(sum(s.value_count), 0)" ZEP_SELECTED_SUBGROUPS,
            parameters_of(start_));
        return {size.integer(0, 0), size.integer(0, 1)};
    }

    Connection &connection_;
    Snapshot snapshot_;
    SelectionStart start_;
    SelectionSize size_;
    SubgroupStream<SubgroupRows> subgroups_;
    ValueStream<ValueRows> values_;
};

} // namespace

std::unique_ptr<SelectionCursor> select_from_server(Connection &connection,
                                                    int32_t characteristic_id, int32_t latest)
{
    return std::make_unique<ServerSelection>(connection, characteristic_id, latest);
}

} // namespace zep_store
