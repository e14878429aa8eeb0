// Copying one vertex of a large model alone into a fresh model: every record
// of the source is examined once with one orbit walk, so the cost follows
// the size of the whole source, not that of the copy.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "fixtures/model_grids.h"
#include "model/isolate.h"

namespace {

using namespace vorel::topology;
using vorel::bench::registered_grid;
using vorel::model::isolate;
using vorel::model::MergeSelection;
using vorel::model::Model;

void BM_IsolateVertex(benchmark::State& state) {
    const Model source = registered_grid(static_cast<std::size_t>(state.range(0)));
    // A vertex in the middle of the grid, where four quads meet.
    const std::size_t m = static_cast<std::size_t>(state.range(0));
    const Dart seed{8 * ((m / 2) * m + m / 2)};
    const MergeSelection selection{&source, source.topology().cell(seed, Dim::Zero).collect(), seed};
    for (auto _ : state) {
        auto copy = isolate(selection);
        benchmark::DoNotOptimize(copy.dart);
    }
    state.counters["darts"] = static_cast<double>(source.topology().dart_count());
    state.SetComplexityN(static_cast<std::int64_t>(source.topology().dart_count()));
}
// 112 x 112 quads hold 100,352 darts.
BENCHMARK(BM_IsolateVertex)->Arg(14)->Arg(28)->Arg(56)->Arg(112)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
