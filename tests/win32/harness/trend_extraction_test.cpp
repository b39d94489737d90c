// One trend extraction per road through the DLL, with the scripted database,
// dialog and capability DLLs: interval means, a capability index, a
// percentage of counted keys, individual values and subgroup means, and the
// means and standard deviations of measurements far from zero and of the
// table of exact intervals. Every
// subgroup refers to definition 7, which counts each accepted value once.
// Working blocks come from kernel32's global heap and the cursor is
// restored through user32.
#include "float_state.h"
#include "host_fixture.h"
#include "interval_reference.h"
#include "offset_reference.h"

#include "zepTrend6.h"

#include <windows.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using scripted::characteristic;
using scripted::subgroup;
using scripted::value_entry;

constexpr double u = untouched;

struct TrendCase {
    const char *name;
    int32_t statistic_code;
    int32_t first_start;
    int32_t interval_width;
    std::vector<DB_SUBGROUP_ENTRY> subgroups;
    std::vector<DB_VALUE_ENTRY> values;
    std::vector<DB_CHARACTERISTIC_RECORD> records; // by subgroup index; none: all zero
    std::vector<int32_t> counted_keys;
    // The series, with as many elements as the request offers.
    std::vector<double> results;
    std::vector<int32_t> counts;
    int32_t delivered;
    int32_t value_total;
    double minimum;
    double maximum;

    friend void PrintTo(const TrendCase &c, std::ostream *out) { *out << c.name; }
};

std::vector<DB_VALUE_ENTRY> values_of(std::initializer_list<double> values)
{
    std::vector<DB_VALUE_ENTRY> entries;
    for (double value : values) {
        entries.push_back(value_entry(value));
    }
    return entries;
}

const TrendCase trend_cases[] = {
    // Key 5 lies before the first interval; 12 and 14 form interval 0, which
    // the subgroup with key 31 finishes; interval 1 stays empty.
    {"IntervalMeans",
     OLMTRD_STAT_MEAN,
     10,
     10,
     {subgroup(5, 0, 0, 1, 7), subgroup(12, 1, 2, 2, 7), subgroup(14, 3, 3, 1, 7),
      subgroup(31, 4, 5, 2, 7)},
     values_of({100, 1, 2, 3, 10, 20}),
     {},
     {},
     {2, u, 15},
     {3, 0, 2},
     3,
     5,
     2,
     15},
    // n = 4, mean 2.5, s = sqrt(5/3): the capability DLL's index A answers 130.
    {"CapabilityIndex",
     OLMTRD_STAT_CAPABILITY_A,
     0,
     10,
     {subgroup(3, 0, 3, 4, 7)},
     values_of({1, 2, 3, 4}),
     {characteristic(0x01, 100.0, 0.0, 1.5, 2.5, 3.5)},
     {},
     {130},
     {4},
     1,
     4,
     130,
     130},
    // One value of four carries a counted key: 100 * 1 / 4.
    {"PercentageOfCountedKeys",
     OLMTRD_STAT_PERCENT,
     0,
     10,
     {subgroup(3, 0, 3, 4, 7)},
     {value_entry(1, 0), value_entry(2, 0), value_entry(3, 42), value_entry(4, 0)},
     {},
     {42},
     {25},
     {4},
     1,
     4,
     25,
     25},
    // Three elements take the first three values; the rest is not looked at.
    {"IndividualValues",
     OLMTRD_STAT_INDIVIDUALS,
     0,
     10,
     {subgroup(0, 0, 4, 5, 7), subgroup(0, 5, 5, 1, 7)},
     values_of({4.5, -1, 8, 2, 3, 9}),
     {},
     {},
     {4.5, -1, 8},
     {1, 1, 1},
     3,
     3,
     -1,
     8},
    // The first subgroup's values all lie above its upper bound.
    {"SubgroupMeans",
     OLMTRD_STAT_SUBGROUP_MEANS,
     0,
     10,
     {subgroup(0, 0, 1, 2, 7), subgroup(0, 2, 3, 2, 7)},
     values_of({5, 6, 2, 4}),
     {characteristic(0x01, 4.0), characteristic()},
     {},
     {3, u, u},
     {2, 0, 0},
     1,
     2,
     3,
     3},
};

