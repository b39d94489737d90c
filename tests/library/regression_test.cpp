// The least-squares line and its analysis of variance: worked example,
// certified reference data, data far from zero, and a table of edge cases,
// each checked field by field together with the residual array and the
// math library's calls.
#include "exact_references.h"
#include "host_fixture.h"

#include "zepTrend6.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Expected records name only the fields that are set: every field left out
// of a designated initializer is 0, which is the point of the tables.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Compares unequal to itself, so expected NaN fields are matched through std::isnan in agrees and
// not with ==.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using Record = OLMTRD_SLR_RESULT;
using FieldFilter = std::function<bool(const std::string &)>;

// One field as a name and a double, so that a single loop can compare integer and floating-point
// fields alike. An int32_t converts to double exactly, so the degrees of freedom lose nothing.
struct NamedValue {
    std::string name;
    double value;
};

// Every field of the record in layout order, the integers as doubles. Each
// is copied (the record's doubles at offsets 92 on are not 8-byte aligned).
std::vector<NamedValue> fields_of(const Record &r)
{
    // A field left out of this list would go unchecked by expect_fields. The names serve as
    // failure text and as keys for the filters, so renaming one here means renaming it in the
    // filters too.
    return {{"intercept", r.intercept},
            {"intercept_std_err", r.intercept_std_err},
            {"intercept_t", r.intercept_t},
            {"slope", r.slope},
            {"slope_std_err", r.slope_std_err},
            {"slope_t", r.slope_t},
            {"std_err_estimate", r.std_err_estimate},
            {"ss_regression", r.ss_regression},
            {"ss_residual", r.ss_residual},
            {"ss_total", r.ss_total},
            {"df_regression", static_cast<double>(r.df_regression)},
            {"df_residual", static_cast<double>(r.df_residual)},
            {"df_total", static_cast<double>(r.df_total)},
            {"ms_regression", r.ms_regression},
            {"ms_residual", r.ms_residual},
            {"ms_total", r.ms_total},
            {"f_ratio", r.f_ratio},
            {"f_probability", r.f_probability},
            {"r_squared_pct", r.r_squared_pct},
            {"correlation_pct", r.correlation_pct},
            {"covariance", r.covariance},
            {"durbin_watson", r.durbin_watson},
            {"min_residual", r.min_residual},
            {"max_residual", r.max_residual}};
}

// An expected 0 must be exactly 0 (a field that was not set), an expected NaN
// a NaN; anything else within `tolerance` relative to the expected value.
bool agrees(double actual, double expected, double tolerance)
{
    // NaN has to be handled first: any <= comparison with it is false, so an expected NaN would
    // otherwise fail even against an actual NaN.
    if (std::isnan(expected)) {
        return std::isnan(actual);
    }
    // -0.0 passes as well, because it compares equal to 0.0. Tests that care about the exact bits
    // use memcmp instead.
    if (expected == 0.0) {
        return actual == 0.0;
    }
    // With expected 39.601 and tolerance 5e-6 the allowed difference is about 2e-4. A tolerance of
    // 0 asks for equality, and an actual NaN fails because the comparison is then false.
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

// Compares two records field by field and goes on after a mismatch, so one run reports each wrong
// field. The filter is for expected records that are filled in only in part; without one, a field
// left at 0 there is required to be 0.
void expect_fields(
    const Record &actual, const Record &expected, double tolerance, const std::string &context,
    const FieldFilter &selected = [](const std::string &) { return true; })
{
    // Both lists come from fields_of, so index i is the same field in each and the sizes are
    // equal.
    const auto got = fields_of(actual);
    const auto want = fields_of(expected);
    for (size_t i = 0; i < got.size(); ++i) {
        if (selected(got[i].name)) {
            EXPECT_PRED3(agrees, got[i].value, want[i].value, tolerance)
                << context << ": " << got[i].name;
        }
    }
}

// Compares two arrays element by element under the rules of agrees, so `untouched` or NaN can
// stand in the expected array for single positions.
void expect_values(const std::vector<double> &actual, const std::vector<double> &expected,
                   double tolerance, const std::string &context)
{
    // Without this the loop could read past the end of the shorter array. ASSERT_EQ returns from
    // this helper alone; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_PRED3(agrees, actual[i], expected[i], tolerance) << context << ": element " << i;
    }
}

