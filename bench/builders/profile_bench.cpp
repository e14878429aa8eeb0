// Profile builders on long chains: a polyline through many points, and a
// profile chained from as many free edges, which re-reads the model's
// derived indexes once per appended edge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_from_edges.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using vorel::geometry::Point3;
using vorel::model::Model;
using vorel::model::edit::EditOrigin;
using vorel::model::edit::ModelEdit;
using vorel::topology::Dart;
using vorel::topology::Dim;

// Points along a planar zigzag, so that no two are equal.
std::vector<Point3> zigzag(std::size_t count) {
    std::vector<Point3> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) points.push_back({static_cast<double>(i), (i % 2 == 0) ? 0.0 : 1.0, 0.0});
    return points;
}

void BM_PolylineEdit(benchmark::State& state) {
    const auto points = zigzag(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Model model;
        model.start_transaction();
        ModelEdit edit(model);
        auto profile = vorel::builders::profiles::add_polyline_edit(edit, points);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_PolylineEdit)->Arg(1000)->Unit(benchmark::kMillisecond);

// One free straight edge per consecutive pair of points, given in reverse order.
std::vector<vorel::topology::EdgeKey> add_free_edges(ModelEdit& edit, const std::vector<Point3>& points) {
    std::vector<vorel::topology::EdgeKey> keys;
    for (std::size_t i = points.size() - 1; i > 0; --i) {
        const Dart a = edit.add_dart();
        const Dart b = edit.add_dart();
        static_cast<void>(edit.link(Dim::Zero, a, b));
        static_cast<void>(edit.add_vertex_with_origin({a, points[i - 1], {}}, EditOrigin::fresh()));
        static_cast<void>(edit.add_vertex_with_origin({b, points[i], {}}, EditOrigin::fresh()));
        const auto chord = points[i] - points[i - 1];
        keys.push_back(edit.add_edge_with_origin({a,
                                                  vorel::geometry::dim3::Line{{points[i - 1], chord / chord.length()},
                                                                              chord.length()},
                                                  {}},
                                                 EditOrigin::fresh()));
    }
    return keys;
}

void BM_ProfileFromEdgesEdit(benchmark::State& state) {
    const auto points = zigzag(static_cast<std::size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        Model model;
        model.start_transaction();
        ModelEdit edit(model);
        const auto keys = add_free_edges(edit, points);
        state.ResumeTiming();
        auto profile = vorel::builders::profiles::add_profile_from_edges_edit(edit, keys);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ProfileFromEdgesEdit)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
