// The viewer document: a sphere meshed and written, and the writing of a
// mesh of about 100 000 triangles, where number formatting dominates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/dim3/frame.h"
#include "modeling/solids.h"
#include "tessellate/viewer/tcv_export.h"
#include "tessellate/viewer/tcv_node.h"

namespace {

using namespace vorel;

tessellate::viewer::TcvOptions options() { return {"shape", "#e8b024", 1.0, {}}; }

void BM_TcvExportSphere(benchmark::State& state) {
    const auto sphere = modeling::sphere_at_with(geometry::dim3::Frame::xyz(), 2.0);
    // The sphere is built once; meshing and writing are both timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(tessellate::viewer::to_tcv_json(sphere->model, sphere->key, options()));
}
BENCHMARK(BM_TcvExportSphere);

// A wavy grid of n x n quads, two triangles each, as one face.
tessellate::Tessellation wavy_grid(std::uint32_t n) {
    tessellate::Tessellation mesh;
    // Both loops include n, since n quads in a row need n + 1 vertices: 225 x 225 positions for n
    // = 224.
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            const double x = i / static_cast<double>(n);
            const double y = j / static_cast<double>(n);
            mesh.positions.push_back({x, y, 0.1 * std::sin(7.0 * x) * std::cos(5.0 * y)});
            mesh.normals.push_back({0.0, 0.0, 1.0});
        }
    }
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // Vertices are stored row by row, so `b` lies directly above `a`: for n = 224, j = 1,
            // i = 2 they are 227 and 452. The quad is split along a to b + 1, and both triangles
            // run counterclockwise seen from +z.
            const std::uint32_t a = j * (n + 1) + i;
            const std::uint32_t b = a + n + 1;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
    // Must follow the index loops, because the face takes the index count at this moment.
    mesh.faces.push_back({topology::FaceKey{0, 1}, 0, mesh.indices.size()});
    return mesh;
}

void BM_TcvWriteHundredThousandTriangles(benchmark::State& state) {
    // 224 x 224 quads give 100 352 triangles.
    const auto mesh = wavy_grid(224);
    for (auto _ : state) {
        // The node is moved into the root below, so each iteration builds a new one, and
        // converting the mesh is timed too.
        auto node = tessellate::viewer::leaf(options(), "shapes", "face", 1, 1, tessellate::viewer::tcv_shape(mesh));
        benchmark::DoNotOptimize(
            tessellate::viewer::write_tcv_json(tessellate::viewer::root_with_leaf(std::move(node), "shape")));
    }
}
BENCHMARK(BM_TcvWriteHundredThousandTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
