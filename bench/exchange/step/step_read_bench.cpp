#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "exchange/step/step_reader.h"
#include "fixtures/step_column.h"

namespace {

using namespace vorel::exchange::step;

// The whole read of a closed column of n cylindrical bands (n + 2 faces,
// every band edge's pcurve fitted): parsing, planning, sewing, healing and
// committing one solid. Reports the time per face and the process's peak
// resident memory.
void BM_ReadColumnSolid(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const std::string text = bench::column_text(bands, true);
    for (auto _ : state) {
        auto read = step_from_string(text, false);
        if (!read || read->solids.size() != 1) {
            state.SkipWithError(read ? "the column read as no solid" : read.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["faces"] = bands + 2;
    state.counters["per_face"] = benchmark::Counter(static_cast<double>(state.iterations()) * (bands + 2),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_ReadColumnSolid)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
