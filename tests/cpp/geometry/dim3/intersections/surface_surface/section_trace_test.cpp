#include "geometry/dim3/intersections/surface_surface/section_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

const Surface cylinder_r2 = Cylinder{Frame::xyz(), 2.0};
// The same cylinder as the extrusion of its circle along z.
const Surface extruded_r2 = RuledSurface{Circle{Plane{Frame::xyz()}, 2.0}, Vector3{0, 0, 1}};
// And as the extrusion of the circle's NURBS form: without second
// derivatives in closed form (a NURBS profile's jump at its knots), its
// pcurves are interpolations. It does not wrap, so sections on it stay off
// its seam x = 2, y = 0: the oblique ellipse's turn (below) is taken from
// just past that seam to just before it.
const Surface nurbs_extruded_r2 = RuledSurface{*Circle{Plane{Frame::xyz()}, 2.0}.to_nurbs(), Vector3{0, 0, 1}};
constexpr double past_seam = pi / 2.0 + 0.1;
constexpr double before_seam = 5.0 * pi / 2.0 - 0.1;

// The circle of radius 2 at height z about the world z axis, starting at the
// angle `start`.
Curve level_circle(double z, double start) {
    return Circle{Plane{Frame::from_xz({0, 0, z}, Vector3{std::cos(start), std::sin(start), 0}, Vector3{0, 0, 1})},
                  2.0};
}

// The oblique section of the cylinder of radius 2 by the plane through the
// origin with normal (0, -sqrt(1/2), sqrt(1/2)).
Curve oblique_ellipse() {
    const double s = std::sqrt(0.5);
    return Ellipse{Frame::from_xy({0, 0, 0}, Vector3{0, s, s}, Vector3{1, 0, 0}), 2.0 * std::sqrt(2.0), 2.0};
}

SectionTrace built(const Curve& curve, const Surface& surface, double start, double end) {
    auto trace = SectionTrace::build(curve, surface, start, end, 1e-9);
    EXPECT_TRUE(trace.has_value());
    return std::move(*trace);
}

TEST(SectionTrace, CoaxialCircleAcrossTheSeamIsAnExactLine) {
    const SectionTrace trace = built(level_circle(0.5, 5.0), cylinder_r2, 0.0, 2.0 * pi);
    ASSERT_EQ(trace.u_period(), 2.0 * pi);
    for (std::size_t k = 1; k < SectionTrace::sample_count; ++k) {
        EXPECT_NEAR(trace.uvs()[k].x - trace.uvs()[k - 1].x, 2.0 * pi / 32.0, 1e-12);
        EXPECT_NEAR(trace.uvs()[k].y, 0.5, 1e-12);
    }
    EXPECT_NEAR(trace.uvs().front().x, 5.0, 1e-12);
    ASSERT_TRUE(trace.pcurve().has_value());
    EXPECT_TRUE(trace.pcurve()->curve.is<dim2::Line2>());

    const IntersectionOptions options;
    for (const double from : {0.0, 0.5e-10}) {
        SCOPED_TRACE(from);
        const auto whole = trace.pcurve_over(options, from, 1.0);
        ASSERT_TRUE(whole.has_value());
        EXPECT_FALSE(whole->deviation.has_value());
        ASSERT_TRUE(whole->pcurve.curve.is<dim2::Line2>());
        EXPECT_NEAR(whole->pcurve.point_at(0.0).x, trace.pcurve()->point_at(0.0).x - 2.0 * pi, 1e-12);
        EXPECT_EQ(whole->pcurve.interval, trace.pcurve()->interval);
        // Moved by one period: the middle u, 5 + pi, lies above 2pi.
        EXPECT_NEAR(whole->pcurve.point_at(0.5).x, 5.0 + pi - 2.0 * pi, 1e-12);
    }

    const auto part = trace.pcurve_over(options, 0.25, 0.5);
    ASSERT_TRUE(part.has_value());
    EXPECT_FALSE(part->deviation.has_value());
    EXPECT_EQ(part->pcurve.interval, (Interval{{0.25}, {0.5}}));
    EXPECT_LT(trace.deviation(part->pcurve, 0.25, 0.5), 1e-12);
    EXPECT_GE(part->pcurve.point_at(0.5).x, 0.0);
    EXPECT_LT(part->pcurve.point_at(0.5).x, 2.0 * pi);
}

