/*
 * Builds the face that one edge sweeps about an axis, inside an edit that the caller has open. The
 * entry point checks the key, the source edge and the angle while the model is still untouched,
 * then sends a partial turn to a four-sided face and a whole turn to one of three builders, chosen
 * by where the edge's ends lie. The builders work on the darts of the source edge, linking them
 * into the new boundary or, for a closed edge, deleting them. They register the vertex, edge and
 * profile records and the pcurves first and the face after them, since sewing, cutting between
 * loops and owning a closed cell need a finished face. The entry point then reads the first and
 * last edge off the result.
 */
#include "builders/revolve/edge_revolve.h"

#include <array>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/revolve/revolve_angle.h"
#include "builders/revolve/revolved_support.h"
#include "builders/revolve/source_edge.h"
#include "builders/scaffold.h"
#include "builders/sheets.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/tolerance.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::revolve {
namespace {

using geometry::Point2;
using geometry::dim2::Axis2;
using geometry::dim2::DomainSide;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
using topology::LoopDefinition;
namespace dim3 = geometry::dim3;
namespace tolerance = geometry::tolerance;

// Serves both as the sweep of a full circle and, in the pole face, as the angle coordinate of the
// side that meets the side at angle 0.
constexpr double whole_turn = 2.0 * std::numbers::pi;

using Revolution = std::expected<FaceKey, RevolveError>;

// The origin for what an end of the edge sweeps: the end's vertex where it has one, else the edge
// itself, so that the new records have a source in either case.
EditOrigin vertex_or_edge(const std::optional<topology::VertexKey>& vertex, topology::EdgeKey edge) {
    return vertex ? EditOrigin::from(*vertex) : EditOrigin::from(edge);
}

// A profile on the wire of `dart` unless it has one.
void ensure_profile(ModelEdit& edit, Dart dart, const EditOrigin& origin) {
    if (!edit.model().profile_key(dart)) static_cast<void>(edit.add_profile_with_origin(dart, origin));
}

// A closed edge (its two darts linked to each other along alpha1) opened
// at its point into an edge between two vertices at that point, so that
// the face's sides can join its ends. False for an open edge.
std::expected<bool, RevolveError> open_closed_edge(ModelEdit& edit, const RevolvedSourceEdge& source) {
    const Dart d = source.dart;
    const auto& map = edit.model().topology();
    const Dart partner = map.alpha(Dim::Zero, d);
    // A dart free along alpha0 is its own partner, so it is ruled out first; otherwise the edge is
    // closed exactly when alpha0 and alpha1 lead from `d` to the same dart.
    if (partner == d || map.alpha(Dim::One, d) != partner) return false;
    if (!source.start_vertex) edit.model().disown_cell(d);
    // alpha1 is an involution, so this one unlink frees `partner` as well as `d`.
    if (auto freed = edit.unlink(Dim::One, d); !freed) return std::unexpected(RevolveError(freed.error()));
    const auto origin = EditOrigin::from(source.edge);
    // The two darts no longer share a vertex, so the ends are asked one by one and given one where
    // it is missing. Both lie at `source.start`, since a closed edge ends where it starts.
    for (const Dart end : {d, partner}) {
        if (!sheets::vertex_at(edit.model(), end)) {
            static_cast<void>(edit.add_vertex_with_origin({end, source.start, {}}, origin));
        }
    }
    // The caller keeps this answer, because the two circles swept from an opened edge coincide and
    // have to be sewn at the end.
    return true;
}

// Closes a loop of four edges from the source edge's two darts and six new ones. Walked from `d`,
// it goes along the source edge to `partner`, along the end's circle from D[0] to D[1], back along
// the turned copy from D[2] to D[3], and back along the start's circle from D[4] to D[5], which
// joins `d` again.
Revolution add_partial_face(ModelEdit& edit, const RevolvedSourceEdge& source, const geometry::Axis& axis,
                            double angle) {
    // Runs ahead of the opening, so an edge with unsuitable radii is turned down before the edit
    // has changed anything.
    if (auto radii = validate_revolvable_radii(axis, source); !radii) return std::unexpected(radii.error());
    // Has to come before the links below: in a closed edge `d` and `partner` hold each other along
    // alpha1, the very links that D[5] and D[0] take.
    const auto opened = open_closed_edge(edit, source);
    if (!opened) return std::unexpected(opened.error());
    const auto motion = turn_motion(axis, angle);
    const auto [t0, t1] = source.parameters();
    const Dart d = source.dart;
    const Dart partner = edit.model().topology().alpha(Dim::Zero, d);
    // D1 .. D6 at indices 0 .. 5; the boundary runs d, D1, D3, D5.
    static constexpr std::array<scaffold::Link, 5> links{
        {{Dim::Zero, 0, 1}, {Dim::Zero, 2, 3}, {Dim::Zero, 4, 5}, {Dim::One, 1, 2}, {Dim::One, 3, 4}}};
    // These links make the three new edges and the two corners at the turned points. The two
    // corners on the source edge are linked separately, as `partner` and `d` are not among the new
    // darts.
    auto darts = scaffold::linked_darts(edit, 6, links);
    if (!darts) return std::unexpected(RevolveError(std::move(darts.error())));
    const auto& D = *darts;
    if (auto linked = edit.link(Dim::One, partner, D[0]); !linked) return std::unexpected(RevolveError(linked.error()));
    if (auto linked = edit.link(Dim::One, D[5], d); !linked) return std::unexpected(RevolveError(linked.error()));

    const auto k_start = vertex_or_edge(source.start_vertex, source.edge);
    const auto k_end = vertex_or_edge(source.end_vertex, source.edge);
    const auto k_edge = EditOrigin::from(source.edge);
    // D[1] shares its corner with D[2], and D[3] with D[4], so two new vertices are enough; the
    // other two corners lie at the ends of the source edge.
    static_cast<void>(edit.add_vertex_with_origin({D[1], motion.apply(source.end), {}}, k_end));
    static_cast<void>(edit.add_vertex_with_origin({D[3], motion.apply(source.start), {}}, k_start));
    static_cast<void>(edit.add_edge_with_origin({D[0], revolve_circle_curve(axis, source.end, angle), {}}, k_end));
    // Seeded on D[3], the turned start, because the moved curve still runs from start to end while
    // the loop walks this side from D[2] to D[3]. The start's circle is seeded on D[5] for the
    // same reason.
    static_cast<void>(edit.add_edge_with_origin({D[3], source.curve.moved(motion), {}}, k_edge));
    static_cast<void>(edit.add_edge_with_origin({D[5], revolve_circle_curve(axis, source.start, angle), {}}, k_start));

    topology::PcurveMap pcurves;
    // Points here are (curve parameter, angle), and the four pieces follow the loop rather than
    // the edges' own curves. With t0 = 0, t1 = 2 and an angle of 1, they run (0,0) to (2,0) to
    // (2,1) to (0,1) and back to (0,0), so neighbouring pieces meet at their ends.
    pcurves.emplace(d, straight_pcurve({t0, 0.0}, {t1, 0.0}));
    pcurves.emplace(D[0], straight_pcurve({t1, 0.0}, {t1, angle}));
    pcurves.emplace(D[2], straight_pcurve({t1, angle}, {t0, angle}));
    pcurves.emplace(D[4], straight_pcurve({t0, angle}, {t0, 0.0}));
    ensure_profile(edit, d, k_edge);
    const dim3::Surface surface = dim3::SurfaceOfRevolution{source.curve, axis};
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(surface, d, {}, std::move(pcurves)),
                                                k_edge);
    // The circles of a closed edge's two ends are one circle: one seam.
    if (*opened) {
        // D[0] and D[5] both stand at the unturned point, so pairing them joins the two circles in
        // the same direction; pairing D[0] with D[4] would set the unturned point against the
        // turned one.
        if (auto sewn = sew_revolved_alpha2_edges(edit, D[0], D[5], D[5], D[0]); !sewn) {
            return std::unexpected(sewn.error());
        }
    }
    return face;
}

