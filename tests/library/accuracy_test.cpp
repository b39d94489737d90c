// Regression and autocorrelation against exact rational references
// (exact_reference.py): certified data sets, the same far from zero and
// scaled to the ends of the double range. Each result is compared with the
// exact result for the double inputs, rounded once, in units in the last
// place.
#include "exact_references.h"
#include "host_fixture.h"

#include "zepTrend6.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// How many doubles lie between a and b (0 when equal; a sign change counts
// the zeros once).
int64_t ulps_between(double a, double b)
{
    const auto ordered = [](double v) {
        int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

const ExactSeries &series_named(const std::string &name)
{
    for (const ExactSeries &s : nist_univariate) {
        if (name == s.name) {
            return s;
        }
    }
    throw std::invalid_argument(name);
}

const SeriesVariant &variant_named(const std::string &name)
{
    for (const SeriesVariant &v : series_variants) {
        if (name == v.name) {
            return v;
        }
    }
    throw std::invalid_argument(name);
}

// Every coefficient within 1 ulp of the exact one; and since the offset and
// scaled series differ from the series as given only by the rounding of
// their values, a power of two apart they must agree bit for bit.
TEST_F(HostTest, AutocorrelationIsFaithfullyRoundedOnEveryReferenceSeries)
{
    for (const ExactAutocorrelation &reference : exact_autocorrelations) {
        const ExactSeries &series = series_named(reference.series);
        const SeriesVariant &variant = variant_named(reference.variant);
        std::vector<double> values;
        for (double v : series.values) {
            values.push_back(v * variant.factor + variant.offset);
        }
        std::vector<double> coefficients(reference.coefficients.size(), untouched);
        OLMTRD_AUTOCOR(values.data(), static_cast<int32_t>(values.size()), coefficients.data(),
                       static_cast<int32_t>(coefficients.size()));
        for (size_t k = 0; k < coefficients.size(); ++k) {
            EXPECT_LE(ulps_between(coefficients[k], reference.coefficients[k]), 1)
                << reference.series << ", " << reference.variant << ", lag " << k + 1 << ": "
                << coefficients[k] << " against " << reference.coefficients[k];
        }
    }
}

struct PowerOfTwoCopy {
    const char *series;
    int exponent;
};

// A series and its copy times a power of two give the same bits, from the
// top of the double range down to the subnormal numbers, where the scaling
// is exact only for series of small whole numbers such as Lew's.
TEST_F(HostTest, AutocorrelationOfASeriesScaledByAPowerOfTwoIsTheSame)
{
    const std::vector<PowerOfTwoCopy> copies{{"Michelso", -1000}, {"Michelso", -700},
                                             {"Michelso", 700},   {"Michelso", 1014},
                                             {"Lew", -1064},      {"Lew", -1074}};
    for (const PowerOfTwoCopy &copy : copies) {
        const std::vector<double> &x = series_named(copy.series).values;
        const int32_t n = static_cast<int32_t>(x.size());
        std::vector<double> near_one(x.size() - 1);
        OLMTRD_AUTOCOR(x.data(), n, near_one.data(), n - 1);
        std::vector<double> scaled;
        for (double v : x) {
            scaled.push_back(std::ldexp(v, copy.exponent));
        }
        std::vector<double> coefficients(near_one.size(), untouched);
        OLMTRD_AUTOCOR(scaled.data(), n, coefficients.data(), n - 1);
        EXPECT_EQ(coefficients, near_one) << copy.series << " times 2^" << copy.exponent;
    }
}

struct FieldTolerance {
    const char *name;
    size_t offset;
    int64_t ulps;
};

// A field of the record, copied: the doubles from offset 92 on are not
// 8-byte aligned.
double field_at(const OLMTRD_SLR_RESULT &r, size_t offset)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const char *>(&r) + offset, sizeof v);
    return v;
}

