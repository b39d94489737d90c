/* ImportMeasurements: subgroups of plain measurements appended to their
 * characteristics, which are created when the store lacks them. */
#include "measurement_import.h"
#include "process_store.h"
#include "store_error.h"
#include "store_locator.h"
#include "store_message.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zep_store {

namespace {

// The name of the definition that every imported subgroup has.
constexpr const char *measurement_definition = "measurements";

// A NUL-terminated text field of `size` bytes; refused when it has no NUL.
std::string text_of(const char *field, size_t size, const char *what)
{
    const void *end = std::memchr(field, '\0', size);
    if (end == nullptr) {
        throw StoreError(std::string(what) + " is not NUL-terminated");
    }
    return std::string(field, static_cast<const char *>(end));
}

// A limit or target that the import gives. SQLite would store NaN as NULL,
// no limit at all, and the store's constraints refuse the infinities.
std::optional<double> given_real(const PROCESS_MEASURED_CHARACTERISTIC &c, int32_t flag,
                                 double value, const char *what)
{
    // Without its flag the number is ignored, so a caller may leave the field unset, even as NaN.
    if ((c.given & flag) == 0) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        throw StoreError(std::string("the ") + what + " given for characteristic '" +
                         std::string(c.name, strnlen(c.name, sizeof c.name)) +
                         "' is not a finite number");
    }
    return value;
}

// The settings of a characteristic that an import gives or the store holds.
struct Settings {
    std::optional<std::string> unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
    std::optional<std::string> key_unit; // with key_origin
    std::optional<std::string> key_origin;
};

std::string shown(const std::optional<double> &number)
{
    if (!number) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", *number);
    return text;
}

// The message form of interval keys: a key unit of "hour" reads "hours since" and the origin. The
// origin is read without a test, so it has to be set whenever the unit is.
std::string shown_keys(const Settings &settings)
{
    return settings.key_unit ? *settings.key_unit + "s since " + *settings.key_origin
                             : "not time-based";
}

// Refuses a given setting that differs from the stored one.
void check_same(const std::string &name, const char *what, const std::optional<double> &given,
                const std::optional<double> &stored)
{
    // A setting left out passes. A given one must match exactly, without tolerance, and a stored
    // "none" counts as different, so an import cannot add a limit to an existing characteristic.
    if (given && given != stored) {
        throw StoreError("characteristic '" + name + "' is stored with " + what + " " +
                         shown(stored) + "; the import gives " + shown(given));
    }
}

// The state of one import within one transaction: the next subgroup id and the key of the shared
// definition. Call `characteristic` first, as `subgroup` needs the Target that it returns.
class MeasurementImport {
public:
    MeasurementImport(StoreWriter &store, int32_t subgroup_count) : store_(store)
    {
        // The store is asked once, for the whole number of subgroups; after that the ids are
        // counted up here without asking again.
        next_subgroup_id_ = store.new_subgroup_ids(subgroup_count);
        definition_key_ = measurement_definition_key();
    }

    // The id of the characteristic, created or checked against the store, and
    // the interval key after its largest stored one.
    struct Target {
        int32_t id;
        // When true, the import's own interval keys are stored. Otherwise they are ignored and the
        // subgroups are numbered from next_order_key.
        bool time_based;
        // Kept in 64 bits so that it can pass 2^31 - 1 and be refused before it is narrowed to a
        // 32-bit key.
        int64_t next_order_key;
    };