// A closed edge without vertex, consumed into a face without boundary.
Revolution add_closed_edge_face(ModelEdit& edit, const RevolvedSourceEdge& source, const geometry::Axis& axis) {
    const dim3::Surface surface = dim3::SurfaceOfRevolution{source.curve, axis};
    // A collapsed row in U is a curve parameter at which the whole circle shrinks to a point,
    // which means that the curve meets the axis there.
    if (!surface.degenerate_rows(Axis2::U).empty()) return std::unexpected(RevolveError::EdgeOnAxis{source.edge});
    // The caller sends every edge here whose two end vertices compare equal, which covers a closed
    // edge with one vertex as well as one with none.
    if (source.start_vertex) return std::unexpected(RevolveError::CornerOnFullTurn{source.edge});
    const auto& model = edit.model();
    const auto& map = model.topology();
    const Dart d = source.dart;
    const auto key = sheets::edge_at(model, d);
    if (!key) return std::unexpected(RevolveError::MissingEdge{source.edge});
    // Read while the alpha0 link still stands; after the unlink below, alpha0 of `d` would give
    // `d` itself and the second dart would be lost.
    const Dart partner = map.alpha(Dim::Zero, d);
    const auto is_free = [&](Dim dim, Dart dart) { return map.alpha(dim, dart) == dart; };
    // Both darts are about to be deleted, so nothing else may hang on them: they must be free
    // along alpha2 and alpha3, be linked to each other along alpha0 and alpha1, and bound no face.
    const bool isolated = is_free(Dim::Two, d) && is_free(Dim::Three, d) && is_free(Dim::Two, partner) &&
                          is_free(Dim::Three, partner) && d != partner && map.alpha(Dim::One, d) == partner &&
                          model::views::EdgeCore(model, *key, d).faces().empty();
    if (!isolated) return std::unexpected(RevolveError::EdgeNotIsolated{source.edge});

    // The order matters: the records go while the darts can still be looked up, then the links,
    // and last the darts, which must be isolated to be removed.
    if (const auto profile = model.profile_key(d)) edit.remove_profile(*profile);
    VOREL_CHECK(edit.remove_edge(*key).has_value(), "validated source edge should remain registered");
    if (auto freed = edit.unlink(Dim::Zero, d); !freed) return std::unexpected(RevolveError(freed.error()));
    if (auto freed = edit.unlink(Dim::One, d); !freed) return std::unexpected(RevolveError(freed.error()));
    const std::array removed{d, partner};
    // The result can be dropped because neither `d` nor `partner` is used again; the closed cell
    // below brings its own seed.
    static_cast<void>(edit.remove_isolated_darts(removed));

    auto cell = scaffold::add_closed_face_cell(edit, surface);
    if (!cell) return std::unexpected(RevolveError::ClosedFaceCellFailed{std::move(cell.error())});
    const auto face = edit.add_face_with_origin(topology::FaceAttr::closed(surface, cell->seed),
                                                EditOrigin::from(source.edge));
    // Needs the face's key, so it can only follow the registration of the face.
    cell->own(edit, face);
    return face;
}

