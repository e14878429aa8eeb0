#pragma once

#include <expected>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/import_report.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/step_error.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::exchange::step::topology {

// The pcurve of the piece of an edge that a use runs along, on `support`:
// exact on a plane; elsewhere the line between the inverted ends when it
// deviates from the piece by at most the goal; else quintic pieces that
// match the piece's image in position, tangent and second derivative
// (`convert::hermite_pcurve`),
// cut where they miss the image by half the goal; where those do not apply
// (an image through a pole), the curve interpolated through 17, 33, 65 and
// so on up to 2049 inverted samples on a quadric or torus and 129
// elsewhere (a NURBS edge of many spans from one to eight per span),
// whichever first deviates from the piece (between its samples) by at most
// the goal. The goal is 1e-10 of the piece's extent, at most the context's
// tolerance, so that faces read back measure what they measured when
// written; on supports other than the quadrics and the torus, where the
// quintic pieces would need more than their budget for it, they aim at
// the context's tolerance. When no fit meets the goal, the least deviating
// candidate serves, with an
// `ApproximatedPcurve` skip naming the edge if it lies beyond the context's
// tolerance. Any failure of the projection, inversion or interpolation is a
// `PlaneProjection` error naming the edge.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, StepError> use_pcurve(
    const convert::ReadContext& context, const geometry::dim3::Surface& support,
    const geometry::dim3::TrimmedCurve& piece, const schema::Origin& edge, ImportReport& report);

}  // namespace vorel::exchange::step::topology
