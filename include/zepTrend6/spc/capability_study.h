// A process capability study of one characteristic: the within-subgroup and
// the overall standard deviation of its values, the capability indices of
// each with a two-sided confidence interval, the expected and the observed
// fraction beyond the specification limits in parts
// per million, and the
// Anderson-Darling test of the values against a normal distribution
// (D. C. Montgomery, Introduction to Statistical Quality Control, 6th ed.,
// Wiley 2009, chapter 8).
#ifndef ZEPTREND_SPC_CAPABILITY_STUDY_H
#define ZEPTREND_SPC_CAPABILITY_STUDY_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

// How sigma_within is estimated from the subgroups.
enum class WithinSigma {
    pooled,       // s_p / c4(d + 1), d = sum (n_i - 1): the default
    range,        // Rbar / d2: the mean of R_i / d2(n_i)
    sd,           // Sbar / c4: the mean of s_i / c4(n_i)
    moving_range, // MRbar / d2(2) over the values in order: one value per subgroup
};

// "pooled s / c4", "R-bar / d2", "S-bar / c4", "MR-bar / d2".
const char *within_sigma_text(WithinSigma method);

// The method that a front end names "pooled", "range", "sd" or "mr";
// nothing for any other name.
std::optional<WithinSigma> within_sigma_named(const std::string &name);

// The specification limits and target of the characteristic; one that is
// not set is nothing. Without a target, Cpm and Cpmk take the midpoint of the two
// limits, as the capability library does.
struct ToleranceLimits {
    std::optional<double> lower;  // LSL
    std::optional<double> upper;  // USL
    std::optional<double> target; // T
};

// An index and its two-sided confidence interval; nothing where the index
// cannot be formed (a limit it needs is not set, sigma is 0) or has no
// interval.
struct IndexEstimate {
    std::optional<double> value;
    std::optional<double> lower;
    std::optional<double> upper;
};

// Parts per million of the values below LSL and above USL; a side without
// its limit is nothing, and the total is the sum of the sides there are.
struct PartsPerMillion {
    std::optional<double> below;
    std::optional<double> above;
    double total = 0.0;
};

// The Anderson-Darling statistic A^2 of the values against the normal
// distribution with their mean and standard deviation, and the p-value of
// the adjusted statistic (R. B. D'Agostino and M. A. Stephens, Goodness-of-Fit
// Techniques, Dekker 1986, section 4.8 and Table 4.9).
struct NormalityTest {
    double a2 = 0.0;
    double p_value = 0.0;
};

struct CapabilityFigures {
    std::int64_t n = 0;         // values
    std::int64_t subgroups = 0; // with at least one value
    double mean = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    WithinSigma within_method = WithinSigma::pooled;
    double sigma_within = 0.0;
    double within_degrees_of_freedom = 0.0; // of the chi-square interval of Cp
    double sigma_overall = 0.0;             // sample standard deviation, n - 1
    double confidence = 0.95;               // of every interval
    ToleranceLimits spec_limits;
    // From sigma_within: Cp = (USL - LSL) / (6 sigma), Cpu = (USL - xbar) / (3 sigma),
    // Cpl = (xbar - LSL) / (3 sigma), Cpk = min(Cpu, Cpl).
    IndexEstimate cp, cpk, cpu, cpl;
    // From sigma_overall s and the target T: Cpm = (USL - LSL) / (6 sqrt(s^2 + (xbar - T)^2)),
    // Cpmk = min(USL - xbar, xbar - LSL) / (3 sqrt(s^2 + (xbar - T)^2)).
    IndexEstimate cpm, cpmk;
    // The indices of sigma_within with sigma_overall in its place.
    IndexEstimate pp, ppk, ppu, ppl;
    PartsPerMillion expected_within;  // from the normal distribution with sigma_within
    PartsPerMillion expected_overall; // and with sigma_overall
    PartsPerMillion observed;         // values below LSL, above USL (a value on a limit is within)
    std::optional<NormalityTest> anderson_darling; // nothing for fewer than 3 values, or all equal
};

// The study of `subgroups` (each a subgroup's values in order, the
// subgroups in order, each of at least one value) with sigma_within by `method`, or without one
// pooled, unless no subgroup holds two values: then by the moving range. DataError when they hold
// fewer than two values, or when sigma_within cannot be formed by the method (no subgroup of two
// values for pooled, range and sd). `confidence` is a fraction above 0 and below 1.
CapabilityFigures capability_figures(const std::vector<std::vector<double>> &subgroups,
                                     const ToleranceLimits &spec_limits,
                                     std::optional<WithinSigma> method, double confidence);

} // namespace zeptrend::spc

#endif
