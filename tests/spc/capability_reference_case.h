// A capability study computed in R by formula (capability_reference.R), and
// the table of them, capability_references.
#ifndef ZEPTREND_CAPABILITY_REFERENCE_CASE_H
#define ZEPTREND_CAPABILITY_REFERENCE_CASE_H

#include "capability_study.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zeptrend::spc {

// A figure that is not formed.
inline constexpr double none = std::numeric_limits<double>::quiet_NaN();

struct CapabilityReference {
    const char *name;
    std::vector<std::vector<double>> subgroups;
    std::array<double, 3> spec_limits; // LSL, USL, target
    std::optional<WithinSigma> method;
    double confidence;
    std::int64_t n;
    std::int64_t subgroup_count;
    double mean;
    double minimum;
    double maximum;
    double sigma_within;
    double within_degrees_of_freedom;
    double sigma_overall;
    std::array<double, 30> indices; // cp, cpk, cpu, cpl, cpm, cpmk, pp, ppk, ppu, ppl
    std::array<double, 9> ppm;      // expected within, overall, observed
    std::array<double, 2> anderson_darling;
};

#include "capability_reference.h"

} // namespace zeptrend::spc

#endif
