#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"

namespace vorel::modeling {

// Whether the outer loop and the holes, each a closed polygon projected into
// the frame's x-y coordinates, bound the region they describe: no loop
// crosses or touches itself or another within the 1e-9 mm length tolerance,
// every hole lies inside the outer loop and none inside another hole.
// Errors: InvalidRegion naming the loop at fault ("the outer loop" or
// "hole <index>", 0-based) and how. Sides shorter than the tolerance are
// passed over; the polygon builders refuse them first.
[[nodiscard]] std::expected<void, builders::FaceCreationError> check_polygon_region(
    const geometry::dim3::Frame& frame, std::span<const geometry::Point3> outer,
    std::span<const std::vector<geometry::Point3>> holes);

}  // namespace vorel::modeling
