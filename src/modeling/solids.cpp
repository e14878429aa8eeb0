/*
 * Builds blocks, cylinders, spheres and tori as solids by two shared paths. The block and cylinder
 * supply a callable that makes their base face, and that face is extruded along the frame's z
 * direction. The sphere and torus supply a closed surface, which one face covers completely. Both
 * paths run their edit steps in a callable given to fresh_shape and stop at the first error, with
 * a second callable turning a commit error into the caller's error type.
 */
#include "modeling/solids.h"

#include <cmath>

#include "builders/faces/circle.h"
#include "builders/faces/face.h"
#include "builders/profiles/polyline.h"
#include "builders/scaffold.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/torus.h"
#include "geometry/tolerance.h"
#include "modeling/fresh_shape.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using model::views::SolidTag;

// The finite test is needed beside the comparison, because positive infinity is greater than zero.
// NaN, zero and negative values give false as well.
bool is_positive_finite(double value) { return std::isfinite(value) && value > 0.0; }

// The base face extruded along the frame's z direction by `height`.
template <class BaseFace>
std::expected<SolidShape, BlockError> extruded_base(const geometry::dim3::Frame& frame, double height,
                                                    BaseFace&& base_face) {
    // BaseFace is called with the open edit and must return a face key or a FaceCreationError,
    // which is wrapped below as FaceFailed.
    return detail::fresh_shape<SolidTag>(
        [&](ModelEdit& edit) -> std::expected<topology::SolidKey, BlockError> {
            // A height within the length tolerance is no height: the
            // extrusion would see a zero direction and name that instead.
            if (!is_positive_finite(height) || height <= geometry::tolerance::length) {
                return std::unexpected(BlockError::InvalidHeight{height});
            }
            // The height has passed by now, so a bad height is reported even when the base size is
            // bad too.
            const auto face = base_face(edit);
            if (!face) return std::unexpected(BlockError::FaceFailed{face.error()});
            // The vector carries both direction and length: z_dir = (0, 0, 1) with height 5
            // extrudes by (0, 0, 5).
            const auto extrusion = builders::solids::add_extruded_face_edit(edit, *face, frame.z_dir * height);
            if (!extrusion) return std::unexpected(BlockError::ExtrudeFailed{extrusion.error()});
            return extrusion->solid;
        },
        [](model::edit::ModelEditError error) { return BlockError(BlockError::CommitFailed{std::move(error)}); });
}

// A solid bounded by one face that covers the closed `surface`.
template <class Error>
std::expected<SolidShape, Error> closed_face_solid(const geometry::dim3::Surface& surface,
                                                   std::optional<Error> refused) {
    return detail::fresh_shape<SolidTag>(
        [&](ModelEdit& edit) -> std::expected<topology::SolidKey, Error> {
            // The surface may already hold the refused size, so this return must come before its
            // first use.
            if (refused) return std::unexpected(*refused);
            const auto cell = builders::scaffold::add_closed_face_cell(edit, surface);
            // Error is a template parameter, so each error type used here needs nested
            // ClosedFaceCellFailed and CommitFailed types that convert to it.
            if (!cell) return std::unexpected(typename Error::ClosedFaceCellFailed{cell.error()});
            const auto face = edit.add_face_with_origin(topology::FaceAttr::closed(surface, cell->seed),
                                                        EditOrigin::fresh());
            // The cell can be tied to the face only now, since own needs the key that adding the
            // face returned.
            cell->own(edit, face);
            static_cast<void>(edit.add_sheet_with_origin(cell->seed, EditOrigin::fresh()));
            // Face, sheet and solid are all given the same seed, so the sheet's own result is not
            // needed. The solid's origin names the face, while face and sheet count as fresh.
            return edit.add_solid_with_origin({{}, cell->seed, std::nullopt}, EditOrigin::from_many({face}));
        },
        [](model::edit::ModelEditError error) { return Error(typename Error::CommitFailed{std::move(error)}); });
}

}  // namespace

std::expected<SolidShape, BlockError> block_at_with(const geometry::dim3::Frame& frame, double x, double y,
                                                    double height) {
    // The return type is spelled out because the two return statements have different types, which
    // a lambda cannot deduce.
    return extruded_base(frame, height, [&](ModelEdit& edit) -> std::expected<topology::FaceKey, FaceCreationError> {
        const auto profile = builders::profiles::add_rectangle_edit(edit, frame, x, y);
        if (!profile) return std::unexpected(FaceCreationError::ProfileCreationFailed{profile.error()});
        return builders::faces::add_face_edit(edit, *profile);
    });
}

std::expected<SolidShape, BlockError> cylinder_at_with(const geometry::dim3::Frame& frame, double radius,
                                                       double height) {
    return extruded_base(frame, height,
                         [&](ModelEdit& edit) { return builders::faces::add_circle_edit(edit, frame, radius); });
}

std::expected<SolidShape, SphereBuildError> sphere_at_with(const geometry::dim3::Frame& frame, double radius) {
    std::optional<SphereBuildError> refused;
    // The refusal is handed on instead of returned, so the shared path reports it from inside the
    // edit.
    if (!is_positive_finite(radius)) refused = InvalidRadius{radius};
    return closed_face_solid<SphereBuildError>(geometry::dim3::Sphere{frame, radius}, refused);
}

std::expected<SolidShape, TorusBuildError> torus_at_with(const geometry::dim3::Frame& frame, double major,
                                                         double minor) {
    std::optional<TorusBuildError> refused;
    // Since minor must be positive, major > minor also makes major positive. Infinity would pass
    // that comparison, hence the separate finite test. Radii 3 and 1 are accepted, 2 and 2
    // refused.
    if (!std::isfinite(major) || !is_positive_finite(minor) || !(major > minor)) refused = InvalidRadii{major, minor};
    return closed_face_solid<TorusBuildError>(geometry::dim3::Torus{frame, major, minor}, refused);
}

}  // namespace vorel::modeling
