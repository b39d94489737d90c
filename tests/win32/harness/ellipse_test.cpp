// The confidence ellipse worked example through the DLL, with a math DLL
// that answers the means 0, the standard deviations 1 and the F value 2/3;
// the five math calls and the trace come first, also in a refused call.
#include "host_fixture.h"

#include "zepTrend6.h"

#include <algorithm>
#include <cmath>

namespace {

using Texts = std::vector<std::string>;

class DllEllipse : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host.math.mean = [](const double *, int32_t) { return 0.0; };
        host.math.std_dev = [](const double *, int32_t) { return 1.0; };
        host.math.f_critical = [](double, int32_t, int32_t) { return 2.0 / 3.0; };
        host.name_pointer(x, "x");
        host.name_pointer(y, "y");
    }

    // The calls that a call with `pair_count` makes, in order.
    static Texts calls_for(int pair_count)
    {
        const std::string n = std::to_string(pair_count);
        return {"ComputeMean(x, " + n + ")",
                "ComputeMean(y, " + n + ")",
                "ComputeStandardDeviation(x, " + n + ")",
                "ComputeStandardDeviation(y, " + n + ")",
                "ComputeFCriticalValue(95, 2, " + std::to_string(pair_count - 2) + ")",
                "TraceFunctionEntry(\"zepTrend\", \"OLMTRD_CONF_ELLIPSE\")"};
    }

    const double x[4] = {1, 2, 3, 4};
    const double y[4] = {4, 3, 2, 1};
};

TEST_F(DllEllipse, WorkedExample)
{
    double outline_x[9];
    double outline_y[9];
    std::fill(outline_x, outline_x + 9, untouched);
    std::fill(outline_y, outline_y + 9, untouched);

    EXPECT_EQ(OLMTRD_CONF_ELLIPSE(x, y, 4, 0.6, 95.0, outline_x, outline_y, 8), 1);

    // a = 2, b = 1: u = -2, -2/3, 2/3, 2 and v = 0, 2 sqrt(2) / 3, the same,
    // 0, mirrored with -v; then turned by 45 degrees.
    const double k = std::sqrt(2.0) / 2;
    const double v = 2 * std::sqrt(2.0) / 3;
    const double u[8] = {-2, -2.0 / 3, 2.0 / 3, 2, 2, 2.0 / 3, -2.0 / 3, -2};
    const double w[8] = {0, v, v, 0, -0.0, -v, -v, -0.0};
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(outline_x[j], (u[j] - w[j]) * k, 1e-12) << "point " << j;
        EXPECT_NEAR(outline_y[j], (u[j] + w[j]) * k, 1e-12) << "point " << j;
    }
    EXPECT_NEAR(outline_x[1], -1.1381, 5e-5);
    EXPECT_NEAR(outline_y[1], 0.1953, 5e-5);
    EXPECT_EQ(outline_x[8], untouched);
    EXPECT_EQ(outline_y[8], untouched);
    EXPECT_EQ(host.call_texts(), calls_for(4));
}

TEST_F(DllEllipse, RefusedCallStillAsksTheMathLibrary)
{
    double outline[8];
    std::fill(outline, outline + 8, untouched);
    EXPECT_EQ(OLMTRD_CONF_ELLIPSE(x, y, 2, 0.6, 95.0, outline, outline, 8), 0);
    EXPECT_EQ(std::count(outline, outline + 8, untouched), 8);
    EXPECT_EQ(host.call_texts(), calls_for(2));
}

} // namespace
