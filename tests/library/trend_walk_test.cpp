// The walk of the trend extraction: which subgroups form which interval, the
// record each evaluation receives, the per-value series, counting, the value
// filter and the definition lookup.
#include "extraction_fixture.h"

#include <cmath>
#include <limits>

namespace {

using scripted::characteristic;
using scripted::definition;

// Subgroup i holds 10i+1, 10i+2, 10i+3 (mean 10i+2, s = 1) and its record
// carries 1000+i as its first capability parameter, so that every
// evaluation of a capability code shows as one capability call naming the
// record it received and the interval's mean.
std::vector<StoredSubgroup> numbered_subgroups(const std::vector<int32_t> &keys)
{
    std::vector<StoredSubgroup> subgroups;
    for (size_t i = 0; i < keys.size(); ++i) {
        const double base = 10.0 * static_cast<double>(i);
        subgroups.push_back({keys[i], {base + 1, base + 2, base + 3}});
    }
    return subgroups;
}

struct Evaluation {
    double record;
    double mean;
    bool operator==(const Evaluation &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Evaluation &e)
    {
        return out << "{record " << e.record << ", mean " << e.mean << "}";
    }
};

struct IntervalCase {
    const char *name;
    std::vector<int32_t> keys;
    std::vector<Evaluation> evaluations;
    std::vector<int32_t> counts;
    int32_t records_read;
    int32_t interval_count;
    double minimum; // of the summary; -1 and 1 are the range left behind
    double maximum;
    friend void PrintTo(const IntervalCase &c, std::ostream *out) { *out << c.name; }
};

class Intervals : public ExtractionTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(Intervals, SortSubgroupsByTheOpenIntervalsEnd)
{
    const IntervalCase &c = GetParam();
    ask_for(10, 10, 3, OLMTRD_STAT_CAPABILITY_A);
    deliver(numbered_subgroups(c.keys));
    for (size_t i = 0; i < c.keys.size(); ++i) {
        host.database.records.push_back(characteristic(0, 0, 0, 1000.0 + static_cast<double>(i)));
    }
    host.capability.index = [](int32_t, double, double, double, int32_t, double mean, double) {
        return mean;
    };
    leave_range_behind(-1.0, 1.0);

    EXPECT_EQ(run(), 1);