TEST(SectionTrace, UvNearTheSeamStaysNextToTheTrace) {
    // The circle starts at u = pi, so the fraction 0.5 sits on the seam.
    const SectionTrace trace = built(level_circle(0.0, pi), cylinder_r2, 0.0, 2.0 * pi);
    for (const double f : {0.5, 0.5 - 1e-12, 0.5 + 1e-12, 0.51}) {
        SCOPED_TRACE(f);
        const auto uv = trace.uv_at(f);
        ASSERT_TRUE(uv.has_value());
        EXPECT_NEAR(uv->x, pi + 2.0 * pi * f, 1e-9);
    }
}

TEST(SectionTrace, ObliqueEllipseOnCylinderIsFittedWithinTolerance) {
    const Curve ellipse = oblique_ellipse();
    const SectionTrace trace = built(ellipse, cylinder_r2, 0.0, 2.0 * pi);
    EXPECT_FALSE(trace.pcurve().has_value());

    const IntersectionOptions options;
    const auto fitted = trace.pcurve_over(options, 0.0, 1.0);
    ASSERT_TRUE(fitted.has_value());
    ASSERT_TRUE(fitted->deviation.has_value());
    EXPECT_TRUE(fitted->pcurve.curve.is<dim2::NurbsCurve2>());
    // Refitted to the order of a tenth of the linear budget (the refits
    // stop at the pass that crosses it or at the sample budget), which the
    // measure of the pcurve alone confirms.
    EXPECT_LE(*fitted->deviation, options.linear_tolerance / 5.0);
    EXPECT_LE(fitted->pcurve.curve.get_if<dim2::NurbsCurve2>()->control_points().size(), 2049u);
    EXPECT_LE(trace.deviation(fitted->pcurve, 0.0, 1.0), *fitted->deviation);
}

TEST(SectionTrace, FitStopsAtItsSampleBudgetAndKeepsTheBest) {
    const SectionTrace trace = built(oblique_ellipse(), extruded_r2, 0.0, 2.0 * pi);
    IntersectionOptions strict;
    strict.simplification_tolerance = 1e-300;
    const auto fitted = trace.pcurve_over(strict, 0.0, 1.0);
    ASSERT_TRUE(fitted.has_value());
    ASSERT_TRUE(fitted->deviation.has_value());
    // Returned all the same, within the budget of 2049 samples, and better
    // than the first fit.
    EXPECT_GT(*fitted->deviation, strict.simplification_tolerance);
    const auto* nurbs = fitted->pcurve.curve.get_if<dim2::NurbsCurve2>();
    ASSERT_NE(nurbs, nullptr);
    EXPECT_LE(nurbs->control_points().size(), 2049u);
    const auto first_pass = trace.pcurve_over(IntersectionOptions{}, 0.0, 1.0);
    ASSERT_TRUE(first_pass.has_value());
    EXPECT_LT(*fitted->deviation, *first_pass->deviation);
    EXPECT_NEAR(trace.deviation(fitted->pcurve, 0.0, 1.0), *fitted->deviation, *fitted->deviation);
}

