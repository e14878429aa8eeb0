/*
 * Checks circle_of, which recognises a trimmed curve as part of a circle and returns its centre
 * and axis, and shares_axis, which tells whether a surface is accepted as turning about such a
 * circle. Both tests walk a table of named rows built on one tilted frame, whose z direction (0,
 * -0.8, 0.6) lies along no coordinate axis. The second test makes its CircleAxis straight from the
 * frame, so it does not depend on circle_of.
 */
#include "blend/section/ring_section.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::blend::section::edge_section {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

// A rational quadratic over [0, 1] from `start` through the corner `corner`
// to `end`, middle weight `weight`.
TrimmedCurve conic(const Point3& start, const Point3& corner, const Point3& end, double weight) {
    namespace nurbs = geometry::dim3::nurbs;
    // With end weights of 1 the middle weight alone sets the shape. For equal legs at a right
    // angle, cos 45° = sqrt(0.5) gives the circle.
    const std::vector<double> weights{1.0, weight, 1.0};
    auto polygon = nurbs::ControlPolygon::from_cartesian({start, corner, end}, weights).value();
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots; the tripled end knots make the
    // curve start and end on the outer control points.
    auto curve = nurbs::NurbsCurve::create(2, std::move(polygon), nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value())
                     .value();
    return TrimmedCurve{curve, Interval{{0.0}, {1.0}}};
}

// The circle of radius 3 about (1, 2, 5) in a plane tilted about x.
Frame tilted_frame() { return Frame::from_xy({1, 2, 5}, {1, 0, 0}, {0, 0.6, 0.8}); }

TEST(BlendRingSection, CircularPiecesAndTheirAxes) {
    const Frame frame = tilted_frame();
    const Point3 a = frame.point_at({3, 0, 0});
    const Point3 b = frame.point_at({0, 3, 0});
    // The tangents at a and b meet here, as a quarter arc's middle control point must.
    const Point3 corner = frame.point_at({3, 3, 0});
    struct Row {
        const char* name;
        TrimmedCurve piece;
        bool circular;
    };
    // The conic's middle shows the difference between the rows. Weight sqrt(0.5) puts it 3 from
    // the centre, weight 0.5 at 2.83, and the weight 0.2 % too large at about 3.001, which is 1e-3
    // off against a bound of about 3.2e-5.
    const std::array<Row, 5> rows{{
        {"circle curve", {geometry::dim3::Circle{.plane = {frame}, .radius = 3.0}, Interval{{0.5}, {2.0}}}, true},
        {"rational quarter arc", conic(a, corner, b, std::sqrt(0.5)), true},
        // The same control points with another middle weight: an ellipse.
        {"elliptic arc", conic(a, corner, b, 0.5), false},
        {"straight line",
         {geometry::dim3::Line{.axis = {a, (b - a).normalized()}, .scale = 1.0}, Interval{{0}, {1}}},
         false},
        // A middle weight 0.2 % above the circle's: an ellipse close enough
        // to pass for a circle at a glance, not within sqrt(1e-9).
        {"nearly circular arc", conic(a, corner, b, std::sqrt(0.5) * (1.0 + 2e-3)), false},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto circle = circle_of(row.piece);
        ASSERT_EQ(circle.has_value(), row.circular);
        if (!circle) continue;
        EXPECT_NEAR(geometry::distance(circle->center, frame.origin), 0.0, 1e-12);
        // The axis may point either way along the normal, so its sign is dropped.
        EXPECT_NEAR(std::abs(geometry::dot(circle->axis, frame.z_dir)), 1.0, 1e-12);
    }
}

TEST(BlendRingSection, SurfacesThatTurnAboutTheCircle) {
    const Frame frame = tilted_frame();
    const CircleAxis circle{.center = frame.origin, .axis = frame.z_dir};
    // Along the axis, and off it by 1e-3.
    const Frame along = Frame::from_xy(frame.origin + 4.0 * frame.z_dir, frame.x_dir, frame.y_dir);
    // This shift stays within the plane's own surface, so the plane still qualifies, while a
    // cylinder or sphere placed here leaves the axis.
    const Frame aside = Frame::from_xy(frame.origin + 1e-3 * frame.x_dir, frame.x_dir, frame.y_dir);
    const Frame turned = Frame::from_xy(frame.origin, frame.x_dir, {0, 1, 0});
    struct Row {
        const char* name;
        geometry::dim3::Surface surface;
        bool shares;
    };
    // A sphere has no direction of its own, so a turned frame does not matter to it. The ruled
    // wall has the shape of a cylinder about the axis and is still expected to give false, so
    // false does not prove that a surface is not round.
    const std::array<Row, 9> rows{{
        {"plane square to the axis", geometry::dim3::Plane{along}, true},
        {"plane square to the axis, elsewhere", geometry::dim3::Plane{aside}, true},
        {"tilted plane", geometry::dim3::Plane{turned}, false},
        {"cylinder about the axis", geometry::dim3::Cylinder{.frame = along, .radius = 2.0}, true},
        {"cylinder beside the axis", geometry::dim3::Cylinder{.frame = aside, .radius = 2.0}, false},
        {"cylinder turned off the axis", geometry::dim3::Cylinder{.frame = turned, .radius = 2.0}, false},
        {"sphere centred on the axis", geometry::dim3::Sphere{.frame = turned, .radius = 3.0}, true},
        {"sphere centred off the axis", geometry::dim3::Sphere{.frame = aside, .radius = 3.0}, false},
        {"ruled wall about the axis",
         geometry::dim3::RuledSurface{.curve = geometry::dim3::Circle{.plane = {frame}, .radius = 3.0},
                                      .direction = frame.z_dir},
         false},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shares_axis(row.surface, circle), row.shares);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::section::edge_section
