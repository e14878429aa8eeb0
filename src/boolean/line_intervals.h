#pragma once

#include <expected>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/errors.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"

// The stretches of a straight line that lie inside a planar face.
namespace vorel::builders::boolean {

// The ranges (t_start, t_end) of t, in increasing order, over which origin +
// t direction lies inside `face`: t is a length (mm) along the unit
// `direction`. Found from the crossings of the line's parameter-plane image
// with the loops of `trim`, the face's trim domain, each stretch between two
// crossings kept when its middle is inside. A line across the plane (one
// point in parameter space) has none. The face's surface must be a plane.
// Errors: TrimIntersectionFailed when the crossings cannot be found.
[[nodiscard]] std::expected<std::vector<std::pair<double, double>>, BooleanError> line_intervals_in_face(
    const model::views::Face& face, std::shared_ptr<const model::views::FaceTrimDomain> trim,
    const geometry::Point3& origin, const geometry::Vector3& direction,
    const geometry::dim3::intersections::IntersectionOptions& options);

}  // namespace vorel::builders::boolean
