#pragma once

#include <expected>
#include <optional>

#include "blend/errors.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point2.h"

// The pcurve of a closed rail on a curved face, traced through the face's
// parameter plane in one continuous chart.
namespace vorel::builders::blend::solid {

using errors::BlendError;

// The pcurve of `rail` (a closed curve over its whole domain) on `surface`:
// 129 samples of the rail, each located next to the one before and moved by
// whole periods next to it (the first next to `reference`, a point of the
// face's parameter plane, when there is one). Samples on one straight line
// give a line over [0, 1]; otherwise every second sample is interpolated
// and the others measure how far the result strays. Refusals:
// PcurveUnwritable when a sample cannot be located or the interpolation
// fails, PcurveStrays when the curve strays more than sqrt(1e-9) mm, or by
// a distance that is not a number, from the rail.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, BlendError> closed_rail_pcurve(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& rail,
    std::optional<geometry::Point2> reference);

}  // namespace vorel::builders::blend::solid