class DllTrendExtraction : public HostTest, public ::testing::WithParamInterface<TrendCase> {
protected:
    void script(const TrendCase &c)
    {
        host.database.select_result = static_cast<int32_t>(c.values.size());
        host.database.values = c.values;
        host.database.subgroups = c.subgroups;
        host.database.records = c.records;
        host.database.key_columns[8] = c.counted_keys;
        host.database.key_columns[7] = {7};
        host.database.definitions = {scripted::definition(7, 1)};
    }
};

TEST_P(DllTrendExtraction, DeliversTheSeries)
{
    const TrendCase &c = GetParam();
    script(c);
    const size_t elements = c.results.size();
    std::vector<double> results(elements, untouched);
    std::vector<int32_t> counts(elements, -1);
    std::vector<int32_t> interval_ends(elements, -1);
    OLMTRD_TREND_SUMMARY summary{-1, u, u};
    OLMTRD_TREND_REQUEST request{
        c.first_start, c.interval_width, -1, -1, static_cast<int32_t>(elements), c.statistic_code};

    EXPECT_EQ(OLMTRD_PROC(1, 2, 3, 4, results.data(), counts.data(), interval_ends.data(), &summary,
                          &request),
              1);

    for (size_t i = 0; i < elements; ++i) {
        EXPECT_EQ(results[i], c.results[i]) << "element " << i;
        EXPECT_EQ(counts[i], c.counts[i]) << "element " << i;
        EXPECT_EQ(interval_ends[i], c.first_start + static_cast<int32_t>(i + 1) * c.interval_width)
            << "element " << i;
    }
    EXPECT_EQ(request.subgroups_read, static_cast<int32_t>(c.subgroups.size()));
    EXPECT_EQ(request.values_read, static_cast<int32_t>(c.values.size()));
    EXPECT_EQ(request.interval_count, c.delivered);
    EXPECT_EQ(summary.value_total, c.value_total);
    EXPECT_EQ(summary.minimum, c.minimum);
    EXPECT_EQ(summary.maximum, c.maximum);
    EXPECT_EQ(traces(), std::vector<std::string>{"OLMTRD_PROC"});
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, DllTrendExtraction, ::testing::ValuesIn(trend_cases),
                         [](const ::testing::TestParamInfo<TrendCase> &param) {
                             return std::string(param.param.name);
                         });

// The capability DLL receives the record's parameters and flags and the
// interval's mean and standard deviation, doubles and integers mixed.
TEST_F(DllTrendExtraction, CapabilityDllReceivesTheInterval)
{
    script(trend_cases[1]);
    double result = untouched;
    int32_t count = -1;
    int32_t interval_end = -1;
    OLMTRD_TREND_SUMMARY summary{};
    OLMTRD_TREND_REQUEST request{0, 10, 0, 0, 1, OLMTRD_STAT_CAPABILITY_A};
    OLMTRD_PROC(1, 2, 3, 4, &result, &count, &interval_end, &summary, &request);

    const auto calls = host.calls_to("ComputeCapabilityIndexA");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].real(0), 1.5);
    EXPECT_EQ(calls[0].real(1), 2.5);
    EXPECT_EQ(calls[0].real(2), 3.5);
    EXPECT_EQ(calls[0].integer(3), 0x01);
    EXPECT_EQ(calls[0].real(4), 2.5);
    EXPECT_NEAR(calls[0].real(5), std::sqrt(5.0 / 3.0), 1e-15);
}

