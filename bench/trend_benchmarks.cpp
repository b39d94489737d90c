// Speed of one trend extraction over 10^4 subgroups of 20 values each, for
// interval means, a counted-key percentage and individual values. The
// scripted host answers the database calls, so the figures include its
// bookkeeping of one record read per subgroup.
#include "scripted_host.h"

#include "zepTrend6.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// script_store appends a whole store of these sizes, and trend_extraction counts its processed
// items by them, so both constants set the workload and the reported rate together.
constexpr int32_t subgroup_count = 10000;
constexpr int32_t values_per_subgroup = 20;

void script_store(scripted::ScriptedHost &host)
{
    auto &db = host.database;
    for (int32_t i = 0; i < subgroup_count; ++i) {
        // Subgroups take consecutive, non-overlapping runs of values with inclusive ends: subgroup
        // 3 has first = 60 and ends at value 79.
        const int32_t first = i * values_per_subgroup;
        db.subgroups.push_back(
            scripted::subgroup(i, first, first + values_per_subgroup - 1, values_per_subgroup, 1));
        for (int32_t v = 0; v < values_per_subgroup; ++v) {
            db.values.push_back(
                scripted::value_entry(50.0 + std::sin(0.37 * (first + v)), (first + v) % 7));
        }
    }
    // Taken after the loop has filled the values, so it is their final count, 200000.
    db.select_result = static_cast<int32_t>(db.values.size());
    db.definitions = {scripted::definition(1, 1)};
    db.key_columns[7] = {1};
    db.key_columns[8] = {2, 5};
}

void trend_extraction(benchmark::State &state)
{
    const auto statistic_code = static_cast<int32_t>(state.range(0));
    // The 200000 equals subgroup_count * values_per_subgroup, one element per value, and has to
    // follow when either constant changes.
    const int32_t elements = statistic_code == OLMTRD_STAT_INDIVIDUALS ? 200000 : 100;
    std::vector<double> results(static_cast<size_t>(elements));
    std::vector<int32_t> counts(results.size());
    std::vector<int32_t> interval_ends(results.size());
    for (auto _ : state) {
        // Scripting the store takes many appends, so it stays outside the timed part; only the
        // OLMTRD_PROC call is measured.
        state.PauseTiming();
        scripted::ScriptedHost &host = scripted::host();
        host.reset();
        script_store(host);
        OLMTRD_TREND_REQUEST request{0, 100, 0, 0, elements, statistic_code};
        OLMTRD_TREND_SUMMARY summary{};
        state.ResumeTiming();
        benchmark::DoNotOptimize(OLMTRD_PROC(0, 1, 1, 0, results.data(), counts.data(),
                                             interval_ends.data(), &summary, &request));
    }
    // Items are input values, not result elements, which keeps the rates of the three statistics
    // comparable.
    state.SetItemsProcessed(state.iterations() * subgroup_count * values_per_subgroup);
}
BENCHMARK(trend_extraction)
    ->Arg(OLMTRD_STAT_MEAN)
    ->Arg(OLMTRD_STAT_PERCENT)
    ->Arg(OLMTRD_STAT_INDIVIDUALS)
    ->Unit(benchmark::kMillisecond);

} // namespace
