// The regression worked example through the DLL: the 4-byte-packed result
// record filled field by field, the residuals, and the F probability from
// the math DLL, stored as it came.
#include "host_fixture.h"

#include "zepTrend6.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double tolerance = 1e-9;

class DllRegression : public HostTest {};

TEST_F(DllRegression, WorkedExample)
{
    host.math.f_probability = [](double, double, double) { return 0.00006125; };
    const double x[5] = {1, 2, 3, 4, 5};
    const double y[5] = {2.1, 3.9, 6.2, 7.8, 10.1};
    const int32_t include_flags[5] = {1, 1, 1, 1, 1};
    double residuals[5] = {untouched, untouched, untouched, untouched, untouched};
    OLMTRD_SLR_RESULT r;
    // Fills the record with a non-zero pattern, so that a field the call leaves unwritten cannot
    // pass as a result.
    std::memset(&r, 0x5a, sizeof r);

    OLMTRD_SLR(x, y, residuals, include_flags, 5, &r, 0);

    // Sxx = 10, Sxy = 19.9, SSE = 0.107, SSR = 39.601, SST = 39.708, L = -0.09.
    const double mse = 0.107 / 3;
    // Sxy / Sxx = 19.9 / 10, and the intercept is 6.02 - 1.99 * 3 from the means of y and x.
    EXPECT_NEAR(r.slope, 1.99, tolerance);
    EXPECT_NEAR(r.intercept, 0.05, tolerance);
    const double expected_residuals[5] = {0.06, -0.13, 0.18, -0.21, 0.10};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(residuals[i], expected_residuals[i], tolerance) << "residual " << i;
    }
    EXPECT_NEAR(r.ss_residual, 0.107, tolerance);
    EXPECT_NEAR(r.ss_regression, 39.601, tolerance);
    EXPECT_NEAR(r.ms_regression, 39.601, tolerance);
    EXPECT_NEAR(r.ss_total, 39.708, tolerance);
    EXPECT_EQ(r.df_regression, 1);
    EXPECT_EQ(r.df_residual, 3);
    EXPECT_EQ(r.df_total, 4);
    EXPECT_NEAR(r.ms_residual, mse, tolerance);           // 0.0356667
    EXPECT_NEAR(r.ms_total, 39.708 / 4, tolerance);       // 9.927
    EXPECT_NEAR(r.std_err_estimate, std::sqrt(mse), tolerance);             // 0.188856
    EXPECT_NEAR(r.slope_std_err, std::sqrt(mse / 10), tolerance);           // 0.0597216
    // The t and F ratios get a wider tolerance: they divide by quantities made from small
    // residuals, which magnifies rounding.
    EXPECT_NEAR(r.slope_t, 1.99 / std::sqrt(mse / 10), 1e-6);              // 33.3213
    // 55 is the sum of the squared x, and 50 is 5 points times Sxx.
    EXPECT_NEAR(r.intercept_std_err, std::sqrt(55.0 / 50 * mse), tolerance); // 0.198074
    EXPECT_NEAR(r.intercept_t, 0.05 / std::sqrt(55.0 / 50 * mse), 1e-6);   // 0.252431
    EXPECT_NEAR(r.f_ratio, 39.601 / mse, 1e-6);                            // 1110.31
    EXPECT_EQ(r.f_probability, 0.00006125);
    EXPECT_NEAR(r.r_squared_pct, 100 * 39.601 / 39.708, tolerance);           // 99.7305
    EXPECT_NEAR(r.correlation_pct, 100 * std::sqrt(39.601 / 39.708), tolerance); // 99.8652
    // Sxy over n - 1: 19.9 / 4.
    EXPECT_NEAR(r.covariance, 4.975, tolerance);
    // This is 2 * (1 - L / SSE), with L the sum of products of neighbouring residuals. The sum of
    // squared differences over SSE would give about 3.555 here, because it also takes in the first
    // and last residual.
    EXPECT_NEAR(r.durbin_watson, 2 * (1 + 0.09 / 0.107), 1e-8);           // 3.68224
    EXPECT_NEAR(r.min_residual, -0.21, tolerance);
    EXPECT_NEAR(r.max_residual, 0.18, tolerance);

    const auto calls = host.calls_to("ComputeFProbability");
    // Stops the test here unless there was exactly one call, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].real(0), 1.0);
    EXPECT_EQ(calls[0].real(1), 3.0);
    // Exact on purpose: the F ratio handed to the math DLL must be the very value stored in the
    // record, after the degrees of freedom 1 and 3.
    EXPECT_EQ(calls[0].real(2), r.f_ratio);
    EXPECT_EQ(traces(), std::vector<std::string>{"OLMTRD_SLR"});
}

} // namespace
