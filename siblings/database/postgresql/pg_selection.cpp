/* A selection begins a REPEATABLE READ, READ ONLY transaction, so that it
 * reads one snapshot and, as every reader of PostgreSQL, never waits for a
 * writer; it finds where it begins in selection order and counts its entries
 * from the index. Its rows then come over connections of its own, started
 * at once, that share the snapshot (pg_export_snapshot) and answer its
 * queries side by side: where the chunks of the selection end, a batch of
 * chunks at a time, and each chunk, once for the subgroup entries and once
 * for the value entries, as one row of arrays in binary form. Memory holds a
 * few chunks, whatever the size of the selection. */
#include "pg_selection.h"

#include "pg_chunks.h"
#include "selection_streams.h"

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zep_store {

namespace {

// The values that a chunk holds, about: its subgroups number this many
// divided by the values that the selection's first subgroups hold on
// average, within the bounds below.
constexpr double chunk_values = 16384;
constexpr int64_t fewest_chunk_subgroups = 64;
constexpr int64_t most_chunk_subgroups = 16384;
// The values that one query reads at most, as a macro for the SQL that
// names it: a chunk that holds more is read in runs of its subgroups.
#define ZEP_MOST_QUERY_VALUES "65536"
constexpr int64_t most_query_values = 65536;
// Connections that read chunks, and the chunks asked for at once.
constexpr std::size_t chunk_readers = 8;
constexpr std::size_t value_chunks_ahead = 10;
constexpr std::size_t subgroup_chunks_ahead = 8;

// The subgroups of a selection: those of $1 at or after the subgroup
// ($2, $3, $4) in selection order.
#define ZEP_SELECTED                                                                               \
    " s.characteristic_id = $1 AND (s.interval_key, s.recorded_at, s.subgroup_id) >= ($2, $3, $4)"
#define ZEP_SELECTED_SUBGROUPS " FROM subgroup s WHERE" ZEP_SELECTED
#define ZEP_SELECTION_ORDER " ORDER BY s.interval_key, s.recorded_at, s.subgroup_id"
// The subgroups of a chunk: the $5 of characteristic $1 that follow the
// subgroup ($2, $3, $4) in selection order.
#define ZEP_CHUNK_SUBGROUPS                                                                        \
    " FROM subgroup s WHERE s.characteristic_id = $1"                                              \
    " AND (s.interval_key, s.recorded_at, s.subgroup_id) > ($2, $3, $4)" ZEP_SELECTION_ORDER       \
    " LIMIT $5"
// A chunk's values as arrays, their elements in the same order: each
// value's subgroup and position as one bigint, its key, the value.
#define ZEP_VALUE_ARRAYS                                                                           \
    " array_agg(v.subgroup_id::bigint << 32 | v.position), array_agg(v.value_key),"                \
    " array_agg(v.value)"

// A chunk's subgroups as arrays, in whatever order the server reads them.
constexpr const char *subgroup_chunk_sql =
    "SELECT array_agg(subgroup_id), array_agg(definition_key), array_agg(interval_key), "
    "array_agg(stored_count), array_agg(recorded_at), array_agg(value_count) FROM ("
    "SELECT s.subgroup_id, s.definition_key, s.interval_key, s.stored_count, s.recorded_at, "
    "s.value_count" ZEP_CHUNK_SUBGROUPS ") chunk";

// The subgroups of a chunk that the values need, as arrays, and, unless
// they hold more than one query reads, their values: those of the span of
// their ids, read from the value table's key, when the ids lie close
// together (as they do in a store imported in selection order), else those
// of each id.
constexpr const char *value_chunk_sql =
    "SELECT c.ids, c.value_counts, c.interval_keys, c.recorded_ats, v.* FROM ("
    "SELECT array_agg(subgroup_id) AS ids, array_agg(value_count) AS value_counts, "
    "array_agg(interval_key) AS interval_keys, array_agg(recorded_at) AS recorded_ats, "
    "min(subgroup_id) AS low, max(subgroup_id) AS high, count(*) AS subgroups, "
    "sum(value_count) AS value_total FROM ("
    "SELECT s.subgroup_id, s.value_count, s.interval_key, s.recorded_at" ZEP_CHUNK_SUBGROUPS
    ") chunk) c, LATERAL (SELECT" ZEP_VALUE_ARRAYS " FROM ("
    "SELECT * FROM value WHERE c.high - c.low < 2 * c.subgroups"
    " AND subgroup_id BETWEEN c.low AND c.high "
    "UNION ALL SELECT * FROM value WHERE c.high - c.low >= 2 * c.subgroups"
    " AND subgroup_id = ANY (c.ids)) v WHERE c.value_total <= " ZEP_MOST_QUERY_VALUES ") v";

// The values of the subgroups $1 (an array of ids).
constexpr const char *value_run_sql =
    "SELECT" ZEP_VALUE_ARRAYS " FROM value v WHERE v.subgroup_id = ANY ($1::integer[])";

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

// The subgroup just before the selection's first: its chunks follow it.
SubgroupKey before_first(const SelectionStart &start)
{
    return {start.interval_key, start.recorded_at, start.subgroup_id - 1};
}

// The subgroups of a chunk that hold about chunk_values values, as the
// selection's first subgroups hold them.
int64_t chunk_subgroups(Connection &connection, const SelectionStart &start)
{
    const Result average = connection.query(
        "SELECT coalesce(avg(value_count), 0)::double precision FROM ("
        "SELECT s.value_count" ZEP_SELECTED_SUBGROUPS ZEP_SELECTION_ORDER " LIMIT 1024) first",
        parameters_of(start));
    const double subgroups = chunk_values / std::max(average.real(0, 0), 1.0);
    return std::clamp(static_cast<int64_t>(subgroups), fewest_chunk_subgroups,
                      most_chunk_subgroups);
}

// Brings a selection's connections into the snapshot that `snapshot` names,
// which pg_export_snapshot gave.
void join(const std::vector<std::unique_ptr<Connection>> &readers, const std::string &snapshot)
{
    if (snapshot.empty() || !std::all_of(snapshot.begin(), snapshot.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-';
        })) {
        throw StoreError("cannot read store " + quoted(readers.front()->shown_name()) +
                         ": the server named its snapshot '" + snapshot + "'");
    }
    Connection::execute_on_each(readers, ("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY; "
                                          "SET TRANSACTION SNAPSHOT '" +
                                          snapshot + "'")
                                             .c_str());
}

bool in_selection_order(const SubgroupRow &a, const SubgroupRow &b)
{
    return std::tie(a.interval_key, a.recorded_at, a.id) <
           std::tie(b.interval_key, b.recorded_at, b.id);
}

// The subgroups, a chunk at a time, each put in selection order.
class SubgroupRows {
public:
    explicit SubgroupRows(ChunkQueue &chunks) : chunks_(chunks) {}

    bool next(SubgroupRow &row)
    {
        while (next_ == rows_.size()) {
            if (!chunks_.take(chunk_)) {
                return false;
            }
            read_chunk();
        }
        row = rows_[next_++];
        return true;
    }

private:
    void read_chunk()
    {
        ArrayElements ids(chunk_->text(0, 0));
        ArrayElements definitions(chunk_->text(0, 1));
        ArrayElements intervals(chunk_->text(0, 2));
        ArrayElements stored(chunk_->text(0, 3));
        ArrayElements times(chunk_->text(0, 4));
        ArrayElements value_counts(chunk_->text(0, 5));
        rows_.resize(ids.size());
        for (SubgroupRow &row : rows_) {
            row.id = ids.next_integer();
            row.definition_key = definitions.next_integer();
            row.interval_key = intervals.next_integer();
            row.stored_count = stored.next_integer();
            row.recorded_at = times.next_text();
            row.value_count = value_counts.next_integer();
        }
        if (!std::is_sorted(rows_.begin(), rows_.end(), in_selection_order)) {
            std::sort(rows_.begin(), rows_.end(), in_selection_order);
        }
        next_ = 0;
    }

    ChunkQueue &chunks_;
    std::optional<Result> chunk_; // the chunk taken, which rows_ point into
    std::vector<SubgroupRow> rows_;
    std::size_t next_ = 0;
};

// The selected subgroups again, as the values need them, and their values,
// a chunk at a time. The server builds a chunk's arrays in whatever order
// it reads the rows, and the values of a span of ids may hold others; the
// chunk puts its subgroups in selection order and its values in theirs, by
// position. A chunk that holds more values than one query reads is read in
// runs of its subgroups, a few at a time.
class ValueRows {
public:
    ValueRows(ReaderPool &pool, ChunkQueue &chunks) : pool_(pool), chunks_(chunks) {}

    bool next_subgroup(int64_t &subgroup_id, int64_t &value_count)
    {
        while (next_subgroup_ == subgroups_.size()) {
            if (!read_piece()) {
                return false;
            }
        }
        subgroup_id = subgroups_[next_subgroup_].id;
        value_count = subgroups_[next_subgroup_].value_count;
        ++next_subgroup_;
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
    // Some of a chunk's subgroups, whose values are asked for once `values`
    // is set.
    struct Run {
        std::vector<Subgroup> subgroups;
        ReaderPool::Ticket values;
    };

    // Takes the next chunk, or run of one; false when none is left.
    bool read_piece()
    {
        if (runs_.empty()) {
            if (!chunks_.take(chunk_)) {
                return false;
            }
            if (!read_chunk()) {
                cut_into_runs();
                return true;
            }
        } else {
            ask_runs();
            const Result values = pool_.take(runs_.front().values);
            subgroups_ = std::move(runs_.front().subgroups);
            runs_.pop_front();
            read_values(values, 0);
            ask_runs();
        }
        next_subgroup_ = 0;
        return true;
    }

    // The chunk's subgroups in selection order; false when its values did
    // not come with them.
    bool read_chunk()
    {
        struct Listed {
            Subgroup subgroup;
            int64_t interval_key;
            std::string_view recorded_at;
        };
        ArrayElements ids(chunk_->text(0, 0));
        ArrayElements value_counts(chunk_->text(0, 1));
        ArrayElements intervals(chunk_->text(0, 2));
        ArrayElements times(chunk_->text(0, 3));
        std::vector<Listed> listed(ids.size());
        int64_t values = 0;
        for (Listed &entry : listed) {
            entry = {{ids.next_integer(), value_counts.next_integer()},
                     intervals.next_integer(),
                     times.next_text()};
            values += entry.subgroup.value_count;
        }
        const auto before = [](const Listed &a, const Listed &b) {
            return std::tie(a.interval_key, a.recorded_at, a.subgroup.id) <
                   std::tie(b.interval_key, b.recorded_at, b.subgroup.id);
        };
        if (!std::is_sorted(listed.begin(), listed.end(), before)) {
            std::sort(listed.begin(), listed.end(), before);
        }
        subgroups_.clear();
        for (const Listed &entry : listed) {
            subgroups_.push_back(entry.subgroup);
        }
        if (values > most_query_values) {
            return false;
        }
        read_values(*chunk_, 4);
        return true;
    }

    // Cuts the chunk's subgroups into runs of at most most_query_values
    // values (or of one subgroup that holds more).
    void cut_into_runs()
    {
        int64_t values = 0;
        for (const Subgroup &subgroup : subgroups_) {
            if (runs_.empty() || values + subgroup.value_count > most_query_values) {
                runs_.emplace_back();
                values = 0;
            }
            runs_.back().subgroups.push_back(subgroup);
            values += subgroup.value_count;
        }
        subgroups_.clear();
        rows_.clear();
        next_subgroup_ = 0;
        row_ = 0;
    }

    void ask_runs()
    {
        for (std::size_t i = 0; i < runs_.size() && i < value_chunks_ahead; ++i) {
            if (!runs_[i].values) {
                std::string ids = "{";
                for (const Subgroup &subgroup : runs_[i].subgroups) {
                    if (ids.size() > 1) {
                        ids += ',';
                    }
                    ids += std::to_string(subgroup.id);
                }
                ids += "}";
                runs_[i].values = pool_.ask(value_run_sql, Parameters().add(std::string_view(ids)));
            }
        }
    }

    // The values of the arrays from `column` on, put in the order of the
    // subgroups, then by position; values of other subgroups are left out.
    void read_values(const Result &arrays, int column)
    {
        ArrayElements places(arrays.text(0, column));
        ArrayElements keys(arrays.text(0, column + 1));
        ArrayElements values(arrays.text(0, column + 2));
        rows_.resize(places.size());
        for (ValueRow &row : rows_) {
            const int64_t place = places.next_integer();
            row = {place >> 32, place & 0xffffffff, keys.next_integer(), values.next_real()};
        }
        row_ = 0;
        in_id_order_ = std::adjacent_find(subgroups_.begin(), subgroups_.end(),
                                          [](const Subgroup &a, const Subgroup &b) {
                                              return b.id <= a.id;
                                          }) == subgroups_.end();
        if (in_id_order_) {
            const auto before = [](const ValueRow &a, const ValueRow &b) {
                return std::pair(a.subgroup_id, a.position) < std::pair(b.subgroup_id, b.position);
            };
            if (!std::is_sorted(rows_.begin(), rows_.end(), before)) {
                std::sort(rows_.begin(), rows_.end(), before);
            }
            return;
        }
        std::unordered_map<int64_t, std::size_t> rank;
        for (std::size_t i = 0; i < subgroups_.size(); ++i) {
            rank.emplace(subgroups_[i].id, i);
        }
        std::erase_if(rows_, [&](const ValueRow &row) { return !rank.contains(row.subgroup_id); });
        const auto key = [&](const ValueRow &row) {
            return std::pair(rank.find(row.subgroup_id)->second, row.position);
        };
        std::sort(rows_.begin(), rows_.end(),
                  [&](const ValueRow &a, const ValueRow &b) { return key(a) < key(b); });
    }

    ReaderPool &pool_;
    ChunkQueue &chunks_;
    std::optional<Result> chunk_; // the chunk taken
    std::deque<Run> runs_;        // the runs of the chunk not yet taken
    std::vector<Subgroup> subgroups_;
    std::size_t next_subgroup_ = 0;
    bool in_id_order_ = false;
    std::vector<ValueRow> rows_; // the values of the chunk or run taken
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
// open and it ends after them, and that the first chunks are asked for
// while the server counts the selection.
class ServerSelection final : public SelectionCursor {
public:
    ServerSelection(Connection &connection, int32_t characteristic_id, int32_t latest)
        : connection_(connection), snapshot_(connection),
          exported_(connection.query("SELECT pg_export_snapshot()").text(0, 0)),
          readers_(connection.start_others(chunk_readers)),
          start_(known_start(connection, characteristic_id, latest)),
          chunk_subgroups_(chunk_subgroups(connection, start_)),
          counted_keys_(counted_keys_of(connection, characteristic_id)), size_asked_(ask_size()),
          pool_(joined_readers()),
          ends_(pool_, characteristic_id, before_first(start_), chunk_subgroups_),
          subgroup_chunks_(pool_, ends_, subgroup_chunk_sql, subgroup_chunks_ahead),
          value_chunks_(pool_, ends_, value_chunk_sql, value_chunks_ahead), size_(received_size()),
          subgroups_(characteristic_id, subgroup_chunks_),
          values_(connection.shown_name(), characteristic_id, counted_keys_, size_, pool_,
                  value_chunks_)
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
    // The subgroups' first chunks are read while the caller takes the
    // values, as a trend does before it asks for the subgroups.
    int32_t fetch_values(void *buffer, int32_t count) override
    {
        const int32_t fetched = values_.fetch(buffer, count);
        subgroup_chunks_.read_ahead();
        return fetched;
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

    // The readers, once all of them are in the snapshot.
    std::vector<std::unique_ptr<Connection>> joined_readers()
    {
        Connection::finish_connecting(readers_);
        join(readers_, exported_);
        return std::move(readers_);
    }

    // Asks the server for the selection's size, which received_size takes.
    bool ask_size()
    {
        connection_.send("SELECT count(*), coalesce(sum(s.value_count), 0)" ZEP_SELECTED_SUBGROUPS,
                         parameters_of(start_), false);
        return true;
    }

    SelectionSize received_size()
    {
        const std::optional<Result> size = connection_.receive();
        while (connection_.receive()) {
        }
        if (!size) {
            throw StoreError("cannot read store " + quoted(connection_.shown_name()) +
                             ": the server sent no size");
        }
        return {size->integer(0, 0), size->integer(0, 1)};
    }

    Connection &connection_;
    Snapshot snapshot_;
    std::string exported_; // the snapshot's name, by which the readers share it
    // Connections of the selection's own, until the pool takes them.
    std::vector<std::unique_ptr<Connection>> readers_;
    SelectionStart start_;
    int64_t chunk_subgroups_;
    std::vector<int32_t> counted_keys_;
    bool size_asked_;
    ReaderPool pool_;
    ChunkEnds ends_;
    ChunkQueue subgroup_chunks_;
    ChunkQueue value_chunks_;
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
