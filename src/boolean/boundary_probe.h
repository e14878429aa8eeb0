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

// The middle of a strip: the point inside `domain` farthest from its
// boundary among points stepped off the middle of every boundary piece
// across it, as `boundary_candidate` steps, when it lies farther than
// `least` (chart units) from the exact boundary, judged as its distance from
// the polylines less their deviation from the pieces, or as the distance
// the classification gives where it places points near the polylines by
// the exact pieces and `least` is under their deviation. A strip between
// two pieces that run close together has its middle half its width from
// each, where a mesh or a grid may find no point as clear. None where the
// polylines' doubt near the boundary reaches `least`, or no such point is
// inside.
[[nodiscard]] std::optional<geometry::Point2> strip_middle_candidate(const model::views::FaceTrimDomain& domain,
                                                                     double least);

}  // namespace vorel::builders::boolean::classify
