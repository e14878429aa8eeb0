// Oriented box overlap, run for every candidate pair of the intersection
// searches and the Boolean broad phase, and box fitting of patch points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/dim3/bbox.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3;

// Boxes with turned frames around the origin, some overlapping, some apart.
std::vector<BBox> boxes() {
    std::vector<BBox> result;
    for (int k = 0; k < 64; ++k) {
        const double angle = 0.37 * k;
        const Point3 centre{3 * std::cos(1.7 * k), 3 * std::sin(1.1 * k), std::cos(0.9 * k)};
        const Frame frame = Frame::from_xy(centre, {std::cos(angle), std::sin(angle), 0.2},
                                           {-std::sin(angle), std::cos(angle), 0});
        result.push_back({BBox::Box{{1.0 + k % 3, 2.0, 0.5 + k % 2}, frame}});
    }
    return result;
}

void intersects(benchmark::State& state) {
    const std::vector<BBox> all = boxes();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(all[k & 63].intersects(all[(k * 7 + 3) & 63], 1e-9));
        ++k;
    }
}
BENCHMARK(intersects);

void fit_points_of_a_bicubic_patch(benchmark::State& state) {
    std::vector<Point3> points;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) points.push_back({1.0 * i, 1.0 * j + 0.2 * i, std::sin(0.5 * i * j)});
    }
    for (auto _ : state) benchmark::DoNotOptimize(BBox::fit_points(points));
}
BENCHMARK(fit_points_of_a_bicubic_patch);

}  // namespace
