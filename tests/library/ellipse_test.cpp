// The confidence ellipse: worked example, the math library's five calls
// before the trace in every call, the refusals (nothing written, result 0),
// and the outline's shape.
#include "host_fixture.h"

#include "zepTrend6.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The export receives this level and passes it on to ComputeFCriticalValue, where the call text
// shows it as 95. The scripted F ignores it, so refusals of a bad level are tested through the F
// that comes back.
constexpr double level = 95.0;
constexpr size_t room = 16;

// One call of the export with the math library's answers scripted; the
// defaults are the worked example's.
struct EllipseCall {
    // Tests name just the fields they change. Designated initialisers must follow the declaration
    // order here, so moving a field breaks the calls that set it together with others.
    const char *name = "";
    int32_t n = 4;
    double r = 0.6;
    int32_t P = 8;
    double mean_x = 0.0;
    double mean_y = 0.0;
    double sd_x = 1.0;
    double sd_y = 1.0;
    double F = 2.0 / 3.0;

    friend void PrintTo(const EllipseCall &c, std::ostream *out) { *out << c.name; }
};

struct Outline {
    int32_t result = -1;
    std::vector<double> x;
    std::vector<double> y;
};

class EllipseTest : public HostTest {
protected:
    // The scripted functions compare only the address of these arrays and ignore their contents.
    // That is why a test can pass n = 100000 over three elements, as long as the export leaves the
    // reading of values to the math library.
    std::array<double, 3> x_values{1.0, 2.0, 3.0};
    std::array<double, 3> y_values{4.0, 5.0, 6.0};

    // Installs the scripted answers, fills both outline arrays with the marker and makes the call.
    // Elements beyond P show whether the export wrote too far, so the array size should stay above
    // P wherever that is tested.
    Outline draw(const EllipseCall &c, size_t elements = room)
    {
        // The case is captured by value because the function stays installed in the host after
        // draw returns, when a temporary argument such as draw({}) is gone. An address other than
        // that of x_values gets the answer for y.
        host.math.mean = [this, c](const double *values, int32_t) {
            return values == x_values.data() ? c.mean_x : c.mean_y;
        };
        host.math.std_dev = [this, c](const double *values, int32_t) {
            return values == x_values.data() ? c.sd_x : c.sd_y;
        };
        host.math.f_critical = [c](double, int32_t, int32_t) { return c.F; };
        // The recorded calls then print these names instead of addresses, which differ from run to
        // run; calls_for relies on them.
        host.name_pointer(x_values.data(), "x_values");
        host.name_pointer(y_values.data(), "y_values");
        Outline o;
        o.x.assign(elements, untouched);
        o.y.assign(elements, untouched);
        o.result = OLMTRD_CONF_ELLIPSE(x_values.data(), y_values.data(), c.n, c.r, level,
                                       o.x.data(), o.y.data(), c.P);
        return o;
    }

    // The five math calls, with n and n - 2 as passed, then the trace.
    static std::vector<std::string> calls_for(int32_t n, const std::string &df_denominator)
    {
        // The denominator comes in as text, so that a caller can give the wrapped value for the
        // most negative n without computing n - 2 in a signed integer. The whole list is compared,
        // so order and number of calls count as well as arguments.
        const std::string count = std::to_string(n);
        return {"ComputeMean(x_values, " + count + ")",
                "ComputeMean(y_values, " + count + ")",
                "ComputeStandardDeviation(x_values, " + count + ")",
                "ComputeStandardDeviation(y_values, " + count + ")",
                "ComputeFCriticalValue(95, 2, " + df_denominator + ")",
                "TraceFunctionEntry(\"zepTrend\", \"OLMTRD_CONF_ELLIPSE\")"};
    }
};

TEST_F(EllipseTest, WorkedExample)
{
    // The scale is 2 (n^2 - 1) F / (n (n - 2)) = 2 * 15 * (2/3) / 8 = 2.5, so a^2 = 1.6 * 2.5 = 4
    // and b^2 = 0.4 * 2.5 = 1. Half of the eight points run along the major axis at u = -2, -2/3,
    // 2/3, 2 with v >= 0, the others back with v <= 0. At u = -2/3, v = sqrt(1 - 1/9) = 0.9428,
    // which gives x = (u - v) / sqrt(2) = -1.1381 and y = (u + v) / sqrt(2) = 0.1953.
    const Outline o = draw({});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(host.call_texts(), calls_for(4, "2"));
    const std::vector<std::array<double, 2>> points{
        {-1.4142, -1.4142}, {-1.1381, 0.1953}, {-0.1953, 1.1381}, {1.4142, 1.4142},
        {1.4142, 1.4142},   {1.1381, -0.1953}, {0.1953, -1.1381}, {-1.4142, -1.4142}};
    for (size_t j = 0; j < points.size(); ++j) {
        EXPECT_NEAR(o.x[j], points[j][0], 5e-5) << "point " << j;
        EXPECT_NEAR(o.y[j], points[j][1], 5e-5) << "point " << j;
    }
    for (size_t j = points.size(); j < room; ++j) {
        EXPECT_EQ(o.x[j], untouched);
        EXPECT_EQ(o.y[j], untouched);
    }
}

