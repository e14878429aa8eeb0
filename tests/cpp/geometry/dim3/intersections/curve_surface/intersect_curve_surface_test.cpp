#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections::curve_surface {
namespace {

using Overlap = CurveSurfaceIntersection::Overlap;
using Hit = CurveSurfaceIntersection::Point;

constexpr double pi = std::numbers::pi;

Line segment(const Point3& a, const Point3& b) {
    const Vector3 d = b - a;
    return {{a, d.normalized()}, d.length()};
}

Plane world_xy() { return Plane{Frame::xyz()}; }

// A degree-1 NURBS curve through the points with knots 0, 1, 2, ...: the
// parameter of point k is k.
nurbs::NurbsCurve polyline(std::vector<Point3> points) {
    std::vector<double> knots{0.0};
    for (std::size_t k = 0; k < points.size(); ++k) knots.push_back(static_cast<double>(k));
    knots.push_back(static_cast<double>(points.size() - 1));
    const std::vector<double> weights(points.size(), 1.0);
    return fixtures::nurbs_curve(1, std::move(points), weights, std::move(knots));
}

CurveSurfaceIntersections intersect(const Curve& curve, const PreparedSurface& surface,
                                    const IntersectionOptions& options = {}) {
    const auto prepared = PreparedCurve::create(curve);
    EXPECT_TRUE(prepared.has_value());
    auto result = intersect_prepared_curve_surface(*prepared, surface, options);
    EXPECT_TRUE(result.has_value());
    return result.value_or(CurveSurfaceIntersections{});
}

std::vector<Hit> points_of(const CurveSurfaceIntersections& result) {
    std::vector<Hit> points;
    for (const auto& hit : result.intersections) {
        if (const auto* p = hit.get_if<Hit>()) points.push_back(*p);
    }
    return points;
}

std::vector<Overlap> overlaps_of(const CurveSurfaceIntersections& result) {
    std::vector<Overlap> overlaps;
    for (const auto& hit : result.intersections) {
        if (const auto* o = hit.get_if<Overlap>()) overlaps.push_back(*o);
    }
    return overlaps;
}

// Every point hit lies on the prepared curve at t and on the prepared
// surface at (u, v), and all points come before all overlaps.
void expect_consistent(const CurveSurfaceIntersections& result, const PreparedCurve& curve,
                       const PreparedSurface& surface, double tolerance) {
    bool seen_overlap = false;
    for (const auto& hit : result.intersections) {
        if (const auto* p = hit.get_if<Hit>()) {
            EXPECT_FALSE(seen_overlap) << "a point after an overlap";
            EXPECT_LE(distance(curve.nurbs().point_at(p->t), p->point), tolerance);
            EXPECT_LE(distance(surface.nurbs().point_at(p->u, p->v), p->point), tolerance);
        } else {
            seen_overlap = true;
        }
    }
}

// ---------------------------------------------------------------------------

TEST(IntersectPreparedCurveSurface, LineCrossingAPlaneWindowGivesOnePoint) {
    const auto plane = PreparedSurface::over(world_xy(), -1.0, 2.0, -1.0, 2.0);
    ASSERT_TRUE(plane.has_value());
    const auto result = intersect(segment({0.25, 0.5, -1.0}, {0.25, 0.5, 3.0}), *plane);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 1U);
    const auto* hit = result.intersections[0].get_if<Hit>();
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->t, 0.25, 1e-12);
    EXPECT_NEAR(hit->u, 0.25, 1e-12);
    EXPECT_NEAR(hit->v, 0.5, 1e-12);
    fixtures::expect_near(hit->point, {0.25, 0.5, 0.0}, 1e-12);
}

TEST(IntersectPreparedCurveSurface, LineInThePlaneIsOneWholeOverlap) {
    const auto plane = PreparedSurface::create(world_xy());
    ASSERT_TRUE(plane.has_value());
    // Partly outside the default window: the plane itself is unbounded.
    const auto result = intersect(segment({0.5, 0.5, 0.0}, {2.5, 0.5, 0.0}), *plane);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 1U);
    EXPECT_EQ(result.intersections[0], (Overlap{0.0, 1.0}));
}

