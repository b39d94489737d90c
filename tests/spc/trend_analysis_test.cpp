// The SPC library's entry point against the scripted host and the trend
// library's own code: the elements, limits, signals and notes of small
// trends, and the failures of each kind. The expected figures are formed
// here from their definitions (c4 from std::tgamma, the moving range by
// hand), not from the library's own estimators.
#include "spc_errors.h"
#include "trend_analysis.h"

#include "scripted_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zeptrend::spc {
namespace {

constexpr std::int32_t bore_id = 3;

// c4(m) = sqrt(2 / (m - 1)) Gamma(m / 2) / Gamma((m - 1) / 2).
double c4_reference(double m)
{
    return std::sqrt(2.0 / (m - 1.0)) * std::tgamma(m / 2.0) / std::tgamma((m - 1.0) / 2.0);
}

struct Subgroup {
    std::int32_t interval_key;
    std::vector<double> values;
    const char *recorded_at = "2024-03-04T08:00:00";
};

class TrendAnalysisTest : public ::testing::Test {
protected:
    scripted::ScriptedHost &host = scripted::host();

    void SetUp() override
    {
        host.reset();
        PROCESS_CHARACTERISTIC_RECORD bore{};
        bore.characteristic_id = bore_id;
        std::strcpy(bore.name, "bore");
        std::strcpy(bore.unit, "mm");
        host.store.characteristics = {bore};
    }
    void TearDown() override { EXPECT_EQ(host.live_blocks(), 0u); }

    // The store holds these subgroups of bore, in selection order, as the
    // database library delivers them: each value entry names its subgroup's
    // index, each subgroup entry its id and time stamp.
    void store(const std::vector<Subgroup> &subgroups)
    {
        auto &db = host.database;
        for (std::size_t s = 0; s < subgroups.size(); ++s) {
            const auto first = static_cast<std::int32_t>(db.values.size());
            for (std::size_t v = 0; v < subgroups[s].values.size(); ++v) {
                PROCESS_VALUE_ENTRY value{};
                value.subgroup_id = static_cast<std::int32_t>(s) + 101;
                value.position = static_cast<std::int32_t>(v) + 1;
                value.characteristic_id = bore_id;
                value.value = subgroups[s].values[v];
                value.subgroup_index = static_cast<std::int32_t>(s);
                std::memcpy(&db.values.emplace_back(), &value, sizeof value);
            }
            PROCESS_SUBGROUP_ENTRY subgroup{};
            subgroup.subgroup_id = static_cast<std::int32_t>(s) + 101;
            subgroup.characteristic_id = bore_id;
            subgroup.interval_key = subgroups[s].interval_key;
            subgroup.first_value = first;
            subgroup.last_value = static_cast<std::int32_t>(db.values.size()) - 1;
            subgroup.value_count = subgroup.last_value - first + 1;
            subgroup.stored_count = subgroup.value_count;
            std::strcpy(subgroup.recorded_at, subgroups[s].recorded_at);
            std::memcpy(&db.subgroups.emplace_back(), &subgroup, sizeof subgroup);
        }
        db.select_result =
            static_cast<std::int32_t>(std::max(db.values.size(), db.subgroups.size()));
        db.records.assign(db.subgroups.size(), scripted::characteristic());
        PROCESS_SUBGROUP_SPAN span{};
        span.first_interval_key = subgroups.front().interval_key;
        span.last_interval_key = subgroups.back().interval_key;
        host.store.span = span;
    }

