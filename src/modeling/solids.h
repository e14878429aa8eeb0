#pragma once

#include <expected>

#include "geometry/dim3/frame.h"
#include "model/views/shape.h"
#include "modeling/solid_errors.h"

// Primitive solids, each alone in a fresh model built in one transaction;
// any failure rolls back and returns only the error. Lengths in mm.
namespace vorel::modeling {

using SolidShape = model::views::Shape<model::views::SolidTag>;

// The block [0, x] x [0, y] x [0, height] in the frame's coordinates: the
// rectangle on the frame extruded along its z direction. Errors, in this
// order: InvalidHeight (also for a height within the 1e-9 mm length
// tolerance); FaceFailed (a size the rectangle refuses arrives as
// ProfileCreationFailed); ExtrudeFailed; CommitFailed.
[[nodiscard]] std::expected<SolidShape, BlockError> block_at_with(const geometry::dim3::Frame& frame, double x,
                                                                  double y, double height);

// The cylinder of `radius` about the frame's z axis from its origin up to
// `height`: the disc extruded along z. Errors as for the block, a bad radius
// as FaceFailed holding EdgeCreationFailed.
[[nodiscard]] std::expected<SolidShape, BlockError> cylinder_at_with(const geometry::dim3::Frame& frame, double radius,
                                                                     double height);

// The ball of `radius` about the frame's origin, bounded by one face
// without boundary (four darts; the seam and poles belong to the face).
// Errors: InvalidRadius unless positive and finite, ClosedFaceCellFailed,
// CommitFailed.
[[nodiscard]] std::expected<SolidShape, SphereBuildError> sphere_at_with(const geometry::dim3::Frame& frame,
                                                                         double radius);

// The torus about the frame's z axis, bounded by one face without boundary
// (eight darts). Errors: InvalidRadii unless both are finite and
// major > minor > 0, ClosedFaceCellFailed, CommitFailed.
[[nodiscard]] std::expected<SolidShape, TorusBuildError> torus_at_with(const geometry::dim3::Frame& frame, double major,
                                                                       double minor);

}  // namespace vorel::modeling