TEST(SectionTrace, RefitsOnlyWhileTheDeviationExceedsATenthOfTheTolerance) {
    // An interpolation of n samples has n control points, which tells how
    // many samples the returned fit took.
    const SectionTrace trace = built(oblique_ellipse(), nurbs_extruded_r2, past_seam, before_seam);
    const auto fitted_with = [&](double tolerance) {
        IntersectionOptions options;
        options.simplification_tolerance = tolerance;
        // The linear budget caps the goal too; here the simplification
        // budget alone sets it.
        options.linear_tolerance = tolerance;
        auto fitted = trace.pcurve_over(options, 0.0, 1.0);
        EXPECT_TRUE(fitted.has_value());
        return std::move(*fitted);
    };
    const SectionPcurve first = fitted_with(1.0);
    ASSERT_TRUE(first.deviation.has_value());
    const double first_deviation = *first.deviation;
    struct Row {
        const char* name;
        double tolerance;
        std::size_t fewest_control_points;
        std::size_t most_control_points;
        double largest_deviation;
    };
    const Row rows[] = {
        {"first fit within a tenth", 10.0 * first_deviation, 33, 33, first_deviation},
        // The even spacing with the intervals where the fit strays halved:
        // fewer samples than halving every interval.
        {"refit needed", first_deviation, 34, 64, first_deviation / 10.0},
        {"never within", 1e-300, 34, 2049, first_deviation},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SectionPcurve fitted = fitted_with(row.tolerance);
        const auto* nurbs = fitted.pcurve.curve.get_if<dim2::NurbsCurve2>();
        ASSERT_NE(nurbs, nullptr);
        EXPECT_GE(nurbs->control_points().size(), row.fewest_control_points);
        EXPECT_LE(nurbs->control_points().size(), row.most_control_points);
        ASSERT_TRUE(fitted.deviation.has_value());
        EXPECT_LE(*fitted.deviation, row.largest_deviation);
    }
}

TEST(SectionTrace, PlaneSectionsPassingNearAPoleOfASphereFitWithinTolerance) {
    // Near a pole u turns by up to half a turn over a short stretch of the
    // section, which even samples cannot follow. The sections of the unit
    // sphere by planes at the angle `tilt` from its axis, whose circles keep
    // the angular radius `opening` about their own axis: a circle opening
    // wider than its tilt goes round the pole (u gains a turn), a narrower
    // one passes by it (u comes back, the samples close up).
    const Surface sphere = Sphere{Frame::xyz(), 1.0};
    struct Row {
        const char* name;
        double tilt;
        double opening;
    };
    const Row rows[] = {
        {"round the pole, 0.05 from it", 0.5, 0.55},
        {"round the pole, 0.002 from it", 0.5, 0.502},
        {"round the pole, 3e-4 from it", 0.5, 0.5003},
        {"round the pole, 1e-6 from it", 0.5, 0.500001},
        {"round the pole, 0.002 from it, steeply", 1.3, 1.302},
        {"round the pole, 3e-4 from it, steeply", 1.3, 1.3003},
        {"past the pole, 0.05 from it", 0.5, 0.45},
        {"past the pole, 0.002 from it", 0.5, 0.498},
        {"past the pole, 3e-4 from it", 0.5, 0.4997},
        {"past the pole, 3e-4 from it, steeply", 1.3, 1.2997},
        {"a meridian plane 0.005 off the axis, past both poles", pi / 2.0, pi / 2.0 - 0.005},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        // The circle starts where its closest approach to the pole falls on
        // a sample (a quarter turn on), or between two (0.3 rad earlier).
        for (const double start : {0.0, 0.3}) {
            SCOPED_TRACE(testing::Message() << row.name << ", starting " << start << " rad on");
            const Vector3 axis{std::sin(row.tilt), 0.0, std::cos(row.tilt)};
            const Vector3 across{0, 1, 0};
            const Vector3 x_dir = std::cos(start) * across + std::sin(start) * cross(axis, across);
            const Frame frame = Frame::from_xz(Point3::from_vector(std::cos(row.opening) * axis), x_dir, axis);
            const Curve circle = Circle{Plane{frame}, std::sin(row.opening)};
            const SectionTrace trace = built(circle, sphere, 0.0, 2.0 * pi);
            const auto fitted = trace.pcurve_over(options, 0.0, 1.0);
            ASSERT_TRUE(fitted.has_value());
            ASSERT_TRUE(fitted->deviation.has_value());
            EXPECT_LE(*fitted->deviation, options.simplification_tolerance / 10.0);
            EXPECT_LE(trace.deviation(fitted->pcurve, 0.0, 1.0), *fitted->deviation);
        }
    }
}

