#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/curve.h"
#include "support/check.h"

// Curves and checks shared by the tests of the 3D curve kinds, their
// conversions and their trimmed pieces.
namespace vorel::geometry::dim3::fixtures {

inline constexpr double pi = std::numbers::pi;

inline void expect_near(const Point3& actual, const Point3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_near(const Vector3& actual, const Vector3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The internal failure text of `run`, or "" when it does not fail.
template <class Run>
std::string failure_text(Run run) {
    try {
        (void)run();
    } catch (const support::InternalFailure& failure) {
        return failure.what();
    }
    return "";
}

inline nurbs::NurbsCurve nurbs_curve(nurbs::Degree p, std::vector<Point3> points, std::vector<double> weights,
                                     std::vector<double> knots) {
    auto polygon = nurbs::ControlPolygon::from_cartesian(std::move(points), weights);
    return nurbs::NurbsCurve::create(p, std::move(polygon).value(), nurbs::KnotVector::create(std::move(knots)).value())
        .value();
}

// A frame away from the world axes, so that no formula can lean on them.
inline Frame tilted_frame() {
    return Frame::from_xz({1.0, -2.0, 0.5}, Vector3{1.0, 1.0, 0.0}, Vector3{-1.0, 1.0, 2.0});
}

inline Line line_x() { return {{{1, 2, 3}, {1, 0, 0}}, 10.0}; }
inline Circle world_circle(double radius) { return {{Frame::xyz()}, radius}; }
inline Ellipse world_ellipse(double major, double minor) { return {Frame::xyz(), major, minor}; }
inline Helix world_helix(double radius, double pitch) { return {Frame::xyz(), radius, pitch}; }

// A rational cubic on [0, 4] with interior knots 1 and 2.5.
inline nurbs::NurbsCurve wavy_nurbs() {
    return nurbs_curve(3, {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 1, 2}, {5, 0, 0}, {6, 1, -1}}, {1, 2, 0.5, 1.5, 1, 1},
                       {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4});
}

// One curve of every kind with a sample parameter inside its domain.
struct NamedCurve {
    const char* name;
    Curve curve;
};

inline std::vector<NamedCurve> every_kind() {
    const Frame frame = tilted_frame();
    return {
        {"line", Line{{{1, -1, 2}, Vector3{2, 1, -2} / 3.0}, 4.5}},
        {"circle", Circle{{frame}, 2.5}},
        {"ellipse", Ellipse{frame, 3.0, 1.25}},
        {"helix", Helix{frame, 1.5, 0.8}},
        {"nurbs", wavy_nurbs()},
    };
}

}  // namespace vorel::geometry::dim3::fixtures
