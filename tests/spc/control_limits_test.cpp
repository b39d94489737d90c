/*
 * Checks the estimates a control chart rests on, then the limits and signals formed from them. The
 * sigma tests compare c4, the pooled estimate and the moving-range estimate with sums worked by
 * hand, then with exact reference figures whose values are passed both in subgroups and strung
 * together. The last test hands centre and sigma straight to control_limits, so it does not depend
 * on the estimators.
 */
#include "control_limits.h"
#include "interval_reference.h"
#include "sigma_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zeptrend::spc {
namespace {

// c4 from Montgomery, Appendix Table VI (four decimals), and its limit 1.
TEST(SigmaEstimate, C4MatchesTheTableAndTendsToOne)
{
    const struct {
        double m;
        double c4;
    } cases[] = {{2, 0.7979}, {3, 0.8862}, {5, 0.9400}, {10, 0.9727}, {25, 0.9896}};
    for (const auto &c : cases) {
        // Half a unit of the table's fourth decimal, the most that rounding an entry can shift it.
        EXPECT_NEAR(c4(c.m), c.c4, 5e-5) << c.m;
    }
    // The next term of the expansion is of order 1 / m^2, about 1e-15 here and below the
    // tolerance. Gamma functions near 5e6 overflow a double, so a plain quotient of them would
    // fail here.
    EXPECT_NEAR(c4(1e7), 1.0 - 1.0 / (4.0 * 1e7), 1e-13) << "1 - 1/(4m) for large m";
}

TEST(SigmaEstimate, PooledOverSubgroupsOfTwoOrMoreValues)
{
    // Squares about the means 2 and 11: 1 + 1 and 4 + 0 + 4, over d = 1 + 2.
    const SigmaEstimate s = pooled_sigma({{1, 3}, {5}, {9, 11, 13}});
    EXPECT_EQ(s.degrees_of_freedom, 3);
    // c4 takes the degrees of freedom plus one, 3 + 1; the lone 5 adds neither a square nor a
    // degree.
    EXPECT_DOUBLE_EQ(s.sigma, std::sqrt(10.0 / 3.0) / c4(4.0));
    EXPECT_EQ(pooled_sigma({{1}, {2}}).sigma, 0.0) << "no subgroup of two values";
    // Every value weighs the same: 42 / 6 = 7, whereas the mean of the subgroup means 2, 5 and 11
    // would be 6.
    EXPECT_DOUBLE_EQ(grand_mean({{1, 3}, {5}, {9, 11, 13}}), 42.0 / 6.0);
}

TEST(SigmaEstimate, MovingRangeOverD2)
{
    const SigmaEstimate s = moving_range_sigma({10, 12, 9, 9, 13});
    EXPECT_EQ(s.degrees_of_freedom, 4);
    // The tie 9, 9 counts as a range of 0 and stays in the divisor.
    EXPECT_DOUBLE_EQ(s.sigma, (2.0 + 3.0 + 0.0 + 4.0) / 4.0 / 1.128);
    EXPECT_EQ(moving_range_sigma({7}).sigma, 0.0);
}

// Within 2 ulp of the exact figure.
void expect_within_two_ulp(double actual, double exact, const std::string &what)
{
    const double ulp = std::nextafter(exact, std::numeric_limits<double>::infinity()) - exact;
    EXPECT_NEAR(actual, exact, 2.0 * ulp) << what;
}

// Rough subgroups and subgroups at 1e7 and 1e12 (interval_reference.h)
// against their exact control figures.
TEST(SigmaEstimate, CentreLineAndSigmaAreTheExactOnesToTwoUlp)
{
    for (const ExactControl &family : exact_controls) {
        std::vector<std::vector<double>> subgroups;
        std::vector<double> in_order;
        for (int g = family.first; g < family.first + family.count; ++g) {
            const auto &values = exact_intervals[static_cast<std::size_t>(g)].values;
            subgroups.push_back(values);
            // Order matters: the moving range also spans the step from one subgroup to the next.
            in_order.insert(in_order.end(), values.begin(), values.end());
        }
        const std::string name = family.family;
        expect_within_two_ulp(grand_mean(subgroups), family.grand_mean, name + " grand mean");
        expect_within_two_ulp(grand_mean({in_order}), family.grand_mean, name + " mean");
        expect_within_two_ulp(pooled_sigma(subgroups).sigma, family.sigma_pooled,
                              name + " pooled s / c4");
        expect_within_two_ulp(moving_range_sigma(in_order).sigma, family.sigma_moving_range,
                              name + " MR-bar / d2");
    }
}

TEST(ControlLimits, StepWithTheCountsAndSignalBeyondLimitsAndRunsOfEight)
{
    // Centre 10, sigma 2: limits 10 +- 6 / sqrt(n).
    std::vector<ChartedValue> points{{true, 13.5, 4}, {true, 12.0, 1}, {true, 16.5, 1}};
    const auto limits = control_limits(points, 10.0, 2.0);
    EXPECT_DOUBLE_EQ(limits[0].upper, 13.0);
    EXPECT_DOUBLE_EQ(limits[0].lower, 7.0);
    // Four values give 10 +- 3, so 13.5 is outside; the limits of a single value, 10 +- 6, would
    // hold it.
    EXPECT_TRUE(limits[0].beyond_limits);
    EXPECT_FALSE(limits[1].beyond_limits);
    EXPECT_TRUE(limits[2].beyond_limits);

    // Seven above, one missing (breaks nothing), the eighth and ninth above,
    // one on the centre line (ends the run), then eight below.
    std::vector<ChartedValue> run(7, {true, 11.0, 1});
    run.push_back({false, 0.0, 0});
    run.push_back({true, 11.0, 1});
    run.push_back({true, 11.0, 1});
    run.push_back({true, 10.0, 1});
    run.insert(run.end(), 8, {true, 9.0, 1});
    const auto marks = control_limits(run, 10.0, 2.0);
    std::string ends;
    for (const auto &m : marks) {
        ends += m.ends_run ? 'R' : '.';
    }
    // The first eight dots are seven points and the missing one; the next eight are the
    // centre-line point and seven below.
    EXPECT_EQ(ends, std::string(8, '.') + "RR" + std::string(8, '.') + "R");
}

} // namespace
} // namespace zeptrend::spc
