/*
 * Builds profiles from points, a rectangle or existing edges, each by running one builder step
 * inside a transaction. Functions that start from points or a list of edges go through
 * `fresh_shape` and get a new model; those that extend or convert a given shape take it by value
 * and edit its model in place through `in_transaction`. An edge from another model has to be
 * merged first and its key read again in the target model, since builders take keys of the model
 * under edit.
 */
#include "modeling/profiles.h"

#include <array>
#include <vector>

#include "builders/profiles/append_edge.h"
#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_from_edges.h"
#include "model/views/edge.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "modeling/fresh_shape.h"
#include "support/check.h"

namespace vorel::modeling {

using builders::PolylineError;
using model::views::ProfileTag;
using model::views::Shape;
using EdgeShape = Shape<model::views::EdgeTag>;

namespace {

// Passed as `commit_error`, so it sees only refused commits; an error returned by the builder step
// reaches the caller unchanged.
PolylineError profile_commit_error(model::edit::ModelEditError error) {
    return builders::polyline_edit_error(std::move(error));
}

// The edge of `edge` copied into the active transaction of `into`: the
// copy's dart there.
topology::Dart merged_edge_dart(model::Model& into, const EdgeShape& edge) {
    const topology::EdgeAttr* record = edge.model.edges().get(edge.key);
    VOREL_CHECK(record != nullptr, "edge should be in the model");
    return into.merge(model::views::EdgeCore(edge.model, edge.key, record->dart).classify());
}

// The key of the edge registered on the 1-cell of `dart`.
topology::EdgeKey edge_key_at(const model::Model& model, topology::Dart dart) {
    // Any dart of the edge will do, because the lookup goes through the representative of its
    // 1-cell.
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, topology::Dim::One));
    VOREL_CHECK(key.has_value(), "cell key should be in the model");
    return *key;
}

// The edge of `edge` copied into the active transaction of `into`, and the
// key that the copy carries there.
topology::EdgeKey merged_edge(model::Model& into, const EdgeShape& edge) {
    return edge_key_at(into, merged_edge_dart(into, edge));
}

}  // namespace

std::expected<Shape<ProfileTag>, PolylineError> polyline_with(std::span<const geometry::Point3> points) {
    return detail::fresh_shape<ProfileTag>(
        [&](model::edit::ModelEdit& edit) { return builders::profiles::add_polyline_edit(edit, points); },
        &profile_commit_error);
}

std::expected<Shape<ProfileTag>, PolylineError> rectangle_profile_with(const geometry::dim3::Frame& frame, double x,
                                                                       double y) {
    return detail::fresh_shape<ProfileTag>(
        [&](model::edit::ModelEdit& edit) { return builders::profiles::add_rectangle_edit(edit, frame, x, y); },
        &profile_commit_error);
}

std::expected<Shape<ProfileTag>, PolylineError> polygon_profile_with(std::span<const geometry::Point3> points) {
    // The size check also guards `points.front()` below, which needs at least one point.
    if (points.size() < 3) return std::unexpected(PolylineError::InvalidPolygon{points.size()});
    std::vector<geometry::Point3> closed(points.begin(), points.end());
    // Repeating the first point exactly puts the ends at distance zero, so the polyline closes.
    // Corners a, b, c become a, b, c, a and give three edges.
    closed.push_back(points.front());
    return polyline_with(closed);
}

std::expected<Shape<ProfileTag>, PolylineError> profile_from_edges_with(std::span<const EdgeShape> edges) {
    return detail::fresh_shape<ProfileTag>(
        [&](model::edit::ModelEdit& edit) {
            // Every merge drops the derived indexes, so the keys are read
            // once all edges are in, from an index built once.
            std::vector<topology::Dart> darts;
            darts.reserve(edges.size());
            // Only darts are kept during the merges, and they must stay valid while further edges
            // come in. For three edges this means three merges and then three key lookups, not the
            // two in turn.
            for (const EdgeShape& edge : edges) darts.push_back(merged_edge_dart(edit.model(), edge));
            std::vector<topology::EdgeKey> keys;
            keys.reserve(edges.size());
            for (const topology::Dart dart : darts) keys.push_back(edge_key_at(edit.model(), dart));
            // The keys follow the order of `edges`. With no edges both loops do nothing and the
            // builder decides on the empty list.
            return builders::profiles::add_profile_from_edges_edit(edit, keys);
        },
        &profile_commit_error);
}

std::expected<Shape<ProfileTag>, PolylineError> appended_with(Shape<ProfileTag> profile, const EdgeShape& edge) {
    const topology::ProfileAttr* record = profile.model.profiles().get(profile.key);
    VOREL_CHECK(record != nullptr, "profile should be in the model");
    // Tested before the transaction opens, so a closed profile is turned away with nothing to roll
    // back.
    if (model::views::Profile(profile.model, record->dart).is_closed()) {
        return std::unexpected(PolylineError::ClosedProfile{record->dart});
    }
    auto key = detail::in_transaction(
        profile.model,
        [&](model::edit::ModelEdit& edit) {
            // The merge and the append share one transaction, so a failed append also takes the
            // copied edge back out.
            return builders::profiles::append_edge_edit(edit, profile.key, merged_edge(edit.model(), edge));
        },
        &profile_commit_error);
    if (!key) return std::unexpected(std::move(key.error()));
    // The key comes from the builder's result, not from the `profile.key` passed in.
    return Shape<ProfileTag>(std::move(profile.model), *key);
}

std::expected<Shape<ProfileTag>, PolylineError> edge_into_profile(EdgeShape edge) {
    // Only the model is moved out, so `edge.key` can still be read below. The edge already lives
    // in this model, so its key holds without a merge.
    model::Model model = std::move(edge.model);
    const std::array keys{edge.key};
    auto profile = detail::in_transaction(
        model,
        [&](model::edit::ModelEdit& edit) { return builders::profiles::add_profile_from_edges_edit(edit, keys); },
        &profile_commit_error);
    if (!profile) return std::unexpected(std::move(profile.error()));
    return Shape<ProfileTag>(std::move(model), *profile);
}

Shape<ProfileTag> into_profile(EdgeShape edge) {
    auto profile = edge_into_profile(std::move(edge));
    // An error from `edge_into_profile` becomes a failed check here, so callers that need to
    // handle one, such as for an edge without a vertex, should call that function directly.
    VOREL_CHECK(profile.has_value(), "valid edge can always be converted in a profile");
    return std::move(*profile);
}

}  // namespace vorel::modeling
