// The builds of the vector passes for different instruction sets run the
// same correctly rounded operations in the same order, so on the same
// arrays they must give the same bits: the fused multiply-adds of one build
// stand only where they form an exact product error, as Dekker's product
// does in the other.
#include "stats/compensated_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#ifdef TRD_HAVE_AVX2_FMA_KERNELS

// Time stamps from 1e9 on with a wavy response, every seventh point left
// out; the lengths cross the passes' blocks and leave a partial last group.
struct Arrays {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int32_t> flags;

    explicit Arrays(size_t n) : x(n), y(n), flags(n, 1)
    {
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i);
            x[i] = 1e9 + t + 0.1 * std::cos(0.7 * t);
            y[i] = 3.0 + std::sin(0.01 * t) + 0.25 * std::cos(1.7 * t);
        }
        for (size_t i = 3; i < n; i += 7) {
            flags[i] = 0;
        }
    }
};

template <class T>
bool same_bits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class KernelBuilds : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
            GTEST_SKIP() << "the processor has no AVX2 with FMA";
        }
    }
};

TEST_P(KernelBuilds, RegressionPassesGiveTheSameBits)
{
    const size_t n = GetParam();
    const auto count = static_cast<int32_t>(n);
    const Arrays a(n);
    const trd_scaled_origin origin{1.0, 1.0, a.x[0], a.y[0]};
    // Zeroed, padding and all, so that whole records compare.
    trd_point_sums baseline;
    trd_point_sums avx2;
    std::memset(&baseline, 0, sizeof baseline);
    std::memset(&avx2, 0, sizeof avx2);
    trd_kernels_baseline.point_sums(a.x.data(), a.y.data(), a.flags.data(), count, origin,
                                    &baseline);
    trd_kernels_avx2_fma.point_sums(a.x.data(), a.y.data(), a.flags.data(), count, origin, &avx2);
    EXPECT_TRUE(same_bits(baseline, avx2));

    const trd_split_value m_x{1e9 + static_cast<double>(n) / 2.0, 1e-8};
    const trd_split_value m_y{3.0, 1e-17};
    const trd_split_value b{1.0 / 3.0, 1.8e-17};
    std::vector<double> baseline_residuals(n, 0.0);
    std::vector<double> avx2_residuals(n, 0.0);
    trd_residual_sums baseline_sums;
    trd_residual_sums avx2_sums;
    trd_kernels_baseline.residual_sums(a.x.data(), a.y.data(), baseline_residuals.data(),
                                       a.flags.data(), count, origin, m_x, m_y, b, &baseline_sums);
    trd_kernels_avx2_fma.residual_sums(a.x.data(), a.y.data(), avx2_residuals.data(),
                                       a.flags.data(), count, origin, m_x, m_y, b, &avx2_sums);
    EXPECT_TRUE(same_bits(baseline_sums, avx2_sums));
    EXPECT_EQ(0, std::memcmp(baseline_residuals.data(), avx2_residuals.data(), sizeof(double) * n));
}

// Lags 0 to 129 cross a block of lags; the series' lengths cross chunks.
TEST_P(KernelBuilds, LagSumsGiveTheSameBits)
{
    const size_t n = GetParam();
    const Arrays a(n);
    const size_t lags = n - 1 < 130 ? n - 1 : 130;
    // About 3 the deviations are exact doubles; about 3 + 1e-17 they are not.
    const trd_centred_series exact{a.y.data(), static_cast<int32_t>(n), 1.0, {3.0, 0.0}, 0x1p20,
                                   true};
    const trd_centred_series inexact{a.y.data(), static_cast<int32_t>(n), 1.0, {3.0, 1e-17}, 0x1p20,
                                     false};
    for (const trd_centred_series *series : {&exact, &inexact}) {
        std::vector<trd_split_value> baseline(lags);
        std::vector<trd_split_value> avx2(lags);
        trd_kernels_baseline.lagged_products(series, 0, static_cast<int32_t>(lags),
                                             baseline.data());
        trd_kernels_avx2_fma.lagged_products(series, 0, static_cast<int32_t>(lags), avx2.data());
        EXPECT_EQ(0, std::memcmp(baseline.data(), avx2.data(), sizeof(trd_split_value) * lags))
            << (series->exact_deviations ? "exact" : "double-double") << " deviations";
    }
}

TEST_P(KernelBuilds, DeviationPassesGiveTheSameBits)
{
    const size_t n = GetParam();
    const Arrays a(n);
    const auto count = static_cast<int32_t>(n);
    for (double centre : {3.0, 3.0 + 0x1p-40}) {
        trd_deviation_sums baseline;
        trd_deviation_sums avx2;
        std::memset(&baseline, 0, sizeof baseline);
        std::memset(&avx2, 0, sizeof avx2);
        trd_kernels_baseline.deviation_sums(a.y.data(), count, 0.5, centre, &baseline);
        trd_kernels_avx2_fma.deviation_sums(a.y.data(), count, 0.5, centre, &avx2);
        EXPECT_TRUE(same_bits(baseline, avx2)) << "about " << centre;
        EXPECT_EQ(trd_kernels_baseline.largest_deviation(a.y.data(), count, 0.5, centre),
                  trd_kernels_avx2_fma.largest_deviation(a.y.data(), count, 0.5, centre))
            << "about " << centre;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, KernelBuilds,
                         ::testing::Values(size_t{5}, size_t{37}, size_t{259}, size_t{1027},
                                           size_t{3001}));

#endif

} // namespace