    std::vector<Evaluation> evaluations;
    for (const auto &call : host.calls_to("ComputeCapabilityIndexA")) {
        evaluations.push_back({call.real(0), call.real(4)});
    }
    EXPECT_EQ(evaluations, c.evaluations);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(static_cast<int32_t>(host.calls_to("ReadCharacteristicRecord").size()),
              c.records_read);
    EXPECT_EQ(request.interval_count, c.interval_count);
    EXPECT_EQ(interval_ends, (std::vector<int32_t>{20, 30, 40}));
    EXPECT_EQ(summary_minimum(), c.minimum);
    EXPECT_EQ(summary_maximum(), c.maximum);
    for (size_t g = 0; g < 3; ++g) {
        if (counts[g] == 0) {
            EXPECT_EQ(results[g], untouched) << "interval " << g;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Intervals,
    ::testing::Values(
        // 5 is left out; 12 and 14 form interval 0, evaluated with the record
        // of 31, which opens interval 2; interval 1 stays empty; interval 2
        // is evaluated at the end with the last record read.
        IntervalCase{"below start, gap, end",
                     {5, 12, 14, 31},
                     {{1003, 17}, {1003, 32}},
                     {6, 0, 3},
                     4,
                     3,
                     17,
                     32},
        // 45 lies beyond the last interval: interval 2 is evaluated once,
        // with 45's record, and nothing after 45 is read.
        IntervalCase{"beyond the last interval",
                     {5, 12, 14, 31, 45, 46},
                     {{1003, 17}, {1004, 32}},
                     {6, 0, 3},
                     5,
                     3,
                     17,
                     32},
        // Keys that decrease join the open interval, whatever their key.
        IntervalCase{
            "decreasing keys", {12, 25, 15}, {{1001, 2}, {1002, 17}}, {3, 6, 0}, 3, 2, 2, 17},
        IntervalCase{"all below the start", {1, 2, 9}, {}, {0, 0, 0}, 3, 1, -1, 1}));

TEST_F(ExtractionTest, IntervalMeansFillResultsCountsAndSummary)
{
    ask_for(10, 10, 3, OLMTRD_STAT_MEAN);
    deliver({{5, {100}}, {12, {1, 2}}, {14, {3}}, {31, {7, 9}}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results, (std::vector<double>{2.0, untouched, 8.0}));
    EXPECT_EQ(counts, (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(request.subgroups_read, 4);
    EXPECT_EQ(request.values_read, 6);
    EXPECT_EQ(request.interval_count, 3);
    EXPECT_EQ(summary.value_total, 5);
    EXPECT_EQ(summary_minimum(), 2.0);
    EXPECT_EQ(summary_maximum(), 8.0);
}

TEST_F(ExtractionTest, IndividualsFillTheSeriesAndStop)
{
    ask_for(0, 1, 3, OLMTRD_STAT_INDIVIDUALS);
    deliver({{0, {1, 2, 3, 4, 5}}, {0, {6}}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(summary.value_total, 3);
    EXPECT_EQ(request.interval_count, 3);
    EXPECT_EQ(host.calls_to("ReadCharacteristicRecord").size(), 1u);
    EXPECT_EQ(host.dialog.queries, 3) << "no query after the subgroup that fills the series";
    EXPECT_EQ(summary_minimum(), 1.0);
    EXPECT_EQ(summary_maximum(), 3.0);
}

TEST_F(ExtractionTest, SubgroupMeansSkipSubgroupsWithoutAcceptedValues)
{
    ask_for(0, 1, 3, OLMTRD_STAT_SUBGROUP_MEANS);
    deliver({{0, {1, 3}}, {0, {100, 200}}, {0, {4, 6, 8}}});
    records_for_all(characteristic(1, 50.0));
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results, (std::vector<double>{2, 6, untouched}));
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 3, 0}));
    EXPECT_EQ(summary.value_total, 5);
    EXPECT_EQ(request.interval_count, 2);
}

TEST_F(ExtractionTest, SubgroupMeansStopWhenTheSeriesIsFull)
{
    ask_for(0, 1, 1, OLMTRD_STAT_SUBGROUP_MEANS);
    deliver({{0, {1, 3}}, {0, {5}}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(results, (std::vector<double>{2}));
    EXPECT_EQ(request.interval_count, 1);
    EXPECT_EQ(host.calls_to("ReadCharacteristicRecord").size(), 1u);
}

struct PercentCase {
    const char *name;
    int32_t statistic_code;
    int32_t counting_mode;
    std::vector<int32_t> counted_keys;
    double result;
    friend void PrintTo(const PercentCase &c, std::ostream *out) { *out << c.name; }
};

class Percentages : public ExtractionTest, public ::testing::WithParamInterface<PercentCase> {};

// Four accepted values 1, 2, 3, 4 whose keys are 0, 5, 0, 0, with a stored
// count of 4.
TEST_P(Percentages, CountTheValuesWithCountedKeys)
{
    const PercentCase &c = GetParam();
    ask_for(0, 10, 1, c.statistic_code);
    deliver({{0, {1, 2, 3, 4}, 4, 7, {0, 5, 0, 0}}});
    host.database.definitions = {definition(7, c.counting_mode)};
    host.database.key_columns[8] = c.counted_keys;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], 4);
    EXPECT_DOUBLE_EQ(results[0], c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Percentages,
    ::testing::Values(PercentCase{"code 8 counting each value once", 8, 1, {5}, 25.0},
                      PercentCase{"code 9 like code 8", 9, 1, {5}, 25.0},
                      PercentCase{"code 12 the complement", 12, 1, {5}, 75.0},
                      PercentCase{"code 8 adding the value itself", 8, 0, {5}, 50.0},
                      PercentCase{"a key listed twice adds twice", 8, 1, {5, 5}, 50.0},
                      PercentCase{"an empty list adds nothing", 8, 1, {}, 0.0}));

TEST_F(ExtractionTest, StoredCountCountsWhateverTheFilterLeftOut)
{
    ask_for(0, 10, 1, OLMTRD_STAT_MEAN);
    deliver({{0, {80, 90}, 5}});
    records_for_all(characteristic(1, 50.0));
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], 5);
    EXPECT_EQ(summary.value_total, 5);
    EXPECT_EQ(results[0], 0.0); // S1 / n with nothing summed
}

struct FilterCase {
    int32_t flags;
    double upper_bound;
    double lower_bound;
    double value;
    bool accepted;
};

class ValueFilter : public ExtractionTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ValueFilter, BoundsAreInclusiveAndSwitchedByBitsZeroAndSix)
{
    const FilterCase &c = GetParam();
    ask_for(0, 1, 1, OLMTRD_STAT_INDIVIDUALS);
    deliver({{0, {c.value}}});
    records_for_all(characteristic(c.flags, c.upper_bound, c.lower_bound));
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], c.accepted ? 1 : 0) << "flags " << c.flags << " value " << c.value;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueFilter,
    ::testing::Values(FilterCase{1, 5, 0, 5.0, true}, FilterCase{1, 5, 0, 5.0000001, false},
                      FilterCase{0, 5, 0, 6.0, true}, FilterCase{64, 0, 3, 3.0, true},
                      FilterCase{64, 0, 3, 2.9999999, false}, FilterCase{0, 0, 3, 2.0, true},
                      FilterCase{64, 0, 3, nan, false}, FilterCase{1, 5, 0, nan, true},
                      FilterCase{65, 5, 3, 4.0, true}, FilterCase{65, 5, 3, 6.0, false},
                      FilterCase{2 | 4 | 8, 5, 3, 9.0, true}));

