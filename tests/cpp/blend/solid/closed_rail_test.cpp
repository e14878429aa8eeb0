#include "blend/solid/closed_rail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::solid {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

const geometry::dim3::Surface wall = geometry::dim3::Cylinder{Frame::xyz(), 4.0};

TrimmedCurve whole(geometry::dim3::Curve curve) {
    const auto [r0, r1] = curve.domain();
    return {std::move(curve), {{r0}, {r1}}};
}

// The pcurve's image against the rail at samples between those it was
// made from.
void expect_follows(const geometry::dim2::TrimmedCurve2& pcurve, const TrimmedCurve& rail, double tolerance) {
    for (int i = 0; i <= 100; ++i) {
        const double s = i / 100.0;
        const Point2 uv = pcurve.point_at(s);
        const Point3 expected = rail.curve.point_at(rail.interval.at({s}).value);
        EXPECT_LT(geometry::distance(wall.point_at(uv.x, uv.y), expected), tolerance) << s;
    }
}

// A circle round the wall at one height is a straight line of the wall's
// parameter plane, one period long, moved by whole periods next to the
// reference point.
TEST(ClosedRailPcurve, ACircleRoundACylinderIsAStraightLineNextToTheReference) {
    const TrimmedCurve rail = whole(
        geometry::dim3::Circle{geometry::dim3::Plane{Frame::from_xy({0, 0, 7}, {1, 0, 0}, {0, 1, 0})}, 4.0});
    struct Row {
        const char* name;
        std::optional<Point2> reference;
        double start_u;
    };
    for (const Row& row :
         {Row{"no reference", std::nullopt, 0.0}, Row{"a reference two turns on", Point2{4 * pi + 0.1, 3.0}, 4 * pi},
          Row{"a reference a turn back", Point2{-2 * pi - 0.2, 9.0}, -2 * pi}}) {
        SCOPED_TRACE(row.name);
        const auto pcurve = closed_rail_pcurve(wall, rail, row.reference);
        ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
        const auto* line = pcurve->curve.get_if<geometry::dim2::Line2>();
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->origin.x, row.start_u, 1e-9);
        EXPECT_NEAR(line->origin.y, 7.0, 1e-12);
        EXPECT_NEAR(line->scale, 2 * pi, 1e-9);
        EXPECT_NEAR(line->direction.x, 1.0, 1e-12);
        expect_follows(*pcurve, rail, 1e-9);
    }
}

// A slanted section of the wall (an ellipse) winds through the parameter
// plane as a sine: the pcurve is interpolated and stays on the ellipse.
TEST(ClosedRailPcurve, ASlantedEllipseIsInterpolatedAlongTheRail) {
    const double slope = 0.5;
    const Vector3 major = Vector3{1, 0, slope} / std::sqrt(1 + slope * slope);
    const TrimmedCurve rail = whole(
        geometry::dim3::Ellipse{Frame::from_xy({0, 0, 5}, major, {0, 1, 0}), 4.0 * std::sqrt(1 + slope * slope), 4.0});
    const auto pcurve = closed_rail_pcurve(wall, rail, std::nullopt);
    ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
    EXPECT_TRUE(pcurve->curve.is<geometry::dim2::NurbsCurve2>());
    expect_follows(*pcurve, rail, 3.2e-5);
    // It spans one period in u and comes back to its height.
    EXPECT_NEAR(pcurve->point_at(1.0).x - pcurve->point_at(0.0).x, 2 * pi, 1e-9);
    EXPECT_NEAR(pcurve->point_at(1.0).y, pcurve->point_at(0.0).y, 1e-9);
}

// A line over its whole unbounded domain samples to points that are not
// numbers: their distances count as straying beyond every limit, so the
// pcurve is refused rather than written.
TEST(ClosedRailPcurve, ARailOfPointsThatAreNotNumbersIsRefused) {
    const TrimmedCurve rail = whole(geometry::dim3::Line{{{4, 0, 0}, {0, 0, 1}}, 1.0});
    const auto pcurve = closed_rail_pcurve(wall, rail, std::nullopt);
    ASSERT_FALSE(pcurve.has_value());
    EXPECT_EQ(pcurve.error().display(), "a blend pcurve strays NaN from its curve");
}

}  // namespace
}  // namespace vorel::builders::blend::solid