// A record whose every byte is set, to show that the call clears it.
Record garbage_record()
{
    // The bytes are set with memset and not field by field, so a field that the call fails to
    // write holds a nonzero value and cannot pass for a cleared one.
    Record r;
    std::memset(&r, 0xa5, sizeof r);
    return r;
}

// What one call leaves behind. The record starts out as garbage by default, so each fit also tests
// that the old content is cleared.
struct Fit {
    Record result = garbage_record();
    std::vector<double> residuals;
};

// Runs one regression over vectors. The count comes from x alone, so y and flags must be at least
// as long as x; nothing here checks that.
Fit fit(const std::vector<double> &x, const std::vector<double> &y,
        const std::vector<int32_t> &flags)
{
    Fit f;
    // Positions the call does not write keep `untouched`, which is how the tests see which
    // residuals were left alone.
    f.residuals.assign(x.size(), untouched);
    OLMTRD_SLR(x.data(), y.data(), f.residuals.data(), flags.data(), static_cast<int32_t>(x.size()),
               &f.result, 0);
    return f;
}

// Includes every point by giving each a flag of 1.
Fit fit(const std::vector<double> &x, const std::vector<double> &y)
{
    return fit(x, y, std::vector<int32_t>(x.size(), 1));
}

// The math library was asked once, for P(F) with 1 and n - 2 degrees of
// freedom at the fit's F ratio.
void expect_one_f_probability_call(const Fit &f, double df_residual, const std::string &context)
{
    // This is a free function without access to the fixture's `host` member, so it reaches the
    // scripted host through scripted::host().
    const auto calls = scripted::host().calls_to("ComputeFProbability");
    // Stops before calls[0] is read when no call was logged.
    ASSERT_EQ(calls.size(), 1u) << context;
    EXPECT_EQ(calls[0].real(0), 1.0);
    EXPECT_EQ(calls[0].real(1), df_residual);
    // EXPECT_EQ binds its arguments to references, and this field lies in the unaligned part of
    // the record, so it is copied to a local first.
    const double f_ratio = f.result.f_ratio;
    EXPECT_EQ(calls[0].real(2), f_ratio);
}

// ---- Worked example ------------------------------------------------------

TEST_F(HostTest, RegressionWorkedExample)
{
    // The stub ignores its arguments and returns a fixed number, so f_probability shows only that
    // the answer is passed through. The arguments are checked by expect_one_f_probability_call.
    host.math.f_probability = [](double, double, double) { return 1.25e-5; };
    // The means are 3 and 6.02, S_xx is 10 and S_xy is 19.9, so the slope is 19.9 / 10 = 1.99 and
    // the intercept 6.02 - 3 * 1.99 = 0.05.
    const Fit f = fit({1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.1});
    // SSR is 19.9^2 / 10 = 39.601 and the covariance 19.9 / 4 = 4.975. The Durbin-Watson field is
    // 2 * (1 - L / SSE) with the lag-one product L = -0.09, so 2 * (1 + 0.09 / 0.107) = 3.68224.
    // The sum of squared differences over SSE would give about 3.555 here, so the two forms must
    // not be swapped.
    const Record expected{.intercept = 0.05,
                          .intercept_std_err = 0.198074,
                          .intercept_t = 0.252431,
                          .slope = 1.99,
                          .slope_std_err = 0.0597216,
                          .slope_t = 33.3213,
                          .std_err_estimate = 0.188856,
                          .ss_regression = 39.601,
                          .ss_residual = 0.107,
                          .ss_total = 39.708,
                          .df_regression = 1,
                          .df_residual = 3,
                          .df_total = 4,
                          .ms_regression = 39.601,
                          .ms_residual = 0.0356667,
                          .ms_total = 9.927,
                          .f_ratio = 1110.31,
                          .f_probability = 1.25e-5,
                          .r_squared_pct = 99.7305,
                          .correlation_pct = 99.8652,
                          .covariance = 4.975,
                          .durbin_watson = 3.68224,
                          .min_residual = -0.21,
                          .max_residual = 0.18};
    // Most expected values are rounded to six significant digits, which can be off by up to 5e-6
    // relative.
    expect_fields(f.result, expected, 5e-6, "worked example");
    // The residuals are short decimals that need no rounding, so they can be held to a much
    // tighter tolerance than the record.
    expect_values(f.residuals, {0.06, -0.13, 0.18, -0.21, 0.10}, 1e-12, "residuals");
    expect_one_f_probability_call(f, 3.0, "worked example");
}

