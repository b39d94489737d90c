/* ImportLoggedMeasurements, ImportLoggedInspectedMeasurements and
 * ListImports: imports recorded in the store's import log, and an input that
 * the log holds already refused unless asked for again, as every logged
 * import refuses it. */
#include "import_log.h"

#include "field_helpers.h"
#include "measurement_import.h"
#include "process_store.h"
#include "store_locator.h"
#include "store_message.h"
#include "store_registry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

namespace zep_store {

namespace {

// Searches for the NUL within the field's own `size` bytes, so a field filled to its last byte is
// refused rather than read past its end. `what` names the field in the message.
std::string field_text(const char *field, size_t size, const char *what)
{
    const void *end = std::memchr(field, '\0', size);
    if (end == nullptr) {
        throw StoreError(std::string("the import source's ") + what + " is not NUL-terminated");
    }
    return std::string(field, static_cast<const char *>(end));
}

// The current time in UTC, to the second. The pattern gives 19 characters for a four-digit year,
// which with the NUL fill the 20 bytes of `text` exactly, so a longer pattern needs a larger
// buffer.
std::string now_utc()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[20];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

} // namespace

// Works on the source alone, with no store at hand, so callers can refuse a malformed source
// before they begin a transaction. The id, the first and last time and the counts are left for
// later steps to fill.
ImportLogRow log_row_of(const PROCESS_IMPORT_SOURCE &source)
{
    ImportLogRow row;
    row.digest = field_text(source.digest, sizeof source.digest, "digest");
    row.source_name = field_text(source.name, sizeof source.name, "name");
    row.rows_read = source.rows_read;
    // The origin has a meaning only together with a period. With a period of 0 or less it is not
    // read at all, and both fields of the row keep their defaults.
    if (source.subgroup_seconds > 0) {
        row.subgroup_seconds = source.subgroup_seconds;
        row.subgroup_origin =
            field_text(source.subgroup_origin, sizeof source.subgroup_origin, "subgroup origin");
    }
    row.imported_at = now_utc();
    return row;
}

void refuse_logged_bytes(StoreWriter &store, const PROCESS_IMPORT_SOURCE &source,
                         const ImportLogRow &row)
{
    // The flag is tested before the log is searched, so an import asked for again goes ahead and
    // gets a further row with the same digest. One digest can therefore stand in several rows.
    if ((source.flags & PROCESS_IMPORT_AGAIN) != 0) {
        return;
    }
    // The digest alone decides: the same bytes under another file name are refused, and a changed
    // file under a known name passes. The digest is the one the caller supplied; it is not
    // computed here.
    if (std::optional<ImportLogRow> earlier = store.import_with_digest(row.digest)) {
        throw StoreError(quoted(row.source_name) + " holds the same bytes as import " +
                         std::to_string(earlier->id) + " of " + earlier->imported_at + " UTC (" +
                         quoted(earlier->source_name) + ", " + std::to_string(earlier->rows_read) +
                         " rows" +
                         (earlier->characteristics.empty() ? "" : ", " + earlier->characteristics) +
                         "); nothing was imported");
    }
}

namespace {

// One part per characteristic, also when the arguments name one twice.
std::vector<ImportedPart> merged(const std::vector<ImportedPart> &parts)
{
    // Joins parts by a linear search and keeps the order in which each characteristic first
    // appears. Counts are added and the id range is widened: ids 10 to 12 with 3 subgroups joined
    // with ids 13 to 14 with 2 give ids 10 to 14 with 5.
    std::vector<ImportedPart> joined;
    for (const ImportedPart &part : parts) {
        auto same = std::find_if(joined.begin(), joined.end(), [&](const ImportedPart &p) {
            return p.characteristic_id == part.characteristic_id;
        });
        if (same == joined.end()) {
            joined.push_back(part);
            continue;
        }
        // A part without subgroups carries 0 as its first and last id. Those zeros are
        // placeholders, so they must not enter the minimum: joining an empty part with ids 10 to
        // 12 has to give 10, not 0.
        if (part.subgroups > 0) {
            same->first_subgroup_id =
                same->subgroups == 0 ? part.first_subgroup_id
                                     : std::min(same->first_subgroup_id, part.first_subgroup_id);
            same->last_subgroup_id = std::max(same->last_subgroup_id, part.last_subgroup_id);
        }
        same->subgroups += part.subgroups;
        same->values += part.values;
    }
    return joined;
}

PROCESS_IMPORT_RECORD record_of(const ImportLogRow &row)
{
    PROCESS_IMPORT_RECORD record{};
    record.import_id = row.id;
    put_text(record.name, sizeof record.name, row.source_name);
    put_text(record.digest, sizeof record.digest, row.digest);
    record.rows_read = row.rows_read;
    put_text(record.first_time, sizeof record.first_time, row.first_time);
    put_text(record.last_time, sizeof record.last_time, row.last_time);
    put_text(record.imported_at, sizeof record.imported_at, row.imported_at);
    record.subgroup_seconds = static_cast<int32_t>(row.subgroup_seconds);
    put_text(record.subgroup_origin, sizeof record.subgroup_origin, row.subgroup_origin);
    record.subgroup_count = static_cast<int32_t>(row.subgroups);
    record.value_count = row.values;
    // The list of names can outgrow its field, so it is shortened visibly here instead of being
    // passed on at full length.
    std::string names = row.characteristics;
    if (names.size() >= sizeof record.characteristics) {
        // Cut at a character's first byte.
        size_t cut = sizeof record.characteristics - 4;
        while (cut > 0 && (static_cast<unsigned char>(names[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        names = names.substr(0, cut) + "...";
    }
    put_text(record.characteristics, sizeof record.characteristics, names);
    return record;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportLoggedInspectedMeasurements(
    const char *store_path, const PROCESS_IMPORT_SOURCE *source,
    const PROCESS_MEASURED_CHARACTERISTIC *characteristics, int32_t characteristic_count,
    const PROCESS_MEASURED_SUBGROUP *subgroups, int32_t subgroup_count,
    const double *inspection_sizes, const double *values, int32_t value_count)
{
    return at_boundary<int32_t>(0, [&] {
        check_measurement_arguments(store_path, characteristic_count, characteristics,
                                    subgroup_count, subgroups, value_count, values);
        if (source == nullptr) {
            throw StoreError("no import source given");
        }
        // Built before the transaction begins, so a source with an unterminated field is refused
        // without the store being written.
        ImportLogRow row = log_row_of(*source);
        int32_t id = 0;
        // The check of the log, the measurements and the log row share one transaction. The check
        // comes first because its message promises that nothing was imported.
        write_in_one_transaction(store_path, [&](StoreWriter &store) {
            refuse_logged_bytes(store, *source, row);
            const ImportedMeasurements imported =
                import_measurements(store, characteristics, characteristic_count, subgroups,
                                    subgroup_count, inspection_sizes, values, value_count);
            // The time range is known only once the subgroups have been read, so the row is
            // completed here, before it is added.
            row.first_time = imported.first_time;
            row.last_time = imported.last_time;
            // import_measurements returns one part per entry of `characteristics`, so two entries
            // that name the same characteristic are joined before they are logged.
            id = store.add_import(row, merged(imported.parts));
        });
        return id;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL
ImportLoggedMeasurements(const char *store_path, const PROCESS_IMPORT_SOURCE *source,
                         const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                         int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
                         int32_t subgroup_count, const double *values, int32_t value_count)
{
    // The null stands for the inspection sizes; import_measurements then takes 0.0 for each
    // subgroup and stores no size.
    return ImportLoggedInspectedMeasurements(store_path, source, characteristics,
                                             characteristic_count, subgroups, subgroup_count,
                                             nullptr, values, value_count);
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListImports(int32_t source, PROCESS_IMPORT_RECORD *records,
                                                  int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        const std::vector<ImportLogRow> rows = store->backend->imports();
        // Copies as many rows as fit, but the function returns the count of all of them. With 5
        // imports and a capacity of 3, three records are filled and 5 is returned; null `records`
        // just asks for the count.
        for (size_t i = 0; records != nullptr && i < rows.size() && i < size_t(capacity); ++i) {
            records[i] = record_of(rows[i]);
        }
        return static_cast<int32_t>(rows.size());
    });
}
