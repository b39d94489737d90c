/* A selection begins a REPEATABLE READ, READ ONLY transaction, so that it
 * reads one snapshot and, as every reader of PostgreSQL, never waits for a
 * writer; it finds where it begins in selection order and counts its entries
 * from the index. Its rows then come over connections of its own, started
 * at once, that share the snapshot (pg_export_snapshot): the subgroups and
 * the subgroups again each stream from one query, row by row as the server
 * sends them, and the values come in chunks of the subgroups that the second
 * stream names, each chunk as one row of arrays, three chunks at a time over
 * three connections, so that the server reads the next chunks while the
 * caller takes one. Memory holds a few chunks, whatever the size of the
 * selection. */
#include "pg_selection.h"

#include "selection_streams.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zep_store {

namespace {

// The values that a chunk holds, about; and the subgroups, at most.
constexpr int64_t chunk_values = 32768;
constexpr std::size_t chunk_subgroups = 32768;
// Chunks of values read at once, each over a connection of its own.
constexpr std::size_t value_readers = 3;

// The subgroups of a selection: those of $1 at or after the subgroup
// ($2, $3, $4) in selection order.
#define ZEP_SELECTED                                                                               \
    " s.characteristic_id = $1 AND (s.interval_key, s.recorded_at, s.subgroup_id) >= ($2, $3, $4)"
#define ZEP_SELECTED_SUBGROUPS " FROM subgroup s WHERE" ZEP_SELECTED
#define ZEP_SELECTION_ORDER " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id"
// A chunk's values as arrays, their elements in the same order.
#define ZEP_VALUE_ARRAYS                                                                           \
    " array_agg(subgroup_id), array_agg(position), array_agg(value_key), array_agg(value)"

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

// A failure while the rows come, naming the store.
StoreError reading_error(const Connection &connection, const StoreError &failure)
{
    return StoreError("cannot read store " + quoted(connection.shown_name()) + ": " +
                          failure.what(),
                      failure.kind());
}

// Brings a connection of the selection's own into the snapshot that
// `snapshot` names, which pg_export_snapshot gave.
void join(Connection &reader, const std::string &snapshot)
{
    if (snapshot.empty() || !std::all_of(snapshot.begin(), snapshot.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-';
        })) {
        throw StoreError("cannot read store " + quoted(reader.shown_name()) +
                         ": the server named its snapshot '" + snapshot + "'");
    }
    reader.execute(("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY; "
                    "SET TRANSACTION SNAPSHOT '" +
                    snapshot + "'")
                       .c_str());
}

// The rows of one query over a connection of its own, one at a time as the
// server sends them.
class RowStream {
public:
    RowStream(std::unique_ptr<Connection> connection, const std::string &sql,
              const Parameters &parameters)
        : connection_(std::move(connection))
    {
        try {
            connection_->send(sql.c_str(), parameters, true);
        } catch (const StoreError &failure) {
            throw reading_error(*connection_, failure);
        }
    }

    // The next row, the one row of a result; null after the last.
    const Result *next()
    {
        if (done_) {
            return nullptr;
        }
        try {
            row_ = connection_->receive();
            if (!row_ || row_->rows() == 0) {
                done_ = true;
                while (connection_->receive()) {
                }
                return nullptr;
            }
        } catch (const StoreError &failure) {
            throw reading_error(*connection_, failure);
        }
        return &*row_;
    }

private:
    std::unique_ptr<Connection> connection_;
    std::optional<Result> row_;
    bool done_ = false;
};

class SubgroupRows {
public:
    SubgroupRows(std::unique_ptr<Connection> reader, const SelectionStart &start)
        : rows_(std::move(reader),
                "SELECT s.subgroup_id, s.definition_key, s.interval_key, s.stored_count, "
                "s.recorded_at, s.value_count" ZEP_SELECTED_SUBGROUPS ZEP_SELECTION_ORDER,
                parameters_of(start))
    {
    }

    bool next(SubgroupRow &row)
    {
        const Result *next = rows_.next();
        if (next == nullptr) {
            return false;
        }
        row.id = next->integer(0, 0);
        row.definition_key = next->integer(0, 1);
        row.interval_key = next->integer(0, 2);
        row.stored_count = next->integer(0, 3);
        row.recorded_at = next->text(0, 4);
        row.value_count = next->integer(0, 5);
        return true;
    }

private:
    RowStream rows_;
};

