#include "builders/revolve/profile_revolve.h"

#include <array>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/revolve/revolve_angle.h"
#include "builders/revolve/revolved_support.h"
#include "builders/revolve/source_edge.h"
#include "builders/scaffold.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/rigid.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::revolve {
namespace {

using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::LoopDefinition;
namespace dim3 = geometry::dim3;

// One revolved face and the darts by which it is glued: to the previous
// face at the source's start, to the next at its end.
struct RevolvedFace {
    topology::FaceKey face;
    Dart first;
    Dart previous;
    Dart next;
    std::optional<Dart> start;
    std::optional<Dart> end;
};

// What one edge sweeps, computed before its face is built.
struct SweptEdge {
    const RevolvedSourceEdge* source = nullptr;
    RevolvedSupport support;
    double t0 = 0.0;
    double t1 = 0.0;
    EditOrigin k_start;
    EditOrigin k_end;
    EditOrigin k_edge;
};

bool runs_against_curve(const model::views::Edge& edge, const dim3::Curve& curve) {
    if (!curve.is<dim3::Circle>() && !curve.is<dim3::Ellipse>()) return false;
    const auto interval = edge.core().parameter_interval();
    return interval.end.value < interval.start.value;
}

SweptEdge swept_edge(const RevolvedSourceEdge& source, const geometry::Axis& axis) {
    const auto [t0, t1] = source.parameters();
    const auto edge = EditOrigin::from(source.edge);
    return {&source,
            revolved_support(source.curve, axis),
            t0,
            t1,
            source.start_vertex ? EditOrigin::from(*source.start_vertex) : edge,
            source.end_vertex ? EditOrigin::from(*source.end_vertex) : edge,
            edge};
}

// The four-sided face D0 .. D7: the source copy D0 -> D1, the end circle
// D2 -> D3, the turned copy D4 -> D5 (turned end back to turned start) and
// the start circle D6 -> D7. A circle or an arc runs forward from the dart
// its record is kept at, so each curve is kept at the dart where it
// starts: the turned copy at D5, the start circle at D7.
std::expected<RevolvedFace, RevolveError> add_partial_face(ModelEdit& edit, const SweptEdge& swept,
                                                           const geometry::Axis& axis, const geometry::Rigid& motion,
                                                           double angle) {
    auto sides = scaffold::polygon(edit, 4);
    if (!sides) return std::unexpected(RevolveError(std::move(sides.error())));
    const std::array D{(*sides)[0].first, (*sides)[0].second, (*sides)[1].first, (*sides)[1].second,
                       (*sides)[2].first, (*sides)[2].second, (*sides)[3].first, (*sides)[3].second};
    const auto& source = *swept.source;
    static_cast<void>(edit.add_vertex_with_origin({D[0], source.start, {}}, swept.k_start));
    static_cast<void>(edit.add_vertex_with_origin({D[2], source.end, {}}, swept.k_end));
    static_cast<void>(edit.add_vertex_with_origin({D[4], motion.apply(source.end), {}}, swept.k_end));
    static_cast<void>(edit.add_vertex_with_origin({D[6], motion.apply(source.start), {}}, swept.k_start));
    static_cast<void>(edit.add_edge_with_origin({D[0], source.curve, {}}, swept.k_start));
    static_cast<void>(
        edit.add_edge_with_origin({D[2], revolve_circle_curve(axis, source.end, angle), {}}, swept.k_end));
    static_cast<void>(edit.add_edge_with_origin({D[5], source.curve.moved(motion), {}}, swept.k_end));
    static_cast<void>(
        edit.add_edge_with_origin({D[7], revolve_circle_curve(axis, source.start, angle), {}}, swept.k_start));
    static_cast<void>(edit.add_profile_with_origin(D[0], swept.k_edge));

    const auto& support = swept.support;
    topology::PcurveMap pcurves;
    pcurves.emplace(D[0], straight_pcurve(support.map(swept.t0, 0.0), support.map(swept.t1, 0.0)));
    pcurves.emplace(D[2], support.swept(swept.t1, 0.0, angle));
    pcurves.emplace(D[4], straight_pcurve(support.map(swept.t1, angle), support.map(swept.t0, angle)));
    pcurves.emplace(D[6], support.swept(swept.t0, angle, 0.0));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(support.surface, D[0], {},
                                                                                 std::move(pcurves)),
                                                swept.k_edge);
    return RevolvedFace{face, D[0], D[7], D[2], D[0], D[5]};
}

