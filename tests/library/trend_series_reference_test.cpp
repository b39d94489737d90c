// A whole extraction through OLMTRD_PROC on 40 subgroups, for every
// statistic code, against a series computed here independently: by grouping
// the accepted values by interval index rather than walking open intervals.
#include "extraction_fixture.h"

#include <cmath>
#include <map>

namespace {

// Builds one fixed data set, runs the extraction on it for each statistic code and compares what
// comes back with a Series computed in plain loops. The codes for individuals and subgroup means
// give one element per value or per subgroup and are checked by per_value_reference. The other
// codes go through interval_reference, which sums per interval and lets interval_result turn the
// sums into a statistic. Both sides share the bounds, the counted keys and capability_answer, so a
// change to one of these reaches the scripted host and the reference together.
constexpr int32_t first_start = 110;
constexpr int32_t interval_width = 15;
constexpr int32_t interval_capacity = 6;    // keys from 200 on lie beyond
constexpr int32_t per_value_capacity = 250; // room for every value
constexpr double upper_bound = 58.0;
constexpr double lower_bound = 42.0;
const std::vector<int32_t> counted_keys{1, 3};

// Keys 100, 103, ... 217; five values around 50, some outside the bounds.
// Definition key 1 has counting mode 1, key 2 counting mode 0.
std::vector<StoredSubgroup> forty_subgroups()
{
    std::vector<StoredSubgroup> stored;
    for (int32_t i = 0; i < 40; ++i) {
        // Every third subgroup has definition key 1, so an interval mixes subgroups that count
        // accepted values with subgroups that count all five.
        StoredSubgroup s{100 + 3 * i, {}, -1, i % 3 == 0 ? 1 : 2, {}};
        for (int32_t v = 0; v < 5; ++v) {
            s.values.push_back(50.0 + 9.5 * std::sin(0.7 * i + 1.3 * v) + 0.01 * i);
            // Keys cycle through 0 to 3: subgroup 0 gets 0, 1, 2, 3, 0, so two of its values carry
            // a counted key.
            s.value_keys.push_back((i + v) % 4);
        }
        stored.push_back(s);
    }
    return stored;
}

bool accepted(double x) { return x <= upper_bound && x >= lower_bound; }

// What the scripted capability library answers: a function of the index's
// ordinal and the interval's mean and standard deviation.
double capability_answer(int32_t ordinal, double mean, double std_dev)
{
    return ordinal + mean / 1000.0 + std_dev;
}

int32_t capability_ordinal(int32_t code)
{
    static const std::map<int32_t, int32_t> ordinals{{2, 130}, {3, 140}, {4, 190},
                                                     {5, 150}, {6, 160}, {7, 170}};
    // Throws for a code outside 2 to 7; interval_result returns the deviation for code 1 without
    // coming here.
    return ordinals.at(code);
}

// The expected output of one run. The vectors are padded to the capacity asked for, while
// delivered is the number of leading elements the run should report.
struct Series {
    std::vector<double> results;
    std::vector<int32_t> counts;
    int32_t delivered = 0;
    int32_t value_total = 0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The first result sets both ends; starting from the 0.0 defaults would hold the minimum at 0 for
// a series of positive results.
void widen(Series &series, double result, bool &first)
{
    series.minimum = first ? result : std::min(series.minimum, result);
    series.maximum = first ? result : std::max(series.maximum, result);
    first = false;
}

// n can exceed the number of values in the sums, because subgroups with counting mode 0 also count
// values the bounds rejected. A code without a branch gives 0.0, which still enters the minimum
// and maximum.
double interval_result(int32_t code, int32_t n, double s1, double s2)
{
    if (code == 0) {
        return s1 / n;
    }
    if (code >= 1 && code <= 7) {
        if (n < 3) {
            return 0.0;
        }
        // Sample standard deviation from the sums: values 1, 2, 3 give n = 3, s1 = 6, s2 = 14, so
        // sqrt((42 - 36) / 6) = 1.
        const double s = std::sqrt((n * s2 - s1 * s1) / (static_cast<double>(n) * (n - 1)));
        // The negated comparison also catches NaN, which s <= 0.0 would let through.
        if (!(s > 0.0)) {
            return 0.0;
        }
        return code == 1 ? s : capability_answer(capability_ordinal(code), s1 / n, s);
    }
    if (code == 8 || code == 9) {
        return s1 / n * 100.0;
    }
    if (code == 12) {
        return (1.0 - s1 / n) * 100.0;
    }
    return 0.0;
}

Series interval_reference(const std::vector<StoredSubgroup> &stored, int32_t code)
{
    Series series;
    series.results.assign(interval_capacity, untouched);
    series.counts.assign(interval_capacity, 0);
    std::vector<double> s1(interval_capacity, 0.0);
    std::vector<double> s2(interval_capacity, 0.0);
    int32_t last_index = 0;
    for (const StoredSubgroup &s : stored) {
        // Needed before the division, which truncates toward zero: key 109 would give -1 / 15 = 0
        // and land in the first interval.
        if (s.interval_key < first_start) {
            continue;
        }
        // Key 112 gives 2 / 15 = 0, key 199 gives 89 / 15 = 5, and key 202 gives 92 / 15 = 6,
        // which ends the walk.
        const int32_t index = (s.interval_key - first_start) / interval_width;
        if (index >= interval_capacity) {
            break;
        }
        // Set even if no value is accepted, since the delivered length runs through the last
        // interval reached, empty ones included.
        last_index = index;
        const auto at = static_cast<size_t>(index);
        const bool once_per_value = s.definition_key == 1;
        int32_t taken = 0;
        for (size_t v = 0; v < s.values.size(); ++v) {
            const double x = s.values[v];
            if (!accepted(x)) {
                continue;
            }
            ++taken;
            if (code >= 0 && code <= 7) {
                s1[at] += x;
                s2[at] += x * x;
            } else if (code == 8 || code == 9 || code == 12) {
                for (int32_t key : counted_keys) {
                    if (key == s.value_keys[v]) {
                        s1[at] += once_per_value ? 1.0 : x;
                    }
                }
            }
        }
        const int32_t joined = once_per_value ? taken : static_cast<int32_t>(s.values.size());
        series.counts[at] += joined;
        series.value_total += joined;
    }
    bool first = true;
    for (int32_t g = 0; g < interval_capacity; ++g) {
        const int32_t n = series.counts[static_cast<size_t>(g)];
        // An empty interval keeps the untouched marker and stays out of the range; it would also
        // divide by zero.
        if (n > 0) {
            const double result =
                interval_result(code, n, s1[static_cast<size_t>(g)], s2[static_cast<size_t>(g)]);
            series.results[static_cast<size_t>(g)] = result;
            widen(series, result, first);
        }
    }
    series.delivered = last_index + 1;
    return series;
}

Series per_value_reference(const std::vector<StoredSubgroup> &stored, int32_t code)
{
    Series series;
    bool first = true;
    for (const StoredSubgroup &s : stored) {
        double sum = 0.0;
        int32_t taken = 0;
        for (double x : s.values) {
            if (accepted(x)) {
                sum += x;
                ++taken;
                if (code == OLMTRD_STAT_INDIVIDUALS) {
                    series.results.push_back(x);
                    series.counts.push_back(1);
                    widen(series, x, first);
                }
            }
        }
        series.value_total += taken;
        // A subgroup with no accepted value adds no element, so later means move up instead of
        // leaving a gap.
        if (code == OLMTRD_STAT_SUBGROUP_MEANS && taken > 0) {
            series.results.push_back(sum / taken);
            series.counts.push_back(taken);
            widen(series, sum / taken, first);
        }
    }
    series.delivered = static_cast<int32_t>(series.results.size());
    series.results.resize(per_value_capacity, untouched);
    series.counts.resize(per_value_capacity, 0);
    return series;
}

class WholeSeries : public ExtractionTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(WholeSeries, MatchesAnIndependentComputation)
{
    const int32_t code = GetParam();
    const bool per_value = code == OLMTRD_STAT_INDIVIDUALS || code == OLMTRD_STAT_SUBGROUP_MEANS;
    const std::vector<StoredSubgroup> stored = forty_subgroups();
    ask_for(first_start, interval_width, per_value ? per_value_capacity : interval_capacity, code);
    deliver(stored);
    records_for_all(scripted::characteristic(1 | 64, upper_bound, lower_bound, 20.0, 8.0, 14.0));
    host.database.definitions = {scripted::definition(1, 1), scripted::definition(2, 0)};
    host.database.key_columns[8] = counted_keys;
    // Answers with the same function the reference uses, so a wrong ordinal, mean or deviation
    // passed by the library shows up in the result.
    host.capability.index = [](int32_t ordinal, double, double, double, int32_t, double mean,
                               double std_dev) {
        return capability_answer(ordinal, mean, std_dev);
    };