// The selected subgroups again, and their values a chunk of subgroups at a
// time, each chunk's values in one row of arrays, which the server builds in
// whatever order it reads them and the chunk then puts in selection order
// and by position. The values of a chunk whose subgroups are in the order of
// their ids, as they are when a store was imported in selection order, and
// lie close together, are those of its span of ids, read from the value
// table's key alone; those of any other chunk are looked up by id. The value
// readers take chunks in turn.
class ValueRows {
public:
    ValueRows(std::unique_ptr<Connection> subgroups,
              std::vector<std::unique_ptr<Connection>> readers, const SelectionStart &start)
        : subgroups_(
              std::move(subgroups),
              "SELECT s.subgroup_id, s.value_count" ZEP_SELECTED_SUBGROUPS ZEP_SELECTION_ORDER,
              parameters_of(start)),
          readers_(std::move(readers))
    {
        while (chunks_.size() < readers_.size() && plan_chunk()) {
        }
    }

    bool next_subgroup(int64_t &subgroup_id, int64_t &value_count)
    {
        if (left_in_chunk_ == 0 && !next_chunk()) {
            return false;
        }
        subgroup_id = ahead_.front().id;
        value_count = ahead_.front().value_count;
        ahead_.pop_front();
        --left_in_chunk_;
        return true;
    }

    bool move_to(int64_t subgroup_id)
    {
        while (on_row() && current() < subgroup_id && in_id_order_) {
            next();
        }
        return on_row() && current() == subgroup_id;
    }

    void next() { ++row_; }
    bool on_row() const { return row_ < rows_.size(); }
    int64_t current() const { return rows_[row_].subgroup_id; }
    ValueRow row() const { return rows_[row_]; }

private:
    struct Subgroup {
        int64_t id;
        int64_t value_count;
    };
    struct Chunk {
        std::size_t subgroups;
        bool in_id_order;
    };

    // Takes the next subgroups of the selection as a chunk and sends the
    // query of its values to the next reader; false when none are left.
    bool plan_chunk()
    {
        std::vector<int64_t> ids;
        int64_t values = 0;
        bool ascending = true;
        while (values < chunk_values && ids.size() < chunk_subgroups) {
            const Result *row = subgroups_.next();
            if (row == nullptr) {
                break;
            }
            const Subgroup subgroup{row->integer(0, 0), row->integer(0, 1)};
            ascending = ascending && (ids.empty() || subgroup.id > ids.back());
            ids.push_back(subgroup.id);
            values += subgroup.value_count;
            ahead_.push_back(subgroup);
        }
        if (ids.empty()) {
            return false;
        }
        const bool close_together =
            ascending && ids.back() - ids.front() < 2 * static_cast<int64_t>(ids.size());
        Connection &reader = *readers_[sent_++ % readers_.size()];
        try {
            if (close_together) {
                reader.send("SELECT" ZEP_VALUE_ARRAYS
                            " FROM value WHERE subgroup_id BETWEEN $1 AND $2",
                            Parameters().add(ids.front()).add(ids.back()), false);
            } else {
                reader.send("SELECT" ZEP_VALUE_ARRAYS
                            " FROM value WHERE subgroup_id = ANY ($1::integer[])",
                            Parameters().add(std::string_view(array_of(ids))), false);
            }
        } catch (const StoreError &failure) {
            throw reading_error(reader, failure);
        }
        chunks_.push_back({ids.size(), close_together});
        return true;
    }

    static std::string array_of(const std::vector<int64_t> &ids)
    {
        std::string array = "{";
        for (int64_t id : ids) {
            if (array.size() > 1) {
                array += ',';
            }
            array += std::to_string(id);
        }
        return array + "}";
    }

