// The model's JSON document: writing and reading a sewn grid of quads with
// every vertex, edge and face registered, each in one pass without a tree.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/model_json.h"

namespace {

using namespace vorel::topology;
using vorel::model::Model;

// An m-by-m grid of quads of eight darts each, sewn to their right and upper
// neighbours.
GMap quad_grid(std::size_t m) {
    GMap map;
    for (std::size_t i = 0; i < 8 * m * m; ++i) map.add_dart();
    const auto dart = [m](std::size_t row, std::size_t column, std::size_t k) {
        return Dart{8 * (row * m + column) + k};
    };
    for (std::size_t row = 0; row < m; ++row) {
        for (std::size_t column = 0; column < m; ++column) {
            for (std::size_t e = 0; e < 4; ++e) {
                map.link(Dim::Zero, dart(row, column, 2 * e), dart(row, column, 2 * e + 1));
                map.link(Dim::One, dart(row, column, 2 * e + 1), dart(row, column, (2 * e + 2) % 8));
            }
            if (column + 1 < m) {
                map.link(Dim::Two, dart(row, column, 2), dart(row, column + 1, 7));
                map.link(Dim::Two, dart(row, column, 3), dart(row, column + 1, 6));
            }
            if (row + 1 < m) {
                map.link(Dim::Two, dart(row, column, 4), dart(row + 1, column, 1));
                map.link(Dim::Two, dart(row, column, 5), dart(row + 1, column, 0));
            }
        }
    }
    return map;
}

// The grid with one record per vertex, edge and face.
Model registered_grid(std::size_t m) {
    Model model;
    model.edit_topology() = quad_grid(m);
    const vorel::geometry::dim3::Plane plane{vorel::geometry::dim3::Frame::xyz()};
    const auto& map = model.topology();
    for (Dart vertex : map.cells(Dim::Zero)) (void)model.edit_vertices().insert({vertex, {}, {}});
    for (Dart edge : map.cells(Dim::One)) {
        (void)model.edit_edges().insert({edge, vorel::geometry::dim3::Circle{plane, 1.0}, {}});
    }
    for (Dart face : map.cells(Dim::Two)) (void)model.edit_faces().insert(FaceAttr::closed(plane, face));
    return model;
}

void BM_ModelSerialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto text = vorel::model::serialize_model(model);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ModelSerialize)->Arg(8)->Arg(64);

void BM_ModelDeserialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    const std::string text = vorel::model::serialize_model(model).value();
    for (auto _ : state) {
        auto model = vorel::model::deserialize_model(text);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ModelDeserialize)->Arg(8)->Arg(64);

}  // namespace
