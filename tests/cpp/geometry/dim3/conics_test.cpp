/*
 * Covers the angle lists and the arc conversion used for circles and ellipses. One group of tests
 * lists the quarter angles inside a range, where cos and sin reach their extremes, with and
 * without the ends of the range. The other builds rational quadratic arcs, split into pieces of
 * about a quarter turn or less. circle_arc hands a circle to conic_arc_nurbs as two callables, and
 * small helpers compare the resulting knots and control points; other tests go through arc_nurbs
 * of tilted circles and ellipses.
 */
#include "geometry/dim3/conics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::geometry::dim3 {
namespace {

using namespace fixtures;

TEST(ConicExtremaParameters, ListsTheEndsThenTheQuarterAnglesInside) {
    struct Row {
        const char* name;
        double a;
        double b;
        std::vector<double> expected;
    };
    const Row table[] = {
        {"half turn from 0, ends repeated", 0, pi, {0, pi, 0, pi / 2, pi}},
        {"backwards range", pi, 0, {0, pi, 0, pi / 2, pi}},
        {"inside one quarter", 0.1, 1.2, {0.1, 1.2}},
        {"across zero", -2.0, 0.5, {-2.0, 0.5, -pi / 2, 0}},
        {"more than a turn", 1.0, 8.0, {1.0, 8.0, pi / 2, pi, 3 * pi / 2, 2 * pi, 5 * pi / 2}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The first two entries are the ends in rising order, whichever way the range was given;
        // the quarter angles follow, and an end that is itself a quarter angle appears again. From
        // 1 to 8 that gives 1, 8 and then five angles, the last being 5 * pi / 2, about 7.85.
        EXPECT_EQ(conic_extrema_parameters(row.a, row.b), row.expected);
    }
}

TEST(ConicExtremaParameters, CapsTheQuarterAnglesOfHugeOrInfiniteRanges) {
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<double> huge = conic_extrema_parameters(0, 1e12);
    // The cap counts quarter angles only, so the two ends come on top of it. The lowest angles are
    // the ones kept: the list starts at 0 and stops at the cap.
    ASSERT_EQ(huge.size(), 2 + max_conic_extrema);
    EXPECT_EQ(huge[2], 0.0);
    EXPECT_EQ(huge.back(), static_cast<double>(max_conic_extrema - 1) * pi / 2);
    EXPECT_EQ(conic_extrema_parameters(0, infinity).size(), 2 + max_conic_extrema);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A single NaN end gives way to the other end, leaving the empty range [1, 1], which holds no
    // quarter angle. With both ends NaN the NaNs come through, again with no quarter angles.
    EXPECT_EQ(conic_extrema_parameters(nan, 1.0), (std::vector<double>{1.0, 1.0}));
    const std::vector<double> both_nan = conic_extrema_parameters(nan, nan);
    ASSERT_EQ(both_nan.size(), 2u);
    EXPECT_TRUE(std::isnan(both_nan[0]) && std::isnan(both_nan[1]));
}

TEST(AngularExtrema, ListsTheQuarterAnglesInsideWithoutTheEnds) {
    struct Row {
        const char* name;
        double t0;
        double t1;
        std::vector<double> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row table[] = {
        {"half turn from 0", 0, pi, {0, pi / 2, pi}},
        {"backwards range", pi, 0, {0, pi / 2, pi}},
        {"inside one quarter", 0.1, 1.2, {}},
        {"empty range on a quarter angle", pi / 2, pi / 2, {pi / 2}},
        {"across zero", -2.0, 0.5, {-pi / 2, 0}},
        {"latitudes of a whole sphere", -pi / 2, pi / 2, {-pi / 2, 0, pi / 2}},
        {"one full turn", 0, 2 * pi, {0, pi / 2, pi, 3 * pi / 2, 2 * pi}},
        // Five consecutive quarter angles hold every extreme of cos and sin.
        {"many turns stop after one", 1.0, 1e12, {pi / 2, pi, 3 * pi / 2, 2 * pi, 5 * pi / 2}},
        {"NaN end", nan, 1.0, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Unlike conic_extrema_parameters, no ends are added, so a range inside one quarter, or
        // one with a NaN end, gives an empty list. A quarter angle lying on an end still counts:
        // the empty range at pi / 2 gives that one angle.
        EXPECT_EQ(angular_extrema(row.t0, row.t1), row.expected);
    }
}

std::vector<double> knots_of(const nurbs::NurbsCurve& curve) { return {curve.knots().begin(), curve.knots().end()}; }

// The size check returns from this helper alone, before the loop could index past the shorter
// list; the calling test carries on.
void expect_knots_near(const nurbs::NurbsCurve& curve, const std::vector<double>& expected) {
    const std::vector<double> knots = knots_of(curve);
    ASSERT_EQ(knots.size(), expected.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], expected[i], 1e-15) << "knot " << i;
}

void expect_control_point(const nurbs::NurbsCurve& curve, std::size_t i, const Point3& point, double weight) {
    SCOPED_TRACE(testing::Message() << "control point " << i);
    expect_near(curve.control_points()[i].cartesian(), point, 1e-15);
    EXPECT_NEAR(curve.control_points()[i].w, weight, 1e-15);
}

// Calls conic_arc_nurbs directly with the point and the first derivative as functions of the
// angle. The lambdas hold the circle by reference, so it has to outlive the call.
std::expected<nurbs::NurbsCurve, NurbsError> circle_arc(const Circle& circle, double a, double b) {
    return conic_arc_nurbs([&](double t) { return circle.point_at(t); },
                           [&](double t) { return circle.derivative_at(t, 1); }, a, b);
}

TEST(ConicArcNurbs, QuarterOfTheUnitCircleIsOneRationalPiece) {
    const auto arc = circle_arc(world_circle(1), 0, pi / 2);
    ASSERT_TRUE(arc.has_value());
    EXPECT_EQ(arc->degree(), 2u);
    ASSERT_EQ(arc->control_points().size(), 3u);
    expect_control_point(*arc, 0, {1, 0, 0}, 1);
    // The end tangents x = 1 and y = 1 meet at (1, 1), and the weight is the cosine of half the
    // arc's angle.
    expect_control_point(*arc, 1, {1, 1, 0}, std::cos(pi / 4));
    expect_control_point(*arc, 2, {0, 1, 0}, 1);
    EXPECT_EQ(knots_of(*arc), (std::vector<double>{0, 0, 0, pi / 2, pi / 2, pi / 2}));
}

TEST(ConicArcNurbs, SplitsIntoPiecesOfAtMostAQuarterTurn) {
    struct Row {
        const char* name;
        double b;
        std::size_t points;
        std::vector<double> knots;
    };
    const double wide = pi / 2 + 1e-6;
    // This is over four quarters by a rounding only: taking the piece count up without slack would
    // give five pieces and 11 points. `wide`, over by 1e-6, does take an extra piece.
    const double turn = 2 * pi * (1 + 1e-15);
    const Row table[] = {
        {"half turn", pi, 5, {0, 0, 0, pi / 2, pi / 2, pi, pi, pi}},
        {"just over a quarter takes two pieces", wide, 5, {0, 0, 0, wide / 2, wide / 2, wide, wide, wide}},
        {"full turn", 2 * pi, 9, {0, 0, 0, pi / 2, pi / 2, pi, pi, 3 * pi / 2, 3 * pi / 2, 2 * pi, 2 * pi, 2 * pi}},
        // A rounding longer than a full turn (one shifted along the circle
        // by a turn's width) keeps the four pieces.
        {"full turn and a rounding",
         turn,
         9,
         {0, 0, 0, turn / 4, turn / 4, turn / 2, turn / 2, 3 * turn / 4, 3 * turn / 4, turn, turn, turn}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto arc = circle_arc(world_circle(1), 0, row.b);
        ASSERT_TRUE(arc.has_value());
        // Neighbouring pieces share an end point, so n pieces need 2n + 1 control points, and each
        // inner joint is a double knot: a half turn has 2 pieces, 5 points and 8 knots.
        EXPECT_EQ(arc->control_points().size(), row.points);
        expect_knots_near(*arc, row.knots);
    }
}

TEST(ConicArcNurbs, BackwardsArcIsTheReversedForwardArc) {
    const auto arc = circle_arc(world_circle(1), pi / 2, 0);
    ASSERT_TRUE(arc.has_value());
    // The domain still rises from the smaller angle to the larger, so parameter and angle run in
    // opposite directions: parameter 0 is the point at angle pi / 2.
    EXPECT_EQ(arc->domain(), std::make_pair(0.0, pi / 2));
    expect_near(arc->point_at(0), {0, 1, 0}, 1e-15);
    expect_near(arc->point_at(pi / 2), {1, 0, 0}, 1e-15);
    EXPECT_EQ(*arc, circle_arc(world_circle(1), 0, pi / 2)->reversed());
}

TEST(ConicArcNurbs, ArcsLieExactlyOnTheirConic) {
    const Frame frame = tilted_frame();
    const Circle circle{{frame}, 2.5};
    const Ellipse ellipse{frame, 3, 1.25};
    struct Row {
        const char* name;
        double a;
        double b;
    };
    const Row table[] = {{"short", 0.2, 0.9},
                         {"three quarters", -1, 3.7},
                         {"more than a turn", 0.5, 8.5},
                         {"backwards", 4, -2}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto circle_piece = circle.arc_nurbs(row.a, row.b);
        const auto ellipse_piece = ellipse.arc_nurbs(row.a, row.b);
        ASSERT_TRUE(circle_piece.has_value());
        ASSERT_TRUE(ellipse_piece.has_value());
        // The start of the domain belongs to row.a and its end to row.b even for the backwards
        // row, where the curve starts at angle 4.
        expect_near(circle_piece->point_at(circle_piece->domain().first), circle.point_at(row.a), 1e-14);
        expect_near(ellipse_piece->point_at(ellipse_piece->domain().second), ellipse.point_at(row.b), 1e-14);
        const auto [lo, hi] = circle_piece->domain();
        for (int i = 0; i <= 40; ++i) {
            // One range serves both curves because they are built from the same two angles. Inside
            // a piece the parameter is not the angle, so the samples are tested against the
            // equations of the conics instead.
            const double u = lo + (hi - lo) * i / 40.0;
            SCOPED_TRACE(testing::Message() << "u = " << u);
            const Vector3 c = frame.coordinates_of(circle_piece->point_at(u));
            EXPECT_NEAR(std::hypot(c.x, c.y), 2.5, 1e-14);
            EXPECT_NEAR(c.z, 0, 1e-14);
            const Vector3 e = frame.coordinates_of(ellipse_piece->point_at(u));
            EXPECT_NEAR(e.x * e.x / 9 + e.y * e.y / (1.25 * 1.25), 1, 1e-14);
        }
    }
}

TEST(ConicArcNurbs, ShortArcsKeepTheirTangentCornerAndWeight) {
    // One piece of angle c = 2h has its middle point where the end tangents
    // meet, (point at the middle angle - O) / cos h from the centre, with the
    // weight cos h. Both must hold to rounding however short the arc: the
    // corner and the weight must not come from differences of points that
    // lie closer together than their rounding.
    const Frame frame = tilted_frame();
    const Circle circle{{frame}, 1000};
    const Ellipse ellipse{frame, 1000, 400};
    // At width 2e-9 the arc on radius 1000 rises above its chord by 1000 * h * h / 2 = 5e-16, far
    // below the rounding of the coordinates.
    for (const double width : {0.5, 1e-3, 1e-6, 2e-9}) {
        for (const double a : {0.3, 2.0}) {
            SCOPED_TRACE(testing::Message() << "arc from " << a << " of width " << width);
            const double h = width / 2;
            const double middle = a + h;
            const auto circle_arc = circle.arc_nurbs(a, a + width);
            const auto ellipse_arc = ellipse.arc_nurbs(a, a + width);
            ASSERT_TRUE(circle_arc.has_value());
            ASSERT_TRUE(ellipse_arc.has_value());
            ASSERT_EQ(circle_arc->control_points().size(), 3u);
            const nurbs::HPoint corner = circle_arc->control_points()[1];
            EXPECT_NEAR(corner.w, std::cos(h), 1e-15);
            expect_near(corner.cartesian(), frame.origin + (circle.point_at(middle) - frame.origin) / std::cos(h),
                        1e-12);
            const nurbs::HPoint ellipse_corner = ellipse_arc->control_points()[1];
            // An ellipse is a stretched circle, and stretching keeps tangents, ratios along a line
            // from the centre and weights, so the circle's formula holds unchanged.
            EXPECT_NEAR(ellipse_corner.w, std::cos(h), 1e-15);
            expect_near(ellipse_corner.cartesian(),
                        frame.origin + (ellipse.point_at(middle) - frame.origin) / std::cos(h), 1e-12);
        }
    }
}

TEST(ConicArcNurbs, RefusesDegenerateAndUnboundedArcs) {
    const Circle circle = world_circle(1);
    EXPECT_EQ(circle_arc(circle, 1, 1 + 5e-10).error(), NurbsError(NurbsError::DegenerateInterval{1, 1 + 5e-10}));
    EXPECT_EQ(circle_arc(circle, 1, 1 + 5e-10).error().message(),
              "parameter interval is degenerate: [1, 1.0000000005]");

    const double most = static_cast<double>(geometry::nurbs::max_conic_pieces) * pi / 2;
    EXPECT_EQ(circle_arc(circle, 0, 1e6).error(), NurbsError(NurbsError::ParameterOutOfRange{1e6, 0, most}));
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(circle_arc(circle, 0, infinity).error(), NurbsError(NurbsError::ParameterOutOfRange{infinity, 0, most}));
    // Infinity is reported whichever end carries it, with the longest width that can be built as
    // the upper limit.
    EXPECT_EQ(circle_arc(circle, infinity, 0).error(), NurbsError(NurbsError::ParameterOutOfRange{infinity, 0, most}));
    // The longest arc that is still built.
    EXPECT_TRUE(circle_arc(circle, 0, most).has_value());

    // A NaN angle is not refused: one piece with NaN knots.
    const auto nan_arc = circle_arc(circle, 0, std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(nan_arc.has_value());
    EXPECT_EQ(nan_arc->control_points().size(), 3u);
    EXPECT_TRUE(std::isnan(nan_arc->knots().back()));
}

TEST(CircleNurbsControlPoints, AlternateQuadrantPointsAndSquareCorners) {
    const auto control = circle_nurbs_control_points(Frame::xyz(), 2);
    const double w = 0.7071067811865476;
    EXPECT_EQ(control.points[0], (nurbs::HPoint{2, 0, 0, 1}));
    EXPECT_NEAR(control.points[1].x, 2 * w, 1e-15);
    EXPECT_NEAR(control.points[1].y, 2 * w, 1e-15);
    EXPECT_EQ(control.points[1].z, 0);
    EXPECT_EQ(control.points[1].w, w);
    // Point i lies at angle 45 * i degrees, the odd ones being corners: 4 is half a turn round, 7
    // is the last corner at 315 degrees, and 8 closes the circle on point 0.
    expect_near(control.points[4].cartesian(), {-2, 0, 0}, 1e-15);
    expect_near(control.points[7].cartesian(), {2, -2, 0}, 1e-15);
    expect_near(control.points[8].cartesian(), control.points[0].cartesian(), 1e-15);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(control.weights[i], control.points[i].w) << "point " << i;
}

}  // namespace
}  // namespace vorel::geometry::dim3
