/*
 * Checks which points of a series signal, and under which rule numbers, for the Nelson and Western
 * Electric families, for rules chosen by number and for the default set. Plain numbers in units of
 * sigma become zoned points, rule_signals judges them, and the signals are gathered into a map
 * from point to rules that is compared whole. A signal at an unexpected point therefore fails a
 * case just as a missing one does. The last test builds its points directly, because there sigma
 * differs from point to point.
 */
#include "run_rules.h"
#include "spc_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zeptrend::spc {
namespace {

// A series in sigma about the centre 0, limits at +-3; NaN: no result.
std::vector<ZonedPoint> series(const std::vector<double> &values)
{
    std::vector<ZonedPoint> points;
    for (const double x : values) {
        // The flag alone marks a missing result. The 0.0 stored with it lies on the centre line,
        // so a rule that read it would see a run end there.
        points.push_back({!std::isnan(x), std::isnan(x) ? 0.0 : x, 0.0, 1.0, -3.0, 3.0});
    }
    return points;
}

// The signalling points (1-based) and their rules.
std::map<std::size_t, std::vector<int>> signalled(const std::vector<double> &values,
                                                  const RuleSet &rules)
{
    std::map<std::size_t, std::vector<int>> found;
    const auto signals = rule_signals(series(values), rules);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        // Points without a signal stay out of the map, so an empty expected map means that no
        // point signals.
        if (!signals[i].empty()) {
            found[i + 1] = signals[i];
        }
    }
    return found;
}

