// The entry trace: exactly one per call of every export, with the module
// name "zepTrend" and the export's name, also when the export rejects its
// arguments; and whatever the utility library answers, each export does its
// work all the same.
#include "host_fixture.h"

#include "zepTrend6.h"

#include <array>

namespace {

using Names = std::vector<std::string>;

// The parameter is the answer the scripted utility library gives to the trace call, so each test
// body runs once per answer and must see the same results every time.
class EntryTrace : public HostTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does to the host can replace the answer set
        // here.
        HostTest::SetUp();
        host.util.trace_result = GetParam();
    }
};

TEST_P(EntryTrace, AutocorrelationTracesOnceWhenWorkingAndWhenRejecting)
{
    const std::array<double, 5> values{1.0, 2.0, 3.0, 4.0, 5.0};
    std::array<double, 1> coefficients{untouched};
    // A count of 2 is below the three values a coefficient needs, so the marker must survive
    // although the call is traced.
    OLMTRD_AUTOCOR(values.data(), 2, coefficients.data(), 1);
    EXPECT_EQ(traces(), Names{"OLMTRD_AUTOCOR"});
    EXPECT_EQ(coefficients[0], untouched);
    EXPECT_EQ(host.calls.front().operation, "TraceFunctionEntry");

    OLMTRD_AUTOCOR(values.data(), 5, coefficients.data(), 1);
    EXPECT_EQ(traces(), (Names{"OLMTRD_AUTOCOR", "OLMTRD_AUTOCOR"}));
    // The mean is 3 and the deviations are -2, -1, 0, 1, 2, so lag 1 gives (2 + 0 + 0 + 2) / 10 =
    // 0.4.
    EXPECT_DOUBLE_EQ(coefficients[0], 0.4);
}

TEST_P(EntryTrace, RegressionTracesFirstWhenWorkingAndWithoutPoints)
{
    OLMTRD_SLR_RESULT result{};
    // The marker makes the later 0.0 proof that the record is written even without points.
    result.slope = untouched;
    OLMTRD_SLR(nullptr, nullptr, nullptr, nullptr, 0, &result, 0);
    EXPECT_EQ(traces(), Names{"OLMTRD_SLR"});
    EXPECT_EQ(host.calls.front().operation, "TraceFunctionEntry");
    EXPECT_EQ(result.slope, 0.0);

    const std::array<double, 2> x{1.0, 3.0};
    const std::array<double, 2> y{2.0, 6.0};
    const std::array<int32_t, 2> flags{1, 1};
    std::array<double, 2> residuals{untouched, untouched};
    OLMTRD_SLR(x.data(), y.data(), residuals.data(), flags.data(), 2, &result, 0);
    EXPECT_EQ(traces(), (Names{"OLMTRD_SLR", "OLMTRD_SLR"}));
    EXPECT_EQ(result.slope, 2.0);
    EXPECT_EQ(residuals[0], 0.0);
}

TEST_P(EntryTrace, EllipseTracesOnceWhenWritingAndWhenRefused)
{
    std::array<double, 4> outline_x{untouched, untouched, untouched, untouched};
    std::array<double, 4> outline_y = outline_x;
    // Two pairs leave n - 2 = 0 degrees of freedom, hence the refusal. The math calls come before
    // the trace here, so its position is not checked.
    EXPECT_EQ(
        OLMTRD_CONF_ELLIPSE(nullptr, nullptr, 2, 0.5, 95.0, outline_x.data(), outline_y.data(), 4),
        0);
    EXPECT_EQ(traces(), Names{"OLMTRD_CONF_ELLIPSE"});
    EXPECT_EQ(outline_x[0], untouched);

    // F must be positive and finite, or the outline is refused whatever the count.
    host.math.f_critical = [](double, int32_t, int32_t) { return 1.0; };
    EXPECT_EQ(
        OLMTRD_CONF_ELLIPSE(nullptr, nullptr, 3, 0.5, 95.0, outline_x.data(), outline_y.data(), 4),
        1);
    EXPECT_EQ(traces(), (Names{"OLMTRD_CONF_ELLIPSE", "OLMTRD_CONF_ELLIPSE"}));
    EXPECT_EQ(outline_x[0], 0.0);
}

TEST_P(EntryTrace, BothTrendEntriesTraceTheProcName)
{
    OLMTRD_TREND_REQUEST request{};
    request.interval_count = 1;
    OLMTRD_TREND_SUMMARY summary{};
    double result = untouched;
    int32_t count = -1;
    int32_t end = -1;
    OLMTRD_PROC(1, 2, 3, 4, &result, &count, &end, &summary, &request);
    EXPECT_EQ(traces(), Names{"OLMTRD_PROC"});
    EXPECT_EQ(host.calls.front().operation, "TraceFunctionEntry");

    // The reset drops the first call's trace, and the answer is set again so that the second entry
    // also runs under the parameter.
    host.reset();
    host.util.trace_result = GetParam();
    OLMTRD_PROCESS_LT(1, 2, 3, 4, &result, &count, &end, &summary, &request, 9);
    // This entry traces the other one's name, not its own.
    EXPECT_EQ(traces(), Names{"OLMTRD_PROC"});
}

INSTANTIATE_TEST_SUITE_P(WhateverTheUtilityLibraryReturns, EntryTrace, ::testing::Values(1, 0, -1));

} // namespace
