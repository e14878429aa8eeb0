// Edge sections on the swept path, where the blend surface is fitted through
// sections solved along the edge: a round between two NURBS walls of a
// loft, and a round between a cylinder and a tilted plane that cuts it. A
// box edge's round (a closed form) is the reference.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <expected>
#include <numbers>
#include <optional>
#include <vector>

#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "boolean/solid_boolean.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/model.h"
#include "model/views/edge_core.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"

namespace {

using namespace vorel;
using builders::blend::BlendKind;
using geometry::Point3;
using geometry::dim3::Frame;

// The first edge of `model` whose two ends lie at `a` and `b` (within
// 1e-9), or whose faces pass `faces_match` when no ends are given.
template <class Predicate>
std::optional<topology::EdgeKey> edge_where(const model::Model& model, Predicate matches) {
    for (const auto& [key, edge] : model.edges()) {
        const auto piece = model::views::EdgeCore(model, key, edge.dart).classify().core().trimmed_curve();
        if (matches(key, piece)) return key;
    }
    return std::nullopt;
}

bool near(const Point3& a, const Point3& b) { return geometry::distance(a, b) < 1e-9; }

// Solves the round of `edge` of `model` once per iteration.
void solve_round(benchmark::State& state, const model::Model& model, std::optional<topology::EdgeKey> edge,
                 double radius) {
    if (!edge) {
        state.SkipWithError("no such edge");
        return;
    }
    const auto network = builders::blend::network::capture(model, std::vector{*edge}, {});
    if (!network) {
        state.SkipWithError(network.error().display().c_str());
        return;
    }
    std::optional<builders::blend::section::edge_section::EdgeSection> last;
    for (auto _ : state) {
        auto section = builders::blend::section::edge_section::solve_section(model, network->edges.front(),
                                                                             BlendKind::Round, radius);
        if (!section) {
            state.SkipWithError(section.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(section);
        last = std::move(section).value();
    }
    // Which construction ran, and for a swept one its spans along the edge.
    state.counters["shape"] = last->shape.tag();
    if (const auto* surface = last->surface.get_if<geometry::dim3::nurbs::NurbsSurface>())
        state.counters["spans"] = static_cast<double>(surface->control_points().nu() - 1) / 5.0;
}

// A quarter disc of radius 2 bounded by a rational arc, lofted one unit up:
// every wall is a NURBS surface. The vertical edge at (2, 0, 0) lies
// between the flat wall over y = 0 and the round wall over the arc.
void BM_SweptRoundBetweenNurbsWalls(benchmark::State& state) {
    namespace nurbs = geometry::dim3::nurbs;
    const auto quarter_disc = [](double z) {
        const std::vector<Point3> points{{2, 0, z}, {2, 2, z}, {0, 2, z}};
        const std::vector<double> weights{1.0, std::sqrt(0.5), 1.0};
        auto arc = *nurbs::NurbsCurve::create(2, *nurbs::ControlPolygon::from_cartesian(points, weights),
                                              *nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
        model::Model edge_model;
        const auto key = edge_model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, builders::EdgeCreationError> {
                return builders::edges::add_edge_edit(edit, {2, 0, z}, {0, 2, z}, arc);
            });
        const std::vector<model::views::Shape<model::views::EdgeTag>> edges{{std::move(edge_model), *key},
                                                                            *modeling::line_with({0, 2, z}, {0, 0, z}),
                                                                            *modeling::line_with({0, 0, z}, {2, 0, z})};
        return *modeling::from_profile_with(*modeling::profile_from_edges_with(edges));
    };
    const std::array<model::views::Shape<model::views::FaceTag>, 2> faces{quarter_disc(0.0), quarter_disc(1.0)};
    auto lofted = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(faces, std::nullopt);
    if (!lofted) {
        state.SkipWithError(lofted.error().display().c_str());
        return;
    }
    const auto edge = edge_where(lofted->model, [&](topology::EdgeKey, const geometry::dim3::TrimmedCurve& piece) {
        const Point3 a = piece.curve.point_at(piece.interval.start.value);
        const Point3 b = piece.curve.point_at(piece.interval.end.value);
        return (near(a, {2, 0, 0}) && near(b, {2, 0, 1})) || (near(a, {2, 0, 1}) && near(b, {2, 0, 0}));
    });
    solve_round(state, lofted->model, edge, 0.3);
}
BENCHMARK(BM_SweptRoundBetweenNurbsWalls)->Unit(benchmark::kMillisecond);

// A cylinder of radius 1 and height 3 cut below a plane tilted by 30 degrees
// about x through (0, 0, 2); the edge where the plane meets the wall.
void BM_SweptRoundBetweenCylinderAndTiltedPlane(benchmark::State& state) {
    const double tilt = std::numbers::pi / 6.0;
    auto cylinder = *modeling::cylinder_at_with(Frame::xyz(), 1.0, 3.0);
    model::Model model = std::move(cylinder.model);
    const Point3 origin{-2.0, -2.0 * std::cos(tilt), 2.0 - 2.0 * std::sin(tilt)};
    const auto block = *modeling::block_at_with(Frame::from_xy(origin, {1, 0, 0}, {0, std::cos(tilt), std::sin(tilt)}),
                                                4.0, 4.0, 4.0);
    const auto* attr = block.model.solids().get(block.key);
    (void)model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(model::views::Solid(block.model, block.key, attr->outer_shell));
        });
    std::vector<topology::SolidKey> tools;
    for (const auto& [key, solid] : model.solids()) {
        if (key != cylinder.key) tools.push_back(key);
    }
    const auto cut = builders::boolean::operations::boolean(model, cylinder.key, tools,
                                                            builders::boolean::BooleanOperation::Cut, {});
    if (!cut) {
        state.SkipWithError(cut.error().display().c_str());
        return;
    }
    // The longest edge on the tilted plane (its points climb with y).
    std::optional<topology::EdgeKey> longest;
    double length = 0.0;
    (void)edge_where(model, [&](topology::EdgeKey key, const geometry::dim3::TrimmedCurve& piece) {
        const Point3 middle = piece.curve.point_at(0.5 * (piece.interval.start.value + piece.interval.end.value));
        const bool on_plane = std::abs(middle.z - (2.0 + std::tan(tilt) * middle.y)) < 1e-6;
        const double piece_length = piece.length();
        if (on_plane && piece_length > length) {
            length = piece_length;
            longest = key;
        }
        return false;
    });
    solve_round(state, model, longest, 0.2);
}
BENCHMARK(BM_SweptRoundBetweenCylinderAndTiltedPlane)->Unit(benchmark::kMillisecond);

// The closed form: a box edge's round, a cylinder between two planes.
void BM_PlanarRoundOfABoxEdge(benchmark::State& state) {
    const auto block = *modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0);
    const auto edge = edge_where(block.model, [](topology::EdgeKey, const geometry::dim3::TrimmedCurve& piece) {
        const Point3 a = piece.curve.point_at(piece.interval.start.value);
        const Point3 b = piece.curve.point_at(piece.interval.end.value);
        return (near(a, {0, 0, 0}) && near(b, {1, 0, 0})) || (near(a, {1, 0, 0}) && near(b, {0, 0, 0}));
    });
    solve_round(state, block.model, edge, 0.2);
}
BENCHMARK(BM_PlanarRoundOfABoxEdge)->Unit(benchmark::kMicrosecond);

}  // namespace