// The largest distance (mm) from the plane of `circle` of the image of
// `pcurve` on `surface`: at 100001 even samples of the pcurve's normalised
// parameter, and at 10001 samples within 1e-4 of each fraction in
// `dense_at`.
double largest_distance_off_plane(const Surface& surface, const dim2::TrimmedCurve2& pcurve, const Circle& circle,
                                  std::initializer_list<double> dense_at) {
    const Frame& frame = circle.plane.frame;
    double largest = 0.0;
    const auto measure = [&](double s) {
        const Point2 uv = pcurve.point_at(s);
        const double d = std::fabs(dot(surface.point_at(uv.x, uv.y) - frame.origin, frame.z_dir));
        largest = std::isfinite(d) ? std::max(largest, d) : std::numeric_limits<double>::infinity();
    };
    for (int i = 0; i <= 100000; ++i) measure(i / 100000.0);
    for (const double f : dense_at) {
        for (int i = 0; i <= 10000; ++i) measure(f - 1e-4 + 2e-4 * (i / 10000.0));
    }
    return largest;
}

TEST(SectionTrace, MeridianPlaneSectionsBesideThePolesFitToATenthOfTheLinearBudget) {
    // The plane x = e cuts the sphere of radius r about the z axis along a
    // circle that passes e from both poles: the circle starts at (e, r', 0)
    // and meets the poles' neighbourhoods at the fractions 1/4 and 3/4,
    // where u turns through nearly half a turn over a stretch about e long.
    // The pcurve's image must stay on the plane there as well as elsewhere.
    struct Row {
        double radius;
        double offset;
    };
    const Row rows[] = {{1.0, 1e-3}, {1.0, 1e-5}, {1.0, -1e-5}, {1.0, 1e-7}, {3.0, 1e-4}, {3.0, 1e-6}, {0.5, 1e-5}};
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "radius " << row.radius << ", offset " << row.offset);
        const Surface sphere = Sphere{Frame::xyz(), row.radius};
        const double r = std::sqrt(row.radius * row.radius - row.offset * row.offset);
        const Circle circle{Plane{Frame::from_xz({row.offset, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0})}, r};
        const SectionTrace trace = built(circle, sphere, 0.0, 2.0 * pi);
        const auto fitted = trace.pcurve_over(options, 0.0, 1.0);
        ASSERT_TRUE(fitted.has_value());
        ASSERT_TRUE(fitted->deviation.has_value());
        EXPECT_LE(*fitted->deviation, options.linear_tolerance / 10.0);
        EXPECT_LE(largest_distance_off_plane(sphere, fitted->pcurve, circle, {0.25, 0.75}),
                  options.linear_tolerance / 5.0);
        // The parts of the circle on either side of a pole fit alike.
        const auto part = trace.pcurve_over(options, 0.2, 0.3);
        ASSERT_TRUE(part.has_value());
        ASSERT_TRUE(part->deviation.has_value());
        EXPECT_LE(*part->deviation, options.linear_tolerance / 10.0);
    }
}

