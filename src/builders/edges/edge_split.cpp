/*
 * Cuts an edge in two at a fraction of its parameter range, or gives a closed edge without a
 * vertex its first one, keeping dart links and stored curves in step. Both splits take the same
 * path: prepare copies what the cut needs out of the model, the topology checks and then
 * check_range may refuse, the curve pieces are computed, and only then are darts added and
 * relinked. register_pieces comes last, because it attaches the vertex and the new edge to the new
 * darts. One split cuts a single pair of darts, the other each pair the edge has in its faces.
 */
#include "builders/edges/edge_split.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "builders/edges/operations.h"
#include "builders/message_text.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/tolerance.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "support/check.h"

namespace vorel::builders::edges {
namespace {

using geometry::Point3;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;

// What both splits read before they change anything.
struct PreparedSplit {
    // The dart stored with the edge. It stays on the first piece, so the old key needs no new dart
    // after a cut.
    Dart seed;
    // Start and end of the range as the edge runs it; lo may exceed hi, so compare against their
    // min and max.
    double lo = 0.0;
    double hi = 0.0;
    // The native split parameter and its point.
    double parameter = 0.0;
    Point3 point;
    geometry::dim3::Curve curve;
    // The edge's darts: the orbit of the seed under alpha_0, alpha_2, alpha_3.
    std::vector<Dart> darts;
};

std::expected<PreparedSplit, EdgeSplitError> prepare(const model::Model& model, topology::EdgeKey edge,
                                                     double fraction) {
    // NaN has to be stopped here: every comparison with it is false, so check_range would let it
    // through.
    if (!std::isfinite(fraction)) return std::unexpected(EdgeSplitError::NonFiniteParameter{fraction});
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::unexpected(EdgeSplitError::MissingEdge{edge});
    const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
    const double lo = interval.start.value;
    const double hi = interval.end.value;
    // With lo = 2 and hi = 6 a fraction of 0.25 gives 3; with lo = 6 and hi = 2 it gives 5, so the
    // fraction counts from the edge's start in both cases.
    const double parameter = lo + (hi - lo) * fraction;
    std::vector<Dart> darts;
    auto orbit = model.topology().cell(attr->dart, Dim::One);
    while (const auto dart = orbit.next()) darts.push_back(*dart);
    // The curve is copied, since the edge's own curve is overwritten while the pieces are still in
    // use. The point is evaluated before check_range has run, so it may lie outside the edge until
    // that check passes.
    return PreparedSplit{attr->dart, lo, hi, parameter, attr->curve.point_at(parameter), attr->curve, std::move(darts)};
}

bool has_vertex(const model::Model& model, Dart dart) { return model::views::vertex_at(model, dart).has_value(); }

// OutsideDomain more than 1e-9 beyond the range; TooCloseToBoundary within
// 1e-9 of an end when the edge has a vertex to cut at.
std::expected<void, EdgeSplitError> check_range(const model::Model& model, const PreparedSplit& split,
                                                double fraction) {
    const double min = std::min(split.lo, split.hi);
    const double max = std::max(split.lo, split.hi);
    // The tolerance applies to the curve parameter, not to the fraction: on a range from 0 to 100
    // a fraction of 1e-12 is 1e-10 from the start and counts as the end itself.
    const double p = split.parameter;
    constexpr double tolerance = geometry::tolerance::parameter;
    if (p < min - tolerance || p > max + tolerance) {
        return std::unexpected(EdgeSplitError::OutsideDomain{fraction, {{min}, {max}}});
    }
    // Without a vertex there is no end piece that could shrink to nothing, so fractions 0 and 1
    // pass.
    if (has_vertex(model, split.seed) && (std::fabs(p - min) <= tolerance || std::fabs(p - max) <= tolerance)) {
        return std::unexpected(EdgeSplitError::TooCloseToBoundary{fraction});
    }
    return {};
}

// The curve of a closed edge without vertex that is to be closed at the
// split point: a conic as it is (its stretch runs a full turn from any
// vertex), and so a NURBS curve that already closes there; one that closes
// elsewhere restarted at the split, since an edge closed at one vertex uses
// a curve without period whole, from its start to its end.
std::expected<geometry::dim3::Curve, EdgeSplitError> curve_closing_at(topology::EdgeKey edge,
                                                                      const PreparedSplit& split) {
    const auto* nurbs = split.curve.get_if<geometry::dim3::nurbs::NurbsCurve>();
    if (nurbs == nullptr || model::views::closes_around(split.curve, split.point)) return split.curve;
    const auto failed = [&](geometry::nurbs::NurbsError error) {
        return std::unexpected(EdgeSplitError::TrimFailed{{std::move(error), edge, split.parameter}});
    };
    // Each step works on the result of the one before and may fail; the failure then carries the
    // edge and the split parameter along with the NURBS error.
    auto clamped = nurbs->clamped();
    if (!clamped) return failed(clamped.error());
    auto restarted = geometry::nurbs::restarted_at(*clamped, split.parameter);
    if (!restarted) return failed(restarted.error());
    auto unit = geometry::nurbs::with_unit_domain(*restarted);
    if (!unit) return failed(unit.error());
    return geometry::dim3::Curve(std::move(*unit));
}

// The vertex at the split point on a closed edge without one: the edge no
// longer owns its 0-cell and is closed at the new vertex.
std::expected<EdgeSplit, EdgeSplitError> place_vertex(ModelEdit& edit, topology::EdgeKey edge,
                                                      const PreparedSplit& split) {
    // Computed before the first change, so a failed restart leaves the model as it was.
    auto curve = curve_closing_at(edge, split);
    if (!curve) return std::unexpected(curve.error());
    // The 0-cell has to be given up before the new vertex is registered on the same seed dart.
    edit.model().disown_cell(split.seed);
    const auto vertex = edit.add_vertex_with_origin({split.seed, split.point, {}}, EditOrigin::from_many({edge}));
    edit.edge_attr_mut_unchecked(edge).curve = std::move(*curve);
    return EdgeSplit{{}, EdgeSplit::Placed{edge, vertex}};
}

// The old edge keeps the first piece; the vertex at `corner` and the new
// edge at `second_seed` with the second piece are registered.
EdgeSplit register_pieces(ModelEdit& edit, topology::EdgeKey edge, const PreparedSplit& split, Dart corner,
                          Dart second_seed, geometry::dim3::Curve first, geometry::dim3::Curve second) {
    const auto vertex = edit.add_vertex_with_origin({corner, split.point, {}}, EditOrigin::from_many({edge}));
    edit.edge_attr_mut_unchecked(edge).curve = std::move(first);
    // The new edge names the old one as its origin, as the vertex does, so both can be traced back
    // to the edge that was cut.
    const auto new_edge = edit.add_edge_with_origin({second_seed, std::move(second), {}}, EditOrigin::from(edge));
    return {{}, EdgeSplit::Separated{edge, new_edge, vertex}};
}

// Runs the edit steps in order, stopping at the first refusal, which
// becomes ModelEditFailed.
template <class... Steps>
std::expected<void, EdgeSplitError> run_steps(Steps&&... steps) {
    std::expected<void, model::edit::ModelEditError> result;
    // The fold over && calls a step only while the previous one succeeded: if the second of four
    // is refused, the third and fourth never run and result holds the second's error. Steps
    // already done are not undone here.
    static_cast<void>(((result = steps(), result.has_value()) && ...));
    if (!result) return std::unexpected(EdgeSplitError(result.error()));
    return {};
}

}  // namespace

topology::EdgeKey EdgeSplit::edge() const {
    // Works for both forms because each has a field of this name; a further form would need an
    // edge and a vertex too.
    return std::visit([](const auto& form) { return form.edge; }, value);
}

topology::VertexKey EdgeSplit::vertex() const {
    return std::visit([](const auto& form) { return form.vertex; }, value);
}

std::uint8_t EdgeSplitError::code() const {
    return std::visit(
        [](const auto& alternative) -> std::uint8_t {
            using Alternative = std::remove_cvref_t<decltype(alternative)>;
            // TrimFailed has no code constant, so its number is read at run time from the NURBS
            // error it wraps.
            if constexpr (std::is_same_v<Alternative, TrimFailed>) {
                return static_cast<std::uint8_t>(alternative.failure.error.tag());
            } else {
                return Alternative::code;
            }
        },
        value);
}

std::string EdgeSplitError::display() const {
    struct Visitor {
        std::string operator()(const TrimFailed& e) const { return e.failure.display(); }
        std::string operator()(const MissingEdge& e) const { return "edge " + key_text(e.edge) + " does not exist"; }
        std::string operator()(const ConnectedOutsideProfile& e) const {
            return "edge " + key_text(e.edge) + " is connected outside a profile";
        }
        std::string operator()(const BelongsToFace& e) const {
            return "edge " + key_text(e.edge) + " belongs to a face; use a face-boundary split builder";
        }
        std::string operator()(const NonFiniteParameter& e) const {
            return "split parameter must be finite, got " + float_text(e.fraction);
        }
        std::string operator()(const OutsideDomain& e) const {
            // The two numbers use different scales: fraction 1.5 on a domain from 0 to 4 stands
            // for parameter 6, though 1.5 itself lies between the printed bounds.
            return "split parameter " + float_text(e.fraction) + " is outside edge domain " + e.domain.debug();
        }
        std::string operator()(const TooCloseToBoundary& e) const {
            return "split parameter " + float_text(e.fraction) + " is too close to an edge boundary";
        }
        std::string operator()(const ModelEditFailed&) const { return "edge split model edit failed"; }
    };
    return std::visit(Visitor{}, value);
}

std::expected<EdgeSplit, EdgeSplitError> split_edge_edit(ModelEdit& edit, topology::EdgeKey edge, double fraction) {
    const auto& model = edit.model();
    const auto split = prepare(model, edge, fraction);
    if (!split) return std::unexpected(split.error());
    const auto& map = model.topology();
    const Dart d = split->seed;
    const Dart d_end = map.alpha(Dim::Zero, d);
    // A dart that is its own alpha_0 image has no other end to cut towards. More than two darts
    // mean that the edge is used more than once.
    if (d_end == d || split->darts.size() != 2) return std::unexpected(EdgeSplitError::ConnectedOutsideProfile{edge});
    if (model::views::face_at(model, d) || model::views::face_at(model, d_end)) {
        return std::unexpected(EdgeSplitError::BelongsToFace{edge});
    }
    // Two darts can still be linked to each other along alpha_2 or alpha_3, which the count above
    // does not show.
    const bool linked_above = std::ranges::any_of(split->darts, [&map](Dart x) {
        return !map.is_free(Dim::Two, x) || !map.is_free(Dim::Three, x);
    });
    if (linked_above) return std::unexpected(EdgeSplitError::ConnectedOutsideProfile{edge});
    if (auto in_range = check_range(model, *split, fraction); !in_range) return std::unexpected(in_range.error());
    if (!has_vertex(model, d)) return place_vertex(edit, edge, *split);

    // Trimming can fail, so it is done while the map is still untouched.
    auto pieces = split_curve_at_parameter(edge, split->curve, split->lo, split->hi, split->parameter);
    if (!pieces) return std::unexpected(EdgeSplitError::TrimFailed{pieces.error()});
    const Dart s1 = edit.add_dart();
    const Dart s2 = edit.add_dart();
    // Turns d - d_end into d - s1, s1 - s2, s2 - d_end, the middle link along alpha_1 and the
    // others along alpha_0. The unlink comes first because it releases both d and d_end for the
    // links that follow. The alpha_1 links at the outer ends are not touched.
    const auto cut = run_steps([&] { return edit.unlink(Dim::Zero, d); }, [&] { return edit.link(Dim::Zero, d, s1); },
                               [&] { return edit.link(Dim::Zero, s2, d_end); },
                               [&] { return edit.link(Dim::One, s1, s2); });
    if (!cut) return std::unexpected(cut.error());
    // s1 and s2 meet at the new corner: s1 carries the vertex, and s2 lies on the second piece and
    // seeds the new edge.
    return register_pieces(edit, edge, *split, s1, s2, std::move(pieces->first), std::move(pieces->second));
}

std::expected<EdgeSplit, EdgeSplitError> split_face_boundary_edge(ModelEdit& edit, topology::EdgeKey edge,
                                                                  bool reversed, double fraction) {
    const auto& model = edit.model();
    const auto split = prepare(model, edge, fraction);
    if (!split) return std::unexpected(split.error());
    const auto& map = model.topology();
    const auto& darts = split->darts;
    const Dart d = split->seed;
    if (darts.size() < 2 || map.alpha(Dim::Zero, d) == d) {
        return std::unexpected(EdgeSplitError::ConnectedOutsideProfile{edge});
    }
    const bool leaves_edge = std::ranges::any_of(darts, [&](Dart x) {
        return std::ranges::find(darts, map.alpha(Dim::Zero, x)) == darts.end() ||
               std::ranges::find(darts, map.alpha(Dim::Three, x)) == darts.end();
    });
    if (leaves_edge) return std::unexpected(EdgeSplitError::ConnectedOutsideProfile{edge});
    if (auto in_range = check_range(model, *split, fraction); !in_range) return std::unexpected(in_range.error());
    if (!has_vertex(model, d)) return place_vertex(edit, edge, *split);

    auto pieces = split_curve_at_parameter(edge, split->curve, split->lo, split->hi, split->parameter);
    if (!pieces) return std::unexpected(EdgeSplitError::TrimFailed{pieces.error()});
    // The seed then sits at the curve's end, so the piece next to it is the second one. For a
    // range from 0 to 1 cut at 0.25, the first piece becomes 1 down to 0.25 and the second 0.25
    // down to 0. Both reversals are evaluated before the assignment replaces the pair.
    if (reversed) *pieces = {pieces->second.reversed(), pieces->first.reversed()};
    // The pairs are collected before any edit, because map refers to the live model and the cuts
    // below change its alpha_0 links.
    const auto along_edge = alpha_pairs(map, darts, 0);
    const auto across_faces = alpha_pairs(map, darts, 2);
    const auto across_volumes = alpha_pairs(map, darts, 3);
    std::unordered_map<Dart, Dart> fresh;
    // All new darts exist before the first link, since a pair needs the new darts of both its
    // members.
    for (const Dart x : darts) fresh.emplace(x, edit.add_dart());
    const auto new_dart = [&fresh](Dart x) {
        const auto found = fresh.find(x);
        // Only darts of the edge have an entry, so a pair that led off the edge would stop here.
        VOREL_CHECK(found != fresh.end(), "no entry found for key");
        return found->second;
    };
    // Read before the loop: once d is cut, its alpha_0 image is its own new dart, which has no
    // entry in fresh.
    const Dart d_end = map.alpha(Dim::Zero, d);
    // Take an edge between two faces with darts a - b and c - e along alpha_0, and a - c and b - e
    // along alpha_2. This loop gives a - a', a' - b', b' - b and the same for c and e; the next
    // one adds a' - c' and b' - e'. The four darts become eight, four for each piece.
    for (const auto& [x, y] : along_edge) {
        const auto cut = run_steps([&] { return edit.unlink(Dim::Zero, x); },
                                   [&] { return edit.link(Dim::Zero, x, new_dart(x)); },
                                   [&] { return edit.link(Dim::Zero, y, new_dart(y)); },
                                   [&] { return edit.link(Dim::One, new_dart(x), new_dart(y)); });
        if (!cut) return std::unexpected(cut.error());
    }
    // Only the new darts need joining; the old ones keep their alpha_2 and alpha_3 links, which
    // already hold the outer halves together.
    for (const auto& [x, y] : across_faces) {
        const auto joined = run_steps([&] { return edit.link(Dim::Two, new_dart(x), new_dart(y)); });
        if (!joined) return std::unexpected(joined.error());
    }
    for (const auto& [x, y] : across_volumes) {
        const auto joined = run_steps([&] { return edit.link(Dim::Three, new_dart(x), new_dart(y)); });
        if (!joined) return std::unexpected(joined.error());
    }
    // The new dart of d lies at the cut and carries the vertex; that of d_end lies on the far
    // piece and seeds the new edge.
    return register_pieces(edit, edge, *split, new_dart(d), new_dart(d_end), std::move(pieces->first),
                           std::move(pieces->second));
}

}  // namespace vorel::builders::edges