// Slope, intercept, sums of squares and covariance within 2 ulp; the fields
// formed from them by a division or a square root within 4.
const std::vector<FieldTolerance> regression_fields{
    {"intercept", offsetof(OLMTRD_SLR_RESULT, intercept), 2},
    {"slope", offsetof(OLMTRD_SLR_RESULT, slope), 2},
    {"ss_regression", offsetof(OLMTRD_SLR_RESULT, ss_regression), 2},
    {"ss_residual", offsetof(OLMTRD_SLR_RESULT, ss_residual), 2},
    {"ss_total", offsetof(OLMTRD_SLR_RESULT, ss_total), 2},
    {"covariance", offsetof(OLMTRD_SLR_RESULT, covariance), 2},
    {"intercept_std_err", offsetof(OLMTRD_SLR_RESULT, intercept_std_err), 4},
    {"intercept_t", offsetof(OLMTRD_SLR_RESULT, intercept_t), 4},
    {"slope_std_err", offsetof(OLMTRD_SLR_RESULT, slope_std_err), 4},
    {"slope_t", offsetof(OLMTRD_SLR_RESULT, slope_t), 4},
    {"std_err_estimate", offsetof(OLMTRD_SLR_RESULT, std_err_estimate), 4},
    {"ms_regression", offsetof(OLMTRD_SLR_RESULT, ms_regression), 4},
    {"ms_residual", offsetof(OLMTRD_SLR_RESULT, ms_residual), 4},
    {"ms_total", offsetof(OLMTRD_SLR_RESULT, ms_total), 4},
    {"f_ratio", offsetof(OLMTRD_SLR_RESULT, f_ratio), 4},
    {"r_squared_pct", offsetof(OLMTRD_SLR_RESULT, r_squared_pct), 4},
    {"correlation_pct", offsetof(OLMTRD_SLR_RESULT, correlation_pct), 4},
    {"durbin_watson", offsetof(OLMTRD_SLR_RESULT, durbin_watson), 4},
    {"min_residual", offsetof(OLMTRD_SLR_RESULT, min_residual), 2},
    {"max_residual", offsetof(OLMTRD_SLR_RESULT, max_residual), 2}};

// Every residual within 2 ulp of the largest residual of its fit.
// From the raw sums Sum x^2 - (Sum x)^2 / n, the times 1e9 on lost every
// digit: S_xx came out 0 and no line was fitted. In plain double sums,
// Norris scaled to 1e200 overflowed S_xx and Norris scaled to 1e-200
// underflowed it.
TEST_F(HostTest, RegressionIsCorrectlyRoundedOnNorrisAndTimeStamps)
{
    for (const ExactRegression &reference : exact_regressions) {
        const size_t n = reference.x.size();
        std::vector<double> residuals(n, untouched);
        const std::vector<int32_t> flags(n, 1);
        OLMTRD_SLR_RESULT result;
        OLMTRD_SLR(reference.x.data(), reference.y.data(), residuals.data(), flags.data(),
                   static_cast<int32_t>(n), &result, 0);
        for (const FieldTolerance &f : regression_fields) {
            const double actual = field_at(result, f.offset);
            const double expected = field_at(reference.fields, f.offset);
            EXPECT_LE(ulps_between(actual, expected), f.ulps)
                << reference.name << ": " << f.name << " " << actual << " against " << expected;
        }
        EXPECT_EQ(result.df_residual, reference.fields.df_residual) << reference.name;

        double largest = 0.0;
        for (double e : reference.residuals) {
            largest = std::fmax(largest, std::fabs(e));
        }
        const double two_ulps = 2 * (std::nextafter(largest, INFINITY) - largest);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_LE(std::fabs(residuals[i] - reference.residuals[i]), two_ulps)
                << reference.name << ": residual " << i;
        }
    }
}

OLMTRD_SLR_RESULT regression_of(const std::vector<double> &x, const std::vector<double> &y)
{
    std::vector<double> residuals(x.size());
    const std::vector<int32_t> flags(x.size(), 1);
    OLMTRD_SLR_RESULT result;
    OLMTRD_SLR(x.data(), y.data(), residuals.data(), flags.data(), static_cast<int32_t>(x.size()),
               &result, 0);
    return result;
}

// Lew's deflections against their positions, both times a power of two
// (exact for these whole numbers, down to the subnormal ones): the fields
// that do not change with the units come out the same, even where the sums
// of squares overflow or underflow in their fields.
TEST_F(HostTest, RegressionOfPointsScaledByAPowerOfTwoKeepsItsUnitFreeFields)
{
    const std::vector<double> &y = series_named("Lew").values;
    std::vector<double> x;
    for (size_t i = 0; i < y.size(); ++i) {
        x.push_back(static_cast<double>(i));
    }
    const OLMTRD_SLR_RESULT near_one = regression_of(x, y);
    const std::set<std::string> unit_free{"slope",        "intercept_t",   "slope_t",
                                          "f_ratio",      "r_squared_pct", "correlation_pct",
                                          "durbin_watson"};
    for (int exponent : {-1074, -1064, -1000, 900, 1000}) {
        std::vector<double> scaled_x;
        std::vector<double> scaled_y;
        for (size_t i = 0; i < x.size(); ++i) {
            scaled_x.push_back(std::ldexp(x[i], exponent));
            scaled_y.push_back(std::ldexp(y[i], exponent));
        }
        const OLMTRD_SLR_RESULT scaled = regression_of(scaled_x, scaled_y);
        for (const FieldTolerance &f : regression_fields) {
            if (unit_free.count(f.name) == 0) {
                continue;
            }
            EXPECT_EQ(field_at(scaled, f.offset), field_at(near_one, f.offset))
                << f.name << ", times 2^" << exponent;
        }
    }
}

} // namespace