// Two routes: the outline in data coordinates is the standardised one
// scaled by the standard deviations and moved to the means.
TEST_F(EllipseTest, MeansAndStandardDeviationsMoveAndScaleTheOutline)
{
    const Outline standard = draw({});
    const Outline data = draw({.mean_x = 10.0, .mean_y = -5.0, .sd_x = 2.0, .sd_y = 0.5});
    EXPECT_EQ(data.result, 1);
    for (size_t j = 0; j < 8; ++j) {
        // Bit equality is possible because factors of 2 and 0.5 scale without rounding, which
        // leaves the addition of the mean as the one rounding on either side. Other standard
        // deviations might need a tolerance.
        EXPECT_EQ(data.x[j], standard.x[j] * 2.0 + 10.0) << "point " << j;
        EXPECT_EQ(data.y[j], standard.y[j] * 0.5 - 5.0) << "point " << j;
    }
}

// Every point lies on the ellipse u^2 / a^2 + v^2 / b^2 = 1 in standardised
// coordinates along its axes; the outline closes on itself, and with an
// odd count the last element is left alone.
TEST_F(EllipseTest, EveryPointLiesOnTheEllipse)
{
    const EllipseCall c{.n = 30,
                        .r = 0.3,
                        .P = 101,
                        .mean_x = 7.5,
                        .mean_y = -2.0,
                        .sd_x = 1.5,
                        .sd_y = 4.0,
                        .F = 3.3};
    const Outline o = draw(c, 102);
    ASSERT_EQ(o.result, 1);
    const double scale = 2.0 * (30.0 * 30.0 - 1.0) * 3.3 / (30.0 * 28.0);
    const double a2 = (1.0 + c.r) * scale;
    const double b2 = (1.0 - c.r) * scale;
    for (size_t j = 0; j < 100; ++j) {
        const double zx = (o.x[j] - c.mean_x) / c.sd_x;
        const double zy = (o.y[j] - c.mean_y) / c.sd_y;
        const double u = (zx + zy) / std::sqrt(2.0);
        const double v = (zy - zx) / std::sqrt(2.0);
        EXPECT_NEAR(u * u / a2 + v * v / b2, 1.0, 1e-12) << "point " << j;
    }
    EXPECT_EQ(o.x[0], o.x[99]);
    EXPECT_EQ(o.y[0], o.y[99]);
    EXPECT_EQ(o.x[49], o.x[50]);
    EXPECT_EQ(o.y[49], o.y[50]);
    EXPECT_EQ(o.x[100], untouched);
    EXPECT_EQ(o.x[101], untouched);
    EXPECT_EQ(o.y[100], untouched);
}

TEST_F(EllipseTest, FourPointsAreTheEndsOfTheMajorAxisTwice)
{
    // Two points each way leave only u = -a and u = a, so v is 0 throughout and x equals y. This
    // is also the smallest point count that is accepted; three is refused below.
    const Outline o = draw({.P = 4});
    ASSERT_EQ(o.result, 1);
    const double end = 2.0 * (std::sqrt(2.0) * 0.5); // a = 2, v = 0
    const std::array<double, 4> expected{-end, end, end, -end};
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_DOUBLE_EQ(o.x[j], expected[j]) << "point " << j;
        EXPECT_DOUBLE_EQ(o.y[j], expected[j]) << "point " << j;
    }
    EXPECT_EQ(o.x[4], untouched);
}

TEST_F(EllipseTest, NineWantedPointsWriteEight)
{
    const Outline o = draw({.P = 9});
    ASSERT_EQ(o.result, 1);
    EXPECT_NE(o.x[7], untouched);
    EXPECT_EQ(o.x[8], untouched);
    EXPECT_EQ(o.y[8], untouched);
}

TEST_F(EllipseTest, DegenerateEllipsesAreSegmentsOrTheCentre)
{
    // With r = 1 the minor axis b is 0 and v vanishes, so equal means and deviations put x and y
    // on the same diagonal. The check that the first two points differ tells a segment from a
    // single point.
    const Outline rising = draw({.r = 1.0, .mean_x = 3.0, .mean_y = 3.0});
    ASSERT_EQ(rising.result, 1);
    for (size_t j = 0; j < 8; ++j) {
        EXPECT_DOUBLE_EQ(rising.x[j], rising.y[j]) << "point " << j;
    }
    EXPECT_NE(rising.x[0], rising.x[1]);

    // With r = -1 the major axis a is 0, the length the steps in u are taken from. The expected
    // points are the means themselves, compared exactly, so a NaN from a division by a would fail
    // here.
    const Outline centre = draw({.r = -1.0, .mean_x = 3.0, .mean_y = -1.0});
    ASSERT_EQ(centre.result, 1);
    for (size_t j = 0; j < 8; ++j) {
        EXPECT_EQ(centre.x[j], 3.0) << "point " << j;
        EXPECT_EQ(centre.y[j], -1.0) << "point " << j;
    }
}

