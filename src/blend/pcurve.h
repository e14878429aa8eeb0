#pragma once

#include <expected>

#include "blend/errors.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::builders::blend::pcurve {

// The pcurve of `curve`, a piece lying on `surface`, over the piece's
// interval: the exact projection on a plane; elsewhere a fit of the piece's
// 33-sample trace in one continuous chart. Errors: PcurveUnwritable for a
// projection or fit that fails (a helix on a plane); PcurveStrays when the
// fit lies more than sqrt(1e-9) mm off the curve, or at a distance that is
// not a number.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, errors::BlendError> pcurve_on(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& curve);

}  // namespace vorel::builders::blend::pcurve
