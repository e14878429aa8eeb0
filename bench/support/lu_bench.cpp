// Dense and banded LU: factorisation and solve costs for sizes of the
// interpolation and fitting systems.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "support/banded_lu.h"
#include "support/lu.h"
#include "support/matrix.h"

namespace {

using namespace vorel::support;

// A cubic-interpolation-like matrix: a band of half-width 3 with a dominant
// but not always largest diagonal, so that some rows are swapped.
double entry(std::size_t i, std::size_t j) {
    // The diagonal stays within [0.5, 1.5] and the other entries within [-0.3, 0.3]. The matrix is
    // not symmetric: entry(0, 1) uses cos(1), entry(1, 0) uses cos(3). The band limit is not
    // applied here but by the callers' loops.
    if (i == j) return 1.0 + 0.5 * std::sin(static_cast<double>(i));
    return 0.3 * std::cos(static_cast<double>(3 * i + j));
}

constexpr std::size_t half_band = 3;

Matrix dense_band(std::size_t n) {
    Matrix a(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        // Indices are unsigned, so i - half_band would wrap for the first three rows; the lower
        // bound is set to 0 there. With n = 8, row 1 covers columns 0 to 4 and row 5 covers 2 to
        // 7.
        for (std::size_t j = (i < half_band ? 0 : i - half_band); j < n && j <= i + half_band; ++j)
            a(i, j) = entry(i, j);
    }
    return a;
}

// Uses the same entries and column bounds as dense_band, so both factorisations get the same band.
// The bounds also keep `set` within the declared widths.
BandMatrix banded(std::size_t n) {
    BandMatrix a(n, half_band, half_band);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = (i < half_band ? 0 : i - half_band); j < n && j <= i + half_band; ++j)
            a.set(i, j, entry(i, j));
    }
    return a;
}

void dense_factor(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Matrix a = dense_band(n);
    for (auto _ : state) {
        auto factors = factor_lu(a);
        benchmark::DoNotOptimize(factors);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(dense_factor)->RangeMultiplier(4)->Range(4, 256)->Complexity(benchmark::oNCubed);

void dense_solve(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Factoring happens once, before the loop, so only the solve is timed; `rhs` and `x` are
    // reused between iterations.
    auto factors = factor_lu(dense_band(n));
    std::vector<double> rhs(n, 1.0);
    std::vector<double> x(n);
    for (auto _ : state) {
        factors->solve(rhs, x);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(dense_solve)->RangeMultiplier(4)->Range(4, 256);

void banded_factor(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const BandMatrix a = banded(n);
    for (auto _ : state) {
        auto factors = factor_banded_lu(a);
        benchmark::DoNotOptimize(factors);
    }
    state.SetComplexityN(state.range(0));
}
// The band width stays 3 as n grows, so the cost is fitted as linear, against cubic for the dense
// case.
BENCHMARK(banded_factor)->RangeMultiplier(4)->Range(4, 4096)->Complexity(benchmark::oN);

void banded_solve(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto factors = factor_banded_lu(banded(n));
    std::vector<double> rhs(n, 1.0);
    std::vector<double> x(n);
    for (auto _ : state) {
        factors->solve(rhs, x);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(banded_solve)->RangeMultiplier(4)->Range(4, 4096);

void fixed_solve3(benchmark::State& state) {
    // The first column holds 1e-3, 0.5 and 10, so partial pivoting would start with the last row
    // rather than the tiny first entry.
    const SquareArray<3> a{{{1e-3, 2.0, 1.0}, {0.5, 1.0, 3.0}, {10.0, -1.0, 2.0}}};
    const std::array<double, 3> b{1.0, -2.0, 0.5};
    for (auto _ : state) {
        auto x = solve3(a, b);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(fixed_solve3);

}  // namespace
