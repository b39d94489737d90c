// trd_evaluate_interval against the scripted capability library, which
// answers each operation's ordinal (130.0 for A ... 190.0 for F).
#include "host_fixture.h"

#include "trend/interval_evaluation.h"
#include "trend/running_range.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The range as the previous extraction left it; an evaluation that adds no
// result keeps it.
constexpr double previous_min = -777.5;
// Neither bound equals an expected result in the tables below, so a bound that still holds its
// value after a call was not written.
constexpr double previous_max = 888.25;

struct IntervalCase {
    std::string name;
    int32_t code;
    int32_t n;
    double S1;
    double S2;
    double expected; // the slot afterwards; `untouched` when not written
    bool adds_to_range;
    std::string operation; // the capability operation called, if any

    // GoogleTest finds this by argument-dependent lookup and shows the row's name in failures
    // instead of the bytes of the struct.
    friend void PrintTo(const IntervalCase &c, std::ostream *out) { *out << c.name; }
};

bool is_capability_code(int32_t code)
{
    // Relies on the six codes being contiguous. E is the upper end because operation F belongs to
    // code 4 and E to code 7, as the table in cases() shows.
    return code >= OLMTRD_STAT_CAPABILITY_A && code <= OLMTRD_STAT_CAPABILITY_E;
}

// Fixed rows cover the mean, standard deviation, percent and complement codes; the two loops then
// add rows for codes without a statistic and for the capability codes.
std::vector<IntervalCase> cases()
{
    const double u = untouched;
    // The results are compared for exact equality, so each expected value is written as the
    // expression whose rounding the code must match. For 10, 12 and 17: S1 = 39, S2 = 533, and
    // (533 - 39^2 / 3) / 2 = 13, hence sqrt(13). With fewer than three values the standard
    // deviation is 0.0, but one or two values still add that 0.0 to the range.
    std::vector<IntervalCase> rows{
        {"mean", 0, 4, 10, 0, 2.5, true, ""},
        {"mean of 1 over 3", 0, 3, 1, 0, 1.0 / 3.0, true, ""},
        {"mean of no values", 0, 0, 10, 0, u, false, ""},
        {"mean of a negative count", 0, -2, 10, 0, u, false, ""},
        {"std dev of 1 2 3", 1, 3, 6, 14, 1.0, true, ""},
        {"std dev of 10 12 17", 1, 3, 39, 533, std::sqrt(13.0), true, ""},
        {"std dev of two values", 1, 2, 3, 5, 0.0, true, ""},
        {"std dev of one value", 1, 1, 2, 4, 0.0, true, ""},
        {"std dev of no values", 1, 0, 2, 4, 0.0, false, ""},
        {"std dev of 2 2 2", 1, 3, 6, 12, 0.0, true, ""},
        {"std dev of a negative difference", 1, 3, 6, 11.9, 0.0, true, ""},
        {"percent", 8, 4, 1, 0, 25.0, true, ""},
        {"percent alt", 9, 4, 1, 0, 25.0, true, ""},
        // 100 / 3 rounded once; (1 / 3) * 100 in double gives 33.333333333333329.
        {"percent rounded once", 8, 3, 1, 0, 100.0 / 3.0, true, ""},
        {"percent alt rounded once", 9, 3, 1, 0, 100.0 / 3.0, true, ""},
        {"percent of no values", 8, 0, 1, 0, u, false, ""},
        {"percent alt of no values", 9, 0, 1, 0, u, false, ""},
        {"complement", 12, 4, 1, 0, 75.0, true, ""},
        // (1 - 4 / 5) * 100 in double gives 19.999999999999996.
        {"complement rounded once", 12, 5, 4, 0, 20.0, true, ""},
        {"complement of no values", 12, 0, 1, 0, u, false, ""},
    };
    // Codes between, just above and far below the ones with a statistic. They write 0.0 whatever
    // the sums are, and that 0.0 joins the range as soon as the count is at least 1.
    for (int32_t code : {10, 11, 13, -1, std::numeric_limits<int32_t>::min()}) {
        const std::string c = std::to_string(code);
        rows.push_back({"code " + c, code, 5, 7, 11, 0.0, true, ""});
        rows.push_back({"code " + c + " of no values", code, 0, 7, 11, 0.0, false, ""});
    }
    // The operations are not in alphabetical order: F stands at code 4, and C, D and E follow it.
    const std::pair<int32_t, const char *> capability_codes[] = {
        {2, "ComputeCapabilityIndexA"}, {3, "ComputeCapabilityIndexB"},
        {4, "ComputeCapabilityIndexF"}, {5, "ComputeCapabilityIndexC"},
        {6, "ComputeCapabilityIndexD"}, {7, "ComputeCapabilityIndexE"}};
    // Runs parallel to capability_codes, so F's 190.0 comes third; reordering one array means
    // reordering the other.
    const double ordinals[] = {130.0, 140.0, 190.0, 150.0, 160.0, 170.0};
    for (size_t i = 0; i < std::size(capability_codes); ++i) {
        const auto [code, operation] = capability_codes[i];
        const std::string c = "code " + std::to_string(code);
        // The one row of the five that reaches the library: n = 3 and s = sqrt((14 - 6^2 / 3) / 2)
        // = 1. The other four have too few values or no positive spread, so the result is 0.0 and
        // no operation may be called.
        rows.push_back({c + " of 1 2 3", code, 3, 6, 14, ordinals[i], true, operation});
        rows.push_back({c + " of two values", code, 2, 3, 5, 0.0, true, ""});
        rows.push_back({c + " of 2 2 2", code, 3, 6, 12, 0.0, true, ""});
        rows.push_back({c + " of a negative difference", code, 3, 6, 11.9, 0.0, true, ""});
        rows.push_back({c + " of no values", code, 0, 6, 14, 0.0, false, ""});
    }
    return rows;
}