// An edge from the axis back to it, whose sides become one seam.
Revolution add_pole_face(ModelEdit& edit, const RevolvedSourceEdge& source, const geometry::Axis& axis) {
    const dim3::Surface surface = dim3::SurfaceOfRevolution{source.curve, axis};
    if (auto consumable = validate_consumable_source_edge(edit, source); !consumable) {
        return std::unexpected(consumable.error());
    }
    const auto [t0, t1] = source.parameters();
    // With both ends on the axis, the middle tells an edge that runs along the axis from one that
    // bulges away from it. A half circle from pole to pole with parameters 0 to pi is tested at
    // pi/2, a full radius off the axis, and passes.
    if (is_on_axis(axis, source.curve.point_at((t0 + t1) / 2.0))) {
        return std::unexpected(RevolveError::EdgeOnAxis{source.edge});
    }
    const Dart d = source.dart;
    const Dart partner = edit.model().topology().alpha(Dim::Zero, d);
    // `back` and `seam` form a second side between the same two poles: the loop runs from `d` to
    // `partner`, then from `back` at the end to `seam` at the start, and so to `d` again.
    const Dart back = edit.add_dart();
    const Dart seam = edit.add_dart();
    for (const auto& [dim, a, b] :
         {std::tuple{Dim::Zero, seam, back}, std::tuple{Dim::One, partner, back}, std::tuple{Dim::One, seam, d}}) {
        if (auto linked = edit.link(dim, a, b); !linked) return std::unexpected(RevolveError(linked.error()));
    }
    const auto k_edge = EditOrigin::from(source.edge);
    // A whole turn brings the curve back onto itself, so the second side takes the source curve
    // unmoved, seeded on `seam` because that dart stands at the curve's start.
    static_cast<void>(edit.add_edge_with_origin({seam, source.curve, {}}, k_edge));
    ensure_profile(edit, d, k_edge);
    topology::PcurveMap pcurves;
    // Only the sides at angle 0 and at a whole turn have pcurves. The sides at t0 and t1 collapse
    // into the poles and have no edge.
    pcurves.emplace(d, straight_pcurve({t0, 0.0}, {t1, 0.0}));
    pcurves.emplace(back, straight_pcurve({t1, whole_turn}, {t0, whole_turn}));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(surface, d, {}, std::move(pcurves)),
                                                k_edge);
    if (auto sewn = sew_revolved_alpha2_edges(edit, d, seam, d, seam); !sewn) return std::unexpected(sewn.error());
    return face;
}

