// The strip cutter on a wavy 1000-point loop with 10 square holes, cut into
// 64 slabs along u: crossing lines come from floor and ceil of each edge,
// and only slabs that receive pieces get a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessellate/strips.h"

namespace {

using vorel::geometry::Point2;
using vorel::tessellate::PlaneLoop;
namespace strips = vorel::tessellate::strips;

strips::Cutter wavy_domain() {
    PlaneLoop outer;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 1000.0;
        const double r = 10.0 + 0.5 * std::sin(37.0 * a);
        outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::vector<PlaneLoop> holes;
    for (int h = 0; h < 10; ++h) {
        const double a = 2.0 * std::numbers::pi * h / 10.0;
        const Point2 c{5.0 * std::cos(a), 5.0 * std::sin(a)};
        holes.push_back(
            {{c.x - 0.7, c.y - 0.7}, {c.x - 0.7, c.y + 0.7}, {c.x + 0.7, c.y + 0.7}, {c.x + 0.7, c.y - 0.7}});
    }
    const double step = 21.0 / 64.0;
    const strips::Face face = strips::Face::create(outer, holes, 0, step, false);
    return {face, 0, face.min - 0.5 * step, step, 1e-9, false};
}

void BM_CutWavyDomainIntoSlabs(benchmark::State& state) {
    const strips::Cutter cutter = wavy_domain();
    for (auto _ : state) {
        auto result = cutter.run();
        if (!result) state.SkipWithError("cut failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CutWavyDomainIntoSlabs);

}  // namespace
