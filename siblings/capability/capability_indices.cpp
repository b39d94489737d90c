#include "capability_indices.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr int32_t upper_limit_applies = 0x02;
constexpr int32_t lower_limit_applies = 0x04;
constexpr int32_t target_applies = 0x08;

/* The limits U and L and the target T that apply; the others are absent. */
struct LimitsAndTarget {
    std::optional<double> U;
    std::optional<double> L;
    std::optional<double> T;
};

std::optional<double> parameter_if(int32_t flags, int32_t bit, double value)
{
    return (flags & bit) != 0 ? std::optional<double>(value) : std::nullopt;
}

bool is_finite_or_absent(std::optional<double> parameter)
{
    return !parameter || std::isfinite(*parameter);
}

/* Finite data with a positive spread, against finite parameters whose
 * limits, when both apply, are in order. */
bool can_be_formed(const LimitsAndTarget &limits, double m, double s)
{
    const bool parameters_usable = is_finite_or_absent(limits.U) && is_finite_or_absent(limits.L) &&
                                   is_finite_or_absent(limits.T);
    const bool limits_in_order = !(limits.U && limits.L) || *limits.U > *limits.L;
    return parameters_usable && limits_in_order && std::isfinite(m) && std::isfinite(s) && s > 0.0;
}

/* U - L, when both limits apply. */
std::optional<double> tolerance(const LimitsAndTarget &limits)
{
    if (limits.U && limits.L) {
        return *limits.U - *limits.L;
    }
    return std::nullopt;
}

/* U - m, when U applies. */
std::optional<double> upper_distance(const LimitsAndTarget &limits, double m)
{
    if (limits.U) {
        return *limits.U - m;
    }
    return std::nullopt;
}

/* m - L, when L applies. */
std::optional<double> lower_distance(const LimitsAndTarget &limits, double m)
{
    if (limits.L) {
        return m - *limits.L;
    }
    return std::nullopt;
}

/* The distance from m to the nearer limit, positive while m lies inside:
 * min(U - m, m - L), or the one side that exists. */
std::optional<double> nearer_limit_distance(const LimitsAndTarget &limits, double m)
{
    const std::optional<double> upper = upper_distance(limits, m);
    const std::optional<double> lower = lower_distance(limits, m);
    if (upper && lower) {
        return std::min(*upper, *lower);
    }
    return upper ? upper : lower;
}

/* The target, or the midpoint of the limits when there is none. */
std::optional<double> centre(const LimitsAndTarget &limits)
{
    if (limits.T) {
        return limits.T;
    }
    if (limits.U && limits.L) {
        return std::midpoint(*limits.U, *limits.L);
    }
    return std::nullopt;
}

/* The quotient of a numerator by k times a spread, absent with either. */
std::optional<double> ratio(std::optional<double> numerator, double k, std::optional<double> spread)
{
    if (numerator && spread) {
        return *numerator / (k * *spread);
    }
    return std::nullopt;
}

/* sqrt(s^2 + (m - T)^2), the spread about the target, when there is one. */
std::optional<double> spread_about_centre(const LimitsAndTarget &limits, double m, double s)
{
    if (const std::optional<double> T = centre(limits)) {
        return std::hypot(s, m - *T);
    }
    return std::nullopt;
}

std::optional<double> index_value(cap_index index, const LimitsAndTarget &limits, double m,
                                  double s)
{
    switch (index) {
    case cap_index::cp:
        return ratio(tolerance(limits), 6.0, s);
    case cap_index::cpk:
        return ratio(nearer_limit_distance(limits, m), 3.0, s);
    case cap_index::cpu:
        return ratio(upper_distance(limits, m), 3.0, s);
    case cap_index::cpl:
        return ratio(lower_distance(limits, m), 3.0, s);
    case cap_index::cpm:
        return ratio(tolerance(limits), 6.0, spread_about_centre(limits, m, s));
    case cap_index::cpmk:
        return ratio(nearer_limit_distance(limits, m), 3.0, spread_about_centre(limits, m, s));
    }
    return std::nullopt;
}

} // namespace

double cap_compute(cap_index index, double p0, double p1, double p2, int32_t characteristic_flags,
                   double m, double s)
{
    const LimitsAndTarget limits{parameter_if(characteristic_flags, upper_limit_applies, p0),
                                 parameter_if(characteristic_flags, lower_limit_applies, p1),
                                 parameter_if(characteristic_flags, target_applies, p2)};
    if (!can_be_formed(limits, m, s)) {
        return 0.0;
    }
    const std::optional<double> value = index_value(index, limits, m, s);
    return value && std::isfinite(*value) ? *value : 0.0;
}