// One loop of the circle faces: its dart and the curve parameter of its
// point.
struct CircleLoop {
    Dart dart;
    double t = 0.0;
};

// The boundary of a face bounded by one circle, the other end of the edge
// at the axis: a capping loop when the loop wraps and the pole end lies on
// a collapsed row of the support beyond it, else an outer loop.
LoopDefinition one_circle_boundary(const RevolvedSupport& support, const CircleLoop& loop, double pole_t,
                                   const geometry::dim2::TrimmedCurve2& pcurve) {
    // With a single circle, its pcurve stands in for both arguments. No axis means that the circle
    // closes within the parameter plane, as on a flat support, and so encloses the face as a plain
    // outer loop.
    const auto axis = swept_period_axis(support.surface, pcurve, pcurve);
    if (!axis) return LoopDefinition::outer(loop.dart);
    const Axis2 other = *axis == Axis2::U ? Axis2::V : Axis2::U;
    const auto coordinate = [&](const Point2& p) { return other == Axis2::U ? p.x : p.y; };
    // `h` is the circle's position across the direction it wraps, and `g` is that of the end on
    // the axis.
    const double h = coordinate(support.map(loop.t, 0.0));
    const double g = coordinate(support.map(pole_t, 0.0));
    std::optional<double> nearest;
    for (const double row : support.surface.degenerate_rows(other)) {
        // Keeps the rows on the pole's side of the circle and takes the nearest. With h = 0, g = 2
        // and collapsed rows at -2 and 2, the row at -2 is skipped and 2 matches `g`, giving a cap
        // on the high side. Were there also a row at 1, it would be nearer, miss `g`, and the loop
        // would be an outer one.
        const bool beyond = h <= g ? row > h : row < h;
        if (beyond && (!nearest || std::fabs(row - h) < std::fabs(*nearest - h))) nearest = row;
    }
    if (nearest && std::fabs(*nearest - g) <= tolerance::length) {
        return LoopDefinition::capping(loop.dart, *axis, h <= g ? DomainSide::High : DomainSide::Low);
    }
    return LoopDefinition::outer(loop.dart);
}

