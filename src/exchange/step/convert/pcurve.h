#pragma once

#include <expected>
#include <limits>
#include <span>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/tolerance.h"

namespace vorel::exchange::step::convert {

// The (u, v) of `edge` on `surface` at each normalised sample parameter s
// (the edge point at start + s (end - start)), made continuous along the
// samples: a sample on a collapsed row takes the free coordinate of its
// nearest regular sample, periodic coordinates are unwrapped from the
// first sample on, and a sample on a bound where a non-periodic direction
// closes on itself moves to the other bound when its neighbours lie there.
// Fails only with the error of the surface inversion, returned unchanged.
[[nodiscard]] std::expected<std::vector<geometry::Point2>, geometry::nurbs::NurbsError> invert(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& edge, std::span<const double> samples);

// Whether (u, v) lies on a row of `surface` that collapses to a point:
// `Surface::is_degenerate_at`, or within 1e-13 of such a row in the
// parameter, where the rounding of a large surface's points leaves a pole's
// image (a sphere of radius 4e6 mm: 4e-9 mm off its pole).
[[nodiscard]] bool is_on_collapsed_row(const geometry::dim3::Surface& surface, const geometry::Point2& uv);

// The rows of a surface that collapse to a point, gathered once for a test
// of many points.
struct CollapsedRows {
    std::vector<double> u;
    std::vector<double> v;

    [[nodiscard]] static CollapsedRows of(const geometry::dim3::Surface& surface);
};
// The distance (mm) from a pole within which the images of points do not
// say which way round the pole they turn: a few times the distance from the
// axis under which the support's inversion gives every point one u. Any
// chart path that stays this close to the pole misses by at most twice
// this.
inline constexpr double pole_reach = 4.0 * geometry::tolerance::length;

// The distance (mm) in space under which export writes no seam for a
// stretch of a face's chart between the uses of two edges that meet at one
// vertex (the default uncertainty of a written text). A loop written that
// close to a pole has no seam from its vertex to the pole to say which way
// round the pole it closes, and is read as passing the pole.
inline constexpr double vertex_gap = 1e-7;

// The points the collapsed rows of `surface` map to (a sphere's poles).
[[nodiscard]] std::vector<geometry::Point3> pole_points(const geometry::dim3::Surface& surface);

// Whether the inversion placed `p` at `uv` by its convention for points on
// a pole's axis (a sphere's u = 0 within the length tolerance of it)
// rather than at its own u: the image lies farther from `p` than a pole
// within `pole_reach` of it does. `poles` are the surface's `pole_points`.
[[nodiscard]] bool is_placed_by_convention(const geometry::dim3::Surface& surface,
                                           std::span<const geometry::Point3> poles, const geometry::Point2& uv,
                                           const geometry::Point3& p);

// `uv`, placed by the inversion's convention beside a collapsed row, with
// its free coordinate moved to where the surface's points beside the row
// come nearest `p`: the point's own u about a sphere's pole.
[[nodiscard]] geometry::Point2 own_place(const geometry::dim3::Surface& surface, geometry::Point2 uv,
                                         const geometry::Point3& p);

// `is_on_collapsed_row` with the surface's `rows` gathered before.
[[nodiscard]] bool is_on_collapsed_row(const geometry::dim3::Surface& surface, const CollapsedRows& rows,
                                       const geometry::Point2& uv);

// The largest distance (mm) between `edge` and `pcurve` mapped through
// `surface`, at the ends, quarters and middles of the steps between
// consecutive normalised parameters `steps` (a curve interpolated at the
// steps' ends misses by most between them: a closed one, whose tangents are
// of lower order, near their quarters); +infinity when any distance is not
// finite, so that every tolerance rejects the pcurve. With a finite
// `beyond` it stops at the first distance beyond it and returns that one:
// enough to reject the pcurve, but not its largest distance.
[[nodiscard]] double deviation(const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& edge,
                               const geometry::dim2::TrimmedCurve2& pcurve, std::span<const double> steps,
                               double beyond = std::numeric_limits<double>::infinity());
// The same over `intervals` even steps.
[[nodiscard]] double deviation(const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& edge,
                               const geometry::dim2::TrimmedCurve2& pcurve, int intervals = 64,
                               double beyond = std::numeric_limits<double>::infinity());

}  // namespace vorel::exchange::step::convert
