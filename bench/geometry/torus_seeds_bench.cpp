// The seed search of two whole ring tori, the torus (2, 0.5) against its
// copy moved by a tenth, a hundredth and a ten-thousandth of its size out of
// its plane: the second torus's equation over each of the first one's 16
// patches, split into cells until each is proved, and a seed at every root
// on a proved cell's edges. The count of cells does not grow as the copy
// comes nearer. Target: under 5 ms at every distance.
#include <benchmark/benchmark.h>

#include <numbers>

#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/torus_seeds.h"
#include "geometry/dim3/torus.h"

namespace {

using vorel::geometry::Point3;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::surface_surface;

constexpr double pi = std::numbers::pi;

PreparedSurface whole_ring(const Point3& origin) {
    const Torus torus{Frame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 0.5};
    return PreparedSurface::over(torus, 0, 2 * pi, 0, 2 * pi).value();
}

void moved_copy(benchmark::State& state) {
    const double move = 0.25 / static_cast<double>(state.range(0));
    const PreparedSurface a = whole_ring({0, 0, 0});
    const PreparedSurface b = whole_ring({0.3 * move, 0.4 * move, 0.866 * move});
    const IntersectionOptions options;
    for (auto _ : state) {
        auto seeds = torus_seeds(a, b, options);
        if (!seeds || !*seeds || (*seeds)->seeds.empty()) {
            state.SkipWithError("the search found no seed or gave up");
            break;
        }
        benchmark::DoNotOptimize(seeds);
    }
}
BENCHMARK(moved_copy)->Arg(1)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