    // Reads and checks all given fields before touching the store. An unknown name is created,
    // while a known one must agree with what is stored, apart from the interval keys of a
    // characteristic that has no subgroups yet.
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
        // An empty key unit means that the keys are not time-based, and the origin is then not
        // looked at.
        if (!key_unit.empty()) {
            given.key_unit = key_unit;
            given.key_origin = text_of(c.key_origin, sizeof c.key_origin, "a key origin");
        }
        // An empty name is refused here too, since the search finds no other character in it
        // either.
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            throw StoreError("characteristic name '" + name +
                             "' has no character other than digits; a name needs one, as "
                             "an all-digit text is taken for an id");
        }
        const std::optional<StoredCharacteristic> found = store_.characteristic_settings(name);
        if (!found) {
            // The order keys of a new characteristic start at 1.
            return {create(name, given), given.key_unit.has_value(), 1};
        }
        const int32_t id = found->id;
        Settings stored{found->unit,   found->upper_limit, found->lower_limit,
                        found->target, found->key_unit,    found->key_origin};
        const bool has_subgroups = found->has_subgroups;
        if (given.unit && given.unit != stored.unit) {
            throw StoreError("characteristic '" + name + "' is stored with unit '" + *stored.unit +
                             "'; the import gives '" + *given.unit + "'");
        }
        check_same(name, "upper limit", given.upper_limit, stored.upper_limit);
        check_same(name, "lower limit", given.lower_limit, stored.lower_limit);
        check_same(name, "target", given.target, stored.target);
        if (given.key_unit != stored.key_unit || given.key_origin != stored.key_origin) {
            // Stored interval keys get their meaning from the unit and origin, so these may change
            // only while no subgroup uses them. A characteristic numbered 1 to 4 cannot become
            // hourly, but one without subgroups can. An import without time-based keys is refused
            // for a time-based characteristic in either case.
            if (has_subgroups || !given.key_unit) {
                throw StoreError("characteristic '" + name + "' has interval keys " +
                                 shown_keys(stored) + "; the import's are " + shown_keys(given));
            }
            set_key_time(id, given);
        }
        // Numbering goes on after the largest stored key: with 1 to 4 in the store, the next
        // subgroup gets 5.
        return {id, given.key_unit.has_value(), found->largest_interval_key + 1};
    }

    // Adds the subgroup, with its inspection size unless that is 0.0; its id.
    int64_t subgroup(const Target &target, int32_t interval_key, const std::string &recorded_at,
                     double inspection_size, const double *values, int32_t value_count)
    {
        // Ids up to 2147483647 are handed out; the 64-bit counter can step past that without
        // overflowing, so the test works before the id is used.
        if (next_subgroup_id_ > INT32_MAX) {
            throw StoreError("the store has no subgroup id left below 2^31");
        }
        const int64_t id = next_subgroup_id_++;
        store_.add_subgroup(
            {id, target.id, definition_key_, interval_key, value_count, recorded_at, value_count});
        // A subgroup without values is still stored, but it then notes no value key for its
        // characteristic.
        if (value_count > 0) {
            // Every measurement has value key 0.
            store_.note_value_key(target.id, 0);
        }
        // Positions count from 1 in the store and from 0 in the array: the values 9.8 and 10.1 get
        // positions 1 and 2.
        for (int32_t position = 1; position <= value_count; ++position) {
            store_.add_value({id, position, 0, values[position - 1]});
        }
        if (inspection_size != 0.0) {
            store_.add_inspection_size({id, inspection_size});
        }
        return id;
    }

private:
    // Takes the id after the largest one in the store. A unit that the import leaves out is stored
    // as an empty text, whereas missing limits and a missing target stay absent.
    int32_t create(const std::string &name, const Settings &given)
    {
        NewCharacteristic row;
        row.id = store_.largest_characteristic_id() + 1;
        row.name = name;
        row.unit = given.unit ? std::string_view(*given.unit) : std::string_view("");
        row.upper_limit = given.upper_limit;
        row.lower_limit = given.lower_limit;
        row.target = given.target;
        // `characteristic` sets the origin whenever it sets the unit, so testing the unit covers
        // both.
        if (given.key_unit) {
            row.key_unit = *given.key_unit;
            row.key_origin = *given.key_origin;
        }
        store_.add_characteristic(row);
        return static_cast<int32_t>(row.id);
    }

    void set_key_time(int32_t id, const Settings &given)
    {
        store_.set_key_time(id, *given.key_unit, *given.key_origin);
    }

    // Looks the definition up by name and adds it only when it is missing, so repeated imports
    // share one definition.
    int64_t measurement_definition_key()
    {
        if (std::optional<int64_t> key = store_.definition_named(1, measurement_definition)) {
            return *key;
        }
        const int64_t key = store_.largest_definition_key() + 1;
        store_.add_definition(static_cast<int32_t>(key), 1, measurement_definition);
        return key;
    }

    StoreWriter &store_;
    int64_t next_subgroup_id_ = 1;
    int64_t definition_key_ = 0;
};

} // namespace

