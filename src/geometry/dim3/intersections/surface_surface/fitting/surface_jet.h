#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"
#include "geometry/dim3/surface.h"
#include "geometry/surface_geometry.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The side of a knot a NURBS surface is evaluated from where its
// derivatives jump there: `before` takes the span that ends at the knot,
// `after` the one that starts at it. Off the knots both give the same.
enum class KnotSide { before, after };

// A surface's point with its first and second partial derivatives.
struct SurfaceJet {
    SurfaceDerivatives first;
    SecondDerivatives second;
};

// The jet of a surface at (u, v): in closed form for the kinds
// `second_derivatives_at` answers, and for a NURBS surface from its own
// basis functions on the spans that `side_u` and `side_v` pick at a knot
// (the parameters clamped into its domain), as for a surface of revolution
// of a NURBS profile in u (a closed profile's u first moved by whole laps
// into its domain); absent for other kinds.
[[nodiscard]] std::optional<SurfaceJet> surface_jet_at(const Surface& surface, double u, double v,
                                                       KnotSide side_u = KnotSide::after,
                                                       KnotSide side_v = KnotSide::after);

// Whether a section of `surface` can be followed exactly: the surface has
// second derivatives, in closed form or from a NURBS basis (its own or its
// turned profile's).
[[nodiscard]] bool has_surface_jet(const Surface& surface);

// The interior knots of a NURBS surface across which its first or second
// derivatives jump (a knot of multiplicity at least the degree less one),
// ascending, in u and in v, and those of the NURBS profile of a surface of
// revolution in u (with a closed profile's seam, over a few laps either
// way); none for the other kinds. A section followed
// exactly takes a node where it crosses one, with the derivatives of each
// side for the piece on that side.
struct KnotLines {
    std::vector<double> u;
    std::vector<double> v;
};

[[nodiscard]] KnotLines knot_lines(const Surface& surface);

// Whether `value` is one of `lines` (ascending).
[[nodiscard]] bool is_on_line(const std::vector<double>& lines, double value);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
