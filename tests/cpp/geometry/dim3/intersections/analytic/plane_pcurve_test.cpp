/*
 * Checks two helpers that work in a surface's parameter plane. plane_pcurve turns a stretch of a
 * space curve into a 2D curve in the plane's frame, or gives nothing when the curve is off the
 * plane or of an unsupported kind; shifted_into_period slides a pcurve along u by whole periods
 * until its middle falls in the base period. The first group checks kind, interval and points of
 * the result, the second runs lines through ordinary and degenerate periods.
 */
#include "geometry/dim3/intersections/analytic/plane_pcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;

Circle circle_at_height(double z, double radius, const Vector3& normal) {
    return {Plane{Frame::from_xz({0, 0, z}, Vector3{1, 0, 0}, normal)}, radius};
}

TEST(PlanePcurve, LineBecomesChartLineBetweenItsEnds) {
    const Curve line = Line{Axis{{1, 2, 0}, {1, 0, 0}}, 1.0};
    const auto pcurve = plane_pcurve(Frame::xyz(), line, 0.0, 3.0, 1e-9);
    ASSERT_TRUE(pcurve.has_value());
    const dim2::Line2* chart = pcurve->curve.get_if<dim2::Line2>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->origin, (Point2{1, 2}));
    EXPECT_EQ(chart->direction, (Vector2{1, 0}));
    // The ends are (1, 2) and (4, 2): the length 3 sits in the scale, which lets the interval stay
    // [0, 1].
    EXPECT_EQ(chart->scale, 3.0);
    EXPECT_EQ(pcurve->interval, (Interval{{0.0}, {1.0}}));
}

TEST(PlanePcurve, CoincidentLineEndsGiveAPointLineOfScaleZero) {
    const Curve line = Line{Axis{{1, 2, 0}, {0, 1, 0}}, 1.0};
    const auto pcurve = plane_pcurve(Frame::xyz(), line, 0.7, 0.7, 1e-9);
    ASSERT_TRUE(pcurve.has_value());
    const dim2::Line2* chart = pcurve->curve.get_if<dim2::Line2>();
    ASSERT_NE(chart, nullptr);
    // Zero length gives no direction to normalize, so the result falls back to (1, 0) although the
    // line itself runs along (0, 1).
    EXPECT_EQ(chart->direction, (Vector2{1, 0}));
    EXPECT_EQ(chart->scale, 0.0);
    EXPECT_NEAR(chart->origin.x, 1.0, 1e-15);
    EXPECT_NEAR(chart->origin.y, 2.7, 1e-15);
}

TEST(PlanePcurve, CircleSweepFollowsTheSenseOfItsNormal) {
    for (const double sense : {1.0, -1.0}) {
        SCOPED_TRACE(sense);
        const Curve circle = circle_at_height(0.0, 2.0, {0, 0, sense});
        const auto pcurve = plane_pcurve(Frame::xyz(), circle, 0.5, 2.0, 1e-9);
        ASSERT_TRUE(pcurve.has_value());
        ASSERT_TRUE(pcurve->curve.is<dim2::Circle2>());
        // The sweep starts at zero whatever the start angle: 0.5 to 2.0 becomes 0 to 1.5, or 0 to
        // -1.5 for the reversed normal. Fraction 0.5 is then parameter 0.5 + 0.75 = 1.25 on the
        // space circle.
        EXPECT_EQ(pcurve->interval, (Interval{{0.0}, {sense * 1.5}}));
        const Point3 mid = circle.point_at(1.25);
        const Point2 uv = pcurve->point_at(0.5);
        EXPECT_NEAR(uv.x, mid.x, 1e-12);
        EXPECT_NEAR(uv.y, mid.y, 1e-12);
    }
}

TEST(PlanePcurve, AcceptsCurvesWithinToleranceOfThePlaneOnly) {
    EXPECT_TRUE(plane_pcurve(Frame::xyz(), circle_at_height(1e-10, 2.0, {0, 0, 1}), 0.0, 2.0 * pi, 1e-9));
    EXPECT_FALSE(plane_pcurve(Frame::xyz(), circle_at_height(1.0, 2.0, {0, 0, 1}), 0.0, 2.0 * pi, 1e-9));
}