// Circles through the pole (0, 0, r) of the ball of radius r about the
// origin, in planes whose normal lies `tilt` off the polar axis, started at
// the pole: the part that leaves it, the part that comes back and the
// whole loop. At the pole itself every u names the point, where the
// section runs in and out at the u of its tangent; the pcurves follow u
// from there, fitted within a tenth of the linear budget, and stay on the
// circle's plane.
TEST(SectionTrace, SectionsEndingOnAPoleFitToATenthOfTheLinearBudget) {
    struct Row {
        double radius;
        double tilt;
    };
    const Row rows[] = {{1.0, 0.3}, {1.0, 0.8}, {1.0, 1.2}, {0.5, 0.8}, {3.0, 1.4}};
    struct Part {
        const char* name;
        double start;
        double end;
    };
    const Part parts[] = {{"leaving the pole", 0.0, pi}, {"coming back", pi, 2.0 * pi}, {"the loop", 0.0, 2.0 * pi}};
    const IntersectionOptions options;
    for (const Row& row : rows) {
        const Surface sphere = Sphere{Frame::xyz(), row.radius};
        const Vector3 normal{std::sin(row.tilt), 0.0, std::cos(row.tilt)};
        const Point3 pole{0.0, 0.0, row.radius};
        const Point3 centre = Point3::from_vector((row.radius * std::cos(row.tilt)) * normal);
        const Circle circle{Plane{Frame::from_xz(centre, (pole - centre).normalized(), normal)},
                            row.radius * std::sin(row.tilt)};
        // The circle leaves the pole along +y and comes back along -y.
        const Vector3 leaving = cross(normal, (pole - centre).normalized());
        for (const Part& part : parts) {
            SCOPED_TRACE(testing::Message() << "radius " << row.radius << ", tilt " << row.tilt << ", " << part.name);
            const SectionTrace trace = built(circle, sphere, part.start, part.end);
            const auto fitted = trace.pcurve_over(options, 0.0, 1.0);
            ASSERT_TRUE(fitted.has_value());
            ASSERT_TRUE(fitted->deviation.has_value());
            EXPECT_LE(*fitted->deviation, options.linear_tolerance / 10.0);
            EXPECT_LE(largest_distance_off_plane(sphere, fitted->pcurve, circle, {0.0, 1.0}),
                      options.linear_tolerance / 5.0);
            for (const double f : {0.0, 1.0}) {
                const double t = part.start + f * (part.end - part.start);
                if (std::fmod(t, 2.0 * pi) != 0.0) continue;
                const Vector3 way_in = f == 0.0 ? leaving : -leaving;
                const auto uv = trace.uv_at(f);
                ASSERT_TRUE(uv.has_value());
                const double turn = std::remainder(uv->x - std::atan2(way_in.y, way_in.x), 2.0 * pi);
                EXPECT_NEAR(turn, 0.0, 1e-9);
            }
        }
    }
}

// A meridian plane closer to the axis than the parameter tolerance: the
// section passes both poles within 5e-10, where u turns through half a turn
// over a stretch shorter than 1e-9 of the circle. Pieces halved down to it
// were knot spans that the pcurve's Bezier spans refused as degenerate; the
// pieces stop at that width, and their image stays on the plane within the
// linear budget.
TEST(SectionTrace, SectionsPassingAPoleWithinTheParameterToleranceKeepSpansWiderThanIt) {
    const IntersectionOptions options;
    for (const double offset : {5e-10, -3e-10, 1e-10}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const Surface sphere = Sphere{Frame::xyz(), 0.5};
        const double r = std::sqrt(0.25 - offset * offset);
        const Circle circle{Plane{Frame::from_xz({offset, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0})}, r};
        const SectionTrace trace = built(circle, sphere, 0.0, 2.0 * pi);
        const auto fitted = trace.pcurve_over(options, 0.0, 1.0);
        ASSERT_TRUE(fitted.has_value());
        ASSERT_TRUE(fitted->deviation.has_value());
        const auto nurbs = fitted->pcurve.to_nurbs();
        ASSERT_TRUE(nurbs.has_value());
        EXPECT_TRUE(nurbs->bezier_spans().has_value());
        // Beside the poles the image runs along the circle a little ahead
        // of or behind it (the deviation, by parameter, is up to 1e-8), but
        // never off it.
        EXPECT_TRUE(std::isfinite(*fitted->deviation));
        EXPECT_LE(largest_distance_off_plane(sphere, fitted->pcurve, circle, {0.25, 0.75}), options.linear_tolerance);
    }
}

