/*
 * Checks that a 3D curve lying on a surface gets a 2D curve in the surface's (u, v) that maps back
 * onto it, or an error where none can be written. The tests build trimmed curves with piece, hand
 * them to pcurve_on and measure the result with image_gap, which compares both curves at the same
 * fractions. Lines and circles on a plane or a cylinder cover the exact forms and the seam. The
 * last test calls one SphereArcPcurves object several times, because what it keeps between calls
 * is under test.
 */
#include "blend/pcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim2/curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/rigid.h"

namespace vorel::builders::blend::pcurve {
namespace {

using geometry::Axis;
using geometry::Interval;
using geometry::NativeParam;
using geometry::dim3::Circle;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// The bounds are values of the curve's own parameter, not fractions: for a circle they are
// radians, so 0.5 to 2.5 is an arc of 2 rad.
TrimmedCurve piece(geometry::dim3::Curve curve, double start, double end) {
    return {std::move(curve), Interval{NativeParam{start}, NativeParam{end}}};
}

// The plane z = 3 with its u axis along world +y and its v axis along world -x, so a pcurve that
// swapped u and v or used world x and y would land in the wrong place.
const Surface plane = Plane{Frame::from_xy({1, 2, 3}, {0, 1, 0}, {-1, 0, 0})};
const Surface cylinder = Cylinder{Frame::xyz(), 2.0};

// The largest distance between the curve and the surface image of its
// pcurve, at matching fractions.
double image_gap(const Surface& surface, const TrimmedCurve& curve, const geometry::dim2::TrimmedCurve2& pcurve) {
    double gap = 0.0;
    for (int k = 0; k <= 64; ++k) {
        const double s = k / 64.0;
        const auto uv = pcurve.point_at(s);
        // The pcurve takes the fraction itself but the 3D curve needs its native parameter: over
        // -0.5 to 0.5, s = 0.25 gives t = -0.25.
        const double t = curve.interval.start.value + s * (curve.interval.end.value - curve.interval.start.value);
        gap = std::max(gap, (surface.point_at(uv.x, uv.y) - curve.curve.point_at(t)).length());
    }
    return gap;
}

TEST(PcurveOn, ExactAndStraightPcurves) {
    struct Case {
        const char* name;
        // Held by reference, so a row must name a surface that outlives the table, as the two
        // constants above do.
        const Surface& surface;
        TrimmedCurve curve;
        bool line;  // the pcurve is a 2D line (else a 2D circle)
    };
    // Shares the plane's frame, so in (u, v) it is a circle of the same radius, 1.5, about (0, 0).
    const Circle circle_in_plane{Plane{Frame::from_xy({1, 2, 3}, {0, 1, 0}, {-1, 0, 0})}, 1.5};
    const std::vector<Case> cases = {
        {"line on a plane", plane, piece(Line{Axis::from_points({1, 2, 3}, {1, 5, 3}), 3.0}, 0.2, 0.9), true},
        {"circle on a plane", plane, piece(circle_in_plane, 0.3, 2.0), false},
        {"ruling of a cylinder", cylinder, piece(Line{Axis::from_points({0, 2, -1}, {0, 2, 4}), 5.0}, 0.0, 1.0), true},
        {"circle square to a cylinder's axis", cylinder,
         piece(Circle{Plane{Frame::from_xy({0, 0, 1.25}, {1, 0, 0}, {0, 1, 0})}, 2.0}, 0.5, 2.5), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto pcurve = pcurve_on(row.surface, row.curve);
        // A failed assertion leaves the test, so the dereferences below, also those of level after
        // the loop, are reached once these inputs have given a pcurve.
        ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
        EXPECT_EQ(pcurve->curve.is<geometry::dim2::Line2>(), row.line);
        EXPECT_EQ(pcurve->curve.is<geometry::dim2::Circle2>(), !row.line);
        EXPECT_LT(image_gap(row.surface, row.curve, *pcurve), 1e-12);
    }
    // The circle square to the axis runs at one height.
    const auto level = pcurve_on(cylinder, cases[3].curve);
    // The index 3 ties this to the fourth row, so keep that row in place. The pcurve's y is the
    // height along the cylinder's axis.
    EXPECT_NEAR(level->point_at(0.0).y, 1.25, 1e-12);
    EXPECT_NEAR(level->point_at(1.0).y, 1.25, 1e-12);
}

TEST(PcurveOn, ACircleAcrossTheSeamStaysContinuous) {
    // From -0.5 to 0.5 rad, across the cylinder's seam at u = 0.
    const TrimmedCurve arc = piece(Circle{Plane{Frame::xyz()}, 2.0}, -0.5, 0.5);
    const auto pcurve = pcurve_on(cylinder, arc);
    ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
    // If the angles were wrapped into 0 to 2 pi, the ends would read about 5.78 and 0.5 and differ
    // by 5.28 instead of 1. The absolute value leaves the direction of u open.
    EXPECT_NEAR(std::abs(pcurve->point_at(1.0).x - pcurve->point_at(0.0).x), 1.0, 1e-9);
    for (int k = 1; k <= 32; ++k) {
        // An even step is 1/32, about 0.031 rad, so 0.1 leaves room for uneven speed yet catches a
        // jump of a whole turn.
        EXPECT_LT(std::abs(pcurve->point_at(k / 32.0).x - pcurve->point_at((k - 1) / 32.0).x), 0.1);
    }
    // Far looser than the 1e-12 of the exact cases, so a fitted pcurve may pass here as well.
    EXPECT_LT(image_gap(cylinder, arc, *pcurve), 3.2e-5);
}

TEST(PcurveOn, RefusesWhatItCannotWrite) {
    // A helix about z climbs, so it cannot stay on the plane z = 3. The exact message is compared
    // to tell this refusal from that of a pcurve that strays.
    const auto helix = pcurve_on(plane, piece(geometry::dim3::Helix{Frame::xyz(), 1.0, 1.0}, 0.0, 1.0));
    ASSERT_FALSE(helix.has_value());
    EXPECT_EQ(helix.error().display(), "a blend pcurve could not be written");

    const double inf = std::numeric_limits<double>::infinity();
    // The line itself is a true ruling of the cylinder, at (0, 2, z); the infinite interval alone
    // makes it unwritable.
    const auto endless = pcurve_on(cylinder, piece(Line{Axis::from_points({0, 2, 0}, {0, 2, 1}), 1.0}, -inf, inf));
    ASSERT_FALSE(endless.has_value());
    // Refused as unwritable, or as straying by a distance that is not finite.
    const auto* strays = endless.error().get_if<errors::BlendError::PcurveStrays>();
    EXPECT_TRUE(endless.error().is<errors::BlendError::PcurveUnwritable>() ||
                (strays != nullptr && !std::isfinite(strays->deviation)))
        << endless.error().display();
}

// Arcs placed alike on spheres framed alike share one pcurve, whose image
// lies on each of them; an arc placed otherwise gets its own.
TEST(SphereArcPcurves, AlikeArcsShareTheirPcurve) {
    using geometry::dim3::Sphere;
    const Sphere ball{Frame::xyz(), 0.5};
    // A small circle of the ball, 0.1 from its centre, clear of the poles.
    const double offset = 0.1 / std::sqrt(3.0);
    // The centre is 0.1 from the ball's along (1, 1, 1), so Pythagoras gives the radius:
    // sqrt(0.5^2 - 0.1^2), about 0.49, puts the circle on the ball.
    const Circle circle{Plane{Frame::from_xz({offset, offset, offset}, geometry::Vector3{1, -1, 0},
                                             geometry::Vector3{1, 1, 1})},
                        std::sqrt(0.25 - 0.01)};
    // Turning the ball's frame and the arc together leaves the arc where it was in the ball's own
    // (u, v), which is what lets the two share a pcurve.
    const auto motion = geometry::Rigid::rotation_about(Axis{{1, 2, 3}, {0.6, 0.0, 0.8}}, 1.1);
    const Surface first = ball;
    const Surface second = ball.moved(motion);
    const TrimmedCurve arc = piece(circle, 0.2, 1.4);
    const TrimmedCurve moved_arc = piece(circle.moved(motion), 0.2, 1.4);
    // Spans 1.2 rad just as arc does and differs only in where it starts, so matching arcs by
    // length or circle alone would wrongly merge them.
    const TrimmedCurve other_arc = piece(circle, 1.4, 2.6);

    // One object serves the three calls: the first has nothing to reuse, the second should find
    // the first's result, the third should not.
    SphereArcPcurves written;
    const auto shared = written.pcurve_on(first, arc);
    const auto again = written.pcurve_on(second, moved_arc);
    const auto own = written.pcurve_on(first, other_arc);
    ASSERT_TRUE(shared.has_value()) << shared.error().display();
    ASSERT_TRUE(again.has_value()) << again.error().display();
    ASSERT_TRUE(own.has_value()) << own.error().display();
    // Fitted, not exact: the arc is no line of the ball's (u, v).
    EXPECT_TRUE(shared->curve.is<geometry::dim2::NurbsCurve2>());
    // Compared exactly, not within a tolerance, since a pcurve fitted afresh to the rotated arc
    // could differ in its last digits.
    EXPECT_EQ(*again, *shared);
    EXPECT_NE(*own, *shared);
    EXPECT_LT(image_gap(first, arc, *shared), 1e-9);
    EXPECT_LT(image_gap(second, moved_arc, *again), 1e-9);
    EXPECT_LT(image_gap(first, other_arc, *own), 1e-9);
}

}  // namespace
}  // namespace vorel::builders::blend::pcurve
