// The Python layer's blend call (clone of the shape's model, copy of the
// selections, the operation's own snapshot) against the fillet alone on a
// clone made outside the timing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>

#include "binding_common/blend_calls.h"
#include "blend/fillet.h"
#include "fixtures/regular_polygon.h"

namespace {

using vorel::binding_common::SharedBlendTarget;
using vorel::binding_common::SharedModel;

constexpr std::size_t sides = 200;

double tenth_of_side() { return 0.2 * std::sin(std::numbers::pi / static_cast<double>(sides)); }

void BM_BlendCallFilletsEveryCorner(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const SharedModel shared = SharedModel::make(vorel::bench::regular_polygon_face(sides, face));
    SharedBlendTarget target;
    (void)target.add(shared, {face});
    for (auto _ : state) {
        auto blended = vorel::binding_common::modeling::blended_model(shared, target,
                                                                      vorel::builders::blend::BlendKind::Round,
                                                                      tenth_of_side());
        if (!blended) state.SkipWithError(blended.error().display().c_str());
        benchmark::DoNotOptimize(blended);
    }
}
BENCHMARK(BM_BlendCallFilletsEveryCorner)->Unit(benchmark::kMillisecond);

void BM_FilletAloneFilletsEveryCorner(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const auto original = vorel::bench::regular_polygon_face(sides, face);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = original.clone();
        state.ResumeTiming();
        auto blended = vorel::builders::fillet::operations::fillet(model, {{face}}, tenth_of_side());
        if (!blended) state.SkipWithError(blended.error().display().c_str());
        benchmark::DoNotOptimize(blended);
    }
}
BENCHMARK(BM_FilletAloneFilletsEveryCorner)->Unit(benchmark::kMillisecond);

}  // namespace