// ---- Certified reference data -------------------------------------------

// NIST StRD "Norris" (lower difficulty): 36 observations, with its
// certified values to 15 digits.
TEST_F(HostTest, RegressionReproducesTheCertifiedNorrisResults)
{
    // Relies on the Norris data being the first entry of exact_regressions; reordering that table
    // would compare other data with these values.
    const ExactRegression &norris = exact_regressions.front();
    // The fit's t-ratios, ss_total, df_total and other fields are not listed here and stay 0, so
    // this record may be compared only through the filter below. R squared is scaled by 100
    // because the field holds percent.
    const Record certified{.intercept = -0.262323073774029,
                           .intercept_std_err = 0.232818234301152,
                           .slope = 1.00211681802045,
                           .slope_std_err = 0.429796848199937e-3,
                           .std_err_estimate = 0.884796396144373,
                           .ss_regression = 4255954.13232369,
                           .ss_residual = 26.6173985294224,
                           .df_regression = 1,
                           .df_residual = 34,
                           .ms_regression = 4255954.13232369,
                           .ms_residual = 0.782864662630069,
                           .f_ratio = 5436385.54079785,
                           .r_squared_pct = 100 * 0.999993745883712};
    // Names exactly the fields set in `certified`. A field added there but not here would go
    // unchecked; one added here but not there would be required to be 0.
    const std::vector<std::string> certified_fields{
        "intercept",     "intercept_std_err", "slope",         "slope_std_err", "std_err_estimate",
        "ss_regression", "ss_residual",       "df_regression", "df_residual",   "ms_regression",
        "ms_residual",   "f_ratio",           "r_squared_pct"};
    const auto is_certified = [&](const std::string &name) {
        return std::find(certified_fields.begin(), certified_fields.end(), name) !=
               certified_fields.end();
    };
    // The tolerance is relative, so it bears equally on the slope error near 4e-4 and on the sum
    // of squares near 4e6.
    expect_fields(fit(norris.x, norris.y).result, certified, 1e-12, "Norris", is_certified);
}

// ---- Edge cases ------------------------------------------------------------

struct RegressionCase {
    // Printed by PrintTo as the parameter and passed to the comparisons as their context, so it
    // should tell the cases apart.
    const char *name;
    // x, y, flags and residuals must have the same length: fit takes the count from x, and
    // expect_values fails if the residual count differs.
    std::vector<double> x;
    std::vector<double> y;
    // A value other than 0 includes the point at that position.
    std::vector<int32_t> flags;
    // The whole record; the analysis-of-variance group (df_regression 1)
    // says that the math library was called, with f_probability below.
    Record expected;
    // The residual array, which starts out as `untouched` everywhere.
    std::vector<double> residuals;

    // GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
    // case would be shown as raw bytes.
    friend void PrintTo(const RegressionCase &c, std::ostream *out) { *out << c.name; }
};

// Short name that keeps the expected residual arrays in the table readable.
constexpr double u = untouched;
// Nonzero, so a field that received the library's answer can be told from a cleared one, and
// exactly representable in binary (11/16).
constexpr double scripted_f_probability = 0.6875;

// HostTest already brings the test base class, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class Regression : public HostTest, public ::testing::WithParamInterface<RegressionCase> {};

// Compares the whole record and the whole residual array, so a field that is set without its
// condition holding fails just like one that is missing.
TEST_P(Regression, FillsExactlyTheFieldsWhoseConditionsHold)
{
    const RegressionCase &c = GetParam();
    // Has to be set before fit runs, since the regression asks for the probability during the
    // call.
    host.math.f_probability = [](double, double, double) { return scripted_f_probability; };
    const Fit f = fit(c.x, c.y, c.flags);
    expect_fields(f.result, c.expected, 1e-14, c.name);
    expect_values(f.residuals, c.residuals, 1e-15, c.name);

    // The expected df_regression decides whether a library call is due. The two-point cases have a
    // slope but df_regression 0, so for them even a single call is a failure.
    if (c.expected.df_regression == 1) {
        expect_one_f_probability_call(f, static_cast<double>(c.expected.df_residual), c.name);
    } else {
        EXPECT_TRUE(host.calls_to("ComputeFProbability").empty()) << c.name;
    }
}