    // Stands on the first value of the next chunk, whose reader then takes
    // the chunk after those planned; false when no chunk is left.
    bool next_chunk()
    {
        if (chunks_.empty()) {
            return false;
        }
        Connection &reader = *readers_[received_++ % readers_.size()];
        try {
            const std::optional<Result> arrays = reader.receive();
            while (reader.receive()) {
            }
            if (!arrays) {
                throw StoreError("the server sent no values");
            }
            read_values(*arrays);
        } catch (const StoreError &failure) {
            throw reading_error(reader, failure);
        }
        left_in_chunk_ = chunks_.front().subgroups;
        in_id_order_ = chunks_.front().in_id_order;
        chunks_.pop_front();
        put_in_order();
        plan_chunk();
        return true;
    }

    void read_values(const Result &arrays)
    {
        ArrayElements ids(arrays.text(0, 0));
        ArrayElements positions(arrays.text(0, 1));
        ArrayElements keys(arrays.text(0, 2));
        ArrayElements values(arrays.text(0, 3));
        rows_.resize(ids.size());
        for (ValueRow &row : rows_) {
            row = {ids.next_integer(), positions.next_integer(), keys.next_integer(),
                   values.next_real()};
        }
        row_ = 0;
    }

    // The chunk's values in the order of its subgroups, then by position.
    void put_in_order()
    {
        std::unordered_map<int64_t, std::size_t> rank;
        if (!in_id_order_) {
            for (std::size_t i = 0; i < left_in_chunk_; ++i) {
                rank.emplace(ahead_[i].id, i);
            }
        }
        const auto key = [&](const ValueRow &row) {
            return std::pair(in_id_order_ ? static_cast<std::size_t>(row.subgroup_id)
                                          : rank[row.subgroup_id],
                             row.position);
        };
        const auto before = [&](const ValueRow &a, const ValueRow &b) { return key(a) < key(b); };
        if (!std::is_sorted(rows_.begin(), rows_.end(), before)) {
            std::sort(rows_.begin(), rows_.end(), before);
        }
    }

    RowStream subgroups_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::deque<Subgroup> ahead_; // the subgroups of the chunks not yet taken
    std::deque<Chunk> chunks_;   // the chunks sent and not yet received
    std::size_t sent_ = 0;
    std::size_t received_ = 0;
    std::size_t left_in_chunk_ = 0;
    bool in_id_order_ = false;
    std::vector<ValueRow> rows_; // the values of the chunk taken
    std::size_t row_ = 0;
};

// Ends the snapshot's transaction when the selection ends; what the
// selection read needs no commit.
class Snapshot {
public:
    explicit Snapshot(Connection &connection) : connection_(connection)
    {
        connection.execute("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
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

// Members in this order, so that the readers join the snapshot while it is
// open and it ends after them.
class ServerSelection final : public SelectionCursor {
public:
    ServerSelection(Connection &connection, int32_t characteristic_id, int32_t latest)
        : connection_(connection), snapshot_(connection),
          exported_(connection.query("SELECT pg_export_snapshot()").text(0, 0)),
          readers_(connection.start_others(2 + value_readers)),
          start_(known_start(connection, characteristic_id, latest)), size_(selection_size()),
          subgroups_(characteristic_id, std::move(take_readers(1).front()), start_),
          values_(connection.shown_name(), characteristic_id,
                  counted_keys_of(connection, characteristic_id), size_,
                  std::move(take_readers(1).front()), take_readers(value_readers), start_)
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
            "SELECT (SELECT count(DISTINCT s.definition_key) + (count(*) > "
            "0)::integer" ZEP_SELECTED_SUBGROUPS "), "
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

    // The next `count` of the readers, once all of them are in the snapshot.
    std::vector<std::unique_ptr<Connection>> take_readers(std::size_t count)
    {
        if (taken_ == 0) {
            Connection::finish_connecting(readers_);
            for (const std::unique_ptr<Connection> &reader : readers_) {
                join(*reader, exported_);
            }
        }
        std::vector<std::unique_ptr<Connection>> taken;
        for (; count > 0; --count) {
            taken.push_back(std::move(readers_[taken_++]));
        }
        return taken;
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
    std::string exported_; // the snapshot's name, by which the readers share it
    // Connections of the selection's own: the subgroups', the value
    // subgroups' and the values' readers, in the order they are taken.
    std::vector<std::unique_ptr<Connection>> readers_;
    std::size_t taken_ = 0;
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
