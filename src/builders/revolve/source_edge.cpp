/*
 * Takes a snapshot of the edge to be revolved, decides whether it may be revolved or consumed, and
 * glues pairs of revolved edges together. The snapshot holds its own curve, keys and end points,
 * and the checks work from it. For gluing, the edge and vertex keys of both sides are read first,
 * then the darts are sewn along alpha_2, and only then are the records merged. A single pair goes
 * straight through these steps, while a batch reads all its pairs up front and redirects keys that
 * its own earlier merges have removed.
 */
#include "builders/revolve/source_edge.h"

#include <cmath>
#include <numbers>

#include "builders/revolve/revolve_angle.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/tolerance.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::revolve {
namespace {

using topology::Dart;
using topology::Dim;

// A dart that is its own image under alpha is attached to nothing in that dimension.
bool is_free(const topology::GMap& map, Dim dim, Dart dart) { return map.alpha(dim, dart) == dart; }

}  // namespace

std::expected<RevolvedSourceEdge, RevolveError> RevolvedSourceEdge::from_edge(const model::Model& model,
                                                                              const model::views::Edge& view) {
    const auto& core = view.core();
    const Dart dart = core.dart();
    const auto start = model.point_at_dart(dart);
    if (!start) return std::unexpected(RevolveError::MissingVertexPoint{dart});
    // Only a missing point is an error; a missing vertex key is kept as an empty optional.
    const auto start_vertex = sheets::vertex_at(model, dart);
    // An edge without two bounding vertices keeps these values, so its end repeats its start.
    auto end_vertex = start_vertex;
    auto end = *start;
    if (view.bounded() != nullptr) {
        const Dart partner = model.topology().alpha(Dim::Zero, dart);
        const auto point = model.point_at_dart(partner);
        if (!point) return std::unexpected(RevolveError::MissingVertexPoint{partner});
        end = *point;
        end_vertex = sheets::vertex_at(model, partner);
    }
    const auto* attr = model.edges().get(core.key());
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    return RevolvedSourceEdge{attr->curve, core.key(), dart, start_vertex, *start, end_vertex, end};
}

std::pair<double, double> RevolvedSourceEdge::parameters() const {
    constexpr double whole = 2.0 * std::numbers::pi;
    const double t0 = curve.parameter_at(start);
    double t1 = curve.parameter_at(end);
    if (curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        // Tested on the points rather than the parameters: for ends that meet, the two parameters
        // can be equal or nearly a whole turn apart, and neither difference says that the edge
        // goes all the way round.
        if (geometry::distance_squared(start, end) <= geometry::tolerance::squared_length) {
            t1 = t0 + whole;
        } else {
            // fmod keeps the sign of t1 - t0, so a negative remainder is lifted by one turn. With
            // t0 = 3 pi / 2 and t1 = pi / 2 the remainder is -pi, which becomes pi, and t1 is
            // returned as 5 pi / 2.
            double turned = std::fmod(t1 - t0, whole);
            if (turned < 0.0) turned += whole;
            t1 = t0 + turned;
        }
    }
    // For other curves t1 is passed on as found and may be smaller than t0.
    return {t0, t1};
}

std::expected<void, RevolveError> validate_revolvable_radii(const geometry::Axis& axis,
                                                            const RevolvedSourceEdge& source) {
    const bool start_on = is_on_axis(axis, source.start);
    const bool end_on = is_on_axis(axis, source.end);
    // Tested first, because the next condition also holds when both ends are on the axis.
    if (start_on && end_on) return std::unexpected(RevolveError::EdgeOnAxis{source.edge});
    if (start_on || end_on) return std::unexpected(RevolveError::EdgeTouchesAxis{source.edge});
    return {};
}

std::expected<void, RevolveError> validate_consumable_source_edge(const model::edit::ModelEdit& edit,
                                                                  const RevolvedSourceEdge& source) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    const Dart d = source.dart;
    // Looked up again in the model as it stands in the edit, not taken from the snapshot's key.
    const auto key = sheets::edge_at(model, d);
    if (!key) return std::unexpected(RevolveError::MissingEdge{source.edge});
    const Dart partner = map.alpha(Dim::Zero, d);
    const bool free = is_free(map, Dim::One, d) && is_free(map, Dim::Two, d) && is_free(map, Dim::Three, d) &&
                      is_free(map, Dim::One, partner) && is_free(map, Dim::Two, partner) &&
                      is_free(map, Dim::Three, partner);
    // The partner test catches an edge with a single dart, and the faces are queried only once the
    // cheaper tests have passed.
    if (!free || d == partner || !model::views::EdgeCore(model, *key, d).faces().empty()) {
        return std::unexpected(RevolveError::EdgeNotIsolated{source.edge});
    }
    return {};
}

std::expected<std::pair<topology::VertexKey, topology::VertexKey>, RevolveError> edge_end_vertices(
    const model::Model& model, Dart dart) {
    const auto start = sheets::vertex_at(model, dart);
    if (!start) return std::unexpected(RevolveError::MissingVertexPoint{dart});
    // A dart that is its own alpha_0 image yields the same vertex for both ends.
    const Dart partner = model.topology().alpha(Dim::Zero, dart);
    const auto end = sheets::vertex_at(model, partner);
    if (!end) return std::unexpected(RevolveError::MissingVertexPoint{partner});
    return std::pair{*start, *end};
}