// x = 1, 2, 3 with y = 1, 3, 2 (or 2, 3, 1 falling): b = +-0.5, residuals
// -0.5, 1, -0.5, SSE 1.5, SSR 0.5, SST 2, L = -1.
const double se_intercept = std::sqrt(3.5);
// From MSE = 1.5, n = 3, mean x = 2 and S_xx = 2: the slope's variance is 1.5 / 2 = 0.75 and the
// intercept's 1.5 * (1/3 + 4/2) = 3.5. Both constants must stay above rising_three, which reads
// them during initialisation in order of definition.
const double se_slope = std::sqrt(0.75);

// F is 0.5 / 1.5 = 1/3, R squared 0.5 / 2 = 25 percent and the covariance S_xy / (n - 1) = 1 / 2.
// The Durbin-Watson field is 2 * (1 + 1 / 1.5) = 10/3.
const Record rising_three{.intercept = 1,
                          .intercept_std_err = se_intercept,
                          .intercept_t = 1 / se_intercept,
                          .slope = 0.5,
                          .slope_std_err = se_slope,
                          .slope_t = 0.5 / se_slope,
                          .std_err_estimate = std::sqrt(1.5),
                          .ss_regression = 0.5,
                          .ss_residual = 1.5,
                          .ss_total = 2,
                          .df_regression = 1,
                          .df_residual = 1,
                          .df_total = 2,
                          .ms_regression = 0.5,
                          .ms_residual = 1.5,
                          .ms_total = 1,
                          .f_ratio = 1.0 / 3,
                          .f_probability = scripted_f_probability,
                          .r_squared_pct = 25,
                          .correlation_pct = 50,
                          .covariance = 0.5,
                          .durbin_watson = 10.0 / 3,
                          .min_residual = -0.5,
                          .max_residual = 1};

// For y = 2, 3, 1 the line is 3 - 0.5 x, and the residuals are the same as in the rising case. The
// sums of squares, F, the standard errors and the Durbin-Watson field therefore carry over; only
// the intercept and the signed fields change.
Record falling_three()
{
    Record r = rising_three;
    r.intercept = 3;
    r.intercept_t = 3 / se_intercept;
    r.slope = -0.5;
    r.slope_t = -0.5 / se_slope;
    r.correlation_pct = -50;
    r.covariance = -0.5;
    return r;
}

// The lag-one product only of positions 2 and 3: L = -0.5.
Record rising_three_split()
{
    Record r = rising_three;
    // 2 * (1 + 0.5 / 1.5) = 8/3. The excluded point between positions 0 and 2 removes the product
    // of the first pair of residuals.
    r.durbin_watson = 8.0 / 3;
    return r;
}

// A record of no line: only the covariance of n >= 2 points.
Record covariance_only(double covariance)
{
    // The empty braces set each field to 0 before the covariance is filled in.
    Record r{};
    r.covariance = covariance;
    return r;
}