// The sums of the Parts' cases: plain sums, about no shift.
trd_interval_sums plain_sums(int32_t n, double S1, double S2)
{
    return trd_interval_sums{0.0, n, {S1, 0.0}, {S2, 0.0}};
}

// Starts each test with known range bounds and a range that has no result yet. The range lives
// outside the fixture and would otherwise carry over from the test before.
class RangeArranged : public HostTest {
protected:
    // The base SetUp has to be called by name, since this override replaces it and the host would
    // keep the earlier calls. The reset marks the range as empty and leaves the bounds as they
    // are, which the rows that add nothing depend on.
    void SetUp() override
    {
        HostTest::SetUp();
        trd_range_min = previous_min;
        trd_range_max = previous_max;
        trd_range_reset();
    }
};

// WithParamInterface instead of TestWithParam, because RangeArranged already derives from
// ::testing::Test.
class IntervalEvaluation : public RangeArranged,
                           public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalEvaluation, WritesTheSlotAndAddsItToTheRange)
{
    const IntervalCase &c = GetParam();
    const DB_CHARACTERISTIC_RECORD record = scripted::characteristic(0x0e, 1.0, 2.0, 20, 8, 15);
    // Only the capability codes may read the record.
    const DB_CHARACTERISTIC_RECORD *characteristic = is_capability_code(c.code) ? &record : nullptr;
    // The call writes element 1, so a write that is off by one on either side changes a neighbour.
    std::vector<double> results(3, untouched);

    trd_evaluate_interval(results.data(), 1, c.code, c.n, plain_sums(c.n, c.S1, c.S2),
                          characteristic);

    EXPECT_EQ(results[0], untouched);
    EXPECT_EQ(results[1], c.expected);
    EXPECT_EQ(results[2], untouched);
    // The first result after a reset replaces both bounds, so the minimum and the maximum equal it
    // and the previous values are gone.
    if (c.adds_to_range) {
        EXPECT_EQ(trd_range_first, 0);
        EXPECT_EQ(trd_range_min, c.expected);
        EXPECT_EQ(trd_range_max, c.expected);
    } else {
        EXPECT_EQ(trd_range_first, 1);
        EXPECT_EQ(trd_range_min, previous_min);
        EXPECT_EQ(trd_range_max, previous_max);
    }
    // An empty name stands for an empty call list, so a row without an operation also fails when
    // the library is called needlessly.
    const std::vector<std::string> expected_calls =
        c.operation.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.operation};
    EXPECT_EQ(host.operations(), expected_calls);
}

