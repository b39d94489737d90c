/* StoreChartLimits and ListChartLimits: a chart's limits computed from a
 * baseline, kept with the characteristic for later trends of that chart,
 * with every earlier set. */
#include "field_helpers.h"
#include "process_store.h"
#include "store_locator.h"
#include "store_message.h"
#include "store_registry.h"
#include "time_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

namespace zep_store {

namespace {

// The names row_of accepts, compared exactly; "Xbar-R" or an empty name is refused.
constexpr const char *chart_names[] = {"own", "xbar-r", "xbar-s", "i-mr", "p", "np", "c", "u"};

// The NUL-terminated text of a record's field; refuses one without a NUL.
template <size_t size>
std::string field_text(const char (&field)[size], const char *what)
{
    // The array comes from the host and may be filled to its last byte. Searching within its size
    // keeps the read inside the field, where building a string from the bare pointer would run on
    // into the next one.
    const void *end = std::memchr(field, '\0', size);
    if (end == nullptr) {
        throw StoreError(std::string("the ") + what + " is not NUL-terminated");
    }
    return std::string(field, static_cast<const char *>(end));
}

// `text` when it is "" or a time stamp as the store writes them.
std::string time_or_empty(const std::string &text, const char *what)
{
    if (text.empty()) {
        return text;
    }
    // Parsing alone is not enough: the stamp is written out again and has to equal the input. A
    // spelling that the parser takes but the store would write differently is refused, so equal
    // times are stored as equal text.
    const std::optional<int64_t> seconds = zep_time::parse_time_stamp(text);
    if (!seconds || zep_time::format_time_stamp(*seconds) != text) {
        throw StoreError(std::string("the ") + what + " '" + text +
                         "' is not a time stamp YYYY-MM-DDTHH:MM:SS (UTC)");
    }
    return text;
}

// Checks the host's record field by field and throws at the first one that does not hold, so a row
// that is returned is complete. The record's limits_id and set_at are not read: the id comes from
// the insertion and the time from the clock.
ChartLimitsRow row_of(const PROCESS_CHART_LIMITS &record)
{
    ChartLimitsRow row;
    row.characteristic_id = record.characteristic_id;
    row.chart = field_text(record.chart, "chart");
    if (std::find(std::begin(chart_names), std::end(chart_names), row.chart) ==
        std::end(chart_names)) {
        throw StoreError("'" + row.chart + "' is no chart whose limits a store keeps");
    }
    row.statistic_code = record.statistic_code;
    if (record.statistic_code < 0) {
        throw StoreError("the statistic code " + std::to_string(record.statistic_code) +
                         " is not one");
    }
    // A sigma of 0 is accepted. The finiteness test is needed beside the comparison because NaN <
    // 0.0 is false and would let a NaN sigma pass.
    if (!std::isfinite(record.centre) || !std::isfinite(record.sigma) || record.sigma < 0.0) {
        throw StoreError("a chart's centre and sigma are finite numbers, sigma not negative");
    }
    if (record.baseline_elements < 1) {
        throw StoreError("the baseline of chart limits holds at least one element");
    }
    row.centre = record.centre;
    row.sigma = record.sigma;
    row.baseline_from =
        time_or_empty(field_text(record.baseline_from, "baseline's start"), "baseline's start");
    row.baseline_to =
        time_or_empty(field_text(record.baseline_to, "baseline's end"), "baseline's end");
    row.baseline_elements = record.baseline_elements;
    row.effective_from =
        time_or_empty(field_text(record.effective_from, "time the limits hold from"),
                      "time the limits hold from");
    // Stays empty if the clock's time cannot be formatted.
    row.set_at = zep_time::format_time_stamp(std::time(nullptr)).value_or("");
    return row;
}

// The reverse of row_of, for listing; here the id and the time of storing are filled in as well.
// Starting from a zeroed record leaves no stray bytes in what the host receives.
PROCESS_CHART_LIMITS record_of(const ChartLimitsRow &row)
{
    PROCESS_CHART_LIMITS record{};
    record.limits_id = row.id;
    record.characteristic_id = row.characteristic_id;
    record.statistic_code = row.statistic_code;
    record.baseline_elements = static_cast<int32_t>(row.baseline_elements);
    record.centre = row.centre;
    record.sigma = row.sigma;
    put_text(record.chart, sizeof record.chart, row.chart);
    put_text(record.baseline_from, sizeof record.baseline_from, row.baseline_from);
    put_text(record.baseline_to, sizeof record.baseline_to, row.baseline_to);
    put_text(record.effective_from, sizeof record.effective_from, row.effective_from);
    put_text(record.set_at, sizeof record.set_at, row.set_at);
    return record;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL StoreChartLimits(const char *store_path,
                                                       const PROCESS_CHART_LIMITS *limits)
{
    return at_boundary<int32_t>(0, [&] {
        if (store_path == nullptr || limits == nullptr) {
            throw StoreError("no store path or no limits given");
        }
        // The record is checked before the transaction is opened, so a malformed one never reaches
        // the store.
        const ChartLimitsRow row = row_of(*limits);
        int32_t id = 0;
        write_in_one_transaction(store_path, [&](StoreWriter &store) {
            // Tested through the same writer that adds the row, so the check and the insertion
            // belong to one transaction. A throw here skips the insertion and gives the caller a
            // message with the store and the id.
            if (!store.characteristic_with_id(row.characteristic_id)) {
                throw StoreError("store " + quoted(store_path) + " has no characteristic " +
                                 std::to_string(row.characteristic_id));
            }
            id = store.add_chart_limits(row);
        });
        return id;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListChartLimits(int32_t source, int32_t characteristic_id,
                                                      PROCESS_CHART_LIMITS *records,
                                                      int32_t capacity)
{
    // Uses -1 where StoreChartLimits uses 0, because 0 is a proper answer here: a characteristic
    // without stored limits.
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        const std::vector<ChartLimitsRow> rows = store->backend->chart_limits(characteristic_id);
        // Copies as many records as fit but returns the full number. With 5 sets and a capacity of
        // 3, three are written and 5 is returned, so a host can call with null records first,
        // allocate, and call again.
        for (size_t i = 0; records != nullptr && i < rows.size() && i < size_t(capacity); ++i) {
            records[i] = record_of(rows[i]);
        }
        return static_cast<int32_t>(rows.size());
    });
}
