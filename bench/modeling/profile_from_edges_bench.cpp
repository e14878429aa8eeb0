// A profile chained from many free edge shapes, the way the Python
// `profiles.from_edges` builds it: every edge is copied into one fresh model
// before the chaining.
#include <benchmark/benchmark.h>

#include <vector>

#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace {

using vorel::geometry::Point3;
using EdgeShape = vorel::model::views::Shape<vorel::model::views::EdgeTag>;

// Line shapes along a planar zigzag, given from the last to the first.
std::vector<EdgeShape> zigzag_lines(std::size_t count) {
    std::vector<EdgeShape> lines;
    lines.reserve(count);
    for (std::size_t i = count; i > 0; --i) {
        const Point3 start{static_cast<double>(i - 1), (i % 2 == 0) ? 1.0 : 0.0, 0.0};
        const Point3 end{static_cast<double>(i), (i % 2 == 0) ? 0.0 : 1.0, 0.0};
        lines.push_back(*vorel::modeling::line_with(start, end));
    }
    return lines;
}

void BM_ProfileFromEdgeShapes(benchmark::State& state) {
    const auto lines = zigzag_lines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto profile = vorel::modeling::profile_from_edges_with(lines);
        if (!profile) state.SkipWithError("the lines should chain");
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ProfileFromEdgeShapes)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
