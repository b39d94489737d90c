/* ImportMeasurements: subgroups of plain measurements appended to their
 * characteristics, which are created when the store lacks them. */
#include "process_store.h"
#include "store_message.h"
#include "store_writing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zep_store
{

namespace
{

// The name of the definition that every imported subgroup has.
constexpr const char *measurement_definition = "measurements";

// A NUL-terminated text field of `size` bytes; refused when it has no NUL.
std::string text_of(const char *field, size_t size, const char *what)
{
    // The search stops at the field's end, so a field filled to its last byte is refused and not
    // read beyond: of 4 bytes, "abc" with its NUL passes, "abcd" does not.
    const void *end = std::memchr(field, '\0', size);
    if (end == nullptr) {
        throw StoreFailure(std::string(what) + " is not NUL-terminated");
    }
    return std::string(field, static_cast<const char *>(end));
}

// A limit or target that the import gives. SQLite would store NaN as NULL,
// no limit at all, and the store's constraints refuse the infinities.
std::optional<double> given_real(const PROCESS_MEASURED_CHARACTERISTIC &c, int32_t flag,
                                 double value, const char *what)
{
    // Without its flag the value is ignored, whatever it holds; 0.0 is therefore a limit like any
    // other when the flag is set.
    if ((c.given & flag) == 0) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        throw StoreFailure(std::string("the ") + what + " given for characteristic '" +
                           std::string(c.name, strnlen(c.name, sizeof c.name)) +
                           "' is not a finite number");
    }
    return value;
}

// Runs a query for one maximum. The callers' `WHERE ?1 = ?1` is true for every row and only gives
// the bind below its parameter. On an empty table max() still yields one row, holding NULL, which
// SQLite reads as the integer 0, so the callers' `+ 1` starts ids at 1.
int64_t largest(sqlite3 *db, const char *sql, int64_t bound = 0)
{
    Statement query(db, sql);
    query.bind(1, bound);
    return query.step() ? query.integer(0) : 0;
}

// The settings of a characteristic that an import gives or the store holds.
struct Settings {
    std::optional<std::string> unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    // Set together or not at all: shown_keys, create and set_key_time read the origin whenever the
    // unit is there.
    std::optional<std::string> key_unit; // with key_origin
    std::optional<std::string> key_origin;
};

std::string shown(const std::optional<double> &number)
{
    if (!number) {
        return "none";
    }
    char text[32];
    // 17 significant digits tell any two doubles apart, so a message never shows the same text for
    // two limits that differ; 0.1 appears as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", *number);
    return text;
}

std::string shown_keys(const Settings &settings)
{
    return settings.key_unit ? *settings.key_unit + "s since " + *settings.key_origin
                             : "not time-based";
}

// Refuses a given setting that differs from the stored one.
void check_same(const std::string &name, const char *what, const std::optional<double> &given,
                const std::optional<double> &stored)
{
    // A setting that is not given passes. A given one must equal the stored one exactly, and it
    // also differs from a stored "none": an import cannot add a limit to a characteristic stored
    // without it.
    if (given && given != stored) {
        throw StoreFailure("characteristic '" + name + "' is stored with " + what + " " +
                           shown(stored) + "; the import gives " + shown(given));
    }
}

// Holds what one import keeps between its subgroups: the next free id, the shared definition and
// the prepared inserts. characteristic() turns each characteristic into a Target, and subgroup()
// then writes against it. It works on the connection of the running transaction and must not
// outlive it.
class MeasurementImport
{
public:
    explicit MeasurementImport(sqlite3 *db) : db_(db)
    {
        // Read once and then counted up in memory, so that subgroup() needs no query for each new
        // id.
        next_subgroup_id_ = largest(db, "SELECT max(subgroup_id) FROM subgroup WHERE ?1 = ?1") + 1;
        definition_key_ = measurement_definition_key();
    }

    // The id of the characteristic, created or checked against the store, and
    // the interval key after its largest stored one.
    struct Target {
        int32_t id;
        bool time_based;
        // Used only when time_based is false; import_measurements advances it with each subgroup
        // of the characteristic.
        int64_t next_order_key;
    };

    // Looks the characteristic up by name and creates it when missing. For a stored one, given
    // settings must match; only the key time may still be changed, and only while there are no
    // subgroups.
    Target characteristic(const PROCESS_MEASURED_CHARACTERISTIC &c)
    {
        const std::string name = text_of(c.name, sizeof c.name, "a characteristic's name");
        Settings given{(c.given & PROCESS_GIVEN_UNIT) != 0
                           ? std::optional(text_of(c.unit, sizeof c.unit, "a unit"))
                           : std::nullopt,
                       given_real(c, PROCESS_GIVEN_UPPER_LIMIT, c.upper_limit, "upper limit"),
                       given_real(c, PROCESS_GIVEN_LOWER_LIMIT, c.lower_limit, "lower limit"),
                       given_real(c, PROCESS_GIVEN_TARGET, c.target, "target"),
                       std::nullopt,
                       std::nullopt};
        const std::string key_unit = text_of(c.key_unit, sizeof c.key_unit, "a key unit");
        if (!key_unit.empty()) {
            given.key_unit = key_unit;
            given.key_origin = text_of(c.key_origin, sizeof c.key_origin, "a key origin");
        }
        // An empty name is refused here as well, since the search finds no non-digit in it either.
        // "12" is refused, "12a" passes.
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            throw StoreFailure("characteristic name '" + name +
                               "' has no character other than digits; a name needs one, as "
                               "an all-digit text is taken for an id");
        }
        // EXISTS is asked for apart from max(), because the largest key alone does not clearly
        // tell a characteristic without subgroups from one whose largest key is 0.
        Statement query(db_, R"sql(
            SELECT characteristic_id, unit, upper_limit, lower_limit, target, key_unit, key_origin,
                   (SELECT max(interval_key) FROM subgroup s
                     WHERE s.characteristic_id = c.characteristic_id),
                   EXISTS (SELECT 1 FROM subgroup s WHERE s.characteristic_id = c.characteristic_id)
            FROM characteristic c WHERE name = ?1)sql");
        query.bind(1, std::string_view(name));
        if (!query.step()) {
            // A new characteristic has no subgroups, so its order keys start at 1.
            return {create(name, given), given.key_unit.has_value(), 1};
        }
        const int32_t id = query.int32(0, "characteristic id");
        Settings stored{query.text(1),
                        query.optional_real(2),
                        query.optional_real(3),
                        query.optional_real(4),
                        query.optional_text(5),
                        query.optional_text(6)};
        const bool has_subgroups = query.integer(8) != 0;
        // Text is compared as it stands: "mm" against a stored "MM" is a conflict. A unit that is
        // not given is not checked.
        if (given.unit && given.unit != stored.unit) {
            throw StoreFailure("characteristic '" + name + "' is stored with unit '" +
                               *stored.unit + "'; the import gives '" + *given.unit + "'");
        }
        check_same(name, "upper limit", given.upper_limit, stored.upper_limit);
        check_same(name, "lower limit", given.lower_limit, stored.lower_limit);
        check_same(name, "target", given.target, stored.target);
        // Unlike the limits, the key time is compared even when the import gives none, as
        // time-based and counted keys must not mix within one characteristic.
        if (given.key_unit != stored.key_unit || given.key_origin != stored.key_origin) {
            // Stored keys would change their meaning with a new unit or origin, so a change is
            // allowed only before the first subgroup. An import without a key unit never removes a
            // stored one.
            if (has_subgroups || !given.key_unit) {
                throw StoreFailure("characteristic '" + name + "' has interval keys " +
                                   shown_keys(stored) + "; the import's are " + shown_keys(given));
            }
            set_key_time(id, given);
        }
        // With a largest stored key of 7, the next subgroup that is not time-based gets 8.
        return {id, given.key_unit.has_value(), query.integer(7) + 1};
    }

    // Writes one subgroup with its values. The caller has checked that `values` holds
    // `value_count` numbers and that the key fits; the schema's constraints may still reject the
    // row, which import_measurements reports with the subgroup's number.
    void subgroup(const Target &target, int32_t interval_key, const std::string &recorded_at,
                  const double *values, int32_t value_count)
    {
        // The id 2147483647 is still given out; the counter then stands one higher, which an
        // int64_t can hold, and the next subgroup is refused.
        if (next_subgroup_id_ > INT32_MAX) {
            throw StoreFailure("the store has no subgroup id left below 2^31");
        }
        const int64_t id = next_subgroup_id_++;
        insert_subgroup_.bind(1, id)
            .bind(2, int64_t{target.id})
            .bind(3, int64_t{definition_key_})
            .bind(4, int64_t{interval_key})
            .bind(5, int64_t{value_count})
            .bind(6, std::string_view(recorded_at));
        insert_subgroup_.run();
        // A subgroup without values must not make value key 0 appear as stored. Repeating the
        // insert for later subgroups does no harm, as OR IGNORE skips a pair that is already
        // there.
        if (value_count > 0) {
            note_value_key_.bind(1, int64_t{target.id});
            note_value_key_.run();
        }
        // Positions count from 1 and the array from 0: three values get the positions 1, 2 and 3
        // from values[0] to values[2].
        for (int32_t position = 1; position <= value_count; ++position) {
            insert_value_.bind(1, id).bind(2, int64_t{position}).bind(3, values[position - 1]);
            insert_value_.run();
        }
    }

private:
    // Inserts the characteristic under the id after the largest one. A unit that is not given is
    // stored as an empty text, whereas missing limits and a missing target are bound as empty
    // optionals.
    int32_t create(const std::string &name, const Settings &given)
    {
        const int64_t id =
            largest(db_, "SELECT max(characteristic_id) FROM characteristic WHERE ?1 = ?1") + 1;
        Statement insert(db_, R"sql(
            INSERT INTO characteristic (characteristic_id, name, unit, upper_limit, lower_limit,
                                        target, key_unit, key_origin)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
        insert.bind(1, id)
            .bind(2, std::string_view(name))
            .bind(3, std::string_view(given.unit.value_or("")))
            .bind(4, given.upper_limit)
            .bind(5, given.lower_limit)
            .bind(6, given.target);
        // Without a key unit, ?7 and ?8 stay unbound, which SQLite stores as NULL: the mark of a
        // characteristic whose keys are not time-based.
        if (given.key_unit) {
            insert.bind(7, std::string_view(*given.key_unit))
                .bind(8, std::string_view(*given.key_origin));
        }
        insert.run();
        return static_cast<int32_t>(id);
    }

    // Called only for a characteristic without subgroups, so no stored key is reinterpreted;
    // `given` must hold both unit and origin.
    void set_key_time(int32_t id, const Settings &given)
    {
        Statement update(db_, R"sql(
            UPDATE characteristic SET key_unit = ?2, key_origin = ?3
            WHERE characteristic_id = ?1)sql");
        update.bind(1, int64_t{id})
            .bind(2, std::string_view(*given.key_unit))
            .bind(3, std::string_view(*given.key_origin));
        update.run();
    }

    // Finds the definition that imported subgroups share, or creates it under the next free key.
    // Later imports find it again by name and counting mode; of several matches the lowest key
    // wins, so the choice is stable.
    int64_t measurement_definition_key()
    {
        Statement query(db_, R"sql(
            SELECT definition_key FROM definition WHERE counting_mode = 1 AND name = ?1
            ORDER BY definition_key LIMIT 1)sql");
        query.bind(1, std::string_view(measurement_definition));
        if (query.step()) {
            return query.integer(0);
        }
        const int64_t key =
            largest(db_, "SELECT max(definition_key) FROM definition WHERE ?1 = ?1") + 1;
        Statement insert(db_, "INSERT INTO definition (definition_key, counting_mode, name) "
                              "VALUES (?1, 1, ?2)");
        insert.bind(1, key).bind(2, std::string_view(measurement_definition));
        insert.run();
        return key;
    }

    sqlite3 *db_;
    int64_t next_subgroup_id_ = 1;
    int64_t definition_key_ = 0;
    // These statements are prepared once and run for every row. They must stay declared after db_,
    // since members are initialized in the order of their declaration and each statement is
    // prepared on that connection.
    Statement insert_subgroup_{db_, R"sql(
        INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key,
                              stored_count, recorded_at, value_count)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?5))sql"};
    // Every measurement has value key 0.
    Statement note_value_key_{db_, R"sql(
        INSERT OR IGNORE INTO stored_value_key (characteristic_id, value_key) VALUES (?1, 0))sql"};
    Statement insert_value_{db_, R"sql(
        INSERT INTO value (subgroup_id, position, value_key, value) VALUES (?1, ?2, 0, ?3))sql"};
};

