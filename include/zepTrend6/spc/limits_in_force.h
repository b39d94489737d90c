// The specification limits in force for each interval of a trend and over
// a capability study's window: a characteristic's settings hold from a time
// on (zeptrend set), so a trend in time is made in pieces of intervals that
// begin under one setting, and an interval within which a setting begins is
// named, as is a study's window within which one begins. Limits given with
// the request replace the stored ones in every setting.
#ifndef ZEPTREND_SPC_LIMITS_IN_FORCE_H
#define ZEPTREND_SPC_LIMITS_IN_FORCE_H

#include "store_access.h"
#include "trend_period.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

// Limits that a trend looks at in place of the stored ones, without storing
// them.
struct LimitOverrides {
    std::optional<double> lower_limit;
    std::optional<double> upper_limit;
    std::optional<double> target;

    bool any() const { return lower_limit || upper_limit || target; }
};

// A characteristic's limits and target where they are set.
struct SpecificationLimits {
    std::optional<double> lower_limit;
    std::optional<double> upper_limit;
    std::optional<double> target;

    bool operator==(const SpecificationLimits &) const = default;
};

// The stored settings of the characteristic, by effective time, with
// `overrides` applied to each; at least one (the record's own when the
// store has none).
std::vector<PROCESS_LIMIT_SETTING> settings_with(const OpenStore &store,
                                                 const PROCESS_CHARACTERISTIC_RECORD &record,
                                                 const LimitOverrides &overrides);

// The index of the setting in force at `seconds` (the latest that holds
// from then or before; the first when none does).
std::size_t setting_at(const std::vector<PROCESS_LIMIT_SETTING> &settings, std::int64_t seconds);

SpecificationLimits limits_of(const PROCESS_LIMIT_SETTING &setting);

// The setting that a study of the times from `start` up to `end` uses: the
// one in force at the window's end (the latest for a window open at its
// end, nothing as `end`), and, when settings begin within the window, a note
// that names them and the one used.
struct WindowSetting {
    std::size_t setting = 0; // into the settings
    std::vector<std::string> notes;
};

WindowSetting setting_over_window(const std::vector<PROCESS_LIMIT_SETTING> &settings,
                                  std::int64_t start, std::optional<std::int64_t> end,
                                  const std::string &name);

// `record` with the limits and target of `setting`.
PROCESS_CHARACTERISTIC_RECORD with_limits(PROCESS_CHARACTERISTIC_RECORD record,
                                          const PROCESS_LIMIT_SETTING &setting);

// Requests in time split where the setting in force at an interval's start
// changes: each piece's setting, whether the library's elements of it are to
// be padded to its count (every piece but the last of a request), and a
// note for each interval within which a setting begins.
struct LimitedRequests {
    std::vector<KeyRequest> requests;
    std::vector<std::size_t> setting_of; // per request, into the settings
    std::vector<bool> padded;
    std::vector<std::string> notes;
};

LimitedRequests split_by_settings(const zep_time::KeyTime &key_time,
                                  const std::vector<KeyRequest> &requests,
                                  const std::vector<PROCESS_LIMIT_SETTING> &settings,
                                  const std::string &name);

// Makes the store's characteristic records of `characteristic_id` carry a
// setting while the object lives, and the stored ones again after it.
class LimitsInUse {
public:
    LimitsInUse(const OpenStore &store, std::int32_t characteristic_id);
    ~LimitsInUse();
    LimitsInUse(const LimitsInUse &) = delete;
    LimitsInUse &operator=(const LimitsInUse &) = delete;

    void use(const PROCESS_LIMIT_SETTING &setting);

private:
    std::int32_t source_;
    std::int32_t characteristic_id_;
};

} // namespace zeptrend::spc

#endif
