// The built SPC library with the real trend and sibling libraries: analyses
// started from several threads of one process at once give what the same
// analyses give one after the other. The trend library's running range and
// the database library's selection and entry watcher are process-wide, so
// analyses that ran into each other would mix their minimum and maximum,
// their centre lines and their sigmas.
#include "spc/store_access.h"
#include "spc/trend_analysis.h"

#include "process_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zeptrend::spc {
namespace {

namespace fs = std::filesystem;

// A store at `path` of one characteristic "weight" with `subgroups`
// subgroups of five values, made from `seed` so that two stores differ.
void make_store(const std::string &path, int subgroups, int seed)
{
    fs::remove(path);
    PROCESS_MEASURED_CHARACTERISTIC weight{};
    std::strcpy(weight.name, "weight");
    std::vector<PROCESS_MEASURED_SUBGROUP> entries;
    std::vector<double> values;
    for (int s = 0; s < subgroups; ++s) {
        PROCESS_MEASURED_SUBGROUP subgroup{0, 0, static_cast<std::int32_t>(values.size()), 5, {}};
        std::strcpy(subgroup.recorded_at, "2024-03-04T08:00:00");
        entries.push_back(subgroup);
        for (int v = 0; v < 5; ++v) {
            values.push_back(seed * 100.0 + ((s * 7 + v * 13 + seed) % 17) + (s % 40 == 0 ? 9 : 0));
        }
    }
    ASSERT_EQ(ImportMeasurements(path.c_str(), &weight, 1, entries.data(),
                                 static_cast<std::int32_t>(entries.size()), values.data(),
                                 static_cast<std::int32_t>(values.size())),
              1)
        << GetStoreError();
}

struct Case {
    std::string store;
    std::int32_t statistic_code;
};

TrendAnalysis analyse(const Case &c)
{
    const OpenStore store(c.store);
    TrendRequest request;
    request.characteristic = "weight";
    request.statistic_code = c.statistic_code;
    request.first_start = 1;
    request.interval_width = 10;
    request.interval_count = c.statistic_code == OLMTRD_STAT_INDIVIDUALS ? 1000 : 40;
    return analyse_trend(store, request);
}

void expect_same(const TrendAnalysis &got, const TrendAnalysis &wanted)
{
    EXPECT_EQ(got.elements.results, wanted.elements.results);
    EXPECT_EQ(got.elements.counts, wanted.elements.counts);
    EXPECT_EQ(got.elements.minimum, wanted.elements.minimum);
    EXPECT_EQ(got.elements.maximum, wanted.elements.maximum);
    EXPECT_EQ(got.elements.value_total, wanted.elements.value_total);
    EXPECT_EQ(got.control.centre, wanted.control.centre);
    EXPECT_EQ(got.control.sigma.sigma, wanted.control.sigma.sigma);
    EXPECT_EQ(got.control.sources.size(), wanted.control.sources.size());
    EXPECT_EQ(got.points_beyond_limits, wanted.points_beyond_limits);
    EXPECT_EQ(got.points_ending_run, wanted.points_ending_run);
    EXPECT_EQ(got.notes, wanted.notes);
}

TEST(AnalysisThreads, AnalysesAtOnceGiveWhatTheyGiveOneAfterTheOther)
{
    const fs::path scratch = SPC_SCRATCH;
    fs::create_directories(scratch);
    const std::string first = (scratch / "first.db").string();
    const std::string second = (scratch / "second.db").string();
    make_store(first, 400, 1);
    make_store(second, 300, 2);
    // Interval means watch the trend library's selection; individuals read
    // the store again after it; the two stores have different ranges.
    const std::vector<Case> cases{{first, OLMTRD_STAT_MEAN},
                                  {second, OLMTRD_STAT_MEAN},
                                  {first, OLMTRD_STAT_INDIVIDUALS},
                                  {second, OLMTRD_STAT_SUBGROUP_MEANS}};
    std::vector<TrendAnalysis> alone;
    for (const Case &c : cases) {
        alone.push_back(analyse(c));
    }
    ASSERT_NE(alone[0].elements.minimum, alone[1].elements.minimum);

    constexpr int rounds = 15;
    std::vector<std::vector<TrendAnalysis>> together(cases.size());
    std::vector<std::string> failures(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < cases.size(); ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int r = 0; r < rounds; ++r) {
                    together[t].push_back(analyse(cases[t]));
                }
            } catch (const std::exception &error) {
                failures[t] = error.what();
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < cases.size(); ++t) {
        SCOPED_TRACE("case " + std::to_string(t));
        EXPECT_EQ(failures[t], "");
        ASSERT_EQ(together[t].size(), static_cast<std::size_t>(rounds));
        for (const TrendAnalysis &analysis : together[t]) {
            expect_same(analysis, alone[t]);
        }
    }
}

} // namespace
} // namespace zeptrend::spc