// An edge with at least one end off the axis, consumed into a face bounded
// by the circles those ends trace: the farther one running about the axis
// direction, the nearer one against it.
Revolution add_full_revolved_open_edge_face(ModelEdit& edit, const RevolvedSourceEdge& source,
                                            const geometry::Axis& axis) {
    const auto [t0, t1] = source.parameters();
    const auto support = revolved_support(source.curve, axis);
    // Has to pass before any record is removed, as the checks on the removals below take its
    // success for granted.
    if (auto consumable = validate_consumable_source_edge(edit, source); !consumable) {
        return std::unexpected(consumable.error());
    }
    const double ds = axis_distance(axis, source.start);
    const double de = axis_distance(axis, source.end);
    const bool start_off = ds > tolerance::length;
    const bool two = start_off && de > tolerance::length;
    // The source darts become the circle of this end: the start if it is off the axis, else the
    // end. An edge with both ends on the axis has already gone to the pole face.
    const auto& first_point = start_off ? source.start : source.end;
    // With distances 1 at the start and 3 at the end, the start's circle is the nearer one and
    // gets minus a whole turn, the end's a whole one. On a tie the start counts as the farther;
    // the second angle and the choice of `far` and `near` below must break ties in the same way,
    // or the circles would disagree with their pcurves.
    const double first_angle = two && ds < de ? -whole_turn : whole_turn;

    const Dart d = source.dart;
    const Dart partner = edit.model().topology().alpha(Dim::Zero, d);
    if (const auto profile = edit.model().profile_key(d)) edit.remove_profile(*profile);
    VOREL_CHECK(edit.remove_edge(source.edge).has_value(), "validated source edge should remain registered");
    for (const auto& vertex : {source.start_vertex, source.end_vertex}) {
        if (!vertex || !edit.model().contains(*vertex)) continue;
        VOREL_CHECK(edit.remove_vertex(*vertex).has_value(), "validated source vertex should remain registered");
    }
    // Already partners along alpha0, the two darts become a closed loop of one edge here. The old
    // edge, vertices and profile are gone by now, so that the circle's records can take their
    // place.
    if (auto linked = edit.link(Dim::One, d, partner); !linked) return std::unexpected(RevolveError(linked.error()));
    const auto k_edge = EditOrigin::from(source.edge);
    static_cast<void>(edit.add_vertex_with_origin({d, first_point, {}}, k_edge));
    static_cast<void>(edit.add_edge_with_origin({d, revolve_circle_curve(axis, first_point, first_angle), {}}, k_edge));
    static_cast<void>(edit.add_profile_with_origin(d, k_edge));

    topology::PcurveMap pcurves;
    std::vector<LoopDefinition> boundary;
    if (!two) {
        const CircleLoop only{d, start_off ? t0 : t1};
        auto pcurve = support.swept(only.t, 0.0, whole_turn);
        // Must read the pcurve before the next line moves it into the map.
        boundary.push_back(one_circle_boundary(support, only, start_off ? t1 : t0, pcurve));
        pcurves.emplace(d, std::move(pcurve));
        return edit.add_face_with_origin(topology::FaceAttr::with_loops(support.surface, std::move(boundary),
                                                                        std::move(pcurves)),
                                         k_edge);
    }
    const double second_angle = de <= ds ? -whole_turn : whole_turn;
    auto end_loop = add_closed_revolve_boundary_loop(edit, vertex_or_edge(source.end_vertex, source.edge), source.end,
                                                     revolve_circle_curve(axis, source.end, second_angle));
    if (!end_loop) return std::unexpected(RevolveError(std::move(end_loop.error())));
    const CircleLoop start{d, t0};
    const CircleLoop end{*end_loop, t1};
    const auto& far = ds >= de ? start : end;
    const auto& near = ds >= de ? end : start;
    auto far_pcurve = support.swept(far.t, 0.0, whole_turn);
    // Runs from a whole turn down to 0, to match the negative angle of the nearer circle's curve.
    auto near_pcurve = support.swept(near.t, whole_turn, 0.0);
    // If both circles go round a period of the support, as on a cylinder, neither encloses the
    // other and both are wrapping loops. Otherwise the face is a flat ring, with the farther
    // circle outside and the nearer one as its hole.
    if (const auto wraps = swept_period_axis(support.surface, far_pcurve, near_pcurve)) {
        boundary = {LoopDefinition::wrapping(far.dart, *wraps), LoopDefinition::wrapping(near.dart, *wraps)};
    } else {
        boundary = {LoopDefinition::outer(far.dart), LoopDefinition::inner(near.dart)};
    }
    pcurves.emplace(far.dart, std::move(far_pcurve));
    pcurves.emplace(near.dart, std::move(near_pcurve));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_loops(support.surface, std::move(boundary),
                                                                               std::move(pcurves)),
                                                k_edge);
    // The two circles come from separate pairs of darts with no link between them; this cut is
    // what connects them.
    if (auto cut = scaffold::cut_between_loops(edit, face, far.dart, near.dart); !cut) {
        return std::unexpected(RevolveError(std::move(cut.error())));
    }
    return face;
}

