/*
 * Extends an open profile by one existing edge at the end its walk reaches, and closes the profile
 * when the edge's other end lands on its start. `append_edge_edit` gathers darts, points and
 * vertex keys, lets `append_orientation` choose which end of the edge meets the profile, and only
 * then sews. Failed lookups therefore return before the edit is changed. Each sew is followed by a
 * merge that keeps the profile's vertex.
 */
#include "builders/profiles/append_edge.h"

#include "builders/profiles/profile_points.h"
#include "model/profile_iterator.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::profiles {
namespace {

using topology::Dart;
using topology::Dim;

// The last dart of the profile walk from `start`: the dart at the open end
// it stops at.
Dart walk_end(const model::Model& model, Dart start) {
    // The iterator offers no direct access to the end, so the walk is run out and its last dart
    // kept.
    model::ProfileIterator walk(model, start);
    std::optional<Dart> last;
    while (const auto dart = walk.next()) last = dart;
    VOREL_CHECK(last.has_value(), "non-empty profile should have an end dart");
    return *last;
}

}  // namespace

std::optional<AppendOrientation> append_orientation(const geometry::Point3& profile_end, Dart e0,
                                                    const geometry::Point3& start, Dart e1,
                                                    const geometry::Point3& end) {
    // The edge may lie either way round. With the profile ending at (1, 0, 0) and an edge from (2,
    // 0, 0) to (1, 0, 0), the first test fails and the second makes `e1` the near dart and (2, 0,
    // 0) the far point. If both ends coincide with the profile's end, the edge keeps its own
    // direction.
    if (coincide(profile_end, start)) return AppendOrientation{e0, e1, end};
    if (coincide(profile_end, end)) return AppendOrientation{e1, e0, start};
    return std::nullopt;
}

std::expected<topology::ProfileKey, PolylineError> append_edge_edit(model::edit::ModelEdit& edit,
                                                                    topology::ProfileKey profile,
                                                                    topology::EdgeKey edge) {
    const auto& model = edit.model();
    const auto* profile_attr = model.profiles().get(profile);
    if (profile_attr == nullptr) return std::unexpected(PolylineError::MissingProfile{profile});
    const Dart b = profile_attr->dart;
    // A closed profile has no open end to append to; this is settled before `walk_end` looks for
    // one.
    if (model::views::Profile(model, b).is_closed()) return std::unexpected(PolylineError::ClosedProfile{b});
    const Dart f = walk_end(model, b);
    const auto profile_start = vertex_point(model, b);
    if (!profile_start) return std::unexpected(profile_start.error());
    const auto profile_end = vertex_point(model, f);
    if (!profile_end) return std::unexpected(profile_end.error());

    const auto* edge_attr = model.edges().get(edge);
    if (edge_attr == nullptr) return std::unexpected(PolylineError::MissingEdge{edge});
    const Dart e0 = edge_attr->dart;
    const Dart e1 = model.topology().alpha(Dim::Zero, e0);
    const auto start = vertex_point(model, e0);
    if (!start) return std::unexpected(start.error());
    const auto end = vertex_point(model, e1);
    if (!end) return std::unexpected(end.error());
    const auto orientation = append_orientation(*profile_end, e0, *start, e1, *end);
    // Both ends of the edge were tried, but the error carries only its start point.
    if (!orientation) return std::unexpected(PolylineError::NonContiguousEdge{*profile_end, *start});

    // The vertex keys are read before the first sew, since the joined ends share one 0-cell
    // afterwards and could not be told apart.
    const auto end_vertex = vertex_key(model, f);
    if (!end_vertex) return std::unexpected(end_vertex.error());
    const auto near_vertex = vertex_key(model, orientation->near);
    if (!near_vertex) return std::unexpected(near_vertex.error());
    // Closing is decided by position, not by shared vertices. A profile (0, 0, 0), (1, 0, 0), (1,
    // 1, 0) given an edge from (1, 1, 0) to (0, 0, 0) has its far point on its start, so both ends
    // get sewn.
    const bool closes = coincide(orientation->far_point, *profile_start);
    std::optional<std::pair<topology::VertexKey, topology::VertexKey>> closing_vertices;
    if (closes) {
        const auto start_vertex = vertex_key(model, b);
        if (!start_vertex) return std::unexpected(start_vertex.error());
        const auto far_vertex = vertex_key(model, orientation->far);
        if (!far_vertex) return std::unexpected(far_vertex.error());
        closing_vertices.emplace(*start_vertex, *far_vertex);
    }

    if (auto sewn = edit.sew(Dim::One, f, orientation->near); !sewn) {
        return std::unexpected(polyline_edit_error(sewn.error()));
    }
    edit.merge_vertices_into(*end_vertex, *near_vertex);
    if (closing_vertices) {
        // An error here returns with the first sew and merge already made in the edit; this
        // function does not undo them.
        if (auto sewn = edit.sew(Dim::One, orientation->far, b); !sewn) {
            return std::unexpected(polyline_edit_error(sewn.error()));
        }
        edit.merge_vertices_into(closing_vertices->first, closing_vertices->second);
    }
    return profile;
}

}  // namespace vorel::builders::profiles
