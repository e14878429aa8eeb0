#pragma once

#include <optional>

#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The (du, dv) whose image under the first derivatives `d` is the
// tangent-plane part of `w`; absent where the chart collapses: the two
// derivatives parallel to a sine of 1e-6, or one of them shorter than 1e-12
// of the other.
[[nodiscard]] std::optional<Vector2> in_chart(const SurfaceDerivatives& d, const Vector3& w);

// The second derivative of the surface along (du, dv) = `w` with no change
// of (du, dv) itself: the part of a curve's second derivative that the
// surface's bending alone gives.
[[nodiscard]] Vector3 bending(const SecondDerivatives& s, const Vector2& w);

// The first and second derivatives of a pcurve in a surface's chart.
struct ChartJet {
    Vector2 d;
    Vector2 dd;
};

// The derivatives of the pcurve of a curve on the surface whose first and
// second derivatives (by any one parameter) at the point with first
// derivatives `d` and second derivatives `s` are `d1` and `d2`; absent
// where the chart collapses.
[[nodiscard]] std::optional<ChartJet> chart_jet(const SurfaceDerivatives& d, const SecondDerivatives& s,
                                                const Vector3& d1, const Vector3& d2);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
