/*
 * Builds a disc face in the caller's edit in a fixed order: the circle edge comes first, its dart
 * then seeds the profile, and the face record takes that same dart as its outer loop.
 */
#include "builders/faces/circle.h"

#include "builders/edges/operations.h"
#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/plane.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::faces {

std::expected<topology::FaceKey, FaceCreationError> add_circle_edit(model::edit::ModelEdit& edit,
                                                                    const geometry::dim3::Frame& frame, double radius) {
    const auto edge = edges::add_circle_edit(edit, frame, radius);
    if (!edge) return std::unexpected(FaceCreationError::EdgeCreationFailed{edge.error()});
    const auto* attr = edit.model().edges().get(*edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const topology::Dart d0 = attr->dart;
    static_cast<void>(edit.add_profile_with_origin(d0, model::edit::EditOrigin::fresh()));
    VOREL_CHECK(edit.model().profile_key(d0).has_value(), "face loop must have a registered profile");
    // The frame given here is also the plane's below, so the pcurves and the surface share one set
    // of parameters.
    auto pcurves = profiles::profile_pcurves(model::views::Profile(edit.model(), d0), frame);
    // Returning here does not remove the edge and profile already added to the edit.
    if (!pcurves) return std::unexpected(FaceCreationError::ProfileCreationFailed{pcurves.error()});
    // The empty list means the disc has no holes.
    auto face = topology::FaceAttr::with_pcurves(geometry::dim3::Plane{frame}, d0, {}, std::move(*pcurves));
    return edit.add_face_with_origin(std::move(face), model::edit::EditOrigin::from_many({*edge}));
}

}  // namespace vorel::builders::faces
