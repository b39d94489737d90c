#include "capability_indices.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr int32_t upper_limit_applies = 0x02;
constexpr int32_t lower_limit_applies = 0x04;
constexpr int32_t target_applies = 0x08;

/* The parameters that apply; the others are absent. */
struct Specification {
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
bool can_be_formed(const Specification &spec, double m, double s)
{
    const bool parameters_usable = is_finite_or_absent(spec.U) && is_finite_or_absent(spec.L) &&
                                   is_finite_or_absent(spec.T);
    const bool limits_in_order = !(spec.U && spec.L) || *spec.U > *spec.L;
    return parameters_usable && limits_in_order && std::isfinite(m) && std::isfinite(s) && s > 0.0;
}

/* U - L, when both limits apply. */
std::optional<double> tolerance(const Specification &spec)
{
    if (spec.U && spec.L) {
        return *spec.U - *spec.L;
    }
    return std::nullopt;
}

/* U - m, when U applies. */
std::optional<double> upper_distance(const Specification &spec, double m)
{
    if (spec.U) {
        return *spec.U - m;
    }
    return std::nullopt;
}

/* m - L, when L applies. */
std::optional<double> lower_distance(const Specification &spec, double m)
{
    if (spec.L) {
        return m - *spec.L;
    }
    return std::nullopt;
}

/* The distance from m to the nearer limit, positive while m lies inside:
 * min(U - m, m - L), or the one side that exists. */
std::optional<double> nearer_limit_distance(const Specification &spec, double m)
{
    const std::optional<double> upper = upper_distance(spec, m);
    const std::optional<double> lower = lower_distance(spec, m);
    if (upper && lower) {
        return std::min(*upper, *lower);
    }
    return upper ? upper : lower;
}

/* The target, or the midpoint of the limits when there is none. */
std::optional<double> centre(const Specification &spec)
{
    if (spec.T) {
        return spec.T;
    }
    if (spec.U && spec.L) {
        return std::midpoint(*spec.U, *spec.L);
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
std::optional<double> spread_about_centre(const Specification &spec, double m, double s)
{
    if (const std::optional<double> T = centre(spec)) {
        return std::hypot(s, m - *T);
    }
    return std::nullopt;
}

std::optional<double> index_value(cap_index index, const Specification &spec, double m, double s)
{
    switch (index) {
    case cap_index::cp: return ratio(tolerance(spec), 6.0, s);
    case cap_index::cpk: return ratio(nearer_limit_distance(spec, m), 3.0, s);
    case cap_index::cpu: return ratio(upper_distance(spec, m), 3.0, s);
    case cap_index::cpl: return ratio(lower_distance(spec, m), 3.0, s);
    case cap_index::cpm: return ratio(tolerance(spec), 6.0, spread_about_centre(spec, m, s));
    case cap_index::cpmk:
        return ratio(nearer_limit_distance(spec, m), 3.0, spread_about_centre(spec, m, s));
    }
    return std::nullopt;
}

} // namespace

double cap_compute(cap_index index, double p0, double p1, double p2, int32_t characteristic_flags,
                   double m, double s)
{
    const Specification spec{parameter_if(characteristic_flags, upper_limit_applies, p0),
                             parameter_if(characteristic_flags, lower_limit_applies, p1),
                             parameter_if(characteristic_flags, target_applies, p2)};
    if (!can_be_formed(spec, m, s)) {
        return 0.0;
    }
    const std::optional<double> value = index_value(index, spec, m, s);
    return value && std::isfinite(*value) ? *value : 0.0;
}
