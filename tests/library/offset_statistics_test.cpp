// Interval statistics of measurements far from zero against their exact
// values (offset_reference.h): the mean and standard deviation that the
// trend stores, and the mean and standard deviation that it hands to the
// capability library. From the plain sums Sum x and Sum x^2 the
// oscillator's standard deviations came out as 0.0 or as twice their value,
// and the Nile's flow raised by 1e8 kept 4 digits.
#include "extraction_fixture.h"
#include "offset_reference.h"

#include <cmath>
#include <limits>

namespace {

// Each data set stored as subgroups of 5 values with the interval keys 0,
// 1, 2 and so on, so that intervals of width 4 hold 20 values each.
std::vector<StoredSubgroup> stored(const OffsetDataSet &data)
{
    std::vector<StoredSubgroup> subgroups;
    const auto per_subgroup = static_cast<size_t>(offset_values_per_subgroup);
    for (size_t first = 0; first < data.values.size(); first += per_subgroup) {
        const auto key = static_cast<int32_t>(first / per_subgroup);
        subgroups.push_back(
            {key,
             {data.values.begin() + static_cast<std::ptrdiff_t>(first),
              data.values.begin() + static_cast<std::ptrdiff_t>(first + per_subgroup)},
             -1,
             1});
    }
    return subgroups;
}

double ulp(double x)
{
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

class OffsetStatistics : public ExtractionTest,
                         public ::testing::WithParamInterface<OffsetDataSet> {
protected:
    void extract(int32_t statistic_code)
    {
        ask_for(0, offset_subgroups_per_interval, static_cast<int32_t>(GetParam().exact.size()),
                statistic_code);
        deliver(stored(GetParam()));
        records_for_all(scripted::characteristic());
        host.database.definitions = {scripted::definition(1, 1)};
        ASSERT_EQ(run(), 1);
    }
};

// The mean, formed as K + S1 / n, is within a unit in the last place of the
// exact mean; the plain sum of the values put it up to two units off.
TEST_P(OffsetStatistics, MeanIsExactToItsLastDigit)
{
    extract(OLMTRD_STAT_MEAN);
    const OffsetDataSet &data = GetParam();
    for (size_t g = 0; g < data.exact.size(); ++g) {
        EXPECT_NEAR(results[g], data.exact[g].mean, ulp(data.exact[g].mean))
            << data.name << " interval " << g;
    }
}

TEST_P(OffsetStatistics, StandardDeviationHasAllButItsLastDigits)
{
    extract(OLMTRD_STAT_STD_DEV);
    const OffsetDataSet &data = GetParam();
    for (size_t g = 0; g < data.exact.size(); ++g) {
        EXPECT_NEAR(results[g], data.exact[g].std_dev, 1e-13 * data.exact[g].std_dev)
            << data.name << " interval " << g;
    }
}

TEST_P(OffsetStatistics, CapabilityLibraryReceivesTheExactMeanAndDeviation)
{
    std::vector<std::pair<double, double>> received;
    host.capability.index = [&](int32_t, double, double, double, int32_t, double mean,
                                double std_dev) {
        received.emplace_back(mean, std_dev);
        return 1.0;
    };
    extract(OLMTRD_STAT_CAPABILITY_B);
    const OffsetDataSet &data = GetParam();
    ASSERT_EQ(received.size(), data.exact.size());
    for (size_t g = 0; g < data.exact.size(); ++g) {
        const OffsetInterval &exact = data.exact[g];
        EXPECT_NEAR(received[g].first, exact.mean, ulp(exact.mean))
            << data.name << " interval " << g;
        EXPECT_NEAR(received[g].second, exact.std_dev, 1e-13 * exact.std_dev)
            << data.name << " interval " << g;
    }
}

INSTANTIATE_TEST_SUITE_P(FarFromZero, OffsetStatistics, ::testing::ValuesIn(offset_data_sets),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