// The band between the circles of the source's ends, joined by a cut: the
// start circle running against the axis direction, the end circle along
// it.
std::expected<RevolvedFace, RevolveError> add_full_face(ModelEdit& edit, const SweptEdge& swept,
                                                        const geometry::Axis& axis, double angle) {
    constexpr double whole = 2.0 * std::numbers::pi;
    auto start_loop = scaffold::polygon(edit, 1);
    if (!start_loop) return std::unexpected(RevolveError(std::move(start_loop.error())));
    auto end_loop = scaffold::polygon(edit, 1);
    if (!end_loop) return std::unexpected(RevolveError(std::move(end_loop.error())));
    const auto [p, p_back] = (*start_loop)[0];
    const auto [e, e_back] = (*end_loop)[0];
    const auto& source = *swept.source;
    static_cast<void>(edit.add_vertex_with_origin({p, source.start, {}}, swept.k_start));
    static_cast<void>(
        edit.add_edge_with_origin({p, revolve_circle_curve(axis, source.start, -whole), {}}, swept.k_start));
    static_cast<void>(edit.add_profile_with_origin(p, swept.k_start));
    static_cast<void>(edit.add_vertex_with_origin({e, source.end, {}}, swept.k_end));
    static_cast<void>(edit.add_edge_with_origin({e, revolve_circle_curve(axis, source.end, whole), {}}, swept.k_end));
    static_cast<void>(edit.add_profile_with_origin(e, swept.k_end));

    auto start_pcurve = swept.support.swept(swept.t0, angle, 0.0);
    auto end_pcurve = swept.support.swept(swept.t1, 0.0, angle);
    std::vector<LoopDefinition> boundary;
    if (const auto wraps = swept_period_axis(swept.support.surface, start_pcurve, end_pcurve)) {
        boundary = {LoopDefinition::wrapping(p, *wraps), LoopDefinition::wrapping(e, *wraps)};
    } else if (axis_distance(axis, source.start) >= axis_distance(axis, source.end)) {
        boundary = {LoopDefinition::outer(p), LoopDefinition::inner(e)};
    } else {
        // The outer loop goes first, as on every other face with a hole: the
        // face's seed, and the loop its holes hang from, is its first loop.
        boundary = {LoopDefinition::outer(e), LoopDefinition::inner(p)};
    }
    topology::PcurveMap pcurves;
    pcurves.emplace(p, std::move(start_pcurve));
    pcurves.emplace(e, std::move(end_pcurve));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_loops(swept.support.surface,
                                                                               std::move(boundary), std::move(pcurves)),
                                                swept.k_edge);
    if (auto cut = scaffold::cut_between_loops(edit, face, p, e); !cut) {
        return std::unexpected(RevolveError(std::move(cut.error())));
    }
    return RevolvedFace{face, p, p_back, e, std::nullopt, std::nullopt};
}

// Sews each face to the next, and the last to the first when `closed`.
std::expected<void, RevolveError> sew_ring(ModelEdit& edit, const std::vector<RevolvedFace>& faces, bool closed) {
    RevolvedSewBatch batch;
    for (std::size_t i = 0; i + 1 < faces.size(); ++i) {
        if (auto read = batch.add(edit.model(), faces[i].next, faces[i + 1].previous); !read) {
            return std::unexpected(read.error());
        }
    }
    if (closed && !faces.empty()) {
        if (auto read = batch.add(edit.model(), faces.front().previous, faces.back().next); !read) {
            return std::unexpected(read.error());
        }
    }
    return batch.sew(edit, true);
}

}  // namespace

std::expected<ProfileRevolution, RevolveError> add_revolved_profile_faces(ModelEdit& edit, Dart dart,
                                                                          const geometry::Axis& axis, bool closed,
                                                                          double angle) {
    const auto turn = revolve_turn(angle);
    if (!turn) return std::unexpected(turn.error());
    const auto& model = edit.model();
    VOREL_CHECK(model.profile_key(dart).has_value(), "profile dart must belong to a registered profile");
    std::vector<RevolvedSourceEdge> sources;
    for (const auto& edge : model::views::Profile(model, dart).edges()) {
        auto source = RevolvedSourceEdge::from_edge(model, edge);
        if (!source) return std::unexpected(source.error());
        // A circle or an ellipse covers the arc that runs forward from its
        // start; one walked against its curve is swept on the reversed
        // curve, so that its copies cover the same arc.
        if (runs_against_curve(edge, source->curve)) source->curve = source->curve.reversed();
        sources.push_back(std::move(*source));
    }
    const auto motion = turn_motion(axis, turn->angle);

    std::vector<RevolvedFace> faces;
    faces.reserve(sources.size());
    for (const auto& source : sources) {
        if (auto radii = validate_revolvable_radii(axis, source); !radii) return std::unexpected(radii.error());
        const auto swept = swept_edge(source, axis);
        auto face = turn->full ? add_full_face(edit, swept, axis, turn->angle)
                               : add_partial_face(edit, swept, axis, motion, turn->angle);
        if (!face) return std::unexpected(face.error());
        faces.push_back(*face);
    }
    if (auto sewn = sew_ring(edit, faces, closed); !sewn) return std::unexpected(sewn.error());

    ProfileRevolution result{{}, {}, {}, faces.empty() ? dart : faces.front().first};
    for (const auto& face : faces) {
        result.faces.push_back(face.face);
        if (face.start) result.start_darts.push_back(*face.start);
        if (face.end) result.end_darts.push_back(*face.end);
    }
    return result;
}

}  // namespace vorel::builders::revolve
