// Speed of the three computations on the caller's arrays, each on one call
// of its export: autocorrelation of 10^5 values at several largest lags,
// the regression of 10^6 points beside the floor of one read of its arrays,
// and an ellipse outline of 10^5 points. Compare figures of one run only
// (bench/peer_timings.sh times the same arrays in scipy and R).
#include "scripted_host.h"

#include "zepTrend6.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<double> wavy_series(size_t n, double offset)
{
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        values[i] = offset + std::sin(0.01 * t) + 0.25 * std::cos(1.7 * t);
    }
    return values;
}

void autocorrelation(benchmark::State &state)
{
    const std::vector<double> values = wavy_series(100000, 50.0);
    const auto max_lag = static_cast<int32_t>(state.range(0));
    std::vector<double> coefficients(static_cast<size_t>(max_lag));
    for (auto _ : state) {
        scripted::host().reset();
        OLMTRD_AUTOCOR(values.data(), static_cast<int32_t>(values.size()), coefficients.data(),
                       max_lag);
        benchmark::DoNotOptimize(coefficients.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()) * max_lag);
}
BENCHMARK(autocorrelation)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Time stamps from 1e9 on, a wavy response, every seventh point left out.
struct RegressionArrays {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int32_t> flags;

    explicit RegressionArrays(size_t n) : x(n), y(wavy_series(n, 3.0)), flags(n, 1)
    {
        for (size_t i = 0; i < n; ++i) {
            x[i] = 1e9 + static_cast<double>(i);
        }
        for (size_t i = 0; i < n; i += 7) {
            flags[i] = 0;
        }
    }
};

// The floor: one read of x, y and the flags, with as little work per point
// as a loop can do (an exclusive or of their bits).
void read_regression_arrays_once(benchmark::State &state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const RegressionArrays a(n);
    for (auto _ : state) {
        uint64_t folded = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t x_bits;
            uint64_t y_bits;
            std::memcpy(&x_bits, &a.x[i], sizeof x_bits);
            std::memcpy(&y_bits, &a.y[i], sizeof y_bits);
            folded ^= x_bits ^ y_bits ^ static_cast<uint32_t>(a.flags[i]);
        }
        benchmark::DoNotOptimize(folded);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
// 10^4 points stay in the cache, 10^6 come from memory.
BENCHMARK(read_regression_arrays_once)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void linear_regression(benchmark::State &state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const RegressionArrays a(n);
    const std::vector<double> &x = a.x;
    const std::vector<double> &y = a.y;
    const std::vector<int32_t> &flags = a.flags;
    std::vector<double> residuals(n);
    OLMTRD_SLR_RESULT result{};
    for (auto _ : state) {
        scripted::host().reset();
        OLMTRD_SLR(x.data(), y.data(), residuals.data(), flags.data(), static_cast<int32_t>(n),
                   &result, 0);
        benchmark::DoNotOptimize(residuals.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(linear_regression)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void confidence_ellipse(benchmark::State &state)
{
    scripted::ScriptedHost &host = scripted::host();
    const int32_t points = 100000;
    std::vector<double> outline_x(points);
    std::vector<double> outline_y(points);
    const double pairs[3] = {1.0, 2.0, 4.0};
    for (auto _ : state) {
        host.reset();
        host.math.std_dev = [](const double *, int32_t) { return 1.5; };
        host.math.f_critical = [](double, int32_t, int32_t) { return 3.2; };
        benchmark::DoNotOptimize(OLMTRD_CONF_ELLIPSE(pairs, pairs, 30, 0.4, 95.0, outline_x.data(),
                                                     outline_y.data(), points));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(confidence_ellipse)->Unit(benchmark::kMicrosecond);

} // namespace