// n^2 - 1 and n (n - 2) overflow 32-bit integers from n = 46341 on; they
// are formed in floating point.
TEST_F(EllipseTest, ScaleFactorOfManyPairs)
{
    const int32_t n = 100000;
    const Outline o = draw({.n = n, .r = 0.0, .F = 1.0});
    ASSERT_EQ(o.result, 1);
    // With r = 0 both axes are sqrt(c) long. The first point has u = -sqrt(c) and v = 0, and the
    // rotation multiplies it by sqrt(0.5).
    const double c = 2.0 * (1e10 - 1.0) / (1e5 * 99998.0);
    EXPECT_DOUBLE_EQ(o.x[0], -std::sqrt(c) * std::sqrt(0.5));
    EXPECT_EQ(host.call_texts(), calls_for(n, "99998"));
}

class EllipseRefusal : public EllipseTest, public ::testing::WithParamInterface<EllipseCall> {};

// A refusal is known only after the math calls and the trace, so even a hopeless count makes all
// six calls. Only the operation names are compared because n differs between the cases.
TEST_P(EllipseRefusal, WritesNothingAfterTheFiveCallsAndTheTrace)
{
    const EllipseCall &c = GetParam();
    const Outline o = draw(c);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.x, std::vector<double>(room, untouched));
    EXPECT_EQ(o.y, std::vector<double>(room, untouched));
    EXPECT_EQ(host.operations(),
              (std::vector<std::string>{"ComputeMean", "ComputeMean", "ComputeStandardDeviation",
                                        "ComputeStandardDeviation", "ComputeFCriticalValue",
                                        "TraceFunctionEntry"}));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, EllipseRefusal,
    ::testing::Values(
        EllipseCall{.name = "two pairs", .n = 2}, EllipseCall{.name = "one pair", .n = 1},
        EllipseCall{.name = "no pair", .n = 0}, EllipseCall{.name = "negative pairs", .n = -5},
        EllipseCall{.name = "three points", .P = 3}, EllipseCall{.name = "one point", .P = 1},
        EllipseCall{.name = "no point", .P = 0}, EllipseCall{.name = "negative points", .P = -4},
        EllipseCall{.name = "most negative points", .P = std::numeric_limits<int32_t>::min()}));

// An outline of numbers that are not numbers, or of infinite coordinates,
// used to be reported as written (result 1), and so did an outline of
// every point at the means: the math library's F of 0 for a level of 0 or
// below, of 100 or above, or NaN.
INSTANTIATE_TEST_SUITE_P(
    NoOutline, EllipseRefusal,
    ::testing::Values(
        EllipseCall{.name = "correlation above 1", .r = 1.5},
        EllipseCall{.name = "correlation below -1", .r = -1.0000001},
        EllipseCall{.name = "correlation NaN", .r = nan},
        EllipseCall{.name = "F zero (a level the math library refuses)", .F = 0.0},
        EllipseCall{.name = "F negative zero", .F = -0.0},
        EllipseCall{.name = "negative F", .F = -0.5}, EllipseCall{.name = "F NaN", .F = nan},
        EllipseCall{.name = "F infinite", .F = inf}, EllipseCall{.name = "F too large", .F = 1e308},
        EllipseCall{.name = "mean x infinite", .mean_x = inf},
        EllipseCall{.name = "mean y NaN", .mean_y = nan},
        EllipseCall{.name = "sd x NaN", .sd_x = nan},
        EllipseCall{.name = "sd y infinite", .sd_y = -inf},
        EllipseCall{.name = "x beyond the largest double", .mean_x = 1e308, .sd_x = 1e308},
        EllipseCall{
            .name = "y beyond the most negative double", .mean_y = -1.5e308, .sd_y = 1e308}));

// Coordinates near the largest double that stay finite are written.
TEST_F(EllipseTest, AnOutlineNearTheLargestDoubleIsWritten)
{
    // The farthest coordinate is 1.5e308 + 1.4142 * 1e307 = 1.641e308, still below the largest
    // double of about 1.798e308.
    const Outline o = draw({.mean_x = 1.5e308, .mean_y = -1.5e308, .sd_x = 1e307, .sd_y = 1e307});
    ASSERT_EQ(o.result, 1);
    for (size_t j = 0; j < 8; ++j) {
        EXPECT_TRUE(std::isfinite(o.x[j]) && std::isfinite(o.y[j])) << "point " << j;
    }
}

TEST_F(EllipseTest, CountsArePassedOnUnchecked)
{
    for (const int32_t n : {2, 0, -1}) {
        host.reset();
        draw({.n = n});
        EXPECT_EQ(host.call_texts(), calls_for(n, std::to_string(n - 2))) << "n " << n;
    }
    host.reset();
    const int32_t most_negative = std::numeric_limits<int32_t>::min();
    draw({.n = most_negative});
    // The denominator wraps round: -2147483648 - 2 + 2^32 = 2147483646. It is written out because
    // the subtraction would overflow a signed integer in the test itself.
    EXPECT_EQ(host.call_texts(), calls_for(most_negative, "2147483646"));
}

} // namespace
