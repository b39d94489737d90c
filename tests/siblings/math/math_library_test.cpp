// The reference math library as a host calls it: mean and standard
// deviation, and the F distribution's upper tail and critical values
// against closed forms and a statistics package's values, with every
// boundary answer.
#include "host/math_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The tests check the mean, the standard deviation, the F distribution's upper tail and its
// critical value from outside, through the library's plain functions. Expected values come from
// closed forms worked out in long double or from tables, and are compared by relative error
// through within. Boundary answers are compared exactly, with same letting NaN match NaN. The two
// F functions are also checked against each other, by feeding a critical value back into the
// probability.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr long double pi = std::numbers::pi_v<long double>;

::testing::AssertionResult within(double actual, long double expected, double tolerance)
{
    // The subtraction is done in long double. The error is measured relative to the expected
    // value, so tails near 1e-5 are held to as many digits as values near 1. An expected zero
    // would demand an exact match, and a NaN result fails because its comparison is false.
    const long double error = std::fabs(actual - expected);
    if (error <= tolerance * std::fabs(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance
                                         << " (relative) of " << static_cast<double>(expected);
}

// Same answer, NaN included.
bool same(double actual, double expected)
{
    // NaN is unequal to itself, so it needs its own branch; 0.0 and -0.0 count as equal.
    return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}

// ---- Mean and standard deviation ---------------------------------------

TEST(MathLibrary, MeanAndSampleStandardDeviation)
{
    // The values sum to 40, so the mean is 5. The squared deviations are 9, 1, 1, 1, 0, 0, 4 and
    // 16, which sum to 32, and the sample formula divides by 8 - 1 = 7.
    const std::vector<double> values{2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_EQ(ComputeMean(values.data(), 8), 5.0);
    EXPECT_TRUE(within(ComputeStandardDeviation(values.data(), 8), std::sqrt(32.0L / 7), 1e-15));
    EXPECT_EQ(ComputeMean(values.data(), 1), 2.0);
    // The first two values are 2 and 4: mean 3, squared deviations 1 + 1, divisor 1, hence the
    // square root of 2.
    EXPECT_TRUE(within(ComputeStandardDeviation(values.data(), 2), std::sqrt(2.0L), 1e-15));

    // A shift leaves the deviation unchanged, but squares near 1e18 are beyond the range where a
    // double holds every integer. Subtracting two sums of such squares would lose the 32, so this
    // catches a method that does not work from deviations.
    std::vector<double> far = values;
    for (double &v : far) {
        v += 1e9;
    }
    EXPECT_EQ(ComputeMean(far.data(), 8), 1e9 + 5.0);
    EXPECT_TRUE(within(ComputeStandardDeviation(far.data(), 8), std::sqrt(32.0L / 7), 1e-15));
}

TEST(MathLibrary, TooFewValuesGiveZeroAndAreNotRead)
{
    for (const int32_t count : {0, -1, std::numeric_limits<int32_t>::min()}) {
        // The null pointer shows that the count is checked before the data is touched.
        EXPECT_EQ(ComputeMean(nullptr, count), 0.0) << count;
        EXPECT_EQ(ComputeStandardDeviation(nullptr, count), 0.0) << count;
    }
    const double one = 3.5;
    // One value would make the divisor count - 1 zero; the agreed answer is 0, not NaN.
    EXPECT_EQ(ComputeStandardDeviation(&one, 1), 0.0);
}

// ---- Upper-tail probability P(F >= f) ------------------------------------

// df 1 and 1: P = 1 - (2 / pi) atan(sqrt f) = (2 / pi) atan(1 / sqrt f).
TEST(MathLibrary, FProbabilityWithOneAndOneDegreesOfFreedom)
{
    for (const double f : {1e-6, 0.01, 0.5, 1.0, 3.0, 161.4476, 1e4, 1e12}) {
        // At f = 1 this is 2 / pi * pi / 4 = 0.5. The form with 1 / sqrt f keeps its digits for
        // large f, where subtracting from 1 would cancel: at f = 1e12 the result is about 6.4e-7.
        const long double expected = 2 / pi * std::atan(1 / std::sqrt(static_cast<long double>(f)));
        EXPECT_TRUE(within(ComputeFProbability(1.0, 1.0, f), expected, 1e-13)) << "f " << f;
    }
}

// df1 = 2: P = (1 + 2 f / df2)^(-df2 / 2).
TEST(MathLibrary, FProbabilityWithTwoNumeratorDegreesOfFreedom)
{
    for (const double df2 : {1.0, 2.0, 3.0, 7.5, 40.0, 1000.0}) {
        for (const double f : {0.01, 0.1, 1.0, 4.1, 50.0}) {
            const long double f_long = f;
            // For df2 = 2 and f = 1 this is (1 + 1)^-1 = 0.5.
            const long double expected = std::pow(1 + 2 * f_long / df2, -df2 / 2);
            EXPECT_TRUE(within(ComputeFProbability(2.0, df2, f), expected, 1e-12))
                << "df2 " << df2 << ", f " << f;
        }
    }
}

// df1 = 1: F = t^2, so P is the two-sided p-value of Student's t with df2
// degrees of freedom at t = sqrt f, which has a closed form for df2 = 2, 3.
long double two_sided_t_p_value(long double t, int df)
{
    // Callers must pass a df of 2 or 3, since anything but 2 takes the formula for 3. With df 2
    // and t = 1, r is the square root of 3 and the result is 2 / (1.732 * 2.732) = 0.4226.
    if (df == 2) {
        const long double r = std::sqrt(2 + t * t);
        return 2 / (r * (r + t)); // 1 - t / r without the cancellation
    }
    // For t = 3, s is the square root of 3, so the arctangent is pi / 6 = 0.5236 and the second
    // term is 1.732 / 4 = 0.4330; 2 / pi times the difference is about 0.0577.
    const long double s = t / std::sqrt(3.0L);
    return 2 / pi * (std::atan(1 / s) - s / (1 + s * s));
}

TEST(MathLibrary, FProbabilityWithOneNumeratorDegreeIsTheTwoSidedTTest)
{
    for (const int df : {2, 3}) {
        for (const double f : {0.2, 1.0, 9.0, 100.0, 1110.31}) {
            const long double t = std::sqrt(static_cast<long double>(f));
            EXPECT_TRUE(within(ComputeFProbability(1.0, df, f), two_sided_t_p_value(t, df), 1e-12))
                << "df2 " << df << ", f " << f;
        }
    }
}

// The regression's worked example: F = 1110.31 on 1 and 3 degrees of
// freedom, "Prob > F" 5.94153e-5 as statistics packages print it.
TEST(MathLibrary, FProbabilityOfTheRegressionWorkedExample)
{
    EXPECT_TRUE(within(ComputeFProbability(1.0, 3.0, 1110.31), 5.94152638629277e-5L, 1e-12));
}

// Upper-tail probabilities and critical values as a standard statistics
// package prints them (R's pf(f, d1, d2, lower.tail = FALSE) and
// qf(level, d1, d2), to 17 significant digits).
struct PackageFProbability {
    double df_numerator;
    double df_denominator;
    double f_value;
    double probability;
};

TEST(MathLibrary, FProbabilityAgreesWithAStatisticsPackage)
{
    // The package's own rounding shows in the case F(1, 1) at 1, which is exactly 0.5; the
    // tolerance of 1e-12 absorbs it. F(2, 10) at 2.5 can be checked by hand: 1.5^-5 = 32 / 243 =
    // 0.131687.
    const PackageFProbability cases[] = {
        {1, 3, 1110.31, 5.9415263862927709e-05}, {1, 9, 17.99, 0.0021696073612644763},
        {1, 1, 1, 0.50000000000000044},          {2, 10, 2.5, 0.13168724279835398},
        {3, 7, 0.5, 0.69403638756881381},        {5, 20, 4.2, 0.0090028114154102282},
        {10, 100, 3.1, 0.001773480023884726},    {30, 30, 1.5, 0.13621294866378911},
        {4, 4, 0.01, 0.99970785236547377},       {2, 2, 50, 0.019607843137254902},
        {1, 1000, 7.7, 0.0056250034039479332}};
    for (const PackageFProbability &c : cases) {
        EXPECT_TRUE(within(ComputeFProbability(c.df_numerator, c.df_denominator, c.f_value),
                           c.probability, 1e-12))
            << "F(" << c.df_numerator << ", " << c.df_denominator << ") at " << c.f_value;
    }
}

// The level is stored as a fraction; the numerator degrees of freedom are not stored, because the
// test fixes them at 2.
struct PackageFCriticalValue {
    double level;
    int32_t df_denominator;
    double critical_value;
};

TEST(MathLibrary, FCriticalValueAgreesWithAStatisticsPackage)
{
    const PackageFCriticalValue cases[] = {
        {0.90, 3, 5.4623832504191689},  {0.90, 10, 2.9244659623055669},
        {0.90, 50, 2.4119549035796273}, {0.95, 3, 9.5520944959211533},
        {0.95, 10, 4.1028210151304005}, {0.95, 50, 3.1826098520427726},
        {0.99, 3, 30.816520350478235},  {0.99, 10, 7.5594321575478984},
        {0.99, 50, 5.0566108654353181}};
    for (const PackageFCriticalValue &c : cases) {
        EXPECT_TRUE(
            within(ComputeFCriticalValue(c.level, 2, c.df_denominator), c.critical_value, 1e-12))
            << "level " << c.level << ", F(2, " << c.df_denominator << ")";
        // The same point is asked for again as a percentage, 0.90 becoming 90, and must meet the
        // same table value.
        EXPECT_TRUE(within(ComputeFCriticalValue(100.0 * c.level, 2, c.df_denominator),
                           c.critical_value, 1e-12))
            << "level " << 100.0 * c.level << " %";
    }
}

struct FProbabilityBoundary {
    double df_numerator;
    double df_denominator;
    double f;
    double expected;
};

TEST(MathLibrary, FProbabilityBoundaries)
{
    // An f of zero or below gives 1 and positive infinity gives 0. Unusable degrees of freedom win
    // over that: (0, 3) at 0 and (1, -3) at -1 expect NaN, not 1. Degrees of freedom of 1.1e10 are
    // refused on either side.
    const std::vector<FProbabilityBoundary> cases{
        {1, 3, 0.0, 1.0},      {1, 3, -0.0, 1.0},     {1, 3, -2.5, 1.0},     {1, 3, -inf, 1.0},
        {1, 3, inf, 0.0},      {1, 3, nan, nan},      {0, 3, 1.0, nan},      {1, 0, 1.0, nan},
        {-1, 3, 1.0, nan},     {1, -3, 1.0, nan},     {nan, 3, 1.0, nan},    {1, nan, 1.0, nan},
        {inf, 3, 1.0, nan},    {1, inf, 1.0, nan},    {0, 3, 0.0, nan},      {1, -3, -1.0, nan},
        {1.1e10, 3, 1.0, nan}, {1, 1.1e10, 1.0, nan}, {1e30, 1e30, 1.0, nan}};
    for (const FProbabilityBoundary &c : cases) {
        // A plain equality check would fail on the NaN rows even when the answer is right.
        EXPECT_PRED2(same, ComputeFProbability(c.df_numerator, c.df_denominator, c.f), c.expected)
            << "(" << c.df_numerator << ", " << c.df_denominator << ", " << c.f << ")";
    }
}

// ---- Critical value ------------------------------------------------------

// df1 = 2: P(F >= f) = (1 + 2 f / df2)^(-df2 / 2) = alpha gives
// f = (df2 / 2) (alpha^(-2 / df2) - 1), alpha = 1 - level.
TEST(MathLibrary, FCriticalValueWithTwoNumeratorDegreesOfFreedom)
{
    for (const int32_t df2 : {1, 2, 5, 10, 28, 200}) {
        for (const double percent : {50.0, 90.0, 95.0, 99.0}) {
            const double fraction = percent / 100.0;
            // alpha is taken from the rounded fraction that is passed to the function, so the
            // reference answers the same question as the call.
            const long double alpha = 1 - static_cast<long double>(fraction);
            const long double expected = df2 / 2.0L * (std::pow(alpha, -2.0L / df2) - 1);
            const double as_fraction = ComputeFCriticalValue(fraction, 2, df2);
            EXPECT_TRUE(within(as_fraction, expected, 1e-12)) << "df2 " << df2 << ", " << percent;
            // Exact equality is asked for here: a percentage has to reduce to the very double that
            // percent / 100.0 gives, and then follow the same computation.
            EXPECT_EQ(ComputeFCriticalValue(percent, 2, df2), as_fraction)
                << "df2 " << df2 << ", " << percent;
        }
    }
    // With alpha = 0.01 and df2 = 2 the formula is 1 * (100 - 1) = 99.
    EXPECT_TRUE(within(ComputeFCriticalValue(99.0, 2, 2), 99.0L, 1e-12));
}

TEST(MathLibrary, FCriticalValueLeavesOneMinusTheLevelAbove)
{
    // The first element names std::pair so that the list's element type can be deduced; the bare
    // braces after it then convert to that type.
    for (const auto &[df1, df2] : {std::pair{1, 3}, {3, 7}, {5, 20}, {10, 100}, {2, 1}}) {
        for (const double level : {0.5, 0.9, 0.95, 0.99, 0.999}) {
            const double critical = ComputeFCriticalValue(level, df1, df2);
            const long double above = 1 - static_cast<long double>(level);
            // The round trip needs no closed form, so it covers numerators other than 2. The
            // errors of both calls add up in it, and the tolerance is wider than for the single
            // calls.
            EXPECT_TRUE(within(ComputeFProbability(df1, df2, critical), above, 1e-11))
                << "(" << df1 << ", " << df2 << ") at " << level;
        }
    }
    // Tabulated: F(0.95; 1, 3) = 10.128, F(0.99; 5, 20) = 4.103.
    EXPECT_NEAR(ComputeFCriticalValue(95.0, 1, 3), 10.128, 5e-4);
    // The tables give three decimals, so 5e-4 is half a unit of their last digit.
    EXPECT_NEAR(ComputeFCriticalValue(0.99, 5, 20), 4.103, 5e-4);
}

// A level from 1 up is a percentage: 1 is 1 %, not the whole distribution.
TEST(MathLibrary, FCriticalValueOfLevelOneIsTheOnePercentPoint)
{
    EXPECT_EQ(ComputeFCriticalValue(1.0, 2, 10), ComputeFCriticalValue(0.01, 2, 10));
    // Zero is also the answer for a refused level, so equality alone could pass with both calls
    // refused. The real value is 5 * (0.99^-0.2 - 1), about 0.01.
    EXPECT_GT(ComputeFCriticalValue(1.0, 2, 10), 0.0);
}

TEST(MathLibrary, FCriticalValueBoundaries)
{
    struct Case {
        double level;
        int32_t df_numerator;
        int32_t df_denominator;
    };
    // Refused arguments give 0 here, even a NaN level, unlike the probability function, which
    // answers NaN. Each row spoils one argument and leaves the others usable. A level of 100 % is
    // refused too: it leaves nothing above the point, so no finite value fits.
    const std::vector<Case> cases{{95, 0, 3},
                                  {95, 2, 0},
                                  {95, -1, 3},
                                  {95, 2, -2},
                                  {95, 2, std::numeric_limits<int32_t>::min()},
                                  {0.0, 2, 3},
                                  {-0.0, 2, 3},
                                  {-5.0, 2, 3},
                                  {100.0, 2, 3},
                                  {150.0, 2, 3},
                                  {inf, 2, 3},
                                  {-inf, 2, 3},
                                  {nan, 2, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(ComputeFCriticalValue(c.level, c.df_numerator, c.df_denominator), 0.0)
            << "(" << c.level << ", " << c.df_numerator << ", " << c.df_denominator << ")";
    }
}

// Extreme arguments give a probability quickly, never an exception (which
// would end the host's process at the C boundary). Both degrees of freedom
// near 1e30 at f = 1 used to run for minutes and answer 339.
TEST(MathLibrary, ExtremeArgumentsGiveAnAnswer)
{
    // The smallest positive double, far below the normal range, where a division can overflow to
    // infinity.
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    constexpr double huge = std::numeric_limits<double>::max();
    for (const double df : {tiny, 1e-300, 1e-10, 0.5, 1.0, 1e3, 1e9, 1e10}) {
        for (const double f : {tiny, 1e-300, 0.9999999, 1.0, 1.0000001, 1e300, huge}) {
            // The three calls put the extreme value in the numerator, in the denominator and in
            // both.
            const double p1 = ComputeFProbability(df, 1.0, f);
            const double p2 = ComputeFProbability(1.0, df, f);
            const double p3 = ComputeFProbability(df, df, f);
            for (const double p : {p1, p2, p3}) {
                // Just the range is required here: NaN is an accepted answer, but a number outside
                // 0 to 1 is not.
                EXPECT_TRUE(std::isnan(p) || (p >= 0.0 && p <= 1.0)) << df << ", " << f;
            }
        }
    }
    const int32_t most = std::numeric_limits<int32_t>::max();
    // 1.0 - 1e-16 rounds to the largest double below 1, so it still counts as a fraction, and
    // 100.0 - 1e-13 stays just below the refused 100.
    for (const double level : {tiny, 1e-300, 0.5, 1.0 - 1e-16, 99.99999999999, 100.0 - 1e-13}) {
        for (const auto &[df1, df2] : {std::pair{1, 1}, {1, most}, {most, 1}, {most, most}}) {
            const double critical = ComputeFCriticalValue(level, df1, df2);
            // Infinity passes as well, since the check asks for no upper bound.
            EXPECT_TRUE(std::isnan(critical) || critical >= 0.0)
                << level << ", " << df1 << ", " << df2;
        }
    }
}

} // namespace
