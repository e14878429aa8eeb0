#include <benchmark/benchmark.h>

#include "boolean/compute_contacts.h"
#include "boolean/prism_fixtures.h"

// The contact step of two prisms of n sides crossing each other: the vertex
// and edge-edge rows are walked unpruned (about 10 n^2 candidate pairs),
// the pairs with a face go through the broad phase.
namespace {

using namespace vorel;
using builders::boolean::BooleanDiagnostics;
using builders::boolean::BooleanOptions;
using builders::boolean::BooleanTolerances;
using builders::boolean::ContactRecorder;

void BM_ComputeContactsCrossingPrisms(benchmark::State& state) {
    namespace fixtures = builders::boolean::fixtures;
    const auto sides = static_cast<std::size_t>(state.range(0));
    const auto prisms = fixtures::prism_pair(fixtures::regular_polygon(sides, 1.0, 0.0, 0.0, 0.0), {0, 0, 1},
                                             fixtures::regular_polygon(sides, 1.0, 0.7, 0.3, 0.5), {0, 0, 1});
    BooleanTolerances tolerances{};
    tolerances.box_margin = 1e-9;
    const BooleanOptions options;
    for (auto _ : state) {
        ContactRecorder recorder{BooleanDiagnostics::fresh(tolerances), {}, prisms.cells, {}, {}};
        const auto done = builders::boolean::compute_contacts(prisms.model, recorder, options, 1e-4);
        if (!done) state.SkipWithError("compute_contacts failed");
        benchmark::DoNotOptimize(recorder.raw.data());
    }
}
BENCHMARK(BM_ComputeContactsCrossingPrisms)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