// OLMTRD_PROCESS_LT hands its own arguments on, record_option included, and
// restores through user32 the cursor that the dialog DLL's first
// ShowBusyCursor returned.
TEST_F(DllTrendExtraction, PassesArgumentsOnAndRestoresTheCursor)
{
    script(trend_cases[0]);
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(arrow, hand);
    host.dialog.saved_cursor = reinterpret_cast<intptr_t>(arrow);
    SetCursor(hand);
    std::vector<double> results(3, untouched);
    std::vector<int32_t> counts(3);
    std::vector<int32_t> interval_ends(3);
    OLMTRD_TREND_SUMMARY summary{};
    OLMTRD_TREND_REQUEST request{10, 10, 0, 0, 3, OLMTRD_STAT_MEAN};

    EXPECT_EQ(OLMTRD_PROCESS_LT(11, 12, 13, 14, results.data(), counts.data(), interval_ends.data(),
                                &summary, &request, 9),
              1);

    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(host.text(host.calls_to("SelectStoredData").at(0)),
              "SelectStoredData(11, 12, 13, 14, 3)");
    const auto opened = host.calls_to("OpenCharacteristicRecords");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].integer(0), 12);
    EXPECT_EQ(opened[0].integer(2), 4);
    EXPECT_EQ(opened[0].integer(3), 9);
    const auto closed = host.calls_to("CloseCharacteristicRecords");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].integer(0), host.database.record_handle);
}

// The interval means and standard deviations of measurements far from zero,
// against their exact values, under both x87 precisions a host may have set:
// 64 bits, and the 53 bits that Windows hosts commonly leave.
class DllOffsetTrend : public HostTest {
protected:
    // The results of every interval of `data` for `statistic_code`, with the
    // x87 precision control set to `precision` during the call.
    std::vector<double> extract(const OffsetDataSet &data, int32_t statistic_code,
                                uint16_t precision)
    {
        host.reset();
        host.database.definitions = {scripted::definition(7, 1)};
        host.database.key_columns[7] = {7};
        for (size_t v = 0; v < data.values.size(); ++v) {
            host.database.values.push_back(value_entry(data.values[v]));
        }
        const auto per_subgroup = static_cast<int32_t>(offset_values_per_subgroup);
        const auto subgroup_count = static_cast<int32_t>(data.values.size()) / per_subgroup;
        for (int32_t k = 0; k < subgroup_count; ++k) {
            host.database.subgroups.push_back(
                subgroup(k, k * per_subgroup, (k + 1) * per_subgroup - 1, per_subgroup, 7));
        }
        host.database.select_result = static_cast<int32_t>(data.values.size());
        std::vector<double> results(data.exact.size(), untouched);
        std::vector<int32_t> counts(results.size());
        std::vector<int32_t> interval_ends(results.size());
        OLMTRD_TREND_SUMMARY summary{};
        OLMTRD_TREND_REQUEST request{0, offset_subgroups_per_interval,        0,
                                     0, static_cast<int32_t>(results.size()), statistic_code};
        const FloatState saved = float_state();
        FloatState state = saved;
        state.x87_control = static_cast<uint16_t>((saved.x87_control & ~0x300) | precision);
        set_float_state(state);
        OLMTRD_PROC(1, 2, 3, 4, results.data(), counts.data(), interval_ends.data(), &summary,
                    &request);
        set_float_state(saved);
        return results;
    }
};

TEST_F(DllOffsetTrend, MeansAndStandardDeviationsKeepTheirDigits)
{
    for (const uint16_t precision : {uint16_t{0x300}, uint16_t{0x200}}) {
        for (const OffsetDataSet &data : offset_data_sets) {
            const std::vector<double> means = extract(data, OLMTRD_STAT_MEAN, precision);
            const std::vector<double> sd = extract(data, OLMTRD_STAT_STD_DEV, precision);
            for (size_t g = 0; g < data.exact.size(); ++g) {
                const OffsetInterval &exact = data.exact[g];
                const double mean_ulp =
                    std::nextafter(exact.mean, std::numeric_limits<double>::infinity()) -
                    exact.mean;
                EXPECT_NEAR(means[g], exact.mean, mean_ulp)
                    << data.name << " interval " << g << ", precision " << precision;
                EXPECT_NEAR(sd[g], exact.std_dev, 1e-13 * exact.std_dev)
                    << data.name << " interval " << g << ", precision " << precision;
            }
        }
    }
}