TEST_F(ExtractionTest, DefinitionLookupKeepsTheLastMatch)
{
    // Each subgroup in an interval of its own: counting mode 1 counts the two
    // values, any other mode the stored count of 10.
    ask_for(0, 1, 5, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}, 10, 0},   // key 0 at the start: no search, mode 0
             {1, {1, 2}, 10, 7},   // mode 1
             {2, {1, 2}, 10, 7},   // same key: the copy is reused
             {3, {1, 2}, 10, 9},   // no match: keeps 7's entry
             {4, {1, 2}, 10, 8}}); // mode 0
    host.database.definitions = {definition(0, 1), definition(7, 1), definition(8, 0),
                                 definition(7, 0)};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts, (std::vector<int32_t>{10, 2, 2, 2, 10}));
}

struct NoDefinitionsCase {
    const char *name;
    int32_t definition_count; // what CountDefinitionEntries answers
    int32_t failing_alloc;
    size_t allocations;
    friend void PrintTo(const NoDefinitionsCase &c, std::ostream *out) { *out << c.name; }
};

class NoDefinitions : public ExtractionTest,
                      public ::testing::WithParamInterface<NoDefinitionsCase> {};

// Without definition entries the definition stays all zero: every subgroup
// counts its stored count.
TEST_P(NoDefinitions, EverySubgroupCountsItsStoredCount)
{
    const NoDefinitionsCase &c = GetParam();
    ask_for(0, 1, 1, OLMTRD_STAT_MEAN);
    deliver({{0, {1, 2}, 10, 7}});
    host.database.definitions = {definition(7, 1)};
    host.database.definition_count_result = c.definition_count;
    host.heap.fail_alloc_number = c.failing_alloc;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(counts[0], 10);
    EXPECT_EQ(host.calls_to("GlobalAlloc").size(), c.allocations);
    EXPECT_TRUE(host.calls_to("ReadDefinitionEntries").empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, NoDefinitions,
                         ::testing::Values(NoDefinitionsCase{"none counted", 0, 0, 2},
                                           NoDefinitionsCase{"a negative count", -1, 0, 2},
                                           // K x 352 bytes is 11 x 2^32 + 352, which would wrap
                                           // to 352.
                                           NoDefinitionsCase{"a count too large for a block",
                                                             (1 << 27) + 1, 0, 2},
                                           NoDefinitionsCase{"the block fails", 1, 3, 3}));

} // namespace
