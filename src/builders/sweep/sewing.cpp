#include "builders/sweep/sewing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/tolerance.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::sweep {
namespace {

using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::VertexKey;
namespace tolerance = geometry::tolerance;

// The registered edge on the 1-cell of `dart`, read through a classified
// view from it.
std::optional<topology::EdgeKey> edge_at(const model::Model& model, Dart dart) {
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    if (!key || !model.contains(*key)) return std::nullopt;
    return model::views::EdgeCore(model, *key, dart).classify().core().key();
}

std::optional<VertexKey> vertex_at(const model::Model& model, Dart dart) {
    const auto key = model.get_key<model::Cell0>(model.topology().cell_representative(dart, Dim::Zero));
    if (!key || !model.contains(*key)) return std::nullopt;
    return key;
}

// True when the 0-cell of `dart` has no vertex but is recorded as a cell of
// an edge: the one point of a closed edge without vertex.
bool is_edge_owned_point(const model::Model& model, Dart dart) {
    if (vertex_at(model, dart)) return false;
    const auto& records = model.embedding().cells[0];
    for (const Dart walked : model.topology().cell(dart, Dim::Zero)) {
        const auto found = records.find(walked);
        if (found != records.end() && std::holds_alternative<topology::EdgeKey>(found->second.key)) return true;
    }
    return false;
}

// The point a quarter along the edge of `dart`, read from it.
std::optional<geometry::Point3> quarter_point(const model::Model& model, Dart dart) {
    const auto edge = edge_at(model, dart);
    if (!edge) return std::nullopt;
    const auto piece = model::views::EdgeCore(model, *edge, dart).trimmed_curve();
    return piece.curve.point_at(piece.interval.at({0.25}).value);
}

// Of the two darts `e` and `alpha_0(e)` of a cap edge that closes at the
// wall's closed edge, the one that runs the way the wall dart `d` runs: the
// one whose quarter point lies nearer the wall's.
Dart same_way(const model::Model& model, Dart d, Dart e) {
    const Dart other = model.topology().alpha(Dim::Zero, e);
    const auto wall = quarter_point(model, d);
    const auto forward = quarter_point(model, e);
    const auto backward = quarter_point(model, other);
    if (!wall || !forward || !backward) return e;
    return (*forward - *wall).length_squared() <= (*backward - *wall).length_squared() ? e : other;
}

// Of several cap darts between the wall dart `d`'s two end points (a loop
// of two edges joins the same two points twice), the one whose quarter
// point lies nearest the wall's.
Dart nearest_along(const model::Model& model, Dart d, const std::vector<Dart>& matches) {
    const auto wall = quarter_point(model, d);
    if (!wall) return matches.front();
    const auto distance = [&](Dart e) {
        const auto point = quarter_point(model, e);
        return point ? (*point - *wall).length_squared() : std::numeric_limits<double>::infinity();
    };
    return *std::ranges::min_element(matches, {}, distance);
}

// The dart of `cap`'s loops that runs from `p` to `q` as the wall dart `d`
// does: a dart from p, or the alpha_0 image of a dart from q. Where the edge
// closes (p and q one point) the end points cannot tell the two darts
// apart, and the direction decides; where two cap edges join p and q, the
// points between the ends do.
std::optional<Dart> matching_cap_dart(const model::Model& model, topology::FaceKey cap, Dart d,
                                      const geometry::Point3& p, const geometry::Point3& q, double squared_tolerance) {
    const auto& map = model.topology();
    const auto near = [&](const geometry::Point3& a, const geometry::Point3& b) {
        return (a - b).length_squared() <= squared_tolerance;
    };
    std::vector<Dart> matches;
    for (const auto& loop : model::views::Face(model, cap, false).loops()) {
        for (const Dart e : loop.darts()) {
            const Dart other = map.alpha(Dim::Zero, e);
            const auto a = model.point_at_dart(e);
            const auto b = model.point_at_dart(other);
            if (!a || !b) continue;
            const bool forward = near(*a, p) && near(*b, q);
            const bool backward = near(*a, q) && near(*b, p);
            if (forward && backward) return same_way(model, d, e);
            if (forward) matches.push_back(e);
            if (backward) matches.push_back(other);
        }
    }
    if (matches.size() <= 1) return matches.empty() ? std::nullopt : std::optional<Dart>(matches.front());
    return nearest_along(model, d, matches);
}

}  // namespace

double match_tolerance(double size) {
    const double scaled = tolerance::length * size;
    return std::max(tolerance::squared_length, scaled * scaled);
}

std::expected<void, SweepError> sew_edges(ModelEdit& edit, Dart first, Dart second) {
    auto& model = edit.model();
    const auto& map = model.topology();
    const auto first_edge = edge_at(model, first);
    if (!first_edge) return std::unexpected(SweepError::DartWithoutEdge{first});
    const auto second_edge = edge_at(model, second);
    if (!second_edge) return std::unexpected(SweepError::DartWithoutEdge{second});

    std::array<std::pair<VertexKey, VertexKey>, 2> pairs{};
    std::size_t pair_count = 0;
    const std::array<std::pair<Dart, Dart>, 2> ends{
        {{first, second}, {map.alpha(Dim::Zero, first), map.alpha(Dim::Zero, second)}}};
    for (const auto& [a, b] : ends) {
        const auto va = vertex_at(model, a);
        const auto vb = vertex_at(model, b);
        if (va && vb) pairs[pair_count++] = {*va, *vb};
    }
    const bool repair_owner = is_edge_owned_point(model, first) || is_edge_owned_point(model, second);

    if (!edit.sew(Dim::Two, first, second)) return std::unexpected(SweepError::SewFailed{first, second, Dim::Two});
    if (*first_edge != *second_edge) {
        edit.merge_edges_into(*first_edge, *second_edge);
        if (repair_owner) {
            // The merge left the removed edge's record on the joined point
            // beside any other: the point goes to a vertex that the sew
            // brought to it, else to the surviving edge alone.
            model.disown_cell(first);
            if (!vertex_at(model, first)) {
                edit.own_cell(Dim::Zero, map.cell_representative(first, Dim::Zero),
                              topology::embedding::EntityOwner::edge(*first_edge));
            }
        }
    }
    std::unordered_set<VertexKey> merged;
    for (std::size_t i = 0; i < pair_count; ++i) {
        const auto [survivor, removed] = pairs[i];
        if (survivor == removed || merged.contains(removed)) continue;
        edit.merge_vertices_into(survivor, removed);
        merged.insert(removed);
    }
    return {};
}

std::expected<void, SweepError> sew_cap(ModelEdit& edit, topology::FaceKey cap, std::span<const LoopWalls> walls,
                                        int end, double squared_tolerance) {
    for (const auto& loop : walls) {
        for (const auto& wall : loop) {
            if (!wall) continue;
            const auto& model = edit.model();
            const Dart d = end == 0 ? wall->bottom : wall->top;
            const auto p = model.point_at_dart(d);
            const auto q = model.point_at_dart(model.topology().alpha(Dim::Zero, d));
            if (!p || !q) return std::unexpected(SweepError::DartWithoutEdge{d});
            const auto match = matching_cap_dart(model, cap, d, *p, *q, squared_tolerance);
            if (!match) return std::unexpected(SweepError::DartWithoutEdge{d});
            if (auto sewn = sew_edges(edit, d, *match); !sewn) return std::unexpected(sewn.error());
        }
    }
    return {};
}

}  // namespace vorel::builders::sweep
