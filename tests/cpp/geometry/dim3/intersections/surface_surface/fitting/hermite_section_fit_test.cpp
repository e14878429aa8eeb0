#include "geometry/dim3/intersections/surface_surface/fitting/hermite_section_fit.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(HermiteSectionFit, LeavesTangenciesAndSurfacesWithoutClosedFormsToTheInterpolation) {
    // The plane z = 0.5 touches the torus along its top circle.
    const auto touching = hermite_section_fit(torus, level_at(0.5), circle_trace(pi / 2, 64), true, 1e-10);
    EXPECT_FALSE(touching.has_value());
    const auto nurbs = level_at(0.3).to_nurbs_over(-3, 3, -3, 3);
    ASSERT_TRUE(nurbs.has_value());
    const auto on_nurbs = hermite_section_fit(torus, Surface{*nurbs}, circle_trace(std::atan2(0.3, 0.4), 64), true,
                                              1e-10);
    EXPECT_FALSE(on_nurbs.has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