INSTANTIATE_TEST_SUITE_P(Codes, IntervalEvaluation, ::testing::ValuesIn(cases()));

// Every capability code hands over the record's doubles at 304, 312 and 320
// and its word at 464, then m and s, and nothing else of the record.
TEST_F(RangeArranged, CapabilityOperationsReceiveTheRecordsParametersInOrder)
{
    DB_CHARACTERISTIC_RECORD record{};
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    // Three different values, so that swapped arguments show.
    const double p[3] = {12.5, -3.25, 7.75};
    const int32_t flags = 0x2e4d;
    std::memcpy(bytes + 304, p, sizeof p);
    std::memcpy(bytes + 464, &flags, sizeof flags);
    // The bounds differ from each argument expected below; handing one of them over would fail a
    // comparison.
    record.upper_bound = 901.0;
    record.lower_bound = -902.0;
    double results[1] = {untouched};

    // The values 10, 12 and 17: m = 13, s = sqrt(13).
    for (int32_t code = OLMTRD_STAT_CAPABILITY_A; code <= OLMTRD_STAT_CAPABILITY_E; ++code) {
        // m = 39 / 3 = 13 and s^2 = (533 - 507) / 2 = 13; the spread is positive, so each of the
        // six codes reaches its operation.
        trd_evaluate_interval(results, 0, code, 3, plain_sums(3, 39.0, 533.0), &record);
    }

    ASSERT_EQ(host.calls.size(), 6u);
    for (const scripted::Call &call : host.calls) {
        // Stops the test here, because the reads below need all six arguments.
        ASSERT_EQ(call.args.size(), 6u) << call.operation;
        EXPECT_EQ(call.real(0), 12.5) << call.operation;
        EXPECT_EQ(call.real(1), -3.25) << call.operation;
        EXPECT_EQ(call.real(2), 7.75) << call.operation;
        EXPECT_EQ(call.integer(3), flags) << call.operation;
        EXPECT_EQ(call.real(4), 13.0) << call.operation;
        EXPECT_EQ(call.real(5), std::sqrt(13.0)) << call.operation;
    }
}

// What an operation returns is stored and added as it comes.
TEST_F(RangeArranged, CapabilityResultIsStoredUnchanged)
{
    const DB_CHARACTERISTIC_RECORD record = scripted::characteristic();
    for (double answer : {-0.375, 1e300, std::numeric_limits<double>::infinity()}) {
        host.capability.index = [answer](int32_t, double, double, double, int32_t, double, double) {
            return answer;
        };
        trd_range_reset();
        double results[1] = {untouched};
        trd_evaluate_interval(results, 0, OLMTRD_STAT_CAPABILITY_B, 3, plain_sums(3, 6.0, 14.0),
                              &record);
        EXPECT_EQ(results[0], answer);
        EXPECT_EQ(trd_range_min, answer);
        EXPECT_EQ(trd_range_max, answer);
    }
    host.capability.index = [](int32_t, double, double, double, int32_t, double, double) {
        return std::numeric_limits<double>::quiet_NaN();
    };
    double results[1] = {untouched};
    trd_evaluate_interval(results, 0, OLMTRD_STAT_CAPABILITY_B, 3, plain_sums(3, 6.0, 14.0),
                          &record);
    EXPECT_TRUE(std::isnan(results[0]));
}

// Sums taken about the first value give the results of the plain sums:
// also when the count holds values that the sums do not (a stored count
// beyond the accepted values, which count as zeros), and with values that
// are not finite, none of which becomes the shift.
struct ShiftedCase {
    std::string name;
    std::vector<double> values;
    // The count given to the evaluation, which may exceed the number of values added to the sums.
    int32_t n;
    double mean;
    double std_dev; // code 1's result

