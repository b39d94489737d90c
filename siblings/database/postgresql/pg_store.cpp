/* The reading side of the PostgreSQL back end: a connection to the store's
 * database and what the library's operations read of it. Every read outside
 * a selection is one statement, which sees the last committed state. */
#include "pg_store.h"

#include "pg_history.h"
#include "pg_queries.h"
#include "pg_schema.h"
#include "pg_selection.h"
#include "store_locator_text.h"

#include <utility>

namespace zep_store {

namespace {

// Answers the library's read operations over one open PostgreSQL connection and turns result rows
// into the back end's row types. open_postgresql_store connects, reads the schema version,
// upgrades an older store if it may write, and only then hands connection and version to a
// ServerStore. Some methods run their SQL here; the others pass the connection on to shared query,
// history and selection functions. For the tables that came with later versions, the version
// decides before a statement is sent whether to query them or to give an older store an empty or
// derived answer. The object caches no rows, so two calls can differ when a writer commits between
// them.
class ServerStore final : public StoreBackend {
public:
    ServerStore(std::unique_ptr<Connection> connection, int32_t version)
        : connection_(std::move(connection)), version_(version)
    {
    }

    const std::string &name() const override { return connection_->shown_name(); }

    std::optional<int32_t> characteristic_with_id(int64_t id) override
    {
        // The namespace must be spelled out: the member of the same name hides the free function
        // inside this class.
        return zep_store::characteristic_with_id(*connection_, id);
    }

    std::optional<int32_t> characteristic_named(std::string_view name) override
    {
        return zep_store::characteristic_named(*connection_, name);
    }

    std::vector<CharacteristicRow> characteristics(StoredCounts counts) override
    {
        return read_characteristic_rows(*connection_, counts);
    }

    std::optional<CharacteristicRow> characteristic(int32_t id, StoredCounts counts) override
    {
        return read_characteristic_row(*connection_, id, counts);
    }

    std::optional<StoredKeyTime> key_time(int32_t id) override
    {
        const Result found = connection_->query(
            "SELECT key_unit, key_origin FROM characteristic WHERE characteristic_id = $1",
            Parameters().add(int64_t{id}));
        // No row means an unknown characteristic, which the caller can tell from one whose key
        // time was read.
        if (found.rows() == 0) {
            return std::nullopt;
        }
        return StoredKeyTime{std::string(found.text(0, 0)), std::string(found.text(0, 1))};
    }

    std::optional<StoredSpan> subgroup_span(int32_t id) override
    {
        // The LEFT JOIN keeps a characteristic without subgroups as one row, and
        // count(s.subgroup_id) skips its null, giving 0 where count(*) would give 1. GROUP BY
        // matters for an unknown id: without it the aggregates would still return a row, with it
        // there is no group, so no row and nullopt.
        const Result found = connection_->query(
            R"sql(SELECT count(s.subgroup_id), min(s.interval_key), max(s.interval_key),
                         min(s.recorded_at), max(s.recorded_at)
                  FROM characteristic c
                  LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id
                  WHERE c.characteristic_id = $1 GROUP BY c.characteristic_id)sql",
            Parameters().add(int64_t{id}));
        if (found.rows() == 0) {
            return std::nullopt;
        }
        return StoredSpan{found.integer(0, 0), found.integer(0, 1), found.integer(0, 2),
                          std::string(found.text(0, 3)), std::string(found.text(0, 4))};
    }

    // Rows come back in key order, not in the order of keys. A key given twice yields one row, a
    // key not stored yields none, and an empty list becomes {} and matches nothing.
    std::vector<DefinitionRow> definitions(const std::vector<int32_t> &keys) override
    {
        // The keys as an array literal, {k1,k2,...}.
        std::string list = "{";
        for (int32_t key : keys) {
            // The opening brace alone is size 1, so the first key gets no comma: for 3 and 7 the
            // text grows from { to {3 to {3,7 and is closed when it is bound.
            if (list.size() > 1) {
                list += ',';
            }
            list += std::to_string(key);
        }
        const Result found =
            connection_->query("SELECT definition_key, counting_mode, name FROM definition "
                               "WHERE definition_key = ANY ($1::integer[]) ORDER BY definition_key",
                               Parameters().add(std::string_view(list + "}")));
        std::vector<DefinitionRow> definitions;
        for (int i = 0; i < found.rows(); ++i) {
            definitions.push_back({static_cast<int32_t>(found.integer(i, 0)),
                                   static_cast<int32_t>(found.integer(i, 1)),
                                   std::string(found.text(i, 2))});
        }
        return definitions;
    }

    std::vector<DefinitionRow> every_definition() override
    {
        const Result found = connection_->query(
            "SELECT definition_key, counting_mode, name FROM definition ORDER BY definition_key");
        std::vector<DefinitionRow> definitions;
        for (int i = 0; i < found.rows(); ++i) {
            definitions.push_back({static_cast<int32_t>(found.integer(i, 0)),
                                   static_cast<int32_t>(found.integer(i, 1)),
                                   std::string(found.text(i, 2))});
        }
        return definitions;
    }

