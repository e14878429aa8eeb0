/*
 * Makes a planar face from a profile in steps that each need the one before: a closed outline,
 * then its support plane, then pcurves on that plane. A failing step returns before the edit is
 * touched.
 */
#include "builders/faces/face.h"

#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/plane.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::faces {

std::expected<topology::FaceKey, FaceCreationError> add_face_edit(model::edit::ModelEdit& edit,
                                                                  topology::ProfileKey profile) {
    const auto& model = edit.model();
    const auto* attr = model.profiles().get(profile);
    VOREL_CHECK(attr != nullptr, "profile should be in the model");
    const topology::Dart dart = attr->dart;
    const model::views::Profile view(model, dart);
    // Closure is tested first, so a profile that is both open and non-planar is reported as
    // OpenProfile.
    if (!view.is_closed()) return std::unexpected(FaceCreationError::OpenProfile{dart});
    const auto plane = view.support_plane();
    if (!plane) return std::unexpected(FaceCreationError::NonPlanarProfile{plane.error()});
    auto pcurves = profiles::profile_pcurves(view, *plane);
    if (!pcurves) return std::unexpected(FaceCreationError::ProfileCreationFailed{pcurves.error()});
    // Must be the same plane that the pcurves were computed on, because their coordinates have
    // meaning only in its frame.
    auto face = topology::FaceAttr::with_pcurves(geometry::dim3::Plane{*plane}, dart, {}, std::move(*pcurves));
    return edit.add_face_with_origin(std::move(face), model::edit::EditOrigin::from_many({profile}));
}

}  // namespace vorel::builders::faces