TEST(IntersectPreparedCurveSurface, CircleAroundACylinderIsOneMergedOverlap) {
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const auto prepared = PreparedSurface::create(cylinder);
    ASSERT_TRUE(prepared.has_value());
    const Circle circle{{Frame{{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2.0};
    const auto result = intersect(circle, *prepared);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 1U);
    EXPECT_EQ(result.intersections[0], (Overlap{0.0, 2 * pi}));
}

TEST(IntersectPreparedCurveSurface, LeavesOutPointsOnAnOverlap) {
    // In the plane over [1, 2]; touching it at t = 1 and t = 2 from below and
    // above, crossing it at t = 3.5.
    const nurbs::NurbsCurve curve = polyline(
        {{0.1, 0.5, -0.5}, {0.2, 0.5, 0.0}, {0.6, 0.5, 0.0}, {0.7, 0.5, 0.5}, {0.8, 0.5, -0.5}});
    const auto plane = PreparedSurface::create(world_xy());
    ASSERT_TRUE(plane.has_value());
    const auto result = intersect(curve, *plane);
    EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
    ASSERT_EQ(result.intersections.size(), 2U);
    const auto* crossing = result.intersections[0].get_if<Hit>();
    ASSERT_NE(crossing, nullptr);
    EXPECT_NEAR(crossing->t, 3.5, 1e-9);
    EXPECT_NEAR(crossing->u, 0.75, 1e-9);
    EXPECT_NEAR(crossing->v, 0.5, 1e-9);
    EXPECT_EQ(result.intersections[1], (Overlap{1.0, 2.0}));
}

TEST(IntersectPreparedCurveSurface, SpanInTheSupportOfABoundedFlatPatchCountsOnlyOnThePatch) {
    // The unit square as a NURBS surface: a line in its plane that leaves
    // the square at t = 0.25 lies on it over [0, 0.25] only.
    const auto square = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 1, 1, 1}, 2, 2,
                                                 {0, 0, 1, 1}, {0, 0, 1, 1});
    const auto prepared = PreparedSurface::create(square);
    ASSERT_TRUE(prepared.has_value());
    const auto result = intersect(segment({0.5, 0.5, 0.0}, {2.5, 0.5, 0.0}), *prepared);
    const auto overlaps = overlaps_of(result);
    ASSERT_FALSE(overlaps.empty());
    EXPECT_EQ(overlaps.front().start, 0.0);
    EXPECT_GE(overlaps.back().end, 0.25 - 1e-6);
    for (const Overlap& o : overlaps) EXPECT_LE(o.end, 0.25 + 1e-6);
    for (const Hit& p : points_of(result)) EXPECT_NEAR(p.t, 0.25, 1e-6);
}

// A circle on a cylinder's wall that the wall holds over part of its turn
// only, between the angles `from` and `to`: the circle's quarter spans end
// inside that stretch, so a span lies on the wall over a stretch from one of
// its ends, about its middle, or over the whole span.
struct CircleOnAPieceOfWall {
    const char* name;
    double from;
    double to;
};

