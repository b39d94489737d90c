#include "trend_run.h"

#include "store_locator_text.h"

#include "spc_errors.h"
#include "statistic_names.h"

#include "busy_indicator.h"
#include "trend_rules.h"
#include "zepTrend6.h"

#include <algorithm>

namespace zeptrend::spc {

namespace {

// Why a trend came back without data. The database library says why it
// refused the selection or its entries (a limit, memory, the store itself);
// without a message of its own the selection was empty.
std::string no_data_message(const std::string &name, const std::string &store_path)
{
    const std::string store_message = GetStoreError();
    if (!store_message.empty()) {
        return "no trend of " + name + " from " + zep_text::shown_locator(store_path) + ": " +
               store_message;
    }
    return "no stored data for " + name + " in " + zep_text::shown_locator(store_path);
}

// The library adds stored counts in 32 bits, as a 32-bit host does; stored
// counts near 2^31 wrap that sum below zero, and such a count is no count.
constexpr const char *wrapped = " wrapped past the 32-bit range (stored counts too large)";

} // namespace

bool TrendElements::has_result(std::size_t element) const
{
    const std::int32_t count = counts[element];
    return needs_three_values(statistic_code) ? count >= OLMTRD_SPREAD_MINIMUM_COUNT : count > 0;
}

TrendElements run_trend_requests(const OpenStore &store, std::int32_t characteristic_id,
                                 const std::string &name, std::int32_t statistic_code,
                                 const std::vector<KeyRequest> &requests, std::int32_t last_key,
                                 const std::function<void(std::size_t)> &before,
                                 const std::vector<bool> &padded)
{
    TrendElements joined;
    joined.statistic_code = statistic_code;
    bool ranged = false; // a request has made a result
    for (const KeyRequest &key_request : requests) {
        const auto size = static_cast<std::size_t>(key_request.count);
        joined.asked += size;
        // The library ends a request's intervals where the stored data end;
        // the requests after the first end there too.
        if (&key_request != &requests.front() && key_request.first_start > last_key) {
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(&key_request - requests.data());
        if (before) {
            before(index);
        }
        std::vector<double> results(size, 0.0);
        std::vector<std::int32_t> counts(size, 0);
        std::vector<std::int32_t> ends(size, 0);
        OLMTRD_TREND_REQUEST request{};
        OLMTRD_TREND_SUMMARY summary{};
        request.first_start = key_request.first_start;
        request.interval_width = key_request.width;
        request.interval_count = key_request.count;
        request.statistic_code = statistic_code;
        // The store handle is the source and the characteristic id the first
        // selector; 0 as the second selector takes all of its subgroups.
        const std::int32_t outcome =
            OLMTRD_PROC(0, store.source(), characteristic_id, 0, results.data(), counts.data(),
                        ends.data(), &summary, &request);
        if (outcome == 0) {
            if (WasCancelRequested() == 1) {
                throw Cancelled();
            }
            throw DataError(no_data_message(name, store.path()));
        }
        // Copies: the summary's doubles lie on 4-byte boundaries, where no
        // reference to a double may point.
        const double minimum = summary.minimum;
        const double maximum = summary.maximum;
        // A request that made no result reports the range of the call before
        // it (0.0 after loading), which is no result of this trend.
        const bool made_result = std::any_of(counts.begin(), counts.end(),
                                             [](std::int32_t count) { return count != 0; });
        if (made_result) {
            joined.minimum = ranged ? std::min(joined.minimum, minimum) : minimum;
            joined.maximum = ranged ? std::max(joined.maximum, maximum) : maximum;
            ranged = true;
        }
        joined.subgroups_read = request.subgroups_read;
        joined.values_read = request.values_read;
        joined.value_total += summary.value_total;
        // Padded only where the next piece is made: beyond the data the
        // trend ends as an unsplit one does.
        const bool pad = index < padded.size() && padded[index] && index + 1 < requests.size() &&
                         requests[index + 1].first_start <= last_key;
        const auto delivered = std::min(size, static_cast<std::size_t>(request.interval_count));
        for (std::size_t i = delivered; pad && i < size; ++i) {
            ends[i] =
                key_request.first_start + static_cast<std::int32_t>(i + 1) * key_request.width;
        }
        for (std::size_t i = 0; i < (pad ? size : delivered); ++i) {
            if (counts[i] < 0) {
                throw DataError("the count of element " + std::to_string(joined.size() + 1) +
                                wrapped);
            }
            joined.results.push_back(results[i]);
            joined.counts.push_back(counts[i]);
            // In 64 bits: the starts lie within the keys, their offsets need not.
            joined.starts.push_back(static_cast<std::int32_t>(
                key_request.first_start + static_cast<std::int64_t>(i) * key_request.width));
            joined.ends.push_back(ends[i]);
        }
        if (summary.value_total < 0) {
            throw DataError(std::string("the number of values in the series") + wrapped);
        }
    }
    return joined;
}

} // namespace zeptrend::spc