    EXPECT_EQ(run(false), 1);

    const Series expected =
        per_value ? per_value_reference(stored, code) : interval_reference(stored, code);
    // These totals cover everything delivered, 40 subgroups of 5 values, including those the
    // intervals or bounds leave out.
    EXPECT_EQ(request.subgroups_read, 40);
    EXPECT_EQ(request.values_read, 200);
    EXPECT_EQ(request.interval_count, expected.delivered);
    EXPECT_EQ(counts, expected.counts);
    ASSERT_EQ(results.size(), expected.results.size());
    for (size_t g = 0; g < results.size(); ++g) {
        // The tolerance is relative, so an expected 0.0 must be matched exactly.
        EXPECT_NEAR(results[g], expected.results[g], 1e-9 * std::fabs(expected.results[g]))
            << "element " << g;
    }
    EXPECT_EQ(summary.value_total, expected.value_total);
    EXPECT_NEAR(summary_minimum(), expected.minimum, 1e-9 * std::fabs(expected.minimum));
    EXPECT_NEAR(summary_maximum(), expected.maximum, 1e-9 * std::fabs(expected.maximum));
}

// The end of the range is exclusive: codes -1 to 13 run.
INSTANTIATE_TEST_SUITE_P(EveryStatisticCode, WholeSeries, ::testing::Range(-1, 14));

} // namespace