    TrendAnalysis analyse(std::int32_t statistic_code, std::int32_t first_start, std::int32_t width,
                          std::int32_t count)
    {
        const OpenStore open("store.db");
        TrendRequest request;
        request.characteristic = "bore";
        request.statistic_code = statistic_code;
        request.first_start = first_start;
        request.interval_width = width;
        request.interval_count = count;
        return analyse_trend(open, request);
    }
};

// Subgroups of three whose own standard deviation is 1: pooled s is 1 over
// d = 8 degrees of freedom.
const std::vector<Subgroup> four_subgroups{
    {0, {1.0, 2.0, 3.0}}, {1, {2.0, 3.0, 4.0}}, {2, {3.0, 4.0, 5.0}}, {3, {10.0, 11.0, 12.0}}};

TEST_F(TrendAnalysisTest, IntervalMeansHaveTheirPooledLimitsSignalsAndTheShortfallNote)
{
    store(four_subgroups);
    const TrendAnalysis a = analyse(OLMTRD_STAT_MEAN, 0, 2, 3);

    EXPECT_EQ(a.elements.results, (std::vector<double>{2.5, 7.5}));
    EXPECT_EQ(a.elements.counts, (std::vector<std::int32_t>{6, 6}));
    EXPECT_EQ(a.elements.starts, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(a.elements.asked, 3u);
    EXPECT_EQ(a.elements_with_result, 2);
    EXPECT_FALSE(a.in_time());

    ASSERT_TRUE(a.control.charted);
    EXPECT_DOUBLE_EQ(a.control.centre, 60.0 / 12.0);
    const double sigma = 1.0 / c4_reference(9.0);
    EXPECT_NEAR(a.control.sigma.sigma, sigma, 1e-14);
    EXPECT_EQ(a.control.sigma.degrees_of_freedom, 8);
    EXPECT_STREQ(a.control.method, "pooled s / c4");
    ASSERT_EQ(a.limits.size(), 2u);
    for (const PointLimits &limits : a.limits) {
        EXPECT_NEAR(limits.upper, 5.0 + 3.0 * sigma / std::sqrt(6.0), 1e-13);
        EXPECT_NEAR(limits.lower, 5.0 - 3.0 * sigma / std::sqrt(6.0), 1e-13);
        EXPECT_TRUE(limits.beyond_limits);
        EXPECT_FALSE(limits.ends_run);
    }
    EXPECT_EQ(a.points_beyond_limits, 2);
    EXPECT_EQ(a.points_ending_run, 0);
    EXPECT_EQ(a.notes, std::vector<std::string>{
                           "2 of the 3 intervals asked for: the subgroups of bore end there"});
    // The means were gathered from the trend library's own selection: the
    // store was selected once, and watched only while the trend ran.
    EXPECT_EQ(host.calls_to("SelectStoredData").size(), 1u);
    const auto watches = host.calls_to("WatchSelectedEntries");
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_EQ(watches[0].integer(0), 1);
    EXPECT_EQ(watches[1].integer(0), 0);
}

TEST_F(TrendAnalysisTest, IndividualValuesComeWithTheirSubgroupsAndTheMovingRange)
{
    store({{0, {4.0, 6.0}, "2024-03-04T08:00:00"}, {1, {5.0}, "2024-03-04T09:00:00"}});
    const TrendAnalysis a = analyse(OLMTRD_STAT_INDIVIDUALS, 0, 1, 5);

    EXPECT_TRUE(a.per_value);
    EXPECT_EQ(a.elements.results, (std::vector<double>{4.0, 6.0, 5.0}));
    ASSERT_EQ(a.control.sources.size(), 3u);
    EXPECT_EQ(a.control.sources[1].subgroup_id, 101);
    EXPECT_EQ(a.control.sources[2].subgroup_id, 102);
    EXPECT_EQ(a.control.sources[2].recorded_at, "2024-03-04T09:00:00");
    EXPECT_DOUBLE_EQ(a.control.centre, 5.0);
    // MR-bar = (2 + 1) / 2 over d2 = 1.128.
    EXPECT_DOUBLE_EQ(a.control.sigma.sigma, 1.5 / 1.128);
    EXPECT_STREQ(a.control.method, "MR-bar / 1.128");
    ASSERT_EQ(a.limits.size(), 3u);
    EXPECT_DOUBLE_EQ(a.limits[0].upper, 5.0 + 3.0 * 1.5 / 1.128);
    EXPECT_EQ(a.points_beyond_limits, 0);
    EXPECT_EQ(a.notes, std::vector<std::string>{
                           "3 of the 5 elements asked for: the accepted values of bore end there"});
}

TEST_F(TrendAnalysisTest, EqualValuesGiveNoLimitsAndSaySo)
{
    store({{0, {5.0, 5.0}}, {1, {5.0}}});
    const TrendAnalysis a = analyse(OLMTRD_STAT_INDIVIDUALS, 0, 1, 3);
    EXPECT_TRUE(a.control.charted);
    EXPECT_TRUE(a.limits.empty());
    EXPECT_EQ(a.notes, std::vector<std::string>{
                           "no control limits for bore: the moving ranges need two values that "
                           "differ"});
}

TEST_F(TrendAnalysisTest, AStatisticWithoutControlLimitsReadsTheStoreOnce)
{
    store(four_subgroups);
    const TrendAnalysis a = analyse(OLMTRD_STAT_STD_DEV, 0, 1, 4);
    EXPECT_FALSE(a.control.charted);
    EXPECT_TRUE(a.limits.empty());
    EXPECT_EQ(a.elements_with_result, 4);
    EXPECT_TRUE(a.notes.empty());
    EXPECT_EQ(host.calls_to("SelectStoredData").size(), 1u);
}

TEST_F(TrendAnalysisTest, FailuresAreOfTheirKind)
{
    store(four_subgroups);
    // A capability index of a characteristic without specification limits.
    EXPECT_THROW(
        {
            try {
                analyse(OLMTRD_STAT_CAPABILITY_B, 0, 1, 4);
            } catch (const DataError &error) {
                EXPECT_STREQ(error.what(), "no Cpk of bore: it needs an upper or a lower "
                                           "specification limit, which bore does not have");
                throw;
            }
        },
        DataError);
    // Intervals past the 32-bit keys.
    EXPECT_THROW(analyse(OLMTRD_STAT_MEAN, 2147483000, 100, 10), UsageError);
    // A characteristic that is not there.
    const OpenStore open("store.db");
    TrendRequest missing;
    missing.characteristic = "stroke";
    missing.interval_count = 1;
    EXPECT_THROW(analyse_trend(open, missing), DataError);
    // Times asked of keys that are no times.
    TrendRequest in_time;
    in_time.characteristic = "bore";
    in_time.interval_count = 1;
    in_time.window.every = "1d";
    in_time.window.from = "2024-03-04";
    EXPECT_THROW(analyse_trend(open, in_time), UsageError);
    // Intervals that no subgroup falls into, and intervals of a spread none
    // of which holds three values.
    const std::vector<std::pair<std::int32_t, std::string>> without_result{
        {OLMTRD_STAT_MEAN, "no stored subgroup of bore lies in the intervals from key 10 to 12"},
        {OLMTRD_STAT_STD_DEV, "no interval of bore holds the 3 values that standard deviation "
                              "needs"}};
    for (const auto &[code, message] : without_result) {
        try {
            analyse(code, 10, 1, 2);
            ADD_FAILURE() << "no DataError for code " << code;
        } catch (const DataError &error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST_F(TrendAnalysisTest, AStopOfTheUserIsCancelledAndAnEmptySelectionNoData)
{
    store(four_subgroups);
    host.dialog.cancel_at_query = 1;
    host.store.cancel_requested = 1;
    EXPECT_THROW(analyse(OLMTRD_STAT_MEAN, 0, 1, 4), Cancelled);
    // The watcher is ended however the analysis ends.
    EXPECT_EQ(host.calls_to("WatchSelectedEntries").back().integer(0), 0);

    host.reset();
    SetUp();
    host.database.select_result = 0;
    try {
        analyse(OLMTRD_STAT_MEAN, 0, 1, 4);
        ADD_FAILURE() << "no DataError";
    } catch (const DataError &error) {
        EXPECT_STREQ(error.what(), "no stored data for bore in store.db");
    }
}

} // namespace
} // namespace zeptrend::spc