// First resolves every characteristic, then appends the subgroups in the order given. `targets`
// and `imported.parts` run parallel to `characteristics`, so a subgroup's index into that array
// serves for all three. Pointers and counts are not tested here; check_measurement_arguments has
// to run before.
ImportedMeasurements import_measurements(StoreWriter &store,
                                         const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                                         int32_t characteristic_count,
                                         const PROCESS_MEASURED_SUBGROUP *subgroups,
                                         int32_t subgroup_count, const double *inspection_sizes,
                                         const double *values, int32_t value_count)
{
    MeasurementImport import(store, subgroup_count);
    std::vector<MeasurementImport::Target> targets;
    ImportedMeasurements imported;
    for (int32_t i = 0; i < characteristic_count; ++i) {
        targets.push_back(import.characteristic(characteristics[i]));
        // The zeros hold until a subgroup arrives. A characteristic without subgroups still gets
        // its part.
        imported.parts.push_back({targets.back().id, 0, 0, 0, 0});
    }
    for (int32_t i = 0; i < subgroup_count; ++i) {
        const PROCESS_MEASURED_SUBGROUP &s = subgroups[i];
        const std::string where = "subgroup " + std::to_string(i + 1) + " of the import: ";
        // The last test subtracts because first_value + value_count could overflow 32 bits. Of 10
        // values, 3 from index 8 are refused as 8 > 7, while 2 from index 8 pass and use indexes 8
        // and 9.
        if (s.characteristic < 0 || s.characteristic >= characteristic_count || s.first_value < 0 ||
            s.value_count < 0 || s.first_value > value_count - s.value_count) {
            throw StoreError(where + "its characteristic or values lie outside the arrays");
        }
        const double inspection_size = inspection_sizes == nullptr ? 0.0 : inspection_sizes[i];
        // 0.0 means that no size is given. NaN differs from 0.0, so it reaches the inner test and
        // is refused there together with negative and infinite sizes.
        if (inspection_size != 0.0 && !(std::isfinite(inspection_size) && inspection_size > 0.0)) {
            char shown_size[32];
            std::snprintf(shown_size, sizeof shown_size, "%.17g", inspection_size);
            throw StoreError(where + "its inspection size " + shown_size +
                             " is not a positive finite number");
        }
        // A reference, not a copy: the order key raised below must still be raised for the
        // characteristic's next subgroup.
        MeasurementImport::Target &target = targets[static_cast<size_t>(s.characteristic)];
        int64_t key = s.interval_key;
        if (!target.time_based) {
            key = target.next_order_key++;
            if (key > INT32_MAX) {
                throw StoreError(where + "its characteristic has no interval key left below 2^31");
            }
        }
        try {
            const std::string recorded_at =
                text_of(s.recorded_at, sizeof s.recorded_at, "a time stamp");
            const int64_t id =
                import.subgroup(target, static_cast<int32_t>(key), recorded_at, inspection_size,
                                values + s.first_value, s.value_count);
            ImportedPart &part = imported.parts[static_cast<size_t>(s.characteristic)];
            // Ids rise through the loop, so the first one is taken while the part is still empty
            // and the last one is simply overwritten.
            part.first_subgroup_id = part.subgroups == 0 ? id : part.first_subgroup_id;
            part.last_subgroup_id = id;
            ++part.subgroups;
            part.values += s.value_count;
            // The stamps are compared as text, which matches the order in time as long as they
            // share one fixed form. An empty first_time means none so far; last_time needs no such
            // test, because an empty text sorts before any other.
            if (imported.first_time.empty() || recorded_at < imported.first_time) {
                imported.first_time = recorded_at;
            }
            imported.last_time = std::max(imported.last_time, recorded_at);
        } catch (const StoreError &failure) {
            // A store that cannot be written (a full disk) is no fault of the subgroup.
            if (!failure.rejects_row()) {
                throw;
            }
            // Adds the subgroup's number, counted from 1, and passes the kind on, so that callers
            // can still tell failures apart by it.
            throw StoreError(where + "rejected by the store: " + failure.what(), failure.kind());
        }
    }
    return imported;
}

// A null array is accepted when its count is 0. The arrays come as void pointers because they are
// only compared with null. Both callers run this before they open a transaction.
void check_measurement_arguments(const char *store_path, int32_t characteristic_count,
                                 const void *characteristics, int32_t subgroup_count,
                                 const void *subgroups, int32_t value_count, const void *values)
{
    if (store_path == nullptr || characteristic_count < 0 || subgroup_count < 0 ||
        value_count < 0 || (characteristics == nullptr && characteristic_count > 0) ||
        (subgroups == nullptr && subgroup_count > 0) || (values == nullptr && value_count > 0)) {
        throw StoreError("no store path, or no characteristics, subgroups or values, given");
    }
}

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL
ImportMeasurements(const char *store_path, const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                   int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
                   int32_t subgroup_count, const double *values, int32_t value_count)
{
    // Imports without a log row, so the same measurements can be sent again without being refused
    // as known bytes. The result is a plain 1, not an id.
    return at_boundary<int32_t>(0, [&] {
        check_measurement_arguments(store_path, characteristic_count, characteristics,
                                    subgroup_count, subgroups, value_count, values);
        write_in_one_transaction(store_path, [&](StoreWriter &store) {
            import_measurements(store, characteristics, characteristic_count, subgroups,
                                subgroup_count, nullptr, values, value_count);
        });
        return 1;
    });
}
