#pragma once

#include <array>
#include <expected>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/nurbs_error.h"

// What both seed searches do with patches.
namespace vorel::geometry::dim3::intersections::surface_surface {

// The four quarters of a patch cut at the middle of its u and v domains,
// in the order u-low v-low, u-low v-high, u-high v-low, u-high v-high; the
// error of a subdivision (DegenerateInterval when a domain has no middle
// strictly inside it).
[[nodiscard]] std::expected<std::array<nurbs::BezierSurface, 4>, geometry::nurbs::NurbsError> quarters(
    const nurbs::BezierSurface& patch);

// Whether every weight of the surface's control points is finite and
// positive: the box and sign tests of the seed searches rest on the convex
// hull of the control points, which other weights break.
[[nodiscard]] bool has_usable_weights(const nurbs::NurbsSurface& surface);

// The box of the patch's control points divided by their weights.
[[nodiscard]] BBox patch_box(const nurbs::BezierSurface& patch);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
