/*
 * Checks capability figures, normality test and chart data against figures computed in R and
 * against small cases worked by hand. The R cases run through capability_figures, and the helpers
 * compare each result with its slot in the reference's flat arrays. NaN in a reference stands for
 * a figure that must be absent, so a result that appears where none belongs fails as surely as a
 * wrong number. The hand-worked cases then cover far tails, the default choice of sigma, refused
 * data, the pieces of the p-value and the histogram's edges.
 */
#include "anderson_darling.h"
#include "capability_charts.h"
#include "capability_intervals.h"
#include "capability_reference_case.h"
#include "capability_study.h"
#include "chart_constants.h"
#include "sigma_estimate.h"
#include "spc_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {
namespace {

// R by formula on R's data sets: capability_reference.R.
constexpr double figure_tolerance = 1e-9;
// Confidence limits get this looser bound, while the figures themselves are held to
// figure_tolerance.
constexpr double quantile_tolerance = 1e-7;

// Turns the table's NaN into an empty optional, so a one-sided specification reaches
// capability_figures without the missing limit.
std::optional<double> given(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

// Compares by ratio, so one tolerance serves sigmas and parts per million alike: with 1e-9 an
// expected 2.0 allows a difference of about 2e-9.
void expect_figure(std::optional<double> actual, double expected, double tolerance,
                   const std::string &what)
{
    if (std::isnan(expected)) {
        EXPECT_FALSE(actual.has_value()) << what << " is not formed";
        return;
    }
    // A fatal assertion leaves this helper alone, which guards the dereferences below while the
    // caller goes on to its next figure.
    ASSERT_TRUE(actual.has_value()) << what;
    // A ratio to 0 cannot be formed, so an expected 0 must be met exactly.
    if (expected == 0.0) {
        EXPECT_EQ(*actual, 0.0) << what;
    } else {
        EXPECT_NEAR(*actual / expected, 1.0, tolerance)
            << what << ": " << *actual << " against " << expected;
    }
}

// The reference holds three numbers per index in the order value, lower, upper. Position 3 (Cpl)
// therefore reads elements 9, 10 and 11.
void expect_index(const IndexEstimate &index, const CapabilityReference &reference,
                  std::size_t position, const char *name)
{
    const std::string what = std::string(reference.name) + ": " + name;
    expect_figure(index.value, reference.indices[3 * position], figure_tolerance, what);
    expect_figure(index.lower, reference.indices[3 * position + 1], quantile_tolerance,
                  what + " lower");
    expect_figure(index.upper, reference.indices[3 * position + 2], quantile_tolerance,
                  what + " upper");
}

// Same layout by threes, in the order below, above, total: position 1 (expected overall) reads
// elements 3, 4 and 5.
void expect_ppm(const PartsPerMillion &ppm, const CapabilityReference &reference,
                std::size_t position, const char *name)
{
    const std::string what = std::string(reference.name) + ": PPM " + name;
    expect_figure(ppm.below, reference.ppm[3 * position], figure_tolerance, what + " below");
    expect_figure(ppm.above, reference.ppm[3 * position + 1], figure_tolerance, what + " above");
    expect_figure(ppm.total, reference.ppm[3 * position + 2], figure_tolerance, what + " total");
}

TEST(CapabilityStudy, AgreesWithTheFiguresComputedInR)
{
    for (const CapabilityReference &reference : capability_references) {
        const ToleranceLimits spec_limits{given(reference.spec_limits[0]),
                                          given(reference.spec_limits[1]),
                                          given(reference.spec_limits[2])};
        const CapabilityFigures f = capability_figures(reference.subgroups, spec_limits,
                                                       reference.method, reference.confidence);
        const std::string name = reference.name;
        EXPECT_EQ(f.n, reference.n) << name;
        EXPECT_EQ(f.subgroups, reference.subgroup_count) << name;
        expect_figure(f.mean, reference.mean, figure_tolerance, name + ": mean");
        // Minimum and maximum are picked from the data and not calculated, so they must match
        // exactly.
        EXPECT_EQ(f.minimum, reference.minimum) << name;
        EXPECT_EQ(f.maximum, reference.maximum) << name;
        expect_figure(f.sigma_within, reference.sigma_within, figure_tolerance,
                      name + ": sigma within");
        EXPECT_EQ(f.within_degrees_of_freedom, reference.within_degrees_of_freedom) << name;
        expect_figure(f.sigma_overall, reference.sigma_overall, figure_tolerance,
                      name + ": sigma overall");
        // The order here must follow the order of the indices in CapabilityReference, because the
        // loop's position selects both the name and the three reference numbers.
        const IndexEstimate *indices[] = {&f.cp,   &f.cpk, &f.cpu, &f.cpl, &f.cpm,
                                          &f.cpmk, &f.pp,  &f.ppk, &f.ppu, &f.ppl};
        const char *names[] = {"Cp", "Cpk", "Cpu", "Cpl", "Cpm", "Cpmk", "Pp", "Ppk", "Ppu", "Ppl"};
        for (std::size_t i = 0; i < std::size(indices); ++i) {
            expect_index(*indices[i], reference, i, names[i]);
        }
        expect_ppm(f.expected_within, reference, 0, "expected within");
        expect_ppm(f.expected_overall, reference, 1, "expected overall");
        expect_ppm(f.observed, reference, 2, "observed");
        ASSERT_TRUE(f.anderson_darling.has_value()) << name;
        expect_figure(f.anderson_darling->a2, reference.anderson_darling[0], figure_tolerance,
                      name + ": A2");
        expect_figure(f.anderson_darling->p_value, reference.anderson_darling[1], figure_tolerance,
                      name + ": p");
    }
}

// A centred process of Cpk 1.33 lies 64 PPM beyond its specification limits: a figure
// that a rounding to hundredths of a percent shows as 0. Far tails stay
// positive down to the smallest doubles.
TEST(CapabilityStudy, ExpectedPartsPerMillionAreNeverRoundedAway)
{
    // Values -1, 0, 1 repeated: mean 0, pooled s 1 within every subgroup.
    const std::vector<std::vector<double>> subgroups(30, {-1.0, 0.0, 1.0});
    // Thirty subgroups of three give 30 * 2 = 60 degrees of freedom. The pooled s of 1 is unbiased
    // with c4 of one more than that, 61.
    const double s_within = 1.0 / c4(61.0);
    const CapabilityFigures centred =
        capability_figures(subgroups, {-4.0 * s_within, 4.0 * s_within, 0.0}, std::nullopt, 0.95);
    // Limits at 4 sigma on both sides of the mean give 4 / 3, and twice the normal tail beyond 4
    // is 63.342 per million.
    EXPECT_NEAR(*centred.cpk.value, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(centred.expected_within.total, 63.342, 1e-3);
    // Limits some 30 sigma away leave a tail far below 1e-150 that a double can still hold.
    // Forming it as 1 minus a probability close to 1 would give exactly 0.
    const CapabilityFigures far =
        capability_figures(subgroups, {-30.0, 30.0, std::nullopt}, std::nullopt, 0.95);
    EXPECT_GT(far.expected_within.total, 0.0);
    EXPECT_LT(far.expected_within.total, 1e-150);
}

// With no method given, subgroups of one value fall back on the moving range. The ranges are 2, 3,
// 0 and 4, so their mean is 9 / 4, divided by d2 for pairs.
TEST(CapabilityStudy, DefaultSigmaOfSingleValuesIsTheMovingRange)
{
    const CapabilityFigures f =
        capability_figures({{10.0}, {12.0}, {9.0}, {9.0}, {13.0}}, {8.0, 14.0, {}}, {}, 0.95);
    EXPECT_EQ(f.within_method, WithinSigma::moving_range);
    EXPECT_DOUBLE_EQ(f.sigma_within, 9.0 / 4.0 / d2(2));
    EXPECT_EQ(f.within_degrees_of_freedom, 4.0);
}

// Each case leaves the within sigma at 0 or without any difference to form it from, and must throw
// instead of returning infinite indices.
TEST(CapabilityStudy, RefusesDataWithoutASigma)
{
    EXPECT_THROW(capability_figures({{5.0}}, {0.0, 10.0, {}}, {}, 0.95), DataError) << "one value";
    // The subgroup means differ here, but variation between subgroups does not count towards the
    // within sigma.
    EXPECT_THROW(capability_figures({{5.0, 5.0}, {6.0, 6.0}}, {0.0, 10.0, {}}, {}, 0.95), DataError)
        << "no subgroup varies";
    EXPECT_THROW(capability_figures({{5.0}, {5.0}, {5.0}}, {0.0, 10.0, {}}, {}, 0.95), DataError)
        << "moving ranges all 0";
}

// D'Agostino and Stephens' pieces meet at their breaks to within a few
// thousandths, the p-value falls with A*^2 however large (the upper piece
// used to turn back up past 153 and gave p = inf for a gross outlier), and
// the statistic of values all equal is not formed.
TEST(AndersonDarling, PValuePiecesAndDegenerateValues)
{
    // One argument lies just below the break and one on it, so the two calls come from
    // neighbouring pieces.
    for (const double edge : {0.2, 0.34, 0.6}) {
        EXPECT_NEAR(anderson_darling_p_value(edge - 1e-12), anderson_darling_p_value(edge), 4e-3)
            << edge;
    }
    // Equality is allowed, since both p-values may already have reached the same smallest value.
    EXPECT_LE(anderson_darling_p_value(1e6), anderson_darling_p_value(150.0));
    // Equal values have a standard deviation of 0 and cannot be standardised; two values are too
    // few for the test.
    EXPECT_FALSE(anderson_darling({3.0, 3.0, 3.0}).has_value());
    EXPECT_FALSE(anderson_darling({1.0, 2.0}).has_value());
    // An outlier far beyond the normal distribution function's doubles.
    std::vector<double> values(2000, 0.0);
    // Zeros and ones alternate, then the last value becomes 1e4. The standard deviation rises to
    // about 224, which puts the outlier some 45 of them above the mean, where the distribution
    // function rounds to 1 and the logarithm of its complement would be infinite.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 2);
    }
    values.back() = 1e4;
    const std::optional<NormalityTest> outlier = anderson_darling(values);
    ASSERT_TRUE(outlier.has_value());
    EXPECT_TRUE(std::isfinite(outlier->a2));
    EXPECT_LT(outlier->p_value, 1e-10);
}

// Uses 30 subgroups of three, 90 values between 9 and 13, so that each expected count and edge can
// be worked out by hand.
TEST(CapabilityCharts, HistogramHoldsEveryValueAndTheChartsFollowTheSubgroups)
{
    std::vector<std::vector<double>> subgroups;
    for (int i = 0; i < 30; ++i) {
        subgroups.push_back({10.0 + i % 3, 11.0, 9.0 + i % 5});
    }
    const CapabilityFigures f = capability_figures(subgroups, {5.0, 16.0, {}}, {}, 0.95);
    const CapabilityCharts charts = capability_charts(subgroups, f);
    // The largest value lies on the last bin's upper edge, so a bin that left out its upper edge
    // would make this sum fall short of 90.
    std::int64_t counted = 0;
    for (const HistogramBin &bin : charts.histogram) {
        counted += bin.count;
    }
    EXPECT_EQ(counted, 90);
    EXPECT_EQ(charts.histogram.size(), 8U) << "ceil(log2 90) + 1";
    // The bins span the data from 9 to 13, not the specification limits 5 and 16.
    EXPECT_EQ(charts.histogram.front().from, 9.0);
    EXPECT_EQ(charts.histogram.back().to, 13.0);
    EXPECT_EQ(charts.means.size(), 30U);
    EXPECT_EQ(charts.mean_limits.size(), 30U);
    EXPECT_EQ(charts.dispersion_chart, DispersionChart::range);
    // Of 30 subgroups, starting at index 5 leaves the last 25.
    EXPECT_EQ(charts.first_recent, 5U);
    EXPECT_EQ(charts.probability.size(), 90U);
    EXPECT_LT(charts.probability.front().quantile, 0.0);
    // Plotting positions are symmetric about one half, so the outermost normal quantiles differ in
    // sign alone.
    EXPECT_NEAR(charts.probability.front().quantile, -charts.probability.back().quantile, 1e-12);
}

} // namespace
} // namespace zeptrend::spc
