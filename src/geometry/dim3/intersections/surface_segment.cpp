/*
 * Boxes a Bezier patch by its control points and halves it across its longer side, the step by
 * which a subdivision search narrows its pieces.
 */
#include "geometry/dim3/intersections/surface_segment.h"

#include "geometry/dim3/intersections/curve_segment.h"
#include "geometry/dim3/nurbs/bezier.h"

namespace vorel::geometry::dim3::intersections {

SurfacePiece::SurfacePiece(nurbs::BezierSurface patch, std::size_t depth)
    : patch_(std::move(patch)), depth_(depth), box_(nurbs::Bezier::bbox(patch_.control_points().points())) {}

double SurfacePiece::diagonal_length() const { return CurvePiece::box_diagonal(box_); }

std::optional<std::pair<SurfacePiece, SurfacePiece>> SurfacePiece::split() const {
    const auto [u0, u1] = patch_.domain_u();
    const auto [v0, v1] = patch_.domain_v();
    const Point3 corner = patch_.point_at(u0, v0);
    // Straight distances from one corner approximate the edge lengths, so a bent edge counts short
    // and a closed one as 0. With 3 along u and 2 along v the cut is at the middle u; a tie goes
    // to u too.
    const double along_u = distance(patch_.point_at(u1, v0), corner);
    const double along_v = distance(patch_.point_at(u0, v1), corner);
    auto halves = along_u >= along_v ? patch_.subdivide_u((u0 + u1) / 2.0) : patch_.subdivide_v((v0 + v1) / 2.0);
    if (!halves) return std::nullopt;
    return std::pair{SurfacePiece{std::move(halves->first), depth_ + 1},
                     SurfacePiece{std::move(halves->second), depth_ + 1}};
}

}  // namespace vorel::geometry::dim3::intersections