// The order of the tests carries meaning: two absent vertices compare equal, so closed edges leave
// first, then those with both ends on the axis, and the last builder can count on an end off it.
Revolution add_full_turn_face(ModelEdit& edit, const RevolvedSourceEdge& source, const geometry::Axis& axis) {
    if (source.start_vertex == source.end_vertex) return add_closed_edge_face(edit, source, axis);
    if (is_on_axis(axis, source.start) && is_on_axis(axis, source.end)) return add_pole_face(edit, source, axis);
    return add_full_revolved_open_edge_face(edit, source, axis);
}

}  // namespace

std::expected<EdgeRevolution, RevolveError> add_revolved_edge_edit(ModelEdit& edit, topology::EdgeKey edge,
                                                                   const geometry::Axis& axis, double angle) {
    const auto& model = edit.model();
    if (!model.contains(edge)) return std::unexpected(RevolveError::MissingEdge{edge});
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto view = model::views::EdgeCore(model, edge, attr->dart).classify();
    auto source = RevolvedSourceEdge::from_edge(model, view);
    if (!source) return std::unexpected(source.error());
    const auto turn = revolve_turn(angle);
    if (!turn) return std::unexpected(turn.error());

    // The whole-turn builders do not receive the angle, so its sign has no effect on their result.
    auto face = turn->full ? add_full_turn_face(edit, *source, axis)
                           : add_partial_face(edit, *source, axis, turn->angle);
    if (!face) return std::unexpected(face.error());
    EdgeRevolution result{*face, topology::EdgeKey::null(), topology::EdgeKey::null()};
    // Read from the model after the build, as sewing and cutting may have changed which edges the
    // face has. Without edges both keys stay null; with a single one they are equal.
    const auto edges = model::views::Face(edit.model(), *face, false).edges();
    if (!edges.empty()) {
        result.first_edge = edges.front().core().key();
        result.last_edge = edges.back().core().key();
    }
    return result;
}

std::expected<Dart, model::edit::ModelEditError> add_closed_revolve_boundary_loop(ModelEdit& edit,
                                                                                  const EditOrigin& origin,
                                                                                  const geometry::Point3& point,
                                                                                  dim3::Curve circle) {
    const Dart first = edit.add_dart();
    const Dart second = edit.add_dart();
    // Both links come before the records, so that the vertex and the edge registered on `first`
    // cover `second` too. The circle is seeded on `first`, and its sense is left to the caller,
    // who passes it already signed.
    if (auto linked = edit.link(Dim::Zero, first, second); !linked) return std::unexpected(linked.error());
    if (auto linked = edit.link(Dim::One, first, second); !linked) return std::unexpected(linked.error());
    static_cast<void>(edit.add_vertex_with_origin({first, point, {}}, origin));
    static_cast<void>(edit.add_edge_with_origin({first, std::move(circle), {}}, origin));
    static_cast<void>(edit.add_profile_with_origin(first, origin));
    return first;
}

}  // namespace vorel::builders::revolve
