#pragma once

#include <optional>

#include "geometry/point2.h"
#include "model/views/face_trim_domain.h"

namespace vorel::builders::faces {

// Whether `point` lies inside the face of `domain` by its exact boundary
// pcurves rather than their polylines: the parity of the crossings of a ray
// from the point to beyond the chart. For points within the polylines' own
// deviation of a curved boundary, where the even-odd rule over the
// polylines may put them on either side. On a chart that wraps one way
// (a cylinder's), the two rays along the other way must agree. None on a
// chart that wraps both ways, for a point on the boundary (within the
// domain's tolerance), or when no ray of a few tried meets the boundary at
// clean, separate crossings.
[[nodiscard]] std::optional<bool> is_inside_by_exact_crossings(const model::views::FaceTrimDomain& domain,
                                                               geometry::Point2 point);

// Whether `point` lies inside the face of `domain`: the side the polylines
// give it, but within their deviation of them the side of the exact
// boundary where `is_inside_by_exact_crossings` finds it. False on the
// boundary.
[[nodiscard]] bool is_inside_trim(const model::views::FaceTrimDomain& domain, geometry::Point2 point);

}  // namespace vorel::builders::faces
