#include "host_fixture.h"
#include "reference_series.h"

#include "zepTrend6.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct AutocorrelationCase {
    const char *name;
    std::vector<double> values;
    int32_t max_lag;
    // Expected content of a coefficient array of six elements that starts
    // out as `untouched` everywhere.
    std::vector<double> expected;

    friend void PrintTo(const AutocorrelationCase &c, std::ostream *out) { *out << c.name; }
};

class Autocorrelation : public HostTest,
                        public ::testing::WithParamInterface<AutocorrelationCase> {};

TEST_P(Autocorrelation, WritesExactlyTheEffectiveLags)
{
    const AutocorrelationCase &c = GetParam();
    std::vector<double> coefficients(6, untouched);
    OLMTRD_AUTOCOR(c.values.data(), static_cast<int32_t>(c.values.size()), coefficients.data(),
                   c.max_lag);
    ASSERT_EQ(coefficients.size(), c.expected.size());
    for (size_t k = 0; k < coefficients.size(); ++k) {
        EXPECT_NEAR(coefficients[k], c.expected[k], 1e-15) << c.name << " element " << k;
    }
}

constexpr double u = untouched;

INSTANTIATE_TEST_SUITE_P(
    Cases, Autocorrelation,
    ::testing::Values(
        AutocorrelationCase{"rising", {1, 2, 3, 4, 5}, 3, {0.4, -0.1, -0.4, u, u, u}},
        AutocorrelationCase{
            "lag capped at n-1", {1, 2, 3, 4, 5}, 10, {0.4, -0.1, -0.4, -0.4, u, u}},
        AutocorrelationCase{"lag n-1 exactly", {1, 2, 3, 4, 5}, 4, {0.4, -0.1, -0.4, -0.4, u, u}},
        AutocorrelationCase{"three values", {1, 2, 3}, 5, {0.0, -0.5, u, u, u, u}},
        AutocorrelationCase{"alternating", {1, -1, 1, -1}, 3, {-0.75, 0.5, -0.25, u, u, u}},
        AutocorrelationCase{"two values", {1, 2}, 1, {u, u, u, u, u, u}},
        AutocorrelationCase{"one value", {1}, 1, {u, u, u, u, u, u}},
        AutocorrelationCase{"constant", {2, 2, 2, 2}, 2, {u, u, u, u, u, u}},
        AutocorrelationCase{"holds NaN", {1, 2, nan, 4}, 2, {u, u, u, u, u, u}},
        AutocorrelationCase{"holds infinity", {1, inf, 3, 4}, 2, {u, u, u, u, u, u}},
        // Values beyond the last whole group of four are searched apart.
        AutocorrelationCase{
            "NaN after a group of four", {1, 2, 3, 4, 5, nan}, 2, {u, u, u, u, u, u}},
        AutocorrelationCase{
            "minus infinity after a group of four", {1, 2, 3, 4, -inf}, 2, {u, u, u, u, u, u}},
        AutocorrelationCase{"max lag 0", {1, 2, 3, 4}, 0, {u, u, u, u, u, u}},
        AutocorrelationCase{"max lag negative", {1, 2, 3, 4}, -3, {u, u, u, u, u, u}}));

TEST_F(HostTest, AutocorrelationReadsNothingForCountsBelowThree)
{
    std::vector<double> coefficients(2, untouched);
    for (int32_t count : {0, -1, -100000}) {
        OLMTRD_AUTOCOR(nullptr, count, coefficients.data(), 2);
    }
    EXPECT_EQ(coefficients, std::vector<double>(2, untouched));
}

TEST_F(HostTest, AutocorrelationLastLagIsTheSingleEndProduct)
{
    const std::vector<double> x{3.5, -1.25, 8.0, 2.0, 0.5, 7.75, -4.0};
    const double m = (3.5 - 1.25 + 8.0 + 2.0 + 0.5 + 7.75 - 4.0) / 7.0;
    double S = 0.0;
    for (double v : x) {
        S += (v - m) * (v - m);
    }
    std::vector<double> coefficients(6, untouched);
    OLMTRD_AUTOCOR(x.data(), 7, coefficients.data(), 6);
    EXPECT_NEAR(coefficients[5], (x[0] - m) * (x[6] - m) / S, 1e-15);
}

// A long real series against the sample autocorrelation function as
// statistics packages compute it (mean of the whole series, divisor S for
// every lag), formed here the textbook way from a stored centred copy.
TEST_F(HostTest, AutocorrelationMatchesTheSampleAcfOnALongSeries)
{
    std::vector<double> x;
    double state = 0.0;
    for (int i = 0; i < 2000; ++i) {
        // An AR(1)-like series with a deterministic innovation.
        state = 0.7 * state + std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i);
        x.push_back(1000.0 + state);
    }
    const int32_t max_lag = 40;
    std::vector<double> coefficients(max_lag, untouched);
    OLMTRD_AUTOCOR(x.data(), static_cast<int32_t>(x.size()), coefficients.data(), max_lag);

    long double mean = 0.0L;
    for (double v : x) {
        mean += v;
    }
    mean /= static_cast<long double>(x.size());
    std::vector<long double> d;
    for (double v : x) {
        d.push_back(v - mean);
    }
    long double S = 0.0L;
    for (long double v : d) {
        S += v * v;
    }
    for (int32_t k = 1; k <= max_lag; ++k) {
        long double c = 0.0L;
        for (size_t i = 0; i + static_cast<size_t>(k) < d.size(); ++i) {
            c += d[i] * d[i + static_cast<size_t>(k)];
        }
        const double expected = static_cast<double>(c / S);
        EXPECT_NEAR(coefficients[static_cast<size_t>(k) - 1], expected,
                    4 * std::numeric_limits<double>::epsilon())
            << "lag " << k;
    }
}

struct ReferenceSeries {
    const char *name;
    const std::vector<double> *values;
    const std::vector<double> *acf;
};

// Real series against a statistics package's coefficients: they agree to a
// few units in the last place of a double (the package sums in double; the
// long double sums here give the correctly rounded coefficient of the Nile's
// lags 1, 4 and 7, checked in exact rational arithmetic, where the package is
// 4 to 5 units off).
TEST_F(HostTest, AutocorrelationMatchesAStatisticsPackageOnRealSeries)
{
    for (const ReferenceSeries &series :
         {ReferenceSeries{"Nile", &nile_values, &nile_acf},
          ReferenceSeries{"yearly sunspots", &yearly_sunspots_values, &yearly_sunspots_acf}}) {
        const auto max_lag = static_cast<int32_t>(series.acf->size());
        std::vector<double> coefficients(series.acf->size(), untouched);
        OLMTRD_AUTOCOR(series.values->data(), static_cast<int32_t>(series.values->size()),
                       coefficients.data(), max_lag);
        for (size_t k = 0; k < coefficients.size(); ++k) {
            const double expected = (*series.acf)[k];
            EXPECT_NEAR(coefficients[k], expected,
                        8 * std::numeric_limits<double>::epsilon() * std::fabs(expected))
                << series.name << ", lag " << k + 1;
        }
    }
}

} // namespace
