// Speed of the three computations on the caller's arrays, each on one call
// of its export: autocorrelation of 10^4 values at several largest lags,
// the regression of 10^6 points (three passes, no allocation) and an
// ellipse outline of 10^5 points.
#include "scripted_host.h"

#include "zepTrend6.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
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
    const std::vector<double> values = wavy_series(10000, 50.0);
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

void linear_regression(benchmark::State &state)
{
    const size_t n = 1000000;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = 1e9 + static_cast<double>(i);
    }
    const std::vector<double> y = wavy_series(n, 3.0);
    std::vector<int32_t> flags(n, 1);
    for (size_t i = 0; i < n; i += 7) {
        flags[i] = 0;
    }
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
BENCHMARK(linear_regression)->Unit(benchmark::kMillisecond);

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
        benchmark::DoNotOptimize(OLMTRD_CONF_ELLIPSE(pairs, pairs, 30, 0.4, 95.0,
                                                     outline_x.data(), outline_y.data(),
                                                     points));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(confidence_ellipse)->Unit(benchmark::kMicrosecond);

} // namespace