// The plane z = 0 nearly through the polar axis of a ball about the origin,
// its poles `plus` and `minus` (mm) above the plane, one within the
// tolerance and the other beyond: the pole axis runs along `azimuth` (rad
// from x) and the frame is spun by `spin` about it. The circle starts on x,
// as the section of a block's top face does, and is cut where it passes the
// near pole. Each part's pcurve stays in the ball's chart and on the plane;
// at the cut it ends on the pole's row, along the meridian of its way in
// (the chart names the points within the tolerance of the pole with u = 0,
// which sent the part leaving the pole round it along the row), and a part
// that passes the far pole near its end turns there rather than running
// out of the chart along its meridian's chord.
TEST(SectionTrace, PartsCutBesideAPoleEndOnItAlongTheirWayIn) {
    struct Row {
        double radius;
        double cx;
        double cy;
        double azimuth;
        double spin;
        double plus;
        double minus;
    };
    const Row rows[] = {
        {0.5873, 1.0034, 1.0891, 4.0898, 1.972, -7.89e-09, 2.09e-10},
        {0.4621, 0.9685, 1.0479, 0.2086, -2.3961, -3.03e-10, -2.67e-09},
        {0.7043, 0.9463, 1.0233, 6.1177, -0.3308, -4.3e-09, -1.93e-10},
        {0.7031, 1.0403, 1.0095, 6.2724, -2.6127, 3.22e-09, 3e-10},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "radius " << row.radius << ", poles " << row.plus << " and " << row.minus);
        const double rise = (row.plus - row.minus) / (2.0 * row.radius);
        const double run = std::sqrt(1.0 - rise * rise);
        const Vector3 axis{run * std::cos(row.azimuth), run * std::sin(row.azimuth), rise};
        const Vector3 across{-std::sin(row.azimuth), std::cos(row.azimuth), 0.0};
        const Vector3 x = std::cos(row.spin) * across + std::sin(row.spin) * cross(axis, across);
        const Frame frame = Frame::from_xz({row.cx, row.cy, 2.0 + (row.plus + row.minus) / 2.0}, x, axis);
        const Surface sphere = Sphere{frame, row.radius};
        const double height = frame.origin.z - 2.0;
        const Circle circle{Plane{Frame::from_xz({row.cx, row.cy, 2.0}, Vector3{1, 0, 0}, Vector3{0, 0, 1})},
                            std::sqrt(row.radius * row.radius - height * height)};
        // The near pole, and the fraction of the circle nearest to it.
        const double side = std::fabs(row.plus) < std::fabs(row.minus) ? 1.0 : -1.0;
        const Point3 pole = frame.origin + (side * row.radius) * axis;
        const double cut = std::fmod(std::atan2(pole.y - row.cy, pole.x - row.cx) + 2.0 * pi, 2.0 * pi) / (2.0 * pi);
        const SectionTrace trace = built(circle, sphere, 0.0, 2.0 * pi);
        for (const auto& [from, to] : {std::pair{0.0, cut}, std::pair{cut, 1.0}}) {
            const auto part = trace.pcurve_over(options, from, to);
            ASSERT_TRUE(part.has_value());
            EXPECT_LE(largest_distance_off_plane(sphere, part->pcurve, circle, {0.0, 1.0}), options.linear_tolerance);
            for (int i = 0; i <= 1000; ++i) {
                ASSERT_LE(std::fabs(part->pcurve.point_at(i / 1000.0).y), pi / 2.0 + 1e-12) << "at " << i / 1000.0;
            }
            // The end at the cut, and the meridian that the part runs along
            // next to it, a thousandth of the part inside.
            const bool cut_at_start = from == cut;
            const Point2 end = part->pcurve.point_at(cut_at_start ? 0.0 : 1.0);
            const double inside = cut_at_start ? from + 1e-3 * (to - from) : to - 1e-3 * (to - from);
            const Vector3 beside = circle.point_at(2.0 * pi * inside) - frame.origin;
            const double meridian = std::atan2(dot(beside, frame.y_dir), dot(beside, frame.x_dir));
            EXPECT_NEAR(end.y, side * pi / 2.0, 1e-12);
            EXPECT_NEAR(std::remainder(end.x - meridian, 2.0 * pi), 0.0, 1e-3);
        }
    }
}

