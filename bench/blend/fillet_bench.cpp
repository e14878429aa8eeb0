// Fillets and chamfers of every corner of a many-sided free face, each in
// its own committed transaction on a fresh clone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>

#include "blend/chamfer.h"
#include "blend/fillet.h"
#include "fixtures/regular_polygon.h"
#include "model/model.h"

namespace {

using vorel::builders::blend::BlendKind;

// The polygon of `sides` corners on the unit circle, blended at every corner
// by a tenth of its side; the clone is made outside the timing.
void blend_every_corner(benchmark::State& state, BlendKind kind) {
    const auto sides = static_cast<std::size_t>(state.range(0));
    vorel::topology::FaceKey face;
    const auto original = vorel::bench::regular_polygon_face(sides, face);
    const double side = 2.0 * std::sin(std::numbers::pi / static_cast<double>(sides));
    const vorel::builders::blend::target::BlendTarget target{{face}};
    for (auto _ : state) {
        state.PauseTiming();
        auto model = original.clone();
        state.ResumeTiming();
        const auto blended = kind == BlendKind::Round
                                 ? vorel::builders::fillet::operations::fillet(model, target, side / 10)
                                 : vorel::builders::chamfer::operations::chamfer(model, target, side / 10);
        if (!blended) state.SkipWithError(blended.error().display().c_str());
        benchmark::DoNotOptimize(blended);
    }
}

void BM_FilletEveryCorner(benchmark::State& state) { blend_every_corner(state, BlendKind::Round); }
BENCHMARK(BM_FilletEveryCorner)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ChamferEveryCorner(benchmark::State& state) { blend_every_corner(state, BlendKind::Bevel); }
BENCHMARK(BM_ChamferEveryCorner)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
