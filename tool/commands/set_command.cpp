// zeptrend set: a stored characteristic's unit, limits and target from a
// time on, through the database library's SetCharacteristicLimits, which
// keeps the earlier settings; then the characteristic's history of them.
#include "commands.h"
#include "spc/store_access.h"
#include "spc/store_history.h"
#include "store_locator_text.h"
#include "time_keys.h"
#include "tool_errors.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace zeptrend {

namespace {

// A limit or target of the command line: a number, or "none" to remove it.
void apply_setting(const std::optional<std::string> &text, const char *option, int32_t flag,
                   double &field, PROCESS_MEASURED_CHARACTERISTIC &change, int32_t &cleared)
{
    // An option left off the command line puts its flag in neither mask, so the change says
    // nothing about that setting.
    if (!text) {
        return;
    }
    if (*text == "none") {
        // "none" goes into the separate mask `cleared`, and `given` stays without the flag, so a
        // removal is not mistaken for a new value of 0.
        cleared |= flag;
        return;
    }
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(*text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    // stod stops at the first character that cannot belong to a number: "1.5mm" uses 3 of 5
    // characters and is refused. It also accepts "inf" and "nan", which only the finite test
    // catches.
    if (used != text->size() || !std::isfinite(value)) {
        throw UsageError(std::string(option) + " " + *text +
                         " is neither a finite number nor none");
    }
    field = value;
    change.given |= flag;
}

std::string effective_from(const std::string &from)
{
    if (from.empty()) {
        return zep_time::format_time_stamp(std::time(nullptr)).value_or("");
    }
    // The empty string stands for the start of the history; limit_history_table turns it back into
    // "start".
    if (from == "start") {
        return "";
    }
    // Parsing and formatting again brings each accepted form to the one that format_time_stamp
    // writes.
    const std::optional<std::int64_t> seconds = zep_time::parse_time_stamp(from);
    const std::optional<std::string> stamp =
        seconds ? zep_time::format_time_stamp(*seconds) : std::nullopt;
    if (!stamp) {
        throw UsageError("--from " + from + " is not a time stamp; the forms are " +
                         std::string(zep_time::accepted_time_forms) + ", or start");
    }
    return *stamp;
}

} // namespace

CommandOutput run_set(const SetOptions &options)
{
    PROCESS_MEASURED_CHARACTERISTIC change{};
    int32_t cleared = 0;
    if (options.unit) {
        // The array also holds the terminating zero, so a unit may have at most one byte less than
        // its size; the copy below then takes size() + 1 bytes.
        if (options.unit->size() >= sizeof change.unit) {
            throw UsageError("--unit " + *options.unit + " is longer than " +
                             std::to_string(sizeof change.unit - 1) + " bytes");
        }
        std::memcpy(change.unit, options.unit->c_str(), options.unit->size() + 1);
        change.given |= PROCESS_GIVEN_UNIT;
    }
    apply_setting(options.lower_limit, "--lsl", PROCESS_GIVEN_LOWER_LIMIT, change.lower_limit,
                  change, cleared);
    apply_setting(options.upper_limit, "--usl", PROCESS_GIVEN_UPPER_LIMIT, change.upper_limit,
                  change, cleared);
    apply_setting(options.target, "--target", PROCESS_GIVEN_TARGET, change.target, change, cleared);
    const std::string from = effective_from(options.from);
    int32_t id = 0;
    {
        // The scope ends this OpenStore before SetCharacteristicLimits gets the same path; only
        // the id is carried out of it.
        const spc::OpenStore store(options.store_path);
        id = store.characteristic(options.characteristic).characteristic_id;
    }
    if (SetCharacteristicLimits(options.store_path.c_str(), id, from.c_str(), &change, cleared) ==
        0) {
        throw DataError(GetStoreError());
    }
    // Opened after the change, so that the table read from it includes the new setting.
    const spc::OpenStore store(options.store_path);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(options.store_path);
    output.report.tables = {limit_history_table(store, id)};
    return output;
}

} // namespace zeptrend