    std::optional<std::vector<int32_t>> counted_keys(int32_t id) override
    {
        // Keeps an unknown characteristic (nullopt) apart from a known one without counted keys
        // (an empty vector), which the query below could not tell apart. The check and the query
        // are two statements, so a commit can fall between them.
        if (!characteristic_with_id(id)) {
            return std::nullopt;
        }
        const Result found = connection_->query(
            "SELECT value_key FROM counted_key WHERE characteristic_id = $1 ORDER BY value_key",
            Parameters().add(int64_t{id}));
        std::vector<int32_t> keys;
        for (int i = 0; i < found.rows(); ++i) {
            keys.push_back(static_cast<int32_t>(found.integer(i, 0)));
        }
        return keys;
    }

    std::unique_ptr<SelectionCursor> select(int32_t id, int32_t latest) override
    {
        return select_from_server(*connection_, id, latest);
    }

    // A store of an older version opened for reading only is read as it
    // is: of version 3 no imports logged, each characteristic's one setting
    // from the start; of 4 no chart limits kept; of 5 no inspection sizes.
    std::vector<ImportLogRow> imports() override
    {
        return version_ < 4 ? std::vector<ImportLogRow>() : read_imports(*connection_);
    }

    std::vector<ImportedPart> import_parts(int32_t id) override
    {
        return version_ < 4 ? std::vector<ImportedPart>() : read_import_parts(*connection_, id);
    }

    std::vector<LimitSettingRow> limit_settings(int32_t id) override
    {
        if (version_ >= 4) {
            return read_limit_settings(*connection_, id);
        }
        // Each characteristic's own limits stand in as its single setting, with the
        // characteristic's id doubling as the setting's id. Here id 0 selects every
        // characteristic; an id that matches none gives an empty vector. The counts are left out
        // because no field of the setting uses them.
        std::vector<LimitSettingRow> settings;
        for (const CharacteristicRow &c :
             read_characteristic_rows(*connection_, StoredCounts::left_out)) {
            if (id == 0 || c.id == id) {
                settings.push_back(
                    {c.id, c.id, "", c.unit, c.upper_limit, c.lower_limit, c.target, ""});
            }
        }
        return settings;
    }

    std::vector<ChartLimitsRow> chart_limits(int32_t id) override
    {
        return version_ < 5 ? std::vector<ChartLimitsRow>() : read_chart_limits(*connection_, id);
    }

    std::vector<InspectionSizeRow> inspection_sizes(int32_t id) override
    {
        std::vector<InspectionSizeRow> rows;
        if (version_ < 6) {
            return rows;
        }
        // The characteristic is found through the subgroup. The inner join lists only subgroups
        // that were given a size, so one missing from the result has none recorded.
        const Result found = connection_->query(
            R"sql(SELECT i.subgroup_id, i.inspection_size
                  FROM inspection_size i JOIN subgroup s ON s.subgroup_id = i.subgroup_id
                  WHERE s.characteristic_id = $1 ORDER BY i.subgroup_id)sql",
            Parameters().add(int64_t{id}));
        for (int i = 0; i < found.rows(); ++i) {
            rows.push_back({found.integer(i, 0), found.real(i, 1)});
        }
        return rows;
    }

    std::vector<SubgroupPeriod> subgroup_periods(int32_t id) override
    {
        return version_ < 4 ? std::vector<SubgroupPeriod>()
                            : read_subgroup_periods(*connection_, id);
    }

private:
    std::unique_ptr<Connection> connection_;
    // Fixed when the store is opened; after an upgrade it is the new version, not the one first
    // read.
    int32_t version_;
};

} // namespace

std::unique_ptr<StoreBackend> open_postgresql_store(const std::string &locator, bool read_only)
{
    auto connection = std::make_unique<Connection>(locator, zep_text::shown_locator(locator));
    // The setting lasts for the session and applies to transactions begun after it, so it comes
    // before the first read. From then on the server itself refuses writes made through this
    // connection.
    if (read_only) {
        connection->execute("SET default_transaction_read_only = on");
    }
    int32_t version = read_schema_version(*connection);
    if (version == 0) {
        throw StoreError(quoted(connection->shown_name()) +
                         " is an empty database, not a process store");
    }
    // BEGIN and COMMIT make the upgrade one unit: if a step throws, COMMIT is not reached and no
    // half-upgraded schema is committed. A read-only open skips this and keeps the older version
    // number, which ServerStore then works around.
    if (!read_only && version < server_store_version) {
        connection->execute("BEGIN");
        prepare_store_for_writing(*connection);
        connection->execute("COMMIT");
        // ServerStore chooses its queries by this number, so it must follow the upgrade; the old
        // value would keep hiding the tables just prepared.
        version = server_store_version;
    }
    return std::make_unique<ServerStore>(std::move(connection), version);
}

} // namespace zep_store
