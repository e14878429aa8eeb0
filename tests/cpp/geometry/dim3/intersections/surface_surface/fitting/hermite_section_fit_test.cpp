#include "geometry/dim3/intersections/surface_surface/fitting/hermite_section_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

constexpr double pi = std::numbers::pi;
const Torus torus{Frame::xyz(), 2.0, 0.5};

// The plane z = height, whose (u, v) are (x, y).
Plane level_at(double height) { return Plane{Frame{{0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// `steps` + 1 points on the circle where the tube's angle is v, once round
// the axis: exact on the torus and on the plane through that circle, the
// torus's u unwrapped to end a period after it starts.
std::vector<TraceState> circle_trace(double v, std::size_t steps) {
    std::vector<TraceState> points;
    for (std::size_t k = 0; k <= steps; ++k) {
        const double u = 2.0 * pi * static_cast<double>(k) / static_cast<double>(steps);
        const Point3 p = torus.point_at(u, v);
        points.push_back({u, v, p.x, p.y, p, 0.0});
    }
    points.back().point = points.front().point;
    points.back().u_b = points.front().u_b;
    points.back().v_b = points.front().v_b;
    return points;
}

TEST(HermiteSectionFit, FollowsACircleOfATorusWithFarFewerPiecesThanTraceSteps) {
    // The plane z = 0.3 meets the torus (2, 0.5) in the circle of radius
    // 2 + sqrt(0.25 - 0.09) = 2.4 where the tube's angle is atan2(0.3, 0.4).
    const double v = std::atan2(0.3, 0.4);
    const std::size_t steps = 256;
    const std::vector<TraceState> points = circle_trace(v, steps);
    const double goal = 1e-10;
    const auto fitted = hermite_section_fit(torus, level_at(0.3), points, true, goal);
    ASSERT_TRUE(fitted.has_value());
    const auto& fit = fitted->fit;
    // Quintic pieces: five control points each after the first.
    const std::size_t pieces = (fit.curve.control_points().size() - 1) / 5;
    EXPECT_LT(pieces, steps / 2);
    // Every trace point lies on the fit at its parameter.
    ASSERT_EQ(fitted->samples.size(), fitted->parameters.size());
    ASSERT_GE(fitted->samples.size(), points.size());
    for (std::size_t i = 0; i < fitted->samples.size(); ++i) {
        EXPECT_LE(distance(fit.curve.point_at(fitted->parameters[i]), fitted->samples[i].point), goal);
    }
    // Between them, the curve and both pcurve images keep to the circle.
    const auto [lo, hi] = fit.curve.domain();
    for (int k = 0; k <= 4000; ++k) {
        const double t = lo + (hi - lo) * k / 4000.0;
        const Point3 p = fit.curve.point_at(t);
        const Point2 a = fit.pcurve_a.point_at(t);
        const Point2 b = fit.pcurve_b.point_at(t);
        const Point3 on_torus = torus.point_at(a.x, a.y);
        for (const Point3& q : {p, on_torus}) {
            EXPECT_NEAR(std::hypot(q.x, q.y), 2.4, goal);
            EXPECT_NEAR(q.z, 0.3, goal);
        }
        EXPECT_NEAR(std::hypot(b.x, b.y), 2.4, goal);
        EXPECT_LE(distance(p, on_torus), goal);
    }
    // The torus pcurve runs once round: it ends a period after its start.
    EXPECT_NEAR(fit.pcurve_a.point_at(hi).x - fit.pcurve_a.point_at(lo).x, 2.0 * pi, 1e-12);
}

TEST(HermiteSectionFit, LeavesTangenciesToTheInterpolation) {
    // The plane z = 0.5 touches the torus along its top circle.
    const auto touching = hermite_section_fit(torus, level_at(0.5), circle_trace(pi / 2, 64), true, 1e-10);
    EXPECT_FALSE(touching.has_value());
}

TEST(HermiteSectionFit, FollowsASectionOnANurbsWallAcrossItsKnots) {
    // The unit cylinder as a rational NURBS wall, whose quarter turns end at
    // double knots (its second derivatives jump there), cut by the plane
    // z = 0.2 + 0.4 x in an ellipse; the trace runs over most of a turn,
    // across three of those knots.
    const auto wall_form = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0, 2 * pi, -3, 3);
    ASSERT_TRUE(wall_form.has_value());
    const Surface wall{*wall_form};
    const double slope = 0.4;
    const Plane slanted{Frame{{0, 0, 0.2},
                              Vector3{1, 0, slope} / std::hypot(1.0, slope),
                              {0, 1, 0},
                              Vector3{-slope, 0, 1} / std::hypot(1.0, slope)}};
    const auto on_ellipse = [&](double angle) {
        return Point3{std::cos(angle), std::sin(angle), 0.2 + slope * std::cos(angle)};
    };
    std::vector<TraceState> points;
    const std::size_t steps = 96;
    for (std::size_t k = 0; k <= steps; ++k) {
        const Point3 p = on_ellipse(0.1 + 5.4 * static_cast<double>(k) / static_cast<double>(steps));
        const auto uv_a = wall.param_at(p);
        const auto uv_b = Surface{slanted}.param_at(p);
        ASSERT_TRUE(uv_a.has_value() && uv_b.has_value());
        points.push_back({uv_a->x, uv_a->y, uv_b->x, uv_b->y, p, 0.0});
    }
    const double goal = 1e-10;
    const auto fitted = hermite_section_fit(wall, slanted, points, false, goal);
    ASSERT_TRUE(fitted.has_value());
    // Where the section crosses a knot line a point settled on it is a
    // sample, its u exactly the knot.
    const auto& knots = wall_form->knots_u();
    std::size_t on_knots = 0;
    for (const TraceState& sample : fitted->samples) {
        for (std::size_t i = 3; i + 3 < knots.size(); ++i) {
            if (sample.u_a == knots[i]) {
                ++on_knots;
                break;
            }
        }
    }
    EXPECT_EQ(on_knots, 3u);
    // The curve and both pcurve images keep to the cylinder and the plane.
    const auto& fit = fitted->fit;
    const auto [lo, hi] = fit.curve.domain();
    for (int k = 0; k <= 4000; ++k) {
        const double t = lo + (hi - lo) * k / 4000.0;
        const Point3 p = fit.curve.point_at(t);
        const Point2 a = fit.pcurve_a.point_at(t);
        const Point2 b = fit.pcurve_b.point_at(t);
        const Point3 on_wall = wall.point_at(a.x, a.y);
        const Point3 on_plane = slanted.point_at(b.x, b.y);
        for (const Point3& q : {p, on_wall, on_plane}) {
            EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, goal);
            EXPECT_NEAR(q.z, 0.2 + slope * q.x, 2 * goal);
        }
        EXPECT_LE(distance(p, on_wall), goal);
        EXPECT_LE(distance(p, on_plane), goal);
    }
}

// A row of a section on a ring torus turned from a NURBS circle.
struct TurnedNurbsCase {
    const char* name;
    // The tube's angles the trace runs over, from the outward radial.
    double first;
    double last;
    bool closed;
    // Knot lines of the profile the section crosses: its quarter turns
    // and, once round, its seam.
    std::size_t knots_crossed;
};

constexpr TurnedNurbsCase turned_nurbs_cases[] = {
    {"Open", 0.1, 2 * pi - 0.3, false, 3},
    {"ClosedAcrossTheSeam", 0.3, 0.3 + 2 * pi, true, 4},
};

TEST(HermiteSectionFit, FollowsASectionOnAWallTurnedFromANurbsCircleAcrossItsKnots) {
    // The circle of radius 0.5 about (2, 0, 0) in the plane y = 0, as a
    // rational NURBS curve whose quarter turns end at double knots (its
    // second derivatives jump there), turned about the z axis: the torus
    // (2, 0.5). The plane x = 1 meets it in a loop round the tube, at the
    // tube's angle t where the distance from the axis is R = 2 + 0.5 cos t,
    // at y = sqrt(R^2 - 1) and z = 0.5 sin t.
    const auto profile = Curve{Circle{Plane{Frame{{2, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}, 0.5}}.to_nurbs();
    ASSERT_TRUE(profile.has_value());
    const Surface wall{SurfaceOfRevolution{Curve{*profile}, Axis{{0, 0, 0}, {0, 0, 1}}}};
    const Surface plane{Plane{Frame{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}};
    for (const auto& row : turned_nurbs_cases) {
        SCOPED_TRACE(row.name);
        std::vector<TraceState> points;
        const std::size_t steps = 96;
        for (std::size_t k = 0; k <= steps; ++k) {
            const double t = row.first + (row.last - row.first) * static_cast<double>(k) / static_cast<double>(steps);
            const double radius = 2.0 + 0.5 * std::cos(t);
            const Point3 p{1.0, std::sqrt(radius * radius - 1.0), 0.5 * std::sin(t)};
            const auto uv_a = wall.param_at(p);
            const auto uv_b = plane.param_at(p);
            ASSERT_TRUE(uv_a.has_value() && uv_b.has_value());
            double u = uv_a->x;
            // The profile's parameter (its angle) unwrapped across its seam.
            if (!points.empty() && u < points.back().u_a - pi) u += 2.0 * pi;
            points.push_back({u, uv_a->y, uv_b->x, uv_b->y, p, 0.0});
        }
        if (row.closed) {
            points.back().point = points.front().point;
            points.back().u_a = points.front().u_a + 2.0 * pi;
            points.back().v_a = points.front().v_a;
            points.back().u_b = points.front().u_b;
            points.back().v_b = points.front().v_b;
        }
        const double goal = 1e-10;
        const auto fitted = hermite_section_fit(wall, plane, points, row.closed, goal);
        ASSERT_TRUE(fitted.has_value());
        // A point settled on each knot line crossed is a sample.
        std::size_t on_knots = 0;
        for (const TraceState& sample : fitted->samples) {
            if (std::ranges::count(std::array{pi / 2.0, pi, 3.0 * pi / 2.0, 2.0 * pi}, sample.u_a) > 0) ++on_knots;
        }
        EXPECT_EQ(on_knots, row.knots_crossed);
        // The curve and both pcurve images keep to the torus and the plane.
        const auto& fit = fitted->fit;
        const auto [lo, hi] = fit.curve.domain();
        for (int k = 0; k <= 4000; ++k) {
            const double t = lo + (hi - lo) * k / 4000.0;
            const Point3 p = fit.curve.point_at(t);
            const Point2 a = fit.pcurve_a.point_at(t);
            const Point2 b = fit.pcurve_b.point_at(t);
            const Point3 on_wall = wall.point_at(a.x, a.y);
            const Point3 on_plane = plane.point_at(b.x, b.y);
            for (const Point3& q : {p, on_wall, on_plane}) {
                EXPECT_NEAR(std::hypot(std::hypot(q.x, q.y) - 2.0, q.z), 0.5, goal);
                EXPECT_NEAR(q.x, 1.0, goal);
            }
            EXPECT_LE(distance(p, on_wall), goal);
            EXPECT_LE(distance(p, on_plane), goal);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