std::vector<double> repeated(std::vector<double> pattern, std::size_t times)
{
    std::vector<double> out;
    for (std::size_t t = 0; t < times; ++t) {
        out.insert(out.end(), pattern.begin(), pattern.end());
    }
    return out;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double> &b)
{
    // a is taken by value, so the caller's series is left as it was.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const double none = std::nan("");

struct Case {
    const char *what;
    // Sigma units about the centre 0; a NaN entry is a point without a result.
    std::vector<double> values;
    std::map<std::size_t, std::vector<int>> expected;
};

// Each series breaks one rule of the family and no other, at the points
// given; the later cases pin the edge cases.
TEST(RunRules, EachNelsonRuleFiresExactlyOnItsOwnSeries)
{
    // The values are picked to stay clear of the other rules. The alternating series keeps within
    // 1 sigma but has 14 points, one short of rule 7, and the series for rule 8 changes sides
    // every two points, so five neighbours hold at most three on one side and rule 6 stays silent.
    const RuleSet nelson = rule_set_named("nelson");
    const std::vector<Case> cases = {
        {"1: beyond 3 sigma", {0.5, -0.5, 3.5, -0.5, 0.5}, {{3, {1}}}},
        {"2: 9 on one side", joined({-0.5}, std::vector<double>(9, 0.5)), {{10, {2}}}},
        {"3: 6 increasing", {-0.9, -0.6, -0.3, 0.1, 0.4, 0.7}, {{6, {3}}}},
        {"4: 14 alternating", repeated({0.5, -0.5}, 7), {{14, {4}}}},
        {"5: 2 of 3 beyond 2 sigma", {0.2, 2.5, -0.2, 2.5, 0.2}, {{4, {5}}}},
        {"6: 4 of 5 beyond 1 sigma", {-0.5, 1.5, 1.5, 0.5, 1.5, 1.5}, {{6, {6}}}},
        {"7: 15 within 1 sigma", repeated({0.1, 0.2, -0.1, -0.2}, 4), {{15, {7}}, {16, {7}}}},
        {"8: 8 beyond 1 sigma on both sides", repeated({1.5, 1.5, -1.5, -1.5}, 2), {{8, {8}}}},
        // Edge cases.
        {"a tie ends a trend: 5 increases after it", {-0.9, -0.6, -0.6, -0.3, 0.1, 0.4, 0.7}, {}},
        {"a trend of 7 signals at its 6th and 7th",
         {-0.9, -0.6, -0.3, 0.1, 0.4, 0.7, 0.8},
         {{6, {3}}, {7, {3}}}},
        {"a tie ends an alternation", joined(repeated({0.5, -0.5}, 6), {-0.5, 0.5}), {}},
        {"beyond 3 sigma counts as beyond 2 sigma: rules 1 and 5", {0.2, 2.5, 3.5}, {{3, {1, 5}}}},
        {"2 of 3 on opposite sides is no signal", {2.5, -2.5, 0.2}, {}},
        {"on the 2-sigma edge is not beyond it", {2.0, 2.5, 2.0}, {}},
        {"on a limit is not beyond it", {3.0, -3.0}, {}},
        {"8 beyond 1 sigma on one side only is rule 6, not 8",
         std::vector<double>(8, 1.5),
         {{4, {6}}, {5, {6}}, {6, {6}}, {7, {6}}, {8, {6}}}},
        {"points without a result are passed over",
         {-0.5, 0.5, 0.5, none, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         {{11, {2}}}},
    };
    for (const Case &c : cases) {
        // In the passed-over case points 2 and 3 and points 5 to 11 make 2 + 7 = 9 on one side, so
        // rule 2 fires at point 11. Eight values of 1.5 signal from the 4th on: four beyond 1
        // sigma suffice before five points exist.
        EXPECT_EQ(signalled(c.values, nelson), c.expected) << c.what;
    }
}

TEST(RunRules, EachWesternElectricRuleFiresExactlyOnItsOwnSeries)
{
    // This family numbers its rules differently: 2 of 3 beyond 2 sigma is rule 2 here and rule 5
    // in the Nelson set.
    const RuleSet we = rule_set_named("we");
    const std::vector<Case> cases = {
        {"1: beyond 3 sigma", {0.5, -0.5, -3.5, -0.5, 0.5}, {{3, {1}}}},
        {"2: 2 of 3 beyond 2 sigma", {-0.2, -2.5, -2.5, 0.2}, {{3, {2}}}},
        {"3: 4 of 5 beyond 1 sigma", {-0.5, 1.5, 1.5, 0.5, 1.5, 1.5}, {{6, {3}}}},
        {"4: 8 on one side", joined({-0.5}, std::vector<double>(8, 0.5)), {{9, {4}}}},
        {"a point on the centre line ends a run",
         joined(joined(std::vector<double>(5, 0.5), {0.0}), std::vector<double>(7, 0.5)),
         {}},
        {"trends are no Western Electric rule", {-0.9, -0.6, -0.3, 0.1, 0.4, 0.7, 0.8}, {}},
    };
    for (const Case &c : cases) {
        // In the case for rule 2 the last point, 0.2, still has two points beyond 2 sigma among
        // its three, yet it does not signal: the point itself must lie beyond. In the centre-line
        // case the runs are 5 and 7; passing over the 0.0 would join them into 12.
        EXPECT_EQ(signalled(c.values, we), c.expected) << c.what;
    }
}

TEST(RunRules, ChosenRulesAloneAndTheDefault)
{
    // 2 of 3 beyond 2 sigma on a series that also breaks rule 1.
    const std::vector<double> values{0.2, 2.5, 3.5};
    EXPECT_EQ(signalled(values, rule_set_named("1")),
              (std::map<std::size_t, std::vector<int>>{{3, {1}}}));
    // Single numbers follow the Nelson numbering and may come in any order; rule 1 was not chosen,
    // so 3.5 reports only 5.
    EXPECT_EQ(signalled(values, rule_set_named("5,2")),
              (std::map<std::size_t, std::vector<int>>{{3, {5}}}));
    EXPECT_EQ(signalled(values, default_rules()),
              (std::map<std::size_t, std::vector<int>>{{3, {1}}}));
    // The run of 8 is reported as 4, its Western Electric number.
    EXPECT_EQ(signalled(joined({-0.5}, std::vector<double>(8, 0.5)), default_rules()),
              (std::map<std::size_t, std::vector<int>>{{9, {4}}}))
        << "the default is rule 1 and the run of 8";
    // Names are case-sensitive, and 12 is read as one number outside 1 to 8, not as rules 1 and 2.
    for (const char *wrong : {"", "0", "9", "1,,2", "1;2", "WE", "12", "1,"}) {
        EXPECT_THROW(rule_set_named(wrong), UsageError) << wrong;
    }
}

TEST(RunRules, ZonesComeFromEachPointsOwnSigma)
{
    // Two points 2.5 above the centre: beyond 2 sigma where sigma is 1, not
    // where it is 2 (a point of fewer values).
    std::vector<ZonedPoint> points{{true, 2.5, 0.0, 1.0, -3.0, 3.0},
                                   {true, 2.5, 0.0, 2.0, -6.0, 6.0},
                                   {true, 2.5, 0.0, 1.0, -3.0, 3.0}};
    const auto signals = rule_signals(points, rule_set_named("5"));
    // The middle point is only 2.5 / 2 = 1.25 sigma out. With a sigma of 1 it would be the second
    // point beyond 2 sigma and signal; instead the third point completes the 2 of 3.
    EXPECT_TRUE(signals[1].empty());
    EXPECT_EQ(signals[2], std::vector<int>{5});
}

} // namespace
} // namespace zeptrend::spc
