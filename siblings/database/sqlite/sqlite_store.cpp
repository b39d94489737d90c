/* The reading side of the SQLite back end: an open store file and what the
 * library's operations read of it. */
#include "sqlite_store.h"

#include "characteristics.h"
#include "sqlite_selection.h"
#include "store_file.h"
#include "store_history.h"

#include <string>
#include <utility>

namespace zep_store {

namespace {

// Answers requests by querying one connection, which the object owns together with the path that
// names the store. Statements prepared in this class live only within a call, while select passes
// the connection on to select_from_sqlite as a raw pointer. key_time, subgroup_span and
// counted_keys return nothing for an unknown characteristic, so that it can be told from one
// without data.
class SqliteStore final : public StoreBackend {
public:
    SqliteStore(std::string path, Database db) : path_(std::move(path)), db_(std::move(db)) {}

    const std::string &name() const override { return path_; }

    std::optional<int32_t> characteristic_with_id(int64_t id) override
    {
        return CharacteristicFinder(db_.get()).with_id(id);
    }

    std::optional<int32_t> characteristic_named(std::string_view name) override
    {
        return CharacteristicFinder(db_.get()).named(name);
    }

    std::vector<CharacteristicRow> characteristics(StoredCounts counts) override
    {
        return read_characteristic_rows(db_.get(), counts);
    }

    std::optional<CharacteristicRow> characteristic(int32_t id, StoredCounts counts) override
    {
        return read_characteristic_row(db_.get(), id, counts);
    }

    std::optional<StoredKeyTime> key_time(int32_t id) override
    {
        Statement query(db_.get(), R"sql(
            SELECT key_unit, key_origin FROM characteristic WHERE characteristic_id = ?1)sql");
        // int64_t{id} picks the overload: a plain int32_t converts equally well to int64_t and
        // double, and the call would be ambiguous.
        query.bind(1, int64_t{id});
        if (!query.step()) {
            return std::nullopt;
        }
        return StoredKeyTime{query.text(0), query.text(1)};
    }

    std::optional<StoredSpan> subgroup_span(int32_t id) override
    {
        // The LEFT JOIN keeps a characteristic without subgroups as one row, and GROUP BY yields
        // no row when the id is unknown; an aggregate without it would return a row regardless.
        // The count is over s.subgroup_id because count(*) would count that empty row as 1.
        Statement query(db_.get(), R"sql(
            SELECT count(s.subgroup_id), min(s.interval_key), max(s.interval_key),
                   min(s.recorded_at), max(s.recorded_at)
            FROM characteristic c LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id
            WHERE c.characteristic_id = ?1 GROUP BY c.characteristic_id)sql");
        query.bind(1, int64_t{id});
        if (!query.step()) {
            return std::nullopt;
        }
        // With a count of 0 the other columns are NULL, which read here as 0 and empty text, so
        // they mean something only when the count is above 0.
        return StoredSpan{query.integer(0), query.integer(1), query.integer(2), query.text(3),
                          query.text(4)};
    }

    std::optional<std::vector<int32_t>> counted_keys(int32_t id) override
    {
        // Checked first so that an unknown id gives nothing, while a known one gives its list even
        // if that is empty.
        if (!characteristic_with_id(id)) {
            return std::nullopt;
        }
        return counted_keys_of(db_.get(), id);
    }

    std::vector<DefinitionRow> definitions(const std::vector<int32_t> &keys) override
    {
        // One statement is prepared and reused for the keys. Rows follow the order of `keys`, with
        // repeats kept and undefined keys left out: {7, 9, 7} with only 7 defined gives two rows.
        Statement query(db_.get(),
                        "SELECT counting_mode, name FROM definition WHERE definition_key = ?1");
        std::vector<DefinitionRow> definitions;
        for (int32_t key : keys) {
            query.bind(1, int64_t{key});
            if (query.step()) {
                definitions.push_back({key, static_cast<int32_t>(query.integer(0)), query.text(1)});
            }
            // Needed after a hit and a miss alike: SQLite refuses to bind a statement that was
            // stepped and not reset.
            query.reset();
        }
        return definitions;
    }

    std::vector<DefinitionRow> every_definition() override
    {
        Statement query(db_.get(), "SELECT definition_key, counting_mode, name FROM definition "
                                   "ORDER BY definition_key");
        std::vector<DefinitionRow> definitions;
        while (query.step()) {
            definitions.push_back({query.int32(0, "definition key"),
                                   static_cast<int32_t>(query.integer(1)), query.text(2)});
        }
        return definitions;
    }

    std::unique_ptr<SelectionCursor> select(int32_t id, int32_t latest) override
    {
        return select_from_sqlite(db_.get(), path_, id, latest);
    }

    std::vector<ImportLogRow> imports() override { return read_imports(db_.get()); }

    std::vector<ImportedPart> import_parts(int32_t id) override
    {
        return read_import_parts(db_.get(), id);
    }

    std::vector<LimitSettingRow> limit_settings(int32_t id) override
    {
        return read_limit_settings(db_.get(), id);
    }

    std::vector<SubgroupPeriod> subgroup_periods(int32_t id) override
    {
        return read_subgroup_periods(db_.get(), id);
    }

    std::vector<ChartLimitsRow> chart_limits(int32_t id) override
    {
        return read_chart_limits(db_.get(), id);
    }

    std::vector<InspectionSizeRow> inspection_sizes(int32_t id) override
    {
        // The join finds the characteristic through the subgroup; a subgroup without an inspection
        // size gives no row.
        Statement query(db_.get(), R"sql(
            SELECT i.subgroup_id, i.inspection_size
            FROM inspection_size i JOIN subgroup s ON s.subgroup_id = i.subgroup_id
            WHERE s.characteristic_id = ?1 ORDER BY i.subgroup_id)sql");
        query.bind(1, int64_t{id});
        std::vector<InspectionSizeRow> rows;
        while (query.step()) {
            rows.push_back({query.integer(0), query.real(1)});
        }
        return rows;
    }

private:
    std::string path_;
    Database db_;
};

} // namespace

std::unique_ptr<StoreBackend> open_sqlite_store(const std::string &path, bool read_only)
{
    // When this returns, the identity is checked and an older schema was given read views or
    // migrated, depending on read_only, so the class itself does not look at the version. A
    // failure throws before a backend exists.
    Database db = open_store_file(path, read_only);
    return std::make_unique<SqliteStore>(path, std::move(db));
}

} // namespace zep_store
