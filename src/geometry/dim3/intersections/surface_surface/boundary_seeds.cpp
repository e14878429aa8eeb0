/*
 * Finds seeds for tracing a surface-surface intersection by cutting the four boundary edges of one
 * surface against the other. For each side, `boundary_curve` takes the edge out of the control
 * net, the curve-surface search finds where it meets the other surface, `boundary_parameters` maps
 * a hit back to (u, v) and `seed_between` joins both parameter pairs into a trace state. Seeds,
 * the overlap flag and the incomplete marks add up in the caller's SurfaceSeeds, so several calls
 * can share one.
 */
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"

#include <array>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/surface.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr std::array<BoundarySide, 4> sides_in_order{BoundarySide::UMin, BoundarySide::UMax, BoundarySide::VMin,
                                                     BoundarySide::VMax};

bool along_v(BoundarySide side) { return side == BoundarySide::UMin || side == BoundarySide::UMax; }
bool at_end(BoundarySide side) { return side == BoundarySide::UMax || side == BoundarySide::VMax; }

}  // namespace

// Takes the first or last row of the net across the side, with the degree and knots of the
// direction that runs along it. With clamped knots this is the edge itself in the surface's own
// parameter, which lets `boundary_parameters` use a hit's t unchanged.
std::expected<nurbs::NurbsCurve, geometry::nurbs::NurbsError> boundary_curve(const nurbs::NurbsSurface& surface,
                                                                             BoundarySide side) {
    const nurbs::ControlNet& net = surface.control_points();
    // Must precede the `- 1` below, which would wrap round for an empty net.
    if (net.nu() == 0 || net.nv() == 0) return std::unexpected(geometry::nurbs::NurbsError::EmptyControlPolygon{});
    std::vector<nurbs::HPoint> points;
    if (along_v(side)) {
        const std::size_t column = at_end(side) ? net.nu() - 1 : 0;
        points.reserve(net.nv());
        for (std::size_t i = 0; i < net.nv(); ++i) points.push_back(net.at(column, i));
    } else {
        const std::size_t row = at_end(side) ? net.nv() - 1 : 0;
        points.reserve(net.nu());
        for (std::size_t j = 0; j < net.nu(); ++j) points.push_back(net.at(j, row));
    }
    auto polygon = nurbs::ControlPolygon::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    if (along_v(side)) return nurbs::NurbsCurve::create(surface.degree_v(), std::move(*polygon), surface.knots_v());
    return nurbs::NurbsCurve::create(surface.degree_u(), std::move(*polygon), surface.knots_u());
}

Point2 boundary_parameters(const nurbs::NurbsSurface& surface, BoundarySide side, double t) {
    switch (side) {
        case BoundarySide::UMin: return {surface.domain_u().first, t};
        case BoundarySide::UMax: return {surface.domain_u().second, t};
        case BoundarySide::VMin: return {t, surface.domain_v().first};
        case BoundarySide::VMax: return {t, surface.domain_v().second};
    }
    support::fail("unknown boundary side");
}

// `a_is_first` only settles the order of the result: when false, b's parameters come first. The
// stored point is the midpoint of the two surface points and the last field their gap, so points
// 2e-9 apart give a gap of 2e-9 and a point 1e-9 from each.
TraceState seed_between(const nurbs::NurbsSurface& a, Point2 on_a, const nurbs::NurbsSurface& b, Point2 on_b,
                        bool a_is_first) {
    const Point3 pa = a.point_at(on_a.x, on_a.y);
    const Point3 pb = b.point_at(on_b.x, on_b.y);
    const Point2 first = a_is_first ? on_a : on_b;
    const Point2 second = a_is_first ? on_b : on_a;
    const Point3 p = a_is_first ? pa : pb;
    const Point3 q = a_is_first ? pb : pa;
    return {first.x, first.y, second.x, second.y, midpoint(p, q), distance(p, q)};
}

std::expected<void, IntersectionError> collect_surface_boundaries(SurfaceSeeds& acc, const nurbs::NurbsSurface& a,
                                                                  const nurbs::NurbsSurface& b, bool a_is_first,
                                                                  const IntersectionOptions& options) {
    return collect_surface_boundaries(acc, a, b, b, a_is_first, options);
}

// Searches `b` but evaluates the seeds on `b_whole`. A hit's (u, v) passes from one to the other
// unchanged, so both must share their parameters. On an error, seeds from earlier sides stay in
// `acc`.
std::expected<void, IntersectionError> collect_surface_boundaries(SurfaceSeeds& acc, const nurbs::NurbsSurface& a,
                                                                  const nurbs::NurbsSurface& b,
                                                                  const nurbs::NurbsSurface& b_whole, bool a_is_first,
                                                                  const IntersectionOptions& options) {
    // Prepared once for the four sides. A NURBS surface is its own NURBS form, so hits come back
    // in the parameters of `b`.
    auto prepared_b = PreparedSurface::create(Surface{b});
    if (!prepared_b) return std::unexpected(IntersectionError::Nurbs{std::move(prepared_b.error())});
    for (const BoundarySide side : sides_in_order) {
        auto curve = boundary_curve(a, side);
        if (!curve) return std::unexpected(IntersectionError::Nurbs{std::move(curve.error())});
        auto prepared_curve = PreparedCurve::create(Curve{std::move(*curve)});
        if (!prepared_curve) return std::unexpected(IntersectionError::Nurbs{std::move(prepared_curve.error())});
        auto hits = curve_surface::intersect_prepared_curve_surface(*prepared_curve, *prepared_b, options);
        if (!hits) return std::unexpected(std::move(hits.error()));
        acc.incomplete.merge(hits->incomplete);
        for (const CurveSurfaceIntersection& hit : hits->intersections) {
            if (const auto* point = hit.get_if<CurveSurfaceIntersection::Point>()) {
                // A corner of `a` lying on `b` can be hit from two sides and then gives two seeds;
                // nothing is merged here.
                acc.seeds.push_back(
                    seed_between(a, boundary_parameters(a, side, point->t), b_whole, {point->u, point->v}, a_is_first));
            } else {
                // A hit that is not a single point gives no seed and leaves only this flag.
                acc.boundary_overlap = true;
            }
        }
    }
    return {};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