TEST(PlanePcurve, EllipseMustStartOnItsMajorAxis) {
    const Curve ellipse = Ellipse{Frame::xyz(), 3.0, 1.0};
    const auto on_axis = plane_pcurve(Frame::xyz(), ellipse, 0.0, pi, 1e-9);
    ASSERT_TRUE(on_axis.has_value());
    EXPECT_TRUE(on_axis->curve.is<dim2::Ellipse2>());
    // A circle can be given new axes through any starting point, but an ellipse's axes are fixed
    // by its shape, so a start at 0.3 cannot become angle zero.
    EXPECT_FALSE(plane_pcurve(Frame::xyz(), ellipse, 0.3, pi, 1e-9).has_value());
}

TEST(PlanePcurve, OtherCurveKindsHaveNone) {
    EXPECT_FALSE(plane_pcurve(Frame::xyz(), fixtures::world_helix(1.0, 0.0), 0.0, 1.0, 1e-9));
    const auto nurbs = Curve{fixtures::world_circle(1.0)}.to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    EXPECT_FALSE(plane_pcurve(Frame::xyz(), *nurbs, 0.0, 1.0, 1e-9));
}

// The base period includes 0 and excludes its end: a middle at 2 * pi moves down to 0. Unusable
// periods leave the pcurve where it is; -5 divided by the smallest subnormal overflows to
// infinity, so that row expects no shift either.
TEST(ShiftedIntoPeriod, MovesTheMiddleIntoTheBasePeriod) {
    struct Row {
        const char* name;
        double middle_u;
        std::optional<double> period;
        double expected_shift;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"below", -0.1, 2.0 * pi, 2.0 * pi},
        {"one period above", 2.0 * pi + 0.5, 2.0 * pi, -2.0 * pi},
        {"two periods above", 4.0 * pi + 1.0, 2.0 * pi, -4.0 * pi},
        {"inside", 1.0, 2.0 * pi, 0.0},
        {"at the period", 2.0 * pi, 2.0 * pi, -2.0 * pi},
        {"no period", -5.0, std::nullopt, 0.0},
        {"NaN middle", nan, 2.0 * pi, 0.0},
        {"zero period", -5.0, 0.0, 0.0},
        {"negative period", -5.0, -2.0 * pi, 0.0},
        {"infinite period", -5.0, std::numeric_limits<double>::infinity(), 0.0},
        {"NaN period", -5.0, nan, 0.0},
        {"subnormal period", -5.0, std::numeric_limits<double>::denorm_min(), 0.0},
        {"infinite middle", -std::numeric_limits<double>::infinity(), 2.0 * pi, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fraction 0.5 lands on middle_u - 1 + 0.5 * 2 = middle_u. For -0.1 the line starts at
        // -1.1, and its middle has to end at 2 * pi - 0.1.
        const dim2::TrimmedCurve2 pcurve{dim2::Line2{{row.middle_u - 1.0, 0.5}, {1, 0}, 2.0}, {{0.0}, {1.0}}};
        const auto shifted = shifted_into_period(pcurve, row.period);
        ASSERT_TRUE(shifted.has_value());
        if (!std::isfinite(row.middle_u)) {
            const double middle = shifted->point_at(0.5).x;
            EXPECT_TRUE(std::isnan(row.middle_u) ? std::isnan(middle) : middle == row.middle_u);
            EXPECT_EQ(shifted->curve.get_if<dim2::Line2>()->origin.y, 0.5);
            continue;
        }
        EXPECT_DOUBLE_EQ(shifted->point_at(0.5).x, row.middle_u + row.expected_shift);
        EXPECT_EQ(shifted->point_at(0.5).y, 0.5);
        EXPECT_EQ(shifted->interval, pcurve.interval);
    }
}

TEST(ShiftedIntoPeriod, TinyPeriodBringsTheMiddleNearZero) {
    const dim2::TrimmedCurve2 pcurve{dim2::Line2{{0.5, 0.5}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    const auto shifted = shifted_into_period(pcurve, 1e-300);
    ASSERT_TRUE(shifted.has_value());
    const double middle = shifted->point_at(0.5).x;
    EXPECT_TRUE(std::isfinite(middle));
    // The middle is 1.0, about 1e300 periods away from zero, so rounding far exceeds the period
    // itself. The test asks for a middle near zero, not for one within [0, 1e-300).
    EXPECT_LE(std::fabs(middle), 1e-15);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
