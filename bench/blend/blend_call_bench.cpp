// The Python layer's blend call (clone of the shape's model, copy of the
// selections, the operation's own snapshot) against the fillet alone on a
// clone made outside the timing, both rounding every edge of a 2 mm block.

#include <benchmark/benchmark.h>

#include "binding_common/blend_calls.h"
#include "blend/fillet.h"
#include "geometry/dim3/frame.h"
#include "modeling/solids.h"

namespace {

using vorel::binding_common::SharedBlendTarget;
using vorel::binding_common::SharedModel;
using vorel::builders::blend::target::BlendSelection;
using vorel::builders::blend::target::BlendTarget;
using vorel::model::Model;

// Two rounds of 0.2 on opposite sides of a 2 mm face leave 2 - 2 * 0.2 = 1.6 mm of it flat, so
// neighbouring fillets do not run into each other.
constexpr double radius = 0.2;

Model block() { return vorel::modeling::block_at_with(vorel::geometry::dim3::Frame::xyz(), 2, 2, 2).value().model; }

// Selects by key alone, so the target can be used on another model as long as that model has the
// same edge keys.
BlendTarget every_edge(const Model& model) {
    BlendTarget target;
    for (const auto& [key, edge] : model.edges()) target.push_back(BlendSelection{key});
    return target;
}

void BM_BlendCallFilletsEveryBlockEdge(benchmark::State& state) {
    const SharedModel shared = SharedModel::make(block());
    SharedBlendTarget target;
    // The selections come from a second block, so this relies on block() giving its edges the same
    // keys on every build.
    for (const auto& selection : every_edge(block())) (void)target.add(shared, selection);
    for (auto _ : state) {
        // The same shared model and target serve every iteration, so the call has to leave both as
        // they were.
        auto blended = vorel::binding_common::modeling::blended_model(shared, target,
                                                                      vorel::builders::blend::BlendKind::Round, radius);
        if (!blended) state.SkipWithError(blended.error().display().c_str());
        benchmark::DoNotOptimize(blended);
    }
}
BENCHMARK(BM_BlendCallFilletsEveryBlockEdge)->Unit(benchmark::kMillisecond);

void BM_FilletAloneFilletsEveryBlockEdge(benchmark::State& state) {
    const Model original = block();
    const BlendTarget target = every_edge(original);
    for (auto _ : state) {
        state.PauseTiming();
        // The fillet changes the model it is given, so each pass needs an unblended one; the clone
        // must keep the edge keys of the original for the target to apply.
        auto model = original.clone();
        state.ResumeTiming();
        auto blended = vorel::builders::fillet::operations::fillet(model, target, radius);
        if (!blended) state.SkipWithError(blended.error().display().c_str());
        benchmark::DoNotOptimize(blended);
    }
}
BENCHMARK(BM_FilletAloneFilletsEveryBlockEdge)->Unit(benchmark::kMillisecond);

}  // namespace