TEST(IntersectPreparedCurveSurface, CircleOnAPieceOfACylinderWallOverlapsItJustThere) {
    const CircleOnAPieceOfWall rows[] = {
        {"from the start of a span to inside it", 0.0, 1.0},
        {"from inside a span to its end", 0.6, pi / 2},
        {"within a span, off both its ends", 0.3, 1.2},
        {"across the end of one span into the next", 1.0, 2.2},
        {"across a whole span", 1.0, 3.5},
        // The wall starts or ends a hair inside the span (the wall of a
        // turned cylinder beside a rim that starts at the angle 0) and ends
        // or starts just past the span's middle, too short a way from there
        // to tell the stretch from a crossing.
        {"from a hair past a span's start to just past its middle", 1e-8, pi / 4 + 0.01},
        {"from just short of a span's middle to a hair short of its end", pi / 4 - 0.01, pi / 2 - 1e-8},
    };
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const Circle circle{{Frame{{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2.0};
    const auto curve = PreparedCurve::create(circle);
    ASSERT_TRUE(curve.has_value());
    for (const CircleOnAPieceOfWall& row : rows) {
        SCOPED_TRACE(row.name);
        const auto wall = PreparedSurface::over(cylinder, row.from, row.to, 0.0, 1.0);
        ASSERT_TRUE(wall.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *wall, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete()) << result->incomplete.debug();
        // The circle meets the wall where the wall's turn starts and ends,
        // within the tolerance (1e-9 mm) over the radius in angle.
        const auto angle_at = [&](double t) {
            const Point3 p = curve->nurbs().point_at(t);
            const double angle = std::atan2(p.y, p.x);
            return angle < 0.0 ? angle + 2 * pi : angle;
        };
        const auto overlaps = overlaps_of(*result);
        ASSERT_EQ(overlaps.size(), 1U);
        EXPECT_NEAR(angle_at(overlaps[0].start), row.from, 1e-9);
        EXPECT_NEAR(angle_at(overlaps[0].end), row.to, 1e-9);
        for (const Hit& p : points_of(*result)) {
            const double angle = angle_at(p.t);
            EXPECT_TRUE(std::fabs(angle - row.from) <= 1e-9 || std::fabs(angle - row.to) <= 1e-9) << angle;
        }
        expect_consistent(*result, *curve, *wall, 1e-9);
    }
}

TEST(IntersectPreparedCurveSurface, CircleThroughASphereCrossesTwice) {
    const Sphere sphere{Frame::xyz(), 2.0};
    const auto surface = PreparedSurface::create(sphere);
    ASSERT_TRUE(surface.has_value());
    // About (2, 0, 0) in the plane y = 0: meets the sphere at (1, 0, ±sqrt 3).
    const Circle circle{{Frame::from_xz({2, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, 2.0};
    const auto curve = PreparedCurve::create(circle);
    ASSERT_TRUE(curve.has_value());
    const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->is_complete()) << result->incomplete.debug();
    const auto points = points_of(*result);
    ASSERT_EQ(points.size(), 2U);
    EXPECT_TRUE(overlaps_of(*result).empty());
    fixtures::expect_near(points[0].point, {1.0, 0.0, -std::sqrt(3.0)}, 1e-9);
    fixtures::expect_near(points[1].point, {1.0, 0.0, std::sqrt(3.0)}, 1e-9);
    expect_consistent(*result, *curve, *surface, 1e-9);
}

// Bent curves crossing a sphere at its top pole (0, 0, 2) and nowhere else,
// slanted 45 degrees from the axis: in the plane of the sphere's seam
// meridian, where Newton's steps land on the pole with the curve's
// parameter clamped at its start, and out of it. At the pole one partial
// of the sphere's form vanishes.
TEST(IntersectPreparedCurveSurface, CurvesThroughASpherePoleMeetItThere) {
    const Sphere sphere{Frame::xyz(), 2.0};
    const auto surface = PreparedSurface::create(sphere);
    ASSERT_TRUE(surface.has_value());
    const std::vector<std::vector<Point3>> curves{
        {{-1.0, 0.0, 1.0}, {0.5, 0.0, 2.5}, {1.0, 0.0, 3.5}},
        {{1.0, 0.0, 1.0}, {-0.5, 0.0, 2.5}, {-1.0, 0.0, 3.5}},
        {{-1.0, -0.5, 1.0}, {0.5, 0.25, 2.5}, {1.0, 0.75, 3.5}},
        {{0.6, 0.8, 1.0}, {-0.3, -0.4, 2.5}, {-0.6, -0.8, 3.5}},
    };
    for (const auto& points : curves) {
        const auto curve = PreparedCurve::create(polyline(points));
        ASSERT_TRUE(curve.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete()) << result->incomplete.debug();
        const auto hits = points_of(*result);
        ASSERT_EQ(hits.size(), 1U);
        EXPECT_TRUE(overlaps_of(*result).empty());
        fixtures::expect_near(hits[0].point, {0.0, 0.0, 2.0}, 1e-9);
        expect_consistent(*result, *curve, *surface, 1e-9);
    }
}

// Curves that touch a surface without crossing it, where Newton's system is
// singular: each touching point is one hit.
TEST(IntersectPreparedCurveSurface, CurvesTouchingASurfaceHitItAtEachTouch) {
    const Cylinder rod{Frame::xyz(), 1.0};
    const Sphere ball{Frame::xyz(), 2.0};
    struct Row {
        const char* name;
        Curve curve;
        Surface surface;
        std::vector<Point3> touches;
    };
    const std::vector<Row> rows = {
        // In the wall's tangent plane x = 1: touches along its line y = 0.
        {"circle in a tangent plane of a cylinder",
         Circle{Plane{Frame::from_xz({1, 0, 2}, Vector3{0, 1, 0}, Vector3{1, 0, 0})}, 0.5},
         rod,
         {{1, 0, 1.5}, {1, 0, 2.5}}},
        {"line across a cylinder's wall", segment({1, -1, 2}, {1, 1, 2}), rod, {{1, 0, 2}}},
        // (sin t, 0, 3 - cos t) lies 10 - 6 cos t >= 4 from the centre squared.
        {"circle outside a sphere",
         Circle{Plane{Frame::from_xz({0, 0, 3}, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, 1.0},
         ball,
         {{0, 0, 2}}},
        // Circles through the sphere's top that curve nearly as it does, so
        // that boxes part them from it only far from the touch: their points
        // at the angle t from the top lie 4.205 - 0.205 cos t >= 4 and 3.62
        // + 0.38 cos t <= 4 from the centre squared.
        {"circle round a sphere, curving nearly as it does",
         Circle{Plane{Frame::from_xz({0, 0, -0.05}, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, 2.05},
         ball,
         {{0, 0, 2}}},
        {"circle in a sphere, curving nearly as it does",
         Circle{Plane{Frame::from_xz({0, 0, 0.1}, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, 1.9},
         ball,
         {{0, 0, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto surface = row.surface.is<Cylinder>() ? PreparedSurface::over(row.surface, 0, 2 * pi, 0, 4)
                                                        : PreparedSurface::create(row.surface);
        ASSERT_TRUE(surface.has_value());
        const auto curve = PreparedCurve::create(row.curve);
        ASSERT_TRUE(curve.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete()) << result->incomplete.debug();
        EXPECT_TRUE(overlaps_of(*result).empty());
        auto points = points_of(*result);
        ASSERT_EQ(points.size(), row.touches.size());
        std::ranges::sort(points, {}, [](const Hit& hit) { return hit.point.z; });
        for (std::size_t k = 0; k < points.size(); ++k) fixtures::expect_near(points[k].point, row.touches[k], 1e-6);
        expect_consistent(*result, *curve, *surface, 1e-9);
    }
}

// A circle of radius 1 about z at height 1 under a bar along x of radius
// 0.5 whose lowest line is y = 0.3, z = 1 + off: the circle grazes the bar
// where it crosses that line, x = +-sqrt(0.91). Passing under it by a few
// linear tolerances it misses it, and the search says so; touching it, or
// dipping into it within the tolerance, it meets it there once. Dipping
// deeper, by d, it crosses it twice either side of that line, at
// y = 0.3 +- sqrt(d - d^2) (where (y - 0.3)^2 + (0.5 - d)^2 = 0.25), however
// near those crossings lie.
TEST(IntersectPreparedCurveSurface, CircleGrazingABarMissesItOrMeetsItWhereItPasses) {
    struct Row {
        const char* name;
        double off;
        double tolerance;
        // The crossings' y, each at both x = +-sqrt(1 - y^2), and how near
        // the hits must lie to them: a touch within the tolerance may be
        // recorded anywhere along the stretch within it.
        std::vector<double> ys;
        double within;
    };
    const auto crossings = [](double depth) {
        const double half = std::sqrt(depth - depth * depth);
        return std::vector<double>{0.3 - half, 0.3 + half};
    };
    const std::vector<Row> rows = {
        {"passing 1e-8 under", 1e-8, 1e-9, {}, 0.0},
        {"passing 3e-8 under", 3e-8, 1e-9, {}, 0.0},
        {"passing 1e-7 under", 1e-7, 1e-9, {}, 0.0},
        {"touching", 0.0, 1e-9, {0.3}, 1e-3},
        {"dipping 1e-8 into, within a tolerance of 1e-7", -1e-8, 1e-7, {0.3}, 1e-3},
        {"dipping 3e-8 into, within a tolerance of 1e-7", -3e-8, 1e-7, {0.3}, 1e-3},
        {"dipping 1e-8 into, past a tolerance of 1e-9", -1e-8, 1e-9, crossings(1e-8), 1e-5},
        {"dipping 1.5e-7 into, past a tolerance of 1e-7", -1.5e-7, 1e-7, crossings(1.5e-7), 1e-3},
        {"dipping 1e-6 into", -1e-6, 1e-9, crossings(1e-6), 1e-6},
    };
    const auto circle = PreparedCurve::create(Circle{Plane{Frame::from_xz({0, 0, 1}, {1, 0, 0}, {0, 0, 1})}, 1.0});
    ASSERT_TRUE(circle.has_value());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Cylinder bar{Frame{{1.5, 0.3, 1.5 + row.off}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, 0.5};
        const auto surface = PreparedSurface::over(bar, 0, 2 * pi, 0, 3);
        ASSERT_TRUE(surface.has_value());
        IntersectionOptions options;
        options.linear_tolerance = row.tolerance;
        const auto result = intersect_prepared_curve_surface(*circle, *surface, options);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete()) << result->incomplete.debug();
        EXPECT_TRUE(overlaps_of(*result).empty());
        std::vector<Point3> expected;
        for (const double y : row.ys) {
            for (const double side : {-1.0, 1.0}) expected.push_back({side * std::sqrt(1.0 - y * y), y, 1.0});
        }
        auto points = points_of(*result);
        ASSERT_EQ(points.size(), expected.size());
        std::ranges::sort(points, {}, [](const Hit& hit) { return hit.point.x; });
        std::ranges::sort(expected, {}, [](const Point3& p) { return p.x; });
        for (std::size_t k = 0; k < points.size(); ++k) fixtures::expect_near(points[k].point, expected[k], row.within);
        expect_consistent(*result, *circle, *surface, std::max(1e-8, row.tolerance));
    }
}

TEST(IntersectPreparedCurveSurface, LineGrazingATurnedTorusTubeCrossesItTwice) {
    // The line enters and leaves the tube 0.92 apart, both times within 5
    // degrees of tangent.
    const Frame frame = Frame::from_xz({0.0, 0.0, 0.0}, {0.21197444870626203, -0.8331122060978359, -0.5108726701894252},
                                       {-0.3005959041049164, 0.4418270025890656, -0.8452402038583529});
    const Torus torus{frame, 14.166052633708977, 4.9564047039110894};
    const auto surface = PreparedSurface::create(torus);
    ASSERT_TRUE(surface.has_value());
    const Point3 start{14.587826104895402, 4.7854087912660255, -13.476785084522632};
    const Vector3 direction{0.34798527267687634, 0.0, 0.9375};
    const auto curve = PreparedCurve::create(segment(start, start + 47.4 * direction));
    ASSERT_TRUE(curve.has_value());
    const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->is_complete());
    auto points = points_of(*result);
    ASSERT_EQ(points.size(), 2U);
    std::ranges::sort(points, {}, [](const Hit& hit) { return hit.t; });
    EXPECT_NEAR(dot(points[0].point - start, direction), 8.92482, 1e-4);
    EXPECT_NEAR(dot(points[1].point - start, direction), 9.84375, 1e-4);
    expect_consistent(*result, *curve, *surface, 1e-9);
}

// Lines along y = -0.25 a height h over the plane z = 0 that the torus
// (0.8, 0.2) centred at height 0.2 touches along its bottom circle: h
// within the tolerance, the line crosses the tube twice about sqrt(0.4 h)
// (in rho) either side of that circle, and passes it by no more than the
// tolerance between: one touch, over the circle's point x = sqrt(0.64 -
// 0.0625). Farther up it crosses twice.
TEST(IntersectPreparedCurveSurface, TwoCrossingsAroundATouchWithinTheToleranceAreTheTouch) {
    const Torus torus{Frame::from_xz({0.0, 0.0, 0.2}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}), 0.8, 0.2};
    const auto surface = PreparedSurface::create(torus);
    ASSERT_TRUE(surface.has_value());
    const double touch_x = std::sqrt(0.64 - 0.0625);
    for (const double h : {9e-10, 5e-10, 2e-10}) {
        SCOPED_TRACE(h);
        const Point3 start{0.5, -0.25, h};
        const auto curve = PreparedCurve::create(segment(start, {1.5, -0.25, h}));
        ASSERT_TRUE(curve.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete());
        const auto points = points_of(*result);
        ASSERT_EQ(points.size(), 1U);
        EXPECT_NEAR(points[0].point.x, touch_x, 1e-7);
        expect_consistent(*result, *curve, *surface, 1e-9);
    }
    const auto above = PreparedCurve::create(segment({0.5, -0.25, 1e-6}, {1.5, -0.25, 1e-6}));
    ASSERT_TRUE(above.has_value());
    const auto crossings = intersect_prepared_curve_surface(*above, *surface, {});
    ASSERT_TRUE(crossings.has_value());
    auto points = points_of(*crossings);
    ASSERT_EQ(points.size(), 2U);
    std::ranges::sort(points, {}, [](const Hit& hit) { return hit.t; });
    // rho = 0.8 -+ sqrt(0.4e-6) along the line.
    const double reach = std::sqrt(0.4e-6);
    EXPECT_NEAR(points[0].point.x, std::sqrt(std::pow(0.8 - reach, 2) - 0.0625), 1e-7);
    EXPECT_NEAR(points[1].point.x, std::sqrt(std::pow(0.8 + reach, 2) - 0.0625), 1e-7);
}

// A unit circle in the plane y = 0 dipping through the plane z = 1 - d at
// its top by d, a few tolerances (1e-9 mm): it crosses it at x = +-sqrt(2 d
// - d^2), two crossings nearer each other than the duplicate radius between
// which the circle lies d above the plane, farther than the tolerance, with
// the circle's seam at the top between them, where its form's parameter
// starts and ends. Both are crossings.
TEST(IntersectPreparedCurveSurface, CircleDippingThroughAPlaneByAFewTolerancesCrossesItTwice) {
    // The circle's form starts at its top.
    const Circle circle{{Frame::from_xz({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0})}, 1.0};
    const auto curve = PreparedCurve::create(circle);
    ASSERT_TRUE(curve.has_value());
    for (const double dip : {1e-8, 5e-9, 2e-9}) {
        SCOPED_TRACE(dip);
        const Plane plane{Frame::from_xz({0.0, 0.0, 1.0 - dip}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0})};
        const auto surface = PreparedSurface::over(plane, -2.0, 2.0, -2.0, 2.0);
        ASSERT_TRUE(surface.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete());
        auto points = points_of(*result);
        ASSERT_EQ(points.size(), 2U);
        std::ranges::sort(points, {}, [](const Hit& hit) { return hit.point.x; });
        const double half_chord = std::sqrt(2.0 * dip - dip * dip);
        // A crossing this flat is placed to within the tolerance over its slope.
        EXPECT_NEAR(points[0].point.x, -half_chord, 1e-5);
        EXPECT_NEAR(points[1].point.x, half_chord, 1e-5);
        expect_consistent(*result, *curve, *surface, 1e-9);
    }
}

TEST(IntersectPreparedCurveSurface, LinesThroughABicubicSurfaceMeetItOnce) {
    const auto surface = PreparedSurface::create(nurbs::fixtures::wavy_bicubic());
    ASSERT_TRUE(surface.has_value());
    const Point3 feet[] = {{0.5, 0.7, 0.0}, {2.0, 1.5, 0.0}, {3.3, 2.2, 0.0}};
    for (const Point3& foot : feet) {
        SCOPED_TRACE(foot.x);
        const auto curve = PreparedCurve::create(segment(foot + Vector3{0, 0, -5}, foot + Vector3{0, 0, 5}));
        ASSERT_TRUE(curve.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->is_complete());
        ASSERT_EQ(points_of(*result).size(), 1U);
        EXPECT_NEAR(points_of(*result)[0].point.x, foot.x, 1e-9);
        EXPECT_NEAR(points_of(*result)[0].point.y, foot.y, 1e-9);
        expect_consistent(*result, *curve, *surface, 1e-9);
    }
}

TEST(IntersectPreparedCurveSurface, ZeroWeightGivesInvalidWeightsAndNoHits) {
    const auto plane = PreparedSurface::create(world_xy());
    ASSERT_TRUE(plane.has_value());
    const auto weightless_curve = fixtures::nurbs_curve(2, {{0.5, 0.5, -1}, {0.5, 0.5, 0}, {0.5, 0.5, 1}}, {1, 0, 1},
                                                        {0, 0, 0, 1, 1, 1});
    auto weightless_surface = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 1, 0, 1},
                                                       2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
    const auto bad_surface = PreparedSurface::create(weightless_surface);
    ASSERT_TRUE(bad_surface.has_value());

    struct Row {
        const char* name;
        Curve curve;
        const PreparedSurface* surface;
    };
    const Row rows[] = {
        {"Curve", weightless_curve, &*plane},
        {"Surface", segment({0.5, 0.5, -1}, {0.5, 0.5, 1}), &*bad_surface},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto curve = PreparedCurve::create(row.curve);
        ASSERT_TRUE(curve.has_value());
        const auto result = intersect_prepared_curve_surface(*curve, *row.surface, {});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->intersections.empty());
        ASSERT_EQ(result->incomplete.size(), 1U);
        EXPECT_EQ(result->incomplete[0], IntersectionIncompleteReason::InvalidWeights);
    }
}

TEST(IntersectPreparedCurveSurface, RejectsInvalidOptions) {
    const auto plane = PreparedSurface::create(world_xy());
    const auto curve = PreparedCurve::create(segment({0.5, 0.5, -1}, {0.5, 0.5, 1}));
    ASSERT_TRUE(plane.has_value() && curve.has_value());
    IntersectionOptions options;
    options.box_margin = -1e-12;
    const auto result = intersect_prepared_curve_surface(*curve, *plane, options);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::InvalidOptions>());
}

TEST(IntersectPreparedCurveSurface, StopsAtTheVisitBudgetWithTheHitsSoFar) {
    // 3000 crossings of the plane, at least one visit each.
    std::vector<Point3> zigzag;
    for (int k = 0; k <= 3000; ++k) zigzag.push_back({1e-3 * k, 0.5, k % 2 == 0 ? -0.5 : 0.5});
    const auto plane = PreparedSurface::over(world_xy(), -1.0, 4.0, 0.0, 1.0);
    ASSERT_TRUE(plane.has_value());
    const auto curve = PreparedCurve::create(polyline(std::move(zigzag)));
    ASSERT_TRUE(curve.has_value());
    const auto result = intersect_prepared_curve_surface(*curve, *plane, {});
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->incomplete.size(), 1U);
    EXPECT_EQ(result->incomplete[0], IntersectionIncompleteReason::SearchLimitReached);
    const auto points = points_of(*result);
    EXPECT_GT(points.size(), 10U);
    EXPECT_LT(points.size(), 3000U);
    expect_consistent(*result, *curve, *plane, 1e-9);
}

// ---------------------------------------------------------------------------

TEST(MergeOverlaps, JoinsIntervalsWithinTheStepTolerance) {
    struct Row {
        const char* name;
        std::vector<Overlap> found;
        std::vector<Overlap> merged;
    };
    const Row rows[] = {
        {"GapWithinTolerance", {{0, 1}, {1 + 5e-11, 2}}, {{0, 2}}},
        {"GapBeyondTolerance", {{0, 1}, {1.1, 2}}, {{0, 1}, {1.1, 2}}},
        {"FoundInReverseOrder", {{1.1, 2}, {0, 1}}, {{0, 1}, {1.1, 2}}},
        {"ContainedInterval", {{0, 3}, {1, 2}}, {{0, 3}}},
        {"BackwardsEnds", {{2, 1.5}, {0, 1.5}}, {{0, 2}}},
        {"None", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(merge_overlaps(row.found, 1e-10), row.merged);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_surface