// Two points give a line and its percentages but no analysis of variance, since n - 2 is 0; the
// rising pair's intercept is 0 and so is not listed. An exact fit or a flat y leaves SSE at 0, so
// the standard errors, t-ratios, F and Durbin-Watson stay 0 while the library is still asked.
// Without a line the residuals stay `untouched`, whereas a NaN in y still yields a line and makes
// each residual NaN. The excluded points lie far off the line, so using one would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, Regression,
    ::testing::Values(
        RegressionCase{"all flags 0", {1, 2, 3}, {1, 3, 2}, {0, 0, 0}, {}, {u, u, u}},
        RegressionCase{"one point", {5}, {7}, {1}, {}, {u}},
        RegressionCase{"one point among excluded", {1, 5, 9}, {2, 7, 4}, {0, 1, 0}, {}, {u, u, u}},
        RegressionCase{"two points",
                       {1, 3},
                       {2, 6},
                       {1, 1},
                       {.slope = 2, .r_squared_pct = 100, .correlation_pct = 100, .covariance = 4},
                       {0, 0}},
        RegressionCase{"two points falling",
                       {1, 3},
                       {6, 2},
                       {1, 1},
                       {.intercept = 8,
                        .slope = -2,
                        .r_squared_pct = 100,
                        .correlation_pct = -100,
                        .covariance = -4},
                       {0, 0}},
        RegressionCase{
            "three points", {1, 2, 3}, {1, 3, 2}, {1, 1, 1}, rising_three, {-0.5, 1, -0.5}},
        RegressionCase{
            "falling line", {1, 2, 3}, {2, 3, 1}, {1, 1, 1}, falling_three(), {-0.5, 1, -0.5}},
        RegressionCase{"first position excluded",
                       {50, 1, 2, 3},
                       {-7, 1, 3, 2},
                       {0, 1, 1, 1},
                       rising_three,
                       {u, -0.5, 1, -0.5}},
        RegressionCase{"excluded between and after",
                       {1, 9, 2, 3, 7},
                       {1, 100, 3, 2, -4},
                       {1, 0, 1, 1, 0},
                       rising_three_split(),
                       {-0.5, u, 1, -0.5, u}},
        RegressionCase{"exact fit",
                       {1, 2, 3, 4},
                       {3, 5, 7, 9},
                       {1, 1, 1, 1},
                       {.intercept = 1,
                        .slope = 2,
                        .ss_regression = 20,
                        .ss_total = 20,
                        .df_regression = 1,
                        .df_residual = 2,
                        .df_total = 3,
                        .ms_regression = 20,
                        .ms_total = 20.0 / 3,
                        .f_probability = scripted_f_probability,
                        .r_squared_pct = 100,
                        .correlation_pct = 100,
                        .covariance = 10.0 / 3},
                       {0, 0, 0, 0}},
        RegressionCase{"all y equal",
                       {1, 2, 3, 4, 5},
                       {3, 3, 3, 3, 3},
                       {1, 1, 1, 1, 1},
                       {.intercept = 3,
                        .df_regression = 1,
                        .df_residual = 3,
                        .df_total = 4,
                        .f_probability = scripted_f_probability},
                       {0, 0, 0, 0, 0}},
        RegressionCase{
            "all x equal: no line", {2, 2, 2, 2}, {1, 2, 3, 5}, {1, 1, 1, 1}, {}, {u, u, u, u}},
        RegressionCase{"x holds NaN: no line",
                       {1, nan, 3},
                       {1, 2, 3},
                       {1, 1, 1},
                       covariance_only(nan),
                       {u, u, u}},
        // A NaN fails the tests for > 0 and != 0: the t-ratios, F, the
        // Durbin-Watson statistic and both percent fields stay 0.
        RegressionCase{"y holds NaN",
                       {1, 2, 3, 4},
                       {1, nan, 3, 4},
                       {1, 1, 1, 1},
                       {.intercept = nan,
                        .intercept_std_err = nan,
                        .slope = nan,
                        .slope_std_err = nan,
                        .std_err_estimate = nan,
                        .ss_regression = nan,
                        .ss_residual = nan,
                        .ss_total = nan,
                        .df_regression = 1,
                        .df_residual = 2,
                        .df_total = 3,
                        .ms_regression = nan,
                        .ms_residual = nan,
                        .ms_total = nan,
                        .f_probability = scripted_f_probability,
                        .covariance = nan,
                        .min_residual = nan,
                        .max_residual = nan},
                       {nan, nan, nan, nan}}));

TEST_F(HostTest, RegressionWithoutPointsClearsTheRecordAndReadsNoArray)
{
    // The smallest int32_t would wrap if the code subtracted from the count before testing its
    // sign.
    for (int32_t count : {0, -1, std::numeric_limits<int32_t>::min()}) {
        Record r = garbage_record();
        // Null arrays make any read or write through them fault, so the test covers access as well
        // as the result.
        OLMTRD_SLR(nullptr, nullptr, nullptr, nullptr, count, &r, 0);
        const Record zero{};
        // The record's ten doubles, three 32-bit integers and eleven doubles fill its 180 bytes
        // without padding, so memcmp compares the fields and nothing else. It also tells -0.0 from
        // 0.0.
        EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0) << "count " << count;
    }
    EXPECT_TRUE(host.calls_to("ComputeFProbability").empty());
}

