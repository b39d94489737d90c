#include "trend/running_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Read during static initialisation, before any test has touched the range.
const int32_t first_at_load = trd_range_first;
const double min_at_load = trd_range_min;
const double max_at_load = trd_range_max;

TEST(RunningRange, IsZeroAtLoad)
{
    EXPECT_EQ(first_at_load, 0);
    EXPECT_EQ(min_at_load, 0.0);
    EXPECT_EQ(max_at_load, 0.0);
}

struct RangeCase {
    const char *name;
    std::vector<double> results;
    double min;
    double max;

    friend void PrintTo(const RangeCase &c, std::ostream *out) { *out << c.name; }
};

class RunningRangeOf : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RunningRangeOf, KeepsTheSmallestAndLargest)
{
    const RangeCase &c = GetParam();
    trd_range_min = -99.0;
    trd_range_max = 99.0;
    trd_range_reset();
    for (double result : c.results) {
        trd_range_add(result);
    }
    EXPECT_EQ(trd_range_first, 0);
    EXPECT_EQ(trd_range_min, c.min);
    EXPECT_EQ(trd_range_max, c.max);
}

INSTANTIATE_TEST_SUITE_P(
    Results, RunningRangeOf,
    ::testing::Values(RangeCase{"5 3 7 3", {5, 3, 7, 3}, 3, 7},
                      RangeCase{"one result, far inside the old range", {4}, 4, 4},
                      RangeCase{"falling", {3, 2, 1}, 1, 3}, RangeCase{"rising", {1, 2, 3}, 1, 3},
                      RangeCase{"NaN after the first changes nothing",
                                {2, std::numeric_limits<double>::quiet_NaN(), 5},
                                2,
                                5}));

// Strict comparisons: a result equal to an end leaves it as it is, which
// shows in the sign of a zero.
TEST(RunningRange, EqualResultChangesNothing)
{
    trd_range_reset();
    trd_range_add(-0.0);
    trd_range_add(0.0);
    EXPECT_TRUE(std::signbit(trd_range_min));
    EXPECT_TRUE(std::signbit(trd_range_max));
}

// A reset only marks the next result as the first: an extraction that adds
// nothing reads what the previous one left.
TEST(RunningRange, ResetKeepsThePreviousRangeUntilTheNextResult)
{
    trd_range_reset();
    for (double result : {5.0, 3.0, 7.0}) {
        trd_range_add(result);
    }
    trd_range_reset();
    EXPECT_EQ(trd_range_first, 1);
    EXPECT_EQ(trd_range_min, 3.0);
    EXPECT_EQ(trd_range_max, 7.0);

    trd_range_add(10.0);
    EXPECT_EQ(trd_range_first, 0);
    EXPECT_EQ(trd_range_min, 10.0);
    EXPECT_EQ(trd_range_max, 10.0);
}

} // namespace
