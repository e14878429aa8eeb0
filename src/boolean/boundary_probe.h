#pragma once

#include <optional>

#include "geometry/point2.h"
#include "model/views/face_trim_domain.h"

// Probe candidates for faces too thin for a mesh or a grid to hit: a ring
// between two close circles holds no mesh centroid and no grid point, but
// a step across one of its edges lands in it.
namespace vorel::builders::boolean::classify {

// The point inside `domain` farthest from its boundary, and farther than
// `threshold` (chart units), among points stepped off the middle of every
// boundary piece across it, on both sides, by halving steps from the
// chart's size down to `threshold`; none when no such point is inside.
// Only a trim whose classification is exact near its boundary
// (`FaceTrimDomain::classification_deviation` of 0) is searched: elsewhere
// the steps that matter fall within the polylines' doubt.
[[nodiscard]] std::optional<geometry::Point2> boundary_candidate(const model::views::FaceTrimDomain& domain,
                                                                 double threshold);

}  // namespace vorel::builders::boolean::classify