TEST_F(HostTest, RegressionIncludesEveryNonzeroFlagAlike)
{
    const std::vector<double> x{0.5, 1.75, 3.0, 4.5};
    const std::vector<double> y{1.0, 2.5, 2.0, 4.25};
    const Fit ones = fit(x, y, {1, 1, 1, 1});
    // Each value defeats a narrower test: -1 and the minimum fail > 0, 2 fails == 1, and 256
    // becomes 0 when cut to one byte.
    const Fit others = fit(x, y, {-1, 2, 256, std::numeric_limits<int32_t>::min()});
    // The same points in the same order must give the same bits, so no tolerance is needed.
    EXPECT_EQ(std::memcmp(&ones.result, &others.result, sizeof ones.result), 0);
    EXPECT_EQ(ones.residuals, others.residuals);
}

// Two routes to one fit: excluded points anywhere give the fit of the
// included points alone, except for the lag-one product, which only
// adjacent included positions form.
TEST_F(HostTest, RegressionOfIncludedPointsEqualsThatOfTheirArrayAlone)
{
    // Positions 1, 2, 4, 5, 6 and 8 are included. The excluded values, such as 77.0 at x = 0.5,
    // are far off the trend and would change the fit visibly if they were used.
    const std::vector<double> x{3.5, 1.0, 2.25, 8.0, 4.75, 6.0, 6.5, 9.25, 10.0, 0.5};
    const std::vector<double> y{-4.0, 2.0, 2.9, 7.1, 4.4, 6.3, 5.2, 9.9, 9.4, 77.0};
    const std::vector<int32_t> flags{0, 1, 1, 0, 1, 1, 1, 0, 1, 0};
    std::vector<double> x_alone;
    std::vector<double> y_alone;
    for (size_t i = 0; i < x.size(); ++i) {
        if (flags[i] != 0) {
            x_alone.push_back(x[i]);
            y_alone.push_back(y[i]);
        }
    }
    const Fit spread = fit(x, y, flags);
    const Fit alone = fit(x_alone, y_alone);
    // Tolerance 0 holds because both calls meet the same included values in the same order, so the
    // rounding is the same too.
    expect_fields(spread.result, alone.result, 0.0, "spread",
                  [](const std::string &name) { return name != "durbin_watson"; });

    // Rebuilds the lag-one product by hand. Just the pairs (1, 2), (4, 5) and (5, 6) are adjacent
    // and included; the compacted arrays have five such pairs, which is why durbin_watson was left
    // out of the comparison above.
    double L = 0.0;
    for (size_t i = 0, j = 0; i < x.size(); ++i) {
        if (flags[i] == 0) {
            EXPECT_EQ(spread.residuals[i], untouched) << "position " << i;
            continue;
        }
        // j counts included positions and moves on here alone, since excluded ones leave the loop
        // body earlier.
        EXPECT_EQ(spread.residuals[i], alone.residuals[j++]) << "position " << i;
        // i > 0 must be tested first, as flags[i - 1] does not exist for the first position.
        if (i > 0 && flags[i - 1] != 0) {
            L += spread.residuals[i] * spread.residuals[i - 1];
        }
    }
    EXPECT_NEAR(spread.result.durbin_watson, 2 * (1 - L / spread.result.ss_residual), 1e-14);
}

// The lag-one product of the first included point multiplied the residual
// array's content at the excluded position before it.
TEST_F(HostTest, RegressionDurbinWatsonIgnoresTheCallersResidualArray)
{
    // The first position is excluded, so the call leaves residuals[0] as the caller set it,
    // directly before the first included point.
    const std::vector<double> x{9, 1, 2, 3, 4};
    const std::vector<double> y{9, 1, 3, 2, 5};
    const std::vector<int32_t> flags{0, 1, 1, 1, 1};
    // Zeros add nothing to a product, so this run gives the reference that the run with leftover
    // values has to match.
    std::vector<double> residuals{0.0, 0.0, 0.0, 0.0, 0.0};
    Record cleared;
    OLMTRD_SLR(x.data(), y.data(), residuals.data(), flags.data(), 5, &cleared, 0);
    // If residuals[0] entered the product, L would change by 123 times the first residual and the
    // two records would differ.
    residuals = {123.0, 5.0, -6.0, 7.0, 8.0};
    Record stale;
    OLMTRD_SLR(x.data(), y.data(), residuals.data(), flags.data(), 5, &stale, 0);
    EXPECT_EQ(std::memcmp(&stale, &cleared, sizeof stale), 0);
    // Shows that the excluded position was not cleared either, so the equality above does not come
    // from the call wiping it.
    EXPECT_EQ(residuals[0], 123.0);
}

