/*
 * Builds shapes of a single face, and splits a boundary edge on a copy of the caller's model. The
 * creating functions pass detail::fresh_shape a callback that runs a builder on the edit and
 * returns the face key or an error, with refused_commit putting a commit failure into the same
 * error type. Polygon outlines are checked as regions inside that callback once the face is built,
 * so a rejected outline comes back as the callback's own error.
 */
#include "modeling/faces.h"

#include <utility>

#include "builders/faces/annulus.h"
#include "builders/faces/circle.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/faces/polygon_with_holes.h"
#include "builders/faces/split.h"
#include "builders/profiles/polyline.h"
#include "geometry/dim3/plane.h"
#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "modeling/fresh_shape.h"
#include "modeling/polygon_region.h"
#include "support/check.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;

FaceCreationError refused_commit(model::edit::ModelEditError error) { return FaceCreationError(std::move(error)); }

// The face on the profile `profile` of the edit's model.
std::expected<topology::FaceKey, FaceCreationError> profile_face(
    model::edit::ModelEdit& edit, std::expected<topology::ProfileKey, builders::PolylineError> profile) {
    // The polyline error is wrapped whole, so the caller can still tell why the outline was
    // refused, and no face is attempted without a profile.
    if (!profile) return std::unexpected(FaceCreationError::ProfileCreationFailed{profile.error()});
    return builders::faces::add_face_edit(edit, *profile);
}

}  // namespace

std::expected<FaceShape, FaceCreationError> rectangle_with(const geometry::dim3::Frame& frame, double x, double y) {
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) {
            // Profile and face go into the same edit: the argument draws the outline first, then
            // its key is used for the face.
            return profile_face(edit, builders::profiles::add_rectangle_edit(edit, frame, x, y));
        },
        &refused_commit);
}

std::expected<FaceShape, FaceCreationError> polygon_with(std::span<const geometry::Point3> points) {
    // Counts entries, not distinct points: two points give InvalidPolygon{2}, while three equal
    // points pass here and are left to the later steps.
    if (points.size() < 3) return std::unexpected(FaceCreationError::InvalidPolygon{points.size()});
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::FaceKey, FaceCreationError> {
            const auto face = profile_face(edit, builders::faces::add_polygon_edit(edit, points));
            if (!face) return face;
            // The loop is judged in the plane the face builder found for it.
            const auto* plane = edit.model().faces().get(*face)->surface.get_if<geometry::dim3::Plane>();
            VOREL_CHECK(plane != nullptr, "a polygon face lies on a plane");
            // The empty third argument means no holes. Only the error matters; a region that
            // passes is discarded.
            if (auto region = check_polygon_region(plane->frame, points, {}); !region) {
                return std::unexpected(std::move(region.error()));
            }
            return face;
        },
        &refused_commit);
}

std::expected<FaceShape, FaceCreationError> polygon_with_holes_with(
    const geometry::dim3::Frame& frame, std::span<const geometry::Point3> outer,
    std::span<const std::vector<geometry::Point3>> holes) {
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::FaceKey, FaceCreationError> {
            const auto face = builders::faces::add_polygon_with_holes_edit(edit, frame, outer, holes);
            if (!face) return face;
            // The caller's frame serves both the builder and this check, so no plane is looked up.
            // As the builder runs first, its errors win over a region error.
            if (auto region = check_polygon_region(frame, outer, holes); !region) {
                return std::unexpected(std::move(region.error()));
            }
            return face;
        },
        &refused_commit);
}

std::expected<FaceShape, FaceCreationError> circle_with(const geometry::dim3::Frame& frame, double radius) {
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) { return builders::faces::add_circle_edit(edit, frame, radius); },
        &refused_commit);
}

std::expected<FaceShape, FaceCreationError> annulus_with(const geometry::dim3::Frame& frame, double outer,
                                                         double inner) {
    // Both radii are plain doubles, so swapping them would still compile; nothing here compares
    // them.
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) { return builders::faces::add_annulus_edit(edit, frame, outer, inner); },
        &refused_commit);
}

std::expected<FaceShape, FaceCreationError> from_profile_with(
    const model::views::Shape<model::views::ProfileTag>& profile) {
    const auto* attr = profile.model.profiles().get(profile.key);
    VOREL_CHECK(attr != nullptr, "profile should be in the model");
    // The dart is what the merge starts from, since the source key belongs to the source model.
    const topology::Dart seed = attr->dart;
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) {
            const topology::Dart copy = edit.model().merge(model::views::Profile(profile.model, seed));
            // The copy has its own key in the new model, found through the dart that the merge
            // returned; profile.key must not be used there.
            const auto key = edit.model().profile_key(copy);
            VOREL_CHECK(key.has_value(), "a merged profile is registered under its own key");
            return builders::faces::add_face_edit(edit, *key);
        },
        &refused_commit);
}

std::expected<SplitEdgeShape, builders::faces::FaceEdgeSplitError> split_boundary_edge_with(const model::Model& model,
                                                                                            topology::FaceKey face,
                                                                                            topology::EdgeKey edge,
                                                                                            double fraction) {
    using builders::faces::FaceEdgeSplitError;
    // The caller's model is const and stays untouched whether or not the split succeeds. The face
    // and edge keys are used on the clone as they are, so they must be keys of `model`.
    model::Model copy = model.clone();
    auto split = copy.run_transaction([&](model::edit::ModelEdit& edit) {
        return builders::faces::split_face_edge_edit(edit, face, edge, fraction);
    });
    if (!split) return std::unexpected(std::move(split.error()));
    // The outcome travels with the copy it describes; on the error path above, the copy is simply
    // dropped.
    return SplitEdgeShape{std::move(copy), *split};
}

}  // namespace vorel::modeling