void import_measurements(sqlite3 *db, const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                         int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
                         int32_t subgroup_count, const double *values, int32_t value_count)
{
    MeasurementImport import(db);
    // Holds one Target per characteristic at the same index, so a subgroup's `characteristic`
    // indexes both arrays. All characteristics are settled before the first subgroup is written,
    // so conflicting settings stop the import early.
    std::vector<MeasurementImport::Target> targets;
    for (int32_t i = 0; i < characteristic_count; ++i) {
        targets.push_back(import.characteristic(characteristics[i]));
    }
    for (int32_t i = 0; i < subgroup_count; ++i) {
        const PROCESS_MEASURED_SUBGROUP &s = subgroups[i];
        const std::string where = "subgroup " + std::to_string(i + 1) + " of the import: ";
        // The range is tested by subtraction because first_value + value_count could overflow.
        // With 10 values in all and 4 in the subgroup, a first_value of 6 passes (6 to 9) and 7 is
        // refused. The earlier tests for negative numbers keep the subtraction itself in range.
        if (s.characteristic < 0 || s.characteristic >= characteristic_count ||
            s.first_value < 0 || s.value_count < 0 || s.first_value > value_count - s.value_count) {
            throw StoreFailure(where + "its characteristic or values lie outside the arrays");
        }
        // Taken by reference, so that the advanced next_order_key carries over to the
        // characteristic's next subgroup.
        MeasurementImport::Target &target = targets[static_cast<size_t>(s.characteristic)];
        int64_t key = s.interval_key;
        // Only time-based characteristics use the caller's interval_key; for the others it is
        // ignored and the subgroups are numbered in array order, following on from the stored
        // ones.
        if (!target.time_based) {
            key = target.next_order_key++;
            if (key > INT32_MAX) {
                throw StoreFailure(where + "its characteristic has no interval key left below 2^31");
            }
        }
        try {
            import.subgroup(target, static_cast<int32_t>(key),
                            text_of(s.recorded_at, sizeof s.recorded_at, "a time stamp"),
                            values + s.first_value, s.value_count);
        } catch (const StoreFailure &failure) {
            // A store that cannot be written (a full disk) is no fault of the subgroup.
            if ((failure.code() & 0xff) != SQLITE_CONSTRAINT) {
                // The low byte of an extended SQLite code is its primary code:
                // SQLITE_CONSTRAINT_UNIQUE, 2067, gives 19, SQLITE_CONSTRAINT. Any other failure
                // goes on unchanged, without a subgroup's number.
                throw;
            }
            // The original code is passed along, so that the reworded failure can still be told by
            // its cause.
            throw StoreFailure(where + "rejected by the store: " + failure.what(), failure.code());
        }
    }
}

} // namespace

} // namespace zep_store

using namespace zep_store;

// Returns 1 when everything was imported and 0 on failure.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportMeasurements(
    const char *store_path, const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
    int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
    int32_t subgroup_count, const double *values, int32_t value_count)
{
    return at_boundary<int32_t>(0, [&] {
        // A null array is accepted when its count is 0, so an import may consist of
        // characteristics alone.
        if (store_path == nullptr || characteristic_count < 0 || subgroup_count < 0 ||
            value_count < 0 || (characteristics == nullptr && characteristic_count > 0) ||
            (subgroups == nullptr && subgroup_count > 0) ||
            (values == nullptr && value_count > 0)) {
            throw StoreFailure("no store path, or no characteristics, subgroups or values, given");
        }
        // Characteristics, definition and subgroups are written in a single transaction; a refusal
        // anywhere leaves the lambda as an exception, and the return of 1 is not reached.
        write_in_one_transaction(store_path, [&](sqlite3 *db) {
            import_measurements(db, characteristics, characteristic_count, subgroups,
                                subgroup_count, values, value_count);
        });
        return 1;
    });
}