// Equal values in numbers whose sums round: the mean of the first pass used
// to miss the common value, so that S_xx or S_xy came out as rounding noise
// and fitted a line through vertical data, or a slope through flat data.
TEST_F(HostTest, RegressionOfManyEqualValuesIsExact)
{
    // 1.7 has no exact binary form, so a running sum of 5000 copies rounds and its mean can miss
    // 1.7 by a few last digits.
    const size_t n = 5000;
    std::vector<double> ramp(n);
    for (size_t i = 0; i < n; ++i) {
        ramp[i] = static_cast<double>(i);
    }
    const std::vector<double> same(n, 1.7);

    const Fit vertical = fit(same, ramp);
    const Record zero{};
    // Vertical data has no line, and its covariance is exactly 0 as well, so the whole record
    // stays clear.
    EXPECT_EQ(std::memcmp(&vertical.result, &zero, sizeof zero), 0);
    EXPECT_EQ(vertical.residuals, std::vector<double>(n, untouched));

    const Fit flat = fit(ramp, same);
    // The slope, sums of squares and covariance are left out and so must be exactly 0.
    // f_probability is left out too, which relies on the host's unscripted answer being 0.
    const Record level{.intercept = 1.7,
                       .df_regression = 1,
                       .df_residual = static_cast<int32_t>(n) - 2,
                       .df_total = static_cast<int32_t>(n) - 1};
    expect_fields(flat.result, level, 0.0, "flat");
    EXPECT_EQ(flat.residuals, std::vector<double>(n, 0.0));
}

// Four million points on y = +-2x + U(0, 1): SSR and SST, summed apart,
// came out with SSR / SST above 1 and gave r_squared_pct 100.00000000000034
// and a correlation beyond 100, which no caller can take as a correlation.
// The exact R^2 is 1 - 1 / (4 n^2) to first order, 100 - 1.6e-12 in percent.
TEST_F(HostTest, RegressionOfANearPerfectFitKeepsRSquaredAndCorrelationInRange)
{
    // A large n brings R squared within about 1.6e-12 percent of 100, where rounding in sums of
    // this length can outweigh the true distance.
    const size_t n = 4000000;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(i);
    }
    for (const double slope : {2.0, -2.0}) {
        // Seeded anew for each slope, so both runs get the same noise. The engine's output is
        // fixed by the C++ standard, which is not true of the standard distributions.
        std::mt19937_64 bits(1);
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i) {
            // The shift keeps the upper 53 bits, as many as a double's significand holds. Scaling
            // by 2^-53 is then exact and gives values from 0 up to but not including 1.
            y[i] = slope * x[i] + static_cast<double>(bits() >> 11) * 0x1p-53;
        }
        const Fit f = fit(x, y);
        const double r_squared = f.result.r_squared_pct;
        const double correlation = f.result.correlation_pct;
        // No slack here: a result one rounding step above 100 has to fail.
        EXPECT_LE(r_squared, 100.0) << "slope " << slope;
        // The slack of 1e-10 is well above the true distance of 1.6e-12, so ordinary rounding
        // passes but a wrong value does not.
        EXPECT_GE(r_squared, 100.0 - 1e-10) << "slope " << slope;
        EXPECT_LE(std::fabs(correlation), 100.0) << "slope " << slope;
        EXPECT_GE(std::fabs(correlation), 100.0 - 1e-10) << "slope " << slope;
        // Limiting the size of the correlation must not lose its sign, which follows the slope.
        EXPECT_EQ(std::signbit(correlation), slope < 0) << "slope " << slope;
    }
}

} // namespace