// The table of exact intervals (interval_reference.h), each interval one
// subgroup that stores its count, under the x87 control words that hosts
// leave: 0x027F (53-bit precision) and 0x037F (64-bit), every exception
// masked, rounding to nearest. The means, standard deviations and subgroup
// means are the exact ones rounded, the bits that the native library gives.
class DllExactIntervals : public HostTest {
protected:
    std::vector<double> extract(int32_t statistic_code, uint16_t control_word)
    {
        host.reset();
        host.database.definitions = {scripted::definition(7, 0)};
        host.database.key_columns[7] = {7};
        for (size_t g = 0; g < exact_intervals.size(); ++g) {
            const ExactInterval &c = exact_intervals[g];
            const auto first = static_cast<int32_t>(host.database.values.size());
            for (const double x : c.values) {
                host.database.values.push_back(value_entry(x));
            }
            const auto last = static_cast<int32_t>(host.database.values.size()) - 1;
            host.database.subgroups.push_back(
                subgroup(static_cast<int32_t>(g), first, last, c.count, 7));
        }
        host.database.select_result = static_cast<int32_t>(host.database.values.size());
        std::vector<double> results(exact_intervals.size(), untouched);
        std::vector<int32_t> counts(results.size());
        std::vector<int32_t> interval_ends(results.size());
        OLMTRD_TREND_SUMMARY summary{};
        OLMTRD_TREND_REQUEST request{
            0, 1, 0, 0, static_cast<int32_t>(results.size()), statistic_code};
        const FloatState saved = float_state();
        set_float_state({control_word, saved.mxcsr});
        OLMTRD_PROC(1, 2, 3, 4, results.data(), counts.data(), interval_ends.data(), &summary,
                    &request);
        EXPECT_EQ(float_state().x87_control, control_word);
        set_float_state(saved);
        return results;
    }
};

TEST_F(DllExactIntervals, GiveTheExactFiguresRoundedUnderEitherX87Precision)
{
    for (const uint16_t control_word : {uint16_t{0x027F}, uint16_t{0x037F}}) {
        const std::vector<double> means = extract(OLMTRD_STAT_MEAN, control_word);
        const std::vector<double> sd = extract(OLMTRD_STAT_STD_DEV, control_word);
        const std::vector<double> subgroup_means =
            extract(OLMTRD_STAT_SUBGROUP_MEANS, control_word);
        for (size_t g = 0; g < exact_intervals.size(); ++g) {
            const ExactInterval &c = exact_intervals[g];
            EXPECT_EQ(means[g], c.mean) << c.name << ", x87 " << std::hex << control_word;
            EXPECT_EQ(sd[g], c.std_dev) << c.name << ", x87 " << std::hex << control_word;
            EXPECT_EQ(subgroup_means[g], c.values_mean)
                << c.name << ", x87 " << std::hex << control_word;
        }
        extract(OLMTRD_STAT_CAPABILITY_A, control_word);
        const auto calls = host.calls_to("ComputeCapabilityIndexA");
        size_t call = 0;
        for (const ExactInterval &c : exact_intervals) {
            if (c.std_dev == 0.0) {
                continue; // equal values: the capability DLL is not asked
            }
            ASSERT_LT(call, calls.size());
            EXPECT_EQ(calls[call].real(4), c.mean) << c.name;
            EXPECT_EQ(calls[call].real(5), c.std_dev) << c.name;
            ++call;
        }
        EXPECT_EQ(call, calls.size());
    }
}

} // namespace
