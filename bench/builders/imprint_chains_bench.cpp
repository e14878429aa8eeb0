#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "boolean/edge_edge_contacts.h"
#include "boolean/imprint_chains.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/edit/edit_event.h"

// The shaping of a face's imprints: nodes are matched by a first-match scan
// and duplicates by comparing every pair, so the cost grows with the square
// of the imprints on one face; and the edge-edge probe of crossing edges.
namespace {

using namespace vorel;
using builders::boolean::ContactRecorder;
using builders::faces::FaceImprint;
using geometry::Point2;
using geometry::Point3;

// The square 0 <= x, y <= 4 on z = 0 as a registered face.
struct SquareFace {
    model::Model model;
    topology::FaceKey face;

    SquareFace() {
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        const std::vector<Point3> corners = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
        face = *builders::faces::add_face_edit(edit, *builders::faces::add_polygon_edit(edit, corners));
    }

    [[nodiscard]] FaceImprint straight(const Point3& a, const Point3& b) const {
        const auto& surface = model.faces().get(face)->surface;
        const Point2 p = *surface.param_at(a);
        const Point2 q = *surface.param_at(b);
        const double length = geometry::distance(a, b);
        const double flat_length = geometry::distance(p, q);
        return {{geometry::dim3::Line{{a, (b - a) / length}, length}, {{0.0}, {1.0}}},
                {geometry::dim2::Line2{p, (q - p) / flat_length, flat_length}, {{0.0}, {1.0}}}};
    }
};

// Normalises a fresh copy of `imprints` on the square's face per iteration.
void normalize_repeatedly(benchmark::State& state, const SquareFace& square, const std::vector<FaceImprint>& imprints) {
    for (auto _ : state) {
        ContactRecorder recorder;
        recorder.imprints[square.face] = imprints;
        benchmark::DoNotOptimize(normalize_face_imprint_chains(square.model, recorder, 1e-10, 1e-10));
        benchmark::DoNotOptimize(recorder.imprints.size());
    }
}

// A zigzag of `count` straight pieces across the face, recorded last piece
// first: one chain from boundary to boundary.
void BM_JoinZigzagChain(benchmark::State& state) {
    const SquareFace square;
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto node = [&](std::size_t i) {
        const double y = (i == 0 || i == count) ? 2.0 : 2.0 + 0.5 * static_cast<double>(i % 2);
        return Point3{4.0 * static_cast<double>(i) / static_cast<double>(count), y, 0.0};
    };
    std::vector<FaceImprint> imprints;
    for (std::size_t i = count; i-- > 0;) imprints.push_back(square.straight(node(i), node(i + 1)));
    normalize_repeatedly(state, square, imprints);
}
BENCHMARK(BM_JoinZigzagChain)->Arg(64)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// `count` pieces from the centre to points around it: one node of degree
// `count`, kept as it is.
void BM_KeepStar(benchmark::State& state) {
    const SquareFace square;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<FaceImprint> imprints;
    for (std::size_t i = 0; i < count; ++i) {
        const double angle = 2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(count);
        imprints.push_back(square.straight({2, 2, 0}, {2 + 1.5 * std::cos(angle), 2 + 1.5 * std::sin(angle), 0}));
    }
    normalize_repeatedly(state, square, imprints);
}
BENCHMARK(BM_KeepStar)->Arg(64)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// Two straight edges crossing inside both.
void BM_ProbeCrossingEdges(benchmark::State& state) {
    model::Model model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto line_edge = [&](const Point3& a, const Point3& b) {
        const auto d0 = edit.add_dart();
        const auto d1 = edit.add_dart();
        (void)edit.link(topology::Dim::Zero, d0, d1);
        (void)edit.add_vertex_with_origin({d0, a, {}}, topology::edit::EditOrigin::fresh());
        (void)edit.add_vertex_with_origin({d1, b, {}}, topology::edit::EditOrigin::fresh());
        const double length = geometry::distance(a, b);
        return edit.add_edge_with_origin({d0, geometry::dim3::Line{{a, (b - a) / length}, length}, {}},
                                         topology::edit::EditOrigin::fresh());
    };
    const auto a = line_edge({0, 0, 0}, {2, 0.5, 0});
    const auto b = line_edge({1, -1, 0}, {1.2, 1, 0});
    const builders::boolean::BooleanOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(builders::boolean::probe_edge_edge(model, {a, b}, options, 1e-4));
}
BENCHMARK(BM_ProbeCrossingEdges)->Unit(benchmark::kMicrosecond);

}  // namespace
