// Interval means and standard deviations against their exact values
// (interval_reference.h): rough values, values far from zero, counts above
// the values read and one value repeated. Each result is the exact figure
// rounded to the nearest double, for the mean and standard deviation that
// the trend stores, those that it hands to the capability library, and a
// subgroup's mean.
#include "extraction_fixture.h"
#include "interval_reference.h"

#include <cstring>
#include <utility>

namespace {

// The distance of a from b in units in the last place, for the failure
// messages: the doubles' bits as integers in the doubles' order.
int64_t ulps_between(double a, double b)
{
    const auto ordered = [](double v) {
        int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    return ordered(a) - ordered(b);
}

// Each interval of the table is one subgroup, of interval key g, that holds
// its values and stores its count; the definition counts stored counts, so
// that the values not read count as zeros.
class ExactIntervals : public ExtractionTest {
protected:
    void extract(int32_t statistic_code)
    {
        std::vector<StoredSubgroup> subgroups;
        for (size_t g = 0; g < exact_intervals.size(); ++g) {
            const ExactInterval &c = exact_intervals[g];
            subgroups.push_back({static_cast<int32_t>(g), c.values, c.count, 1});
        }
        ask_for(0, 1, static_cast<int32_t>(exact_intervals.size()), statistic_code);
        deliver(subgroups);
        records_for_all(scripted::characteristic());
        host.database.definitions = {scripted::definition(1, 0)};
        ASSERT_EQ(run(), 1);
    }
};

TEST_F(ExactIntervals, MeansAreTheExactOnesRounded)
{
    extract(OLMTRD_STAT_MEAN);
    for (size_t g = 0; g < exact_intervals.size(); ++g) {
        const ExactInterval &c = exact_intervals[g];
        EXPECT_EQ(results[g], c.mean)
            << c.name << ": " << ulps_between(results[g], c.mean) << " ulp";
    }
}

TEST_F(ExactIntervals, StandardDeviationsAreTheExactOnesRounded)
{
    extract(OLMTRD_STAT_STD_DEV);
    for (size_t g = 0; g < exact_intervals.size(); ++g) {
        const ExactInterval &c = exact_intervals[g];
        EXPECT_EQ(results[g], c.std_dev)
            << c.name << ": " << ulps_between(results[g], c.std_dev) << " ulp";
    }
}

TEST_F(ExactIntervals, CapabilityLibraryReceivesTheExactMeanAndDeviation)
{
    std::vector<std::pair<double, double>> received;
    host.capability.index = [&](int32_t, double, double, double, int32_t, double mean,
                                double std_dev) {
        received.emplace_back(mean, std_dev);
        return 1.0;
    };
    extract(OLMTRD_STAT_CAPABILITY_B);
    size_t call = 0;
    for (const ExactInterval &c : exact_intervals) {
        if (c.std_dev == 0.0) {
            continue; // equal values: the library is not asked
        }
        ASSERT_LT(call, received.size());
        EXPECT_EQ(received[call].first, c.mean) << c.name;
        EXPECT_EQ(received[call].second, c.std_dev) << c.name;
        ++call;
    }
    EXPECT_EQ(call, received.size());
}

TEST_F(ExactIntervals, SubgroupMeansAreTheExactOnesRounded)
{
    extract(OLMTRD_STAT_SUBGROUP_MEANS);
    for (size_t g = 0; g < exact_intervals.size(); ++g) {
        const ExactInterval &c = exact_intervals[g];
        EXPECT_EQ(results[g], c.values_mean)
            << c.name << ": " << ulps_between(results[g], c.values_mean) << " ulp";
        EXPECT_EQ(counts[g], static_cast<int32_t>(c.values.size())) << c.name;
    }
}

} // namespace
