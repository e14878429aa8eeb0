/*
 * Pairs the parameter ranges of two coincident circles by finding where each NURBS form's start
 * point falls on the other. That the circles coincide is not checked here; the caller must have
 * settled it.
 */
#include "geometry/dim3/intersections/curve_curve/coincident_circles.h"

#include <utility>

#include "geometry/dim3/curve.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

namespace {

using Overlap = CurveCurveIntersection::Overlap;

// Keeps the order given: a start above the end means the curve is run backwards.
Interval range(double start, double end) { return {{start}, {end}}; }

}  // namespace

std::expected<CurveCurveIntersections, IntersectionError> coincident_circle_overlaps(const Circle& a, const Circle& b,
                                                                                     double linear_tolerance) {
    auto nurbs_a = a.to_nurbs();
    if (!nurbs_a) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs_a.error())});
    auto nurbs_b = b.to_nurbs();
    if (!nurbs_b) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs_b.error())});
    const auto [lo_a, hi_a] = nurbs_a->domain();
    const auto [lo_b, hi_b] = nurbs_b->domain();
    // Coincident planes have parallel or opposite normals, so the sign alone decides.
    const bool same_way = dot(a.plane.frame.z_dir, b.plane.frame.z_dir) > 0.0;

    CurveCurveIntersections result;
    const Point3 start_a = nurbs_a->point_at(lo_a);
    const Point3 start_b = nurbs_b->point_at(lo_b);
    // Cutting circles that start together would leave a stretch of almost no length.
    if (distance(start_a, start_b) <= linear_tolerance) {
        result.intersections.push_back(Overlap{range(lo_a, hi_a), same_way ? range(lo_b, hi_b) : range(hi_b, lo_b)});
        return result;
    }

    // b's parameter at a's start, and a's parameter at b's start (its seam).
    const double b_at_start_a = closest_sample_parameter(*nurbs_b, start_a);
    const double a_at_seam_b = closest_sample_parameter(*nurbs_a, start_b);
    if (same_way) {
        // If b starts a quarter turn along a, a's first quarter is b's last one.
        result.intersections.push_back(Overlap{range(lo_a, a_at_seam_b), range(b_at_start_a, hi_b)});
        result.intersections.push_back(Overlap{range(a_at_seam_b, hi_a), range(lo_b, b_at_start_a)});
    } else {
        // Here the same quarter of a is b's first quarter run backwards; past the seam b continues
        // down from its end.
        result.intersections.push_back(Overlap{range(lo_a, a_at_seam_b), range(b_at_start_a, lo_b)});
        result.intersections.push_back(Overlap{range(a_at_seam_b, hi_a), range(hi_b, b_at_start_a)});
    }
    return result;
}

}  // namespace vorel::geometry::dim3::intersections::curve_curve
