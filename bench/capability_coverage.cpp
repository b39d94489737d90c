// Coverage of the capability study's confidence intervals by simulation,
// through the SPC library's own capability_figures: normal values of sigma 1
// in subgroups of 5, LSL -4, USL 4, target 0, sigma within by the study's
// default (pooled s / c4(d + 1)), n = 30 and 125 values, the process centred
// (mean 0) and a standard deviation off centre (mean 1). Each column is the
// percentage of studies whose interval holds the process's true index; each
// should lie within 95 % +- 1 %. Not run by ctest:
//   build/default/bin/capability_coverage [REPLICATIONS]   (default 50000)
// It exits with 1 when a coverage lies outside 94 % to 96 %. The values come
// from std::mt19937_64 seeded with 1 through the standard library's normal
// distribution, so the figures are those of one standard library.
#include "spc/capability_study.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using zeptrend::spc::CapabilityFigures;
using zeptrend::spc::IndexEstimate;

constexpr double confidence = 0.95;
constexpr double lsl = -4.0;
constexpr double usl = 4.0;
constexpr double target = 0.0;
constexpr double sigma = 1.0;
constexpr std::size_t subgroup_size = 5;
constexpr std::size_t index_count = 10;

constexpr const char *index_names[index_count] = {"Cp",   "Cpk", "Cpu", "Cpl", "Cpm",
                                                  "Cpmk", "Pp",  "Ppk", "Ppu", "Ppl"};

struct Scenario {
    std::size_t n;
    double mu;
};

// The indices of the process itself, in the order of index_names: sigma
// within and sigma overall are both sigma.
std::vector<double> true_indices(double mu)
{
    const double cp = (usl - lsl) / (6.0 * sigma);
    const double cpu = (usl - mu) / (3.0 * sigma);
    const double cpl = (mu - lsl) / (3.0 * sigma);
    const double cpk = std::min(cpu, cpl);
    const double tau = std::sqrt(sigma * sigma + (mu - target) * (mu - target));
    const double cpm = (usl - lsl) / (6.0 * tau);
    const double cpmk = std::min(usl - mu, mu - lsl) / (3.0 * tau);
    return {cp, cpk, cpu, cpl, cpm, cpmk, cp, cpk, cpu, cpl};
}

std::vector<const IndexEstimate *> estimates_of(const CapabilityFigures &f)
{
    return {&f.cp, &f.cpk, &f.cpu, &f.cpl, &f.cpm, &f.cpmk, &f.pp, &f.ppk, &f.ppu, &f.ppl};
}

bool holds(const IndexEstimate &estimate, double truth)
{
    return estimate.lower && estimate.upper && *estimate.lower <= truth && truth <= *estimate.upper;
}

// The percentage of `replications` studies whose interval of each index
// holds its true value.
std::vector<double> coverage(const Scenario &scenario, std::int64_t replications,
                             std::mt19937_64 &random)
{
    std::normal_distribution<double> normal(scenario.mu, sigma);
    const zeptrend::spc::ToleranceLimits spec_limits{lsl, usl, target};
    const std::vector<double> truth = true_indices(scenario.mu);
    std::vector<std::int64_t> held(index_count, 0);
    std::vector<std::vector<double>> subgroups(scenario.n / subgroup_size,
                                               std::vector<double>(subgroup_size));
    for (std::int64_t r = 0; r < replications; ++r) {
        for (auto &subgroup : subgroups) {
            for (double &x : subgroup) {
                x = normal(random);
            }
        }
        const CapabilityFigures f =
            zeptrend::spc::capability_figures(subgroups, spec_limits, std::nullopt, confidence);
        const std::vector<const IndexEstimate *> estimates = estimates_of(f);
        for (std::size_t i = 0; i < index_count; ++i) {
            held[i] += holds(*estimates[i], truth[i]) ? 1 : 0;
        }
    }
    std::vector<double> percent;
    for (const std::int64_t count : held) {
        percent.push_back(100.0 * static_cast<double>(count) / static_cast<double>(replications));
    }
    return percent;
}

} // namespace

int main(int argc, char **argv)
{
    const std::int64_t replications = argc > 1 ? std::atoll(argv[1]) : 50000;
    if (replications < 1) {
        std::fprintf(stderr, "usage: capability_coverage [REPLICATIONS]\n");
        return 2;
    }
    const double standard_error =
        100.0 * std::sqrt(confidence * (1.0 - confidence) / static_cast<double>(replications));
    std::printf("Coverage (%%) of %g %% intervals, %lld replications each (standard error "
                "%.2f %%)\n",
                100.0 * confidence, static_cast<long long>(replications), standard_error);
    std::printf("%5s %5s", "n", "mean");
    for (const char *name : index_names) {
        std::printf(" %6s", name);
    }
    std::printf("\n");
    std::mt19937_64 random(1);
    int outside = 0;
    for (const Scenario scenario : {Scenario{30, 0.0}, {30, 1.0}, {125, 0.0}, {125, 1.0}}) {
        const std::vector<double> percent = coverage(scenario, replications, random);
        std::printf("%5zu %5g", scenario.n, scenario.mu);
        for (const double p : percent) {
            std::printf(" %6.2f", p);
            outside += std::abs(p - 100.0 * confidence) > 1.0 ? 1 : 0;
        }
        std::printf("\n");
    }
    if (outside > 0) {
        std::printf("%d coverages lie outside %g %% +- 1 %%\n", outside, 100.0 * confidence);
        return 1;
    }
    return 0;
}
