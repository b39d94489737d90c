// zeptrend's trend requests in time (--every, --from, --to, --intervals)
// for keys of any unit and origin: periods of any count, near the 32-bit
// key widths and the 64-bit seconds among them, calendar months, time
// stamps of any year and text that is none. Every request list is refused
// with a usage error or fits the 32-bit keys: widths and counts of at least
// 1, at most `most` intervals, ends within the keys, and months that follow
// each other.
#include "fuzz_check.h"
#include "spc/spc_errors.h"
#include "spc/trend_period.h"
#include "time_keys.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using zeptrend::spc::KeyRequest;

// A count of a period unit: small, near a limit of the keys or the seconds,
// or any.
std::string some_period(FuzzedDataProvider &in)
{
    static const char *const units[] = {"s", "min", "h", "d", "w", "mo", "x", ""};
    static const int64_t seconds[] = {1, 60, 3600, 86400, 604800, 1, 1, 1};
    const std::size_t unit = in.ConsumeIntegralInRange<std::size_t>(0, 7);
    int64_t count = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        count = in.ConsumeIntegralInRange<int64_t>(0, 100);
        break;
    case 1: // about 2^31 keys of a unit
        count = std::numeric_limits<int32_t>::max() * in.ConsumeIntegralInRange<int64_t>(1, 86400) /
                    seconds[unit] +
                in.ConsumeIntegralInRange<int64_t>(-2, 2);
        break;
    case 2: // about the 64-bit seconds
        count = std::numeric_limits<int64_t>::max() / seconds[unit] -
                in.ConsumeIntegralInRange<int64_t>(0, 3);
        break;
    default:
        count = in.ConsumeIntegral<int64_t>();
    }
    return std::to_string(count) + units[unit];
}

// A time stamp of the years 0000 to 9999 (at times with an offset), or any text.
std::string some_time(FuzzedDataProvider &in)
{
    if (in.ConsumeIntegralInRange<int>(0, 9) == 0) {
        return in.ConsumeRandomLengthString(32);
    }
    const int64_t seconds = in.ConsumeBool()
                                ? in.ConsumeIntegralInRange<int64_t>(-62167219200, 253402300799)
                                : in.ConsumeIntegralInRange<int64_t>(-400, 400) * 86400 * 31;
    const std::string stamp = zep_time::format_time_stamp(seconds).value_or("0000-01-01");
    return in.ConsumeBool() ? stamp.substr(0, 10) : stamp + (in.ConsumeBool() ? "+01:00" : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const zep_time::KeyUnit unit =
        zep_time::key_units[in.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const int64_t origin = in.ConsumeIntegralInRange<int64_t>(-62167219200, 253402300799);
    const zep_time::KeyTime key_time{unit, origin};
    zeptrend::spc::TimeWindow window;
    window.every = in.ConsumeBool() ? "1mo" : some_period(in);
    window.from = some_time(in);
    if (in.ConsumeBool()) {
        window.to = some_time(in);
    } else {
        window.count = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 2000)
                                        : in.ConsumeIntegral<int32_t>();
    }
    const int32_t last_key = in.ConsumeIntegral<int32_t>();
    const int32_t most = in.ConsumeIntegralInRange<int32_t>(1, 1000000);
    std::vector<KeyRequest> requests;
    try {
        requests = zeptrend::spc::time_requests(key_time, window, last_key, most);
    } catch (const zeptrend::spc::UsageError &) {
        return 0;
    }
    require(!requests.empty(), "a request list that is not refused holds a request");
    int64_t intervals = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const KeyRequest &r = requests[i];
        require(r.width >= 1 && r.count >= 1, "widths and counts of at least 1");
        require(r.end() <= std::numeric_limits<int32_t>::max(), "intervals end within the keys");
        require(i == 0 || requests[i - 1].end() == r.first_start, "months follow each other");
        intervals += r.count;
        // The times that a trend shows of its intervals.
        static_cast<void>(
            zep_time::format_time_stamp(zep_time::key_start(key_time, r.first_start)));
        static_cast<void>(zep_time::format_time_stamp(
            zep_time::key_start(key_time, static_cast<int32_t>(r.end()))));
    }
    require(intervals <= most, "at most the intervals that a trend may have");
    return 0;
}
