// Trends in time: what --every, --from and --to ask of a characteristic
// whose interval keys count time units from an origin, as trend requests
// in keys.
#ifndef ZEPTREND_TREND_PERIOD_H
#define ZEPTREND_TREND_PERIOD_H

#include "store_access.h"
#include "time_keys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

struct TimeWindow {
    std::string every;      // "1h", "8h", "1d", "1w", ..., or "1mo", "3mo", "1y" for calendar
                            // months, quarters and years
    std::string from;       // a time stamp: the first interval's start
    std::string to;         // a time stamp, or empty: the end of the last interval
    std::int32_t count = 0; // intervals asked for, 0: as --to or the stored data say
    int week_start = zep_time::monday; // whole weeks begin on this day
};

// One trend request in keys: `count` intervals of `width` keys from
// `first_start`.
struct KeyRequest {
    std::int32_t first_start = 0;
    std::int32_t width = 1;
    std::int32_t count = 0;

    // The key just past the last interval, in 64 bits so that it cannot wrap.
    std::int64_t end() const { return std::int64_t{first_start} + std::int64_t{count} * width; }
};

// What the interval keys of the characteristic count; nothing when they are
// not time-based. DataError when the store cannot say.
std::optional<zep_time::KeyTime> stored_key_time(const OpenStore &store,
                                                 std::int32_t characteristic_id);

// The time stamp "YYYY-MM-DDTHH:MM:SS" (UTC) at which `key` begins; "" when
// it lies beyond the time stamps.
std::string key_time_text(const zep_time::KeyTime &key_time, std::int32_t key);

// The requests of `window`: one request of equal intervals, or one request
// of one interval per calendar month for "1mo". Without --to and a count the
// intervals run up to the end of `last_key`'s unit. UsageError for a period
// or time stamp that cannot be read, a start that does not begin a key, a
// period that is not a whole number of key units, and intervals beyond the
// 32-bit keys or `most` intervals.
std::vector<KeyRequest> time_requests(const zep_time::KeyTime &key_time, const TimeWindow &window,
                                      std::int32_t last_key, std::int32_t most);

} // namespace zeptrend::spc

#endif
