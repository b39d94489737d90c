// The confidence ellipse through the built library and the reference math
// library: every level that the math library cannot use gives it an F of 0,
// and the ellipse is then refused with nothing written. Such levels used to
// come back as a success with every outline point at the means.
#include "zepTrend6.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double untouched = -12345.0;

struct LevelCase {
    const char *name;
    double level;
    int32_t expected_result;

    friend void PrintTo(const LevelCase &c, std::ostream *out) { *out << c.name; }
};

class EllipseLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EllipseLevel, IsDrawnOnlyWhenTheMathLibraryHasACriticalValue)
{
    const LevelCase &c = GetParam();
    const std::array<double, 4> x{1.0, 2.0, 3.0, 4.0};
    const std::array<double, 4> y{2.0, 1.0, 4.0, 3.0};
    std::array<double, 8> outline_x;
    std::array<double, 8> outline_y;
    outline_x.fill(untouched);
    outline_y.fill(untouched);

    EXPECT_EQ(OLMTRD_CONF_ELLIPSE(x.data(), y.data(), 4, 0.6, c.level, outline_x.data(),
                                  outline_y.data(), 8),
              c.expected_result);

    for (size_t j = 0; j < outline_x.size(); ++j) {
        if (c.expected_result == 0) {
            EXPECT_EQ(outline_x[j], untouched) << "point " << j;
            EXPECT_EQ(outline_y[j], untouched) << "point " << j;
        } else {
            // A drawn outline lies around the means 2.5 and 2.5, not on them.
            EXPECT_TRUE(std::isfinite(outline_x[j]) && std::isfinite(outline_y[j]))
                << "point " << j;
            EXPECT_GT(std::hypot(outline_x[j] - 2.5, outline_y[j] - 2.5), 0.1) << "point " << j;
        }
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Levels, EllipseLevel,
    ::testing::Values(LevelCase{"fraction_0_95", 0.95, 1}, LevelCase{"percent_95", 95.0, 1},
                      LevelCase{"zero", 0.0, 0}, LevelCase{"negative_zero", -0.0, 0},
                      LevelCase{"negative", -5.0, 0}, LevelCase{"hundred", 100.0, 0},
                      LevelCase{"above_hundred", 150.0, 0},
                      LevelCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0},
                      LevelCase{"infinite", inf, 0}, LevelCase{"negative_infinite", -inf, 0}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