TEST(SectionTrace, NonFiniteSamplesStayAndMeasureInfinite) {
    // A line on the cylinder along its axis whose points overflow from the
    // fraction 0.18 on (x becomes 2 + 0 inf): the samples from k = 6 on are
    // not numbers, and the unwrapping in u leaves them so.
    const Curve runaway = Line{Axis{{2, 0, 0}, {0, 0, 1}}, 1e308};
    const auto trace = SectionTrace::build(runaway, cylinder_r2, 0.0, 10.0, 1e-9);
    ASSERT_TRUE(trace.has_value());
    for (std::size_t k = 0; k < SectionTrace::sample_count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(trace->uvs()[k].x == 0.0, k < 6);
        EXPECT_EQ(std::isnan(trace->uvs()[k].x), k >= 6);
    }
    EXPECT_FALSE(trace->pcurve().has_value());
    const auto fitted = trace->pcurve_over(IntersectionOptions{}, 0.0, 1.0);
    ASSERT_TRUE(fitted.has_value());
    ASSERT_TRUE(fitted->deviation.has_value());
    EXPECT_EQ(*fitted->deviation, std::numeric_limits<double>::infinity());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SectionTrace finite = built(level_circle(0.0, 0.0), cylinder_r2, 0.0, 2.0 * pi);
    const dim2::TrimmedCurve2 broken{dim2::Line2{{nan, 0.0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    EXPECT_EQ(finite.deviation(broken, 0.0, 1.0), std::numeric_limits<double>::infinity());
}

TEST(SectionTrace, PlaneGivesExactImageAndFitsNurbsCurves) {
    const Surface plane = Plane{Frame::xyz()};
    const Curve circle = fixtures::world_circle(1.5);
    const SectionTrace exact = built(circle, plane, 0.0, 2.0 * pi);
    ASSERT_TRUE(exact.pcurve().has_value());
    const auto part = exact.pcurve_over(IntersectionOptions{}, 0.25, 0.75);
    ASSERT_TRUE(part.has_value());
    EXPECT_FALSE(part->deviation.has_value());
    EXPECT_TRUE(part->pcurve.curve.is<dim2::Circle2>());

    const auto nurbs = circle.to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    const SectionTrace fitted = built(*nurbs, plane, 0.0, 2.0 * pi);
    EXPECT_FALSE(fitted.pcurve().has_value());
    const auto piece = fitted.pcurve_over(IntersectionOptions{}, 0.0, 0.5);
    ASSERT_TRUE(piece.has_value());
    ASSERT_TRUE(piece->deviation.has_value());
    EXPECT_LE(*piece->deviation, IntersectionOptions{}.simplification_tolerance);
}

TEST(SectionTrace, TraceOfOnePointIsAZeroLine) {
    const Curve point = Line{Axis{{2, 0, 1}, {0, 0, 1}}, 0.0};
    const SectionTrace trace = built(point, cylinder_r2, 0.0, 1.0);
    ASSERT_TRUE(trace.pcurve().has_value());
    const dim2::Line2* line = trace.pcurve()->curve.get_if<dim2::Line2>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, (Vector2{1, 0}));
    EXPECT_EQ(line->scale, 0.0);
}

TEST(SectionTrace, StraightUvPieceOfAMeridianIsExact) {
    // A meridian half circle of the sphere: constant u, so every piece is a
    // straight (u, v) line found from its quarter points.
    const Surface sphere = Sphere{Frame::xyz(), 2.0};
    const Curve meridian = Circle{Plane{Frame::from_xz({0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, -1, 0})}, 2.0};
    const SectionTrace trace = built(meridian, sphere, -pi / 2.0 + 0.1, pi / 2.0 - 0.1);
    const auto piece = trace.pcurve_over(IntersectionOptions{}, 0.2, 0.6);
    ASSERT_TRUE(piece.has_value());
    EXPECT_FALSE(piece->deviation.has_value());
    EXPECT_TRUE(piece->pcurve.curve.is<dim2::Line2>());
    EXPECT_LE(trace.deviation(piece->pcurve, 0.2, 0.6), 1e-9);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
