/*
 * Checks the plane curves, lines, circles, ellipses and NURBS, behind the common Curve2 interface.
 * Evaluation and derivatives are tested first, then the conversion to NURBS, either of the whole
 * curve or of a piece rescaled to [0, 1], and last the search for the parameter nearest to a
 * point. Shared sample curves feed most of the tests. Some comparisons are exact on purpose,
 * because the results have to agree to the last bit; the others allow for rounding.
 */
#include "geometry/dim2/curve2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim2/conics.h"

namespace vorel::geometry::dim2 {
namespace {

constexpr double pi = std::numbers::pi;

void expect_near(const Point2& actual, const Point2& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expect_near(const Vector2& actual, const Vector2& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The knots must number points + p + 1, as in wavy() with 5 + 3 + 1 = 9. An invalid input surfaces
// as an exception from value().
NurbsCurve2 make_curve(Degree p, std::vector<Point2> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon2::from_cartesian(std::move(points), weights);
    return NurbsCurve2::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

std::vector<double> knots_of(const NurbsCurve2& curve) { return {curve.knots().begin(), curve.knots().end()}; }

// A rational cubic on [0, 2] with the interior knot 0.5.
NurbsCurve2 wavy() {
    return make_curve(3, {{0, 0}, {1, 2}, {2, 3}, {4, 1}, {5, 0}}, {1, 2, 0.5, 1.5, 1}, {0, 0, 0, 0, 0.5, 2, 2, 2, 2});
}

const Circle2 unit_circle{{3, 4}, {1, 0}, {0, 1}, 1};
// Runs clockwise in the parameter plane.
const Circle2 clockwise_circle{{0, 0}, {0, 1}, {1, 0}, 2};
// Dividing by 5 makes both directions unit vectors, so 3 and 1.5 are the true half axes.
const Ellipse2 tilted_ellipse{{1, -1}, Vector2{3, 4} / 5.0, Vector2{-4, 3} / 5.0, 3, 1.5};
const Line2 diagonal{{1, 1}, Vector2{1, 1} / std::sqrt(2.0), 2};

struct NamedCurve2 {
    const char* name;
    Curve2 curve;
};

std::vector<NamedCurve2> every_kind() {
    return {{"line", diagonal},
            {"circle", unit_circle},
            {"clockwise circle", clockwise_circle},
            {"ellipse", tilted_ellipse},
            {"nurbs", wavy()}};
}

TEST(Curve2, PointAtFollowsTheFormulaOfEachKind) {
    expect_near(Curve2(diagonal).point_at(0.5), {1 + 1 / std::sqrt(2.0), 1 + 1 / std::sqrt(2.0)}, 1e-15);
    expect_near(Curve2(unit_circle).point_at(pi / 2), {3, 5}, 1e-15);
    expect_near(Curve2(clockwise_circle).point_at(pi / 2), {2, 0}, 1e-15);
    expect_near(Curve2(tilted_ellipse).point_at(0), Point2{1, -1} + 3.0 * Vector2{0.6, 0.8}, 1e-15);
    // A parameter below the domain [0, 2] gives the start point, and exactly so, hence the zero
    // tolerance.
    expect_near(Curve2(wavy()).point_at(-1), {0, 0}, 0);
}

TEST(Curve2, DerivativeMatchesFiniteDifferencesOfEveryKind) {
    // The central difference errs by the order of h squared, plus rounding divided by h, both well
    // below the tolerance of 1e-7.
    constexpr double h = 1e-6;
    for (const NamedCurve2& named : every_kind()) {
        SCOPED_TRACE(named.name);
        // These values, moved by h either way, stay inside the domain [0, 2] of the NURBS curve
        // and do not straddle its inner knot 0.5.
        for (double t : {0.3, 1.1, 1.9}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            const Vector2 difference = (named.curve.point_at(t + h) - named.curve.point_at(t - h)) / (2 * h);
            expect_near(named.curve.derivative_at(t), difference, 1e-7);
        }
    }
}

TEST(Curve2, DomainOfEachKind) {
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Curve2(diagonal).domain(), std::make_pair(-infinity, infinity));
    EXPECT_EQ(Curve2(unit_circle).domain(), std::make_pair(0.0, 2 * pi));
    EXPECT_EQ(Curve2(tilted_ellipse).domain(), std::make_pair(0.0, 2 * pi));
    EXPECT_EQ(Curve2(wavy()).domain(), std::make_pair(0.0, 2.0));
}

TEST(Curve2, ToNurbsIsTheUntrimmedCurve) {
    // A line has no ends of its own, so its NURBS form covers the parameters 0 to 1.
    const auto line = Curve2(diagonal).to_nurbs();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->degree(), 1u);
    EXPECT_EQ(knots_of(*line), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(line->control_points()[0].cartesian(), diagonal.point_at(0));
    EXPECT_EQ(line->control_points()[1].cartesian(), diagonal.point_at(1));

    for (const Curve2& conic : {Curve2(unit_circle), Curve2(clockwise_circle), Curve2(tilted_ellipse)}) {
        const auto whole = conic.to_nurbs();
        ASSERT_TRUE(whole.has_value());
        // Four quarter arcs of three points each share their joints: 4 * 2 + 1 = 9. The knots stay
        // in radians, with each joint doubled.
        EXPECT_EQ(whole->control_points().size(), 9u);
        EXPECT_EQ(knots_of(*whole), (std::vector<double>{0, 0, 0, pi / 2, pi / 2, pi, pi, 3 * pi / 2, 3 * pi / 2,
                                                         2 * pi, 2 * pi, 2 * pi}));
        EXPECT_TRUE(whole->interpolation_parameters().empty());
        // Only the joints are compared, because between them the parameter of a rational quadratic
        // is not exactly the angle.
        for (double t : {0.0, pi / 2, pi, 3 * pi / 2, 2 * pi})
            expect_near(whole->point_at(t), conic.point_at(t), 1e-14);
    }

    const std::vector<Point2> points{{0, 0}, {1, 1}, {3, 0}};
    const std::vector<double> parameters{0, 0.3, 1};
    const NurbsCurve2 fitted = NurbsCurve2::interpolate_with_parameters(points, parameters).value();
    EXPECT_EQ(Curve2(fitted).to_nurbs().value(), fitted);
}

TEST(Curve2, ConicArcsLieOnTheirConic) {
    // A short arc, one of 5 radians, beyond a half turn, and a backward one of 7 radians, more
    // than a full turn.
    for (const auto& [a, b] : {std::pair{0.2, 1.0}, std::pair{-1.0, 4.0}, std::pair{5.0, -2.0}}) {
        SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
        const auto circle = clockwise_circle.arc_nurbs(a, b);
        const auto ellipse = tilted_ellipse.arc_nurbs(a, b);
        ASSERT_TRUE(circle.has_value());
        ASSERT_TRUE(ellipse.has_value());
        EXPECT_TRUE(circle->interpolation_parameters().empty());
        const auto [lo, hi] = circle->domain();
        for (int i = 0; i <= 32; ++i) {
            const double u = lo + (hi - lo) * i / 32.0;
            EXPECT_NEAR(distance(circle->point_at(u), clockwise_circle.center), 2, 1e-14);
            // In the ellipse's own axes, divided by its half axes, each point must satisfy x^2 +
            // y^2 = 1. This tests the shape without relying on the arc's parameter being an angle.
            const Vector2 d = ellipse->point_at(u) - tilted_ellipse.center;
            const double x = dot(d, tilted_ellipse.x_dir) / 3;
            const double y = dot(d, tilted_ellipse.y_dir) / 1.5;
            EXPECT_NEAR(x * x + y * y, 1, 1e-14);
        }
    }
    // The two functions give the point and the derivative at an angle. The tangents at (1, 0) and
    // (0, 1) meet in (1, 1), the middle control point, whose weight is the cosine of half the
    // quarter turn.
    const auto quarter = conic_arc_nurbs2([](double t) { return Point2{std::cos(t), std::sin(t)}; },
                                          [](double t) { return Vector2{-std::sin(t), std::cos(t)}; }, 0, pi / 2);
    ASSERT_TRUE(quarter.has_value());
    expect_near(quarter->control_points()[1].cartesian(), {1, 1}, 1e-15);
    EXPECT_NEAR(quarter->control_points()[1].w, std::cos(pi / 4), 1e-15);
}

TEST(Curve2, ConicArcListsAreThoseOfTheArcCurveBitForBit) {
    // Readers take the lists in place of the curve's own control points and
    // knots, so they must agree exactly, rounding included, and fail alike.
    const auto same_lists = [](const auto& conic, double a, double b) {
        SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
        const auto lists = arc_lists(conic, a, b);
        const auto curve = conic.arc_nurbs(a, b);
        ASSERT_EQ(lists.has_value(), curve.has_value());
        // After a common failure there is nothing to compare but the errors. The return leaves
        // only the lambda, so the remaining arcs still run.
        if (!curve) {
            EXPECT_EQ(lists.error(), curve.error());
            return;
        }
        const auto points = curve->control_points().points();
        EXPECT_EQ(lists->points, std::vector<HPoint2>(points.begin(), points.end()));
        EXPECT_EQ(lists->knots, knots_of(*curve));
    };
    // The arcs range from a width of 1e-10 to 1e5 radians, nearly 16,000 turns, and one starts at
    // 1e6, where angles are rounded more coarsely.
    const std::pair<double, double> arcs[] = {{0.2, 1.0},       {-1.0, 4.0},        {0.0, 2 * pi}, {1.0, 1.0 + 3e-9},
                                              {1e6, 1e6 + 5.0}, {1.0, 1.0 + 1e-10}, {0.0, 1e5}};
    for (const auto& [a, b] : arcs) {
        same_lists(clockwise_circle, a, b);
        same_lists(unit_circle, a, b);
        same_lists(tilted_ellipse, a, b);
    }
}

TEST(Curve2, CircleArcPieceEndsAreTheCirclesOwnPointsBitForBit) {
    // Each piece of n runs from a + j c to c + (a + j c), c = (b - a) / n;
    // its ends must be the circle's points there exactly, also where a
    // piece's start rounds apart from the end of the piece before it and
    // where an angle is -0.
    const std::pair<double, double> arcs[] = {{0.0, 2 * pi}, {0.1, 0.1 + 2 * pi}, {-2 * pi, -0.0},
                                              {-0.0, 3.0},   {1e3, 1e3 + 5.5},    {-1.0, 4.0}};
    for (const Circle2& circle : {unit_circle, clockwise_circle}) {
        for (const auto& [a, b] : arcs) {
            SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
            const auto arc = circle.arc_nurbs(a, b);
            ASSERT_TRUE(arc.has_value());
            const auto points = arc->control_points().points();
            // Pieces share their end points, so n pieces have 2n + 1 points: the nine of a full
            // turn give n = 4.
            const std::size_t n = (points.size() - 1) / 2;
            const double c = (b - a) / static_cast<double>(n);
            for (std::size_t j = 0; j < n; ++j) {
                const double t0 = a + static_cast<double>(j) * c;
                // Only the first piece has a start point of its own. A later start is the end of
                // the piece before, which is checked as such below.
                if (j == 0) {
                    EXPECT_EQ(points[0], HPoint2::from_cartesian(circle.point_at(t0), 1.0));
                }
                // The grouping c + (a + j c) matters: a + (j + 1) c can round to another angle and
                // so give other bits.
                EXPECT_EQ(points[2 * j + 2], HPoint2::from_cartesian(circle.point_at(c + t0), 1.0)) << "piece " << j;
                EXPECT_EQ(points[2 * j + 1].w, std::cos(c / 2));
            }
        }
    }
}

TEST(Curve2, ShortConicArcsKeepTheirTangentCornerAndWeight) {
    // The corner of a one-piece arc of angle 2h lies at (point at the middle
    // angle - center) / cos h from the center, with the weight cos h, also
    // when the arc is far shorter than the rounding of its points allows
    // to recover from them.
    for (const double width : {1e-3, 1e-6, 2e-9}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const double h = width / 2;
        const auto arc = Curve2(tilted_ellipse).trimmed_native(1.0, 1.0 + width);
        ASSERT_TRUE(arc.has_value());
        // Three points mean a single piece, so the point at index 1 is the corner itself.
        ASSERT_EQ(arc->control_points().size(), 3u);
        const HPoint2 corner = arc->control_points()[1];
        EXPECT_NEAR(corner.w, std::cos(h), 1e-15);
        const Point2 expected = tilted_ellipse.center +
                                (tilted_ellipse.point_at(1.0 + h) - tilted_ellipse.center) / std::cos(h);
        expect_near(corner.cartesian(), expected, 1e-14);
    }
}

TEST(Curve2, TrimmedNativeNormalisesThePieceToTheUnitDomain) {
    const auto line = Curve2(diagonal).trimmed_native(2, 5);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(knots_of(*line), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(line->control_points()[0].cartesian(), diagonal.point_at(2));
    EXPECT_EQ(line->control_points()[1].cartesian(), diagonal.point_at(5));

    const auto arc = Curve2(unit_circle).trimmed_native(0, 3 * pi / 2);
    ASSERT_TRUE(arc.has_value());
    // Three quarter turns give 2 * 3 + 1 = 7 points, and their joints fall at thirds of the unit
    // domain.
    EXPECT_EQ(arc->control_points().size(), 7u);
    const std::vector<double> expected{0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1};
    const std::vector<double> knots = knots_of(*arc);
    ASSERT_EQ(knots.size(), expected.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], expected[i], 1e-15) << "knot " << i;

    for (const NamedCurve2& named : every_kind()) {
        SCOPED_TRACE(named.name);
        // Both orders of the ends are tried, so that 0 always maps to a and 1 to b. The values fit
        // inside the NURBS domain [0, 2].
        for (const auto& [a, b] : {std::pair{0.25, 1.75}, std::pair{1.75, 0.25}}) {
            SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
            const auto piece = named.curve.trimmed_native(a, b);
            ASSERT_TRUE(piece.has_value());
            EXPECT_EQ(piece->domain(), std::make_pair(0.0, 1.0));
            EXPECT_TRUE(piece->interpolation_parameters().empty());
            expect_near(piece->point_at(0), named.curve.point_at(a), 1e-14);
            expect_near(piece->point_at(1), named.curve.point_at(b), 1e-14);
        }
    }
}

TEST(Curve2, TrimmedNativeOfABackwardsNurbsPieceIsTheReversedForwardPiece) {
    const Curve2 curve = wavy();
    // Equality of the whole curves means that a backward piece differs from the forward one in
    // nothing but its direction.
    EXPECT_EQ(curve.trimmed_native(1.5, 0.25).value(), curve.trimmed_native(0.25, 1.5)->reversed());
    // Proportional to the native parameter.
    expect_near(curve.trimmed_native(1.5, 0.25)->point_at(0.2), curve.point_at(1.25), 1e-14);
}

TEST(Curve2, TrimmedNativeReportsDegenerateAndOutOfRangePieces) {
    EXPECT_EQ(Curve2(unit_circle).trimmed_native(1, 1 + 1e-10).error(),
              NurbsError(NurbsError::DegenerateInterval{1, 1 + 1e-10}));
    // The error names the offending parameter first and then the curve's domain.
    EXPECT_EQ(Curve2(wavy()).trimmed_native(0.5, 3).error(), NurbsError(NurbsError::ParameterOutOfRange{3, 0, 2}));
}

// A quintic through 91 points of (t, 0.3 sin 2t) at t = k pi / 180, like a
// fitted pcurve.
NurbsCurve2 fitted_quintic() {
    std::vector<Point2> points;
    std::vector<double> parameters;
    for (int k = 0; k <= 90; ++k) {
        // The first coordinate equals the parameter, so the curve runs from 0 to pi / 2 in steps
        // of one degree.
        const double t = k * pi / 180;
        points.push_back({t, 0.3 * std::sin(2 * t)});
        parameters.push_back(t);
    }
    return NurbsCurve2::interpolate_with_parameters(points, parameters, 5).value();
}

TEST(ClosestSampleParameter2, RefinesTheFootOfPointsOnAndOffTheCurve) {
    // Points moved off the curve along its normal at t keep their foot at t,
    // however far within the curve's bend they lie.
    struct Row {
        const char* name;
        NurbsCurve2 curve;
        double t;
        double offset;
    };
    // The offsets take both signs, which puts points on either side of the curve, and reach from
    // none at all to 1e-3.
    const std::vector<Row> rows = {
        {"on the cubic", wavy(), 1.3, 0.0},
        {"2e-9 off the cubic", wavy(), 1.3, 2e-9},
        {"1e-6 off the cubic", wavy(), 0.7, -1e-6},
        {"on the quintic", fitted_quintic(), 0.778, 0.0},
        {"1.03e-9 off the quintic", fitted_quintic(), 0.778, 1.03e-9},
        {"3e-9 off the quintic", fitted_quintic(), 0.2, -3e-9},
        {"1e-3 off the quintic", fitted_quintic(), 1.1, 1e-3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector2 tangent = row.curve.derivative_at(row.t, 1);
        // The tangent turned a quarter turn to the left and scaled to unit length, so the offset
        // is a distance and a negative one lies to the right.
        const Vector2 normal = Vector2{-tangent.y, tangent.x} / tangent.length();
        const Point2 p = row.curve.point_at(row.t) + row.offset * normal;
        const double foot = closest_sample_parameter(row.curve, p);
        // Some rows have t between the data points of the quintic, so agreement this close needs a
        // foot refined beyond the nearest sample.
        EXPECT_NEAR(foot, row.t, 1e-10);
        EXPECT_NEAR(distance(row.curve.point_at(foot), p), std::abs(row.offset), 1e-14);
    }
}

// A closed cubic loop on [0, 1]: its first and last control points are one
// point, as a hole's exit that starts and ends at one vertex.
NurbsCurve2 closed_loop() {
    // Six points of degree 3 need ten knots: four at each end, which make the curve start and stop
    // at its end points, and two inside.
    return make_curve(3, {{6, 50}, {8, 47}, {9, 51}, {7, 55}, {4, 53}, {6, 50}}, {1, 1, 1, 1, 1, 1},
                      {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
}

TEST(ClosestSampleParameter2, FindsTheFootNearTheJointOfAClosedCurveOnEitherSide) {
    // Both ends are one point, the nearest sample to a point beside it; the
    // foot lies on the side of the joint that the point lies beside.
    const NurbsCurve2 loop = closed_loop();
    const double end = loop.domain().second;
    struct Row {
        const char* name;
        double t;
        double offset;
    };
    const std::vector<Row> rows = {
        {"after the start", 5.3e-4, 0.0},
        {"before the end", end - 5.3e-4, 0.0},
        {"1e-6 off, before the end", end - 1e-4, 1e-6},
        {"2e-9 off, before the end", end - 1e-3, -2e-9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector2 tangent = loop.derivative_at(row.t, 1);
        const Vector2 normal = Vector2{-tangent.y, tangent.x} / tangent.length();
        const Point2 p = loop.point_at(row.t) + row.offset * normal;
        const double foot = closest_sample_parameter(loop, p);
        // Settling on the wrong side of the joint would miss by almost the whole domain: near 0
        // where 0.99947 is expected.
        EXPECT_NEAR(foot, row.t, 1e-10);
        EXPECT_NEAR(distance(loop.point_at(foot), p), std::abs(row.offset), 1e-14);
    }
    // At the joint itself the start, the first sample, is kept.
    EXPECT_EQ(closest_sample_parameter(loop, loop.point_at(end)), 0.0);
}

TEST(ClosestSampleParameter2, FindsTheFootOfFarPointsOnASegmentOrItsEnd) {
    // On this segment the parameter equals the x coordinate, so the foot can be read off the
    // point.
    const NurbsCurve2 segment = make_curve(1, {{0, 0}, {1, 0}}, {1, 1}, {0, 0, 1, 1});
    EXPECT_NEAR(closest_sample_parameter(segment, {0.3, 1}), 0.3, 1e-15);
    // The foot on the extended line would be at x = 5. The search stays within the domain and
    // returns exactly its end.
    EXPECT_EQ(closest_sample_parameter(segment, {5, 1}), 1.0);
    EXPECT_EQ(closest_sample_parameter(segment, {-2, -1}), 0.0);
}

}  // namespace
}  // namespace vorel::geometry::dim2