std::expected<RevolvedSewSides, RevolveError> RevolvedSewSides::read(const model::Model& model, Dart a, Dart b) {
    const auto edge_a = sheets::edge_at(model, a);
    if (!edge_a) return std::unexpected(RevolveError::MissingEdgeCurve{a});
    const auto edge_b = sheets::edge_at(model, b);
    if (!edge_b) return std::unexpected(RevolveError::MissingEdgeCurve{b});
    const auto ends_a = edge_end_vertices(model, a);
    if (!ends_a) return std::unexpected(ends_a.error());
    const auto ends_b = edge_end_vertices(model, b);
    if (!ends_b) return std::unexpected(ends_b.error());
    // The start of a is paired with the start of b and end with end, which is how the alpha_2 sew
    // brings them together. The keys must be taken now, since afterwards both darts lie on one
    // edge and a lookup no longer tells the two sides apart.
    return RevolvedSewSides{a, b, {*edge_a, ends_a->first, ends_a->second}, {*edge_b, ends_b->first, ends_b->second}};
}

std::expected<void, RevolveError> RevolvedSewSides::sew(model::edit::ModelEdit& edit, bool survivor_a) const {
    if (auto sewn = edit.sew(Dim::Two, a, b); !sewn) return std::unexpected(RevolveError::SewFailed{a, b, Dim::Two});
    if (survivor_a) {
        sheets::merge_side_records(edit, side_a, side_b);
    } else {
        sheets::merge_side_records(edit, side_b, side_a);
    }
    return {};
}

std::expected<void, RevolveError> RevolvedSewBatch::add(const model::Model& model, Dart a, Dart b) {
    auto sides = RevolvedSewSides::read(model, a, b);
    if (!sides) return std::unexpected(sides.error());
    // Reached only when every record was found; a failed read leaves the pairs added earlier in
    // place.
    pairs_.push_back(*sides);
    return {};
}

std::expected<void, RevolveError> RevolvedSewBatch::sew(model::edit::ModelEdit& edit, bool survivor_a) {
    for (const auto& pair : pairs_) {
        // A refusal returns at once, and the pairs before it remain sewn and merged.
        if (auto sewn = edit.sew(Dim::Two, pair.a, pair.b); !sewn) {
            return std::unexpected(RevolveError::SewFailed{pair.a, pair.b, Dim::Two});
        }
        // The keys date from before the batch's first sew. If an earlier pair merged edge E2 into
        // E1, a pair that was read with E2 must now merge E1.
        const auto side_a = current(pair.side_a);
        const auto side_b = current(pair.side_b);
        const auto& survivor = survivor_a ? side_a : side_b;
        const auto& removed = survivor_a ? side_b : side_a;
        sheets::merge_side_records(edit, survivor, removed);
        record(survivor, removed);
    }
    return {};
}

sheets::SideRecords RevolvedSewBatch::current(const sheets::SideRecords& side) const {
    // Each merge maps a key to one that was live when it was made, so the
    // chains end; their length is bounded by the number of merges.
    const auto follow = [](const auto& merged, auto key) {
        // Follows merges of merges: with E2 mapped to E1 and later E1 to E0, E2 resolves to E0.
        for (auto found = merged.find(key); found != merged.end(); found = merged.find(key)) key = found->second;
        return key;
    };
    return {follow(merged_edges_, side.edge), follow(merged_vertices_, side.start), follow(merged_vertices_, side.end)};
}

void RevolvedSewBatch::record(const sheets::SideRecords& survivor, const sheets::SideRecords& removed) {
    // Equal keys are skipped, as an entry from a key to itself would keep the lookup in current()
    // looping.
    if (survivor.edge != removed.edge) merged_edges_[removed.edge] = survivor.edge;
    const bool start_merged = survivor.start != removed.start;
    if (start_merged) merged_vertices_[removed.start] = survivor.start;
    // A removed side that starts and ends at one vertex keeps its first entry: with V3 at both
    // ends against V1 and V2, V3 stays mapped to V1 and is not overwritten with V2.
    if (survivor.end != removed.end && !(start_merged && removed.end == removed.start)) {
        merged_vertices_[removed.end] = survivor.end;
    }
}

std::expected<void, RevolveError> sew_revolved_alpha2_edges(model::edit::ModelEdit& edit, Dart a, Dart b, Dart survivor,
                                                            Dart removed) {
    auto sides = RevolvedSewSides::read(edit.model(), a, b);
    if (!sides) return std::unexpected(sides.error());
    // The caller must name exactly this pair in one order or the other. The test comes before the
    // sew, so a mismatch leaves the model unedited.
    const bool a_survives = survivor == a && removed == b;
    const bool b_survives = survivor == b && removed == a;
    if (!a_survives && !b_survives) return std::unexpected(RevolveError::MissingEdgeCurve{survivor});
    return sides->sew(edit, a_survives);
}

}  // namespace vorel::builders::revolve