    friend void PrintTo(const ShiftedCase &c, std::ostream *out) { *out << c.name; }
};

class ShiftedSums : public RangeArranged, public ::testing::WithParamInterface<ShiftedCase> {};

TEST_P(ShiftedSums, GiveTheResultsOfThePlainSums)
{
    const ShiftedCase &c = GetParam();
    // Starts from the type's own initial state, which the row with no values passes on unchanged.
    trd_interval_sums sums;
    for (double x : c.values) {
        trd_add_to_sums(sums, x);
    }
    double results[2] = {untouched, untouched};
    // Both codes read the same sums. Neither is a capability code, so the record may be null.
    trd_evaluate_interval(results, 0, OLMTRD_STAT_MEAN, c.n, sums, nullptr);
    trd_evaluate_interval(results, 1, OLMTRD_STAT_STD_DEV, c.n, sums, nullptr);
    // EXPECT_DOUBLE_EQ does not hold for two NaNs, so an expected NaN takes its own check.
    if (std::isnan(c.mean)) {
        EXPECT_TRUE(std::isnan(results[0])) << results[0];
    } else {
        EXPECT_DOUBLE_EQ(results[0], c.mean);
    }
    EXPECT_DOUBLE_EQ(results[1], c.std_dev);
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ShiftedSums,
    ::testing::Values(
        ShiftedCase{"1 2 3", {1, 2, 3}, 3, 2.0, 1.0}, ShiftedCase{"2 2 2", {2, 2, 2}, 3, 2.0, 0.0},
        ShiftedCase{"1e9 + 1, 2, 3", {1e9 + 1, 1e9 + 2, 1e9 + 3}, 3, 1e9 + 2, 1.0},
        // Plain sums 22 and 244 over n = 3.
        ShiftedCase{"10 12 counted as three", {10, 12}, 3, 22.0 / 3, std::sqrt(248.0 / 6)},
        // Far from 1 the sums are scaled: the zero's K^2 and the mean's
        // quotient near 1.6e308 would pass the largest double; the squares
        // of deviations near 1e307 pass it, as in the plain sums: s = +inf.
        ShiftedCase{
            "3e200 twice counted as three", {3e200, 3e200}, 3, 2e200, std::sqrt(3.0) * 1e200},
        ShiftedCase{"near the largest double", {1.5e308, 1.7e308, 1.6e308}, 3, 1.6e308, inf},
        ShiftedCase{"none of four counted", {}, 4, 0.0, 0.0},
        ShiftedCase{"first value infinite", {inf, 1, 2}, 3, inf, 0.0},
        ShiftedCase{"last value infinite", {1, 2, -inf}, 3, -inf, 0.0},
        ShiftedCase{"a NaN",
                    {1, std::numeric_limits<double>::quiet_NaN(), 2},
                    3,
                    std::numeric_limits<double>::quiet_NaN(),
                    0.0}));

// A run of intervals: each result widens the range, the n < 1 one does not.
TEST_F(RangeArranged, IntervalsOfOneExtractionFormTheRange)
{
    std::vector<double> results(4, untouched);
    trd_evaluate_interval(results.data(), 0, OLMTRD_STAT_MEAN, 2, plain_sums(2, 10.0, 0.0),
                          nullptr);
    trd_evaluate_interval(results.data(), 1, OLMTRD_STAT_MEAN, 0, plain_sums(0, 0.0, 0.0), nullptr);
    trd_evaluate_interval(results.data(), 2, OLMTRD_STAT_MEAN, 4, plain_sums(4, 6.0, 0.0), nullptr);
    trd_evaluate_interval(results.data(), 3, OLMTRD_STAT_MEAN, 1, plain_sums(1, 9.0, 0.0), nullptr);
    EXPECT_EQ(results, (std::vector<double>{5.0, untouched, 1.5, 9.0}));
    EXPECT_EQ(trd_range_min, 1.5);
    EXPECT_EQ(trd_range_max, 9.0);
}

} // namespace
