/*
 * Table-driven tests for two predicates on blend section geometry: whether a trimmed curve counts
 * as straight, and where two infinite lines meet, if they do. Two helpers build the arcs and NURBS
 * curves that feed the straightness table. Both tables put cases on either side of a tolerance, so
 * a change to a tolerance in the library can flip a row here.
 */
#include "blend/section/lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::builders::blend::section::lines {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

// The sweep is in radians from parameter 0, so the sagitta is radius * (1 - cos(sweep / 2)).
TrimmedCurve arc(double radius, double sweep) {
    const Circle circle{.plane = geometry::dim3::Plane{Frame::xyz()}, .radius = radius};
    return TrimmedCurve{circle, Interval{{0.0}, {sweep}}};
}

// Needs exactly four points: degree 2 with seven knots gives 7 - 2 - 1 = 4. The clamped ends make
// the curve start and end on the outer points, while the inner two only pull on it.
TrimmedCurve nurbs_through(std::vector<Point3> points) {
    namespace nurbs = geometry::dim3::nurbs;
    // Sized before the points are moved from below.
    const std::vector<double> weights(points.size(), 1.0);
    auto polygon = nurbs::ControlPolygon::from_cartesian(std::move(points), weights).value();
    auto knots = nurbs::KnotVector::create({0, 0, 0, 0.5, 1, 1, 1}).value();
    auto curve = nurbs::NurbsCurve::create(2, std::move(polygon), std::move(knots)).value();
    return TrimmedCurve{curve, Interval{{0.0}, {1.0}}};
}

TEST(BlendLines, StraightnessOfCurvePieces) {
    struct Row {
        const char* name;
        TrimmedCurve curve;
        bool straight;
    };
    const Row rows[] = {
        {"line", TrimmedCurve{geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, Interval{{0.0}, {2.0}}}, true},
        {"quarter circle of radius 1", arc(1.0, std::numbers::pi / 2), false},
        {"nurbs with collinear control points", nurbs_through({{0, 0, 0}, {1, 1, 1}, {1.5, 1.5, 1.5}, {3, 3, 3}}),
         true},
        {"nurbs bent off its chord", nurbs_through({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}}), false},
        // Sagitta 1 - cos(5e-6), about 1.25e-11 mm, below the tolerance.
        {"arc whose sagitta stays below the tolerance", arc(1.0, 1e-5), true},
        // Sagitta about 1.25e-5 mm.
        {"arc with a visible sagitta", arc(1.0, 1e-2), false},
        {"full circle, ends together", arc(1.0, 2 * std::numbers::pi), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_straight(row.curve), row.straight);
    }
}

TEST(BlendLines, LineLineMeetsCrossingLinesOnly) {
    struct Row {
        const char* name;
        Point3 p0;
        Vector3 d0;
        Point3 p1;
        Vector3 d1;
        std::optional<Point3> meeting;
    };
    // Directions need not have unit length. In the planar crossing both lines reach (2, 2, 0) at
    // parameter 2. For a gap of 1e-5 the expected point is the midpoint between the lines, z =
    // 5e-6.
    const Row rows[] = {
        {"skew by 1", {0, 0, 0}, {2, 0, 0}, {3, -4, 1}, {0, 0.5, 0}, std::nullopt},
        {"crossing in the plane", {0, 0, 0}, {1, 1, 0}, {4, 0, 0}, {-1, 1, 0}, Point3{2, 2, 0}},
        {"crossing in space", {1, 2, 3}, {0, 0, 5}, {-2, 2, 7}, {3, 0, 0}, Point3{1, 2, 7}},
        {"skew by 1e-4", {0, 0, 0}, {1, 0, 0}, {0, 0, 1e-4}, {0, 1, 0}, std::nullopt},
        {"skew by 1e-5, within the tolerance", {0, 0, 0}, {1, 0, 0}, {0, 0, 1e-5}, {0, 1, 0}, Point3{0, 0, 5e-6}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-3, 0, 0}, std::nullopt},
        {"one line twice", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {1, 0, 0}, std::nullopt},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {1, 1, 0}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto meeting = line_line(row.p0, row.d0, row.p1, row.d1);
        // Must be fatal, since the lines below dereference both optionals. A mismatch also skips
        // the remaining rows.
        ASSERT_EQ(meeting.has_value(), row.meeting.has_value());
        if (!meeting) continue;
        // 1e-12 is far below 5e-6, so returning a point on either line instead of the midpoint
        // would fail.
        EXPECT_NEAR(meeting->x, row.meeting->x, 1e-12);
        EXPECT_NEAR(meeting->y, row.meeting->y, 1e-12);
        EXPECT_NEAR(meeting->z, row.meeting->z, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::section::lines
