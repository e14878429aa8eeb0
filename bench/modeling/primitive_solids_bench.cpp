// One-call constructors of primitive solids: each builds a fresh model in
// one transaction, which clones it for the snapshot and validates it at
// commit.
#include <benchmark/benchmark.h>

#include "geometry/dim3/frame.h"
#include "modeling/solids.h"

namespace {

using vorel::geometry::dim3::Frame;

void BM_BlockAtWith(benchmark::State& state) {
    for (auto _ : state) {
        auto block = vorel::modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_BlockAtWith)->Unit(benchmark::kMicrosecond);

void BM_CylinderAtWith(benchmark::State& state) {
    for (auto _ : state) {
        auto cylinder = vorel::modeling::cylinder_at_with(Frame::xyz(), 1.0, 2.0);
        benchmark::DoNotOptimize(cylinder);
    }
}
BENCHMARK(BM_CylinderAtWith)->Unit(benchmark::kMicrosecond);

void BM_SphereAtWith(benchmark::State& state) {
    for (auto _ : state) {
        auto sphere = vorel::modeling::sphere_at_with(Frame::xyz(), 1.0);
        benchmark::DoNotOptimize(sphere);
    }
}
BENCHMARK(BM_SphereAtWith)->Unit(benchmark::kMicrosecond);

void BM_TorusAtWith(benchmark::State& state) {
    for (auto _ : state) {
        auto torus = vorel::modeling::torus_at_with(Frame::xyz(), 3.0, 1.0);
        benchmark::DoNotOptimize(torus);
    }
}
BENCHMARK(BM_TorusAtWith)->Unit(benchmark::kMicrosecond);

}  // namespace
