#include "geometry/dim2/intersections/intersect_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vorel::geometry::dim2::intersections {
namespace {

constexpr double pi = std::numbers::pi;

// The settings the imprinting of curves onto faces uses.
constexpr CurveIntersectionOptions2 imprint_options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};

using Point = CurveIntersection2::Point;
using Overlap = CurveIntersection2::Overlap;

TrimmedCurve2 segment(Point2 from, Point2 to) {
    const Vector2 d = to - from;
    return {Line2{from, d.normalized(), d.length()}, {{0.0}, {1.0}}};
}

TrimmedCurve2 arc(Point2 center, double radius, double start, double end) {
    return {Circle2{center, {1, 0}, {0, 1}, radius}, {{start}, {end}}};
}

NurbsCurve2 make_curve(Degree p, std::vector<Point2> points, std::vector<double> knots) {
    const std::vector<double> weights(points.size(), 1.0);
    auto polygon = ControlPolygon2::from_cartesian(std::move(points), weights);
    return NurbsCurve2::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

TrimmedCurve2 whole(NurbsCurve2 curve) { return TrimmedCurve2::whole(std::move(curve)); }

CurveIntersections2 intersect(const TrimmedCurve2& a, const TrimmedCurve2& b) {
    auto result = intersect_curves_with_options(a, b, imprint_options);
    EXPECT_TRUE(result.has_value()) << result.error().debug();
    return result.value_or(CurveIntersections2{});
}

// The point hits in increasing t_a.
std::vector<Point> points_of(const CurveIntersections2& result) {
    std::vector<Point> points;
    for (const auto& hit : result.intersections) {
        if (const auto* point = hit.get_if<Point>()) points.push_back(*point);
    }
    std::ranges::sort(points, {}, &Point::t_a);
    return points;
}

void expect_point(const Point& actual, const Point& expected, double tolerance) {
    EXPECT_NEAR(actual.t_a, expected.t_a, tolerance);
    EXPECT_NEAR(actual.t_b, expected.t_b, tolerance);
    EXPECT_NEAR(actual.point.x, expected.point.x, tolerance);
    EXPECT_NEAR(actual.point.y, expected.point.y, tolerance);
}

void expect_overlap(const CurveIntersection2& hit, const Overlap& expected, double tolerance) {
    const auto* overlap = hit.get_if<Overlap>();
    ASSERT_NE(overlap, nullptr);
    EXPECT_NEAR(overlap->range_a.start, expected.range_a.start, tolerance);
    EXPECT_NEAR(overlap->range_a.end, expected.range_a.end, tolerance);
    EXPECT_NEAR(overlap->range_b.start, expected.range_b.start, tolerance);
    EXPECT_NEAR(overlap->range_b.end, expected.range_b.end, tolerance);
}

TEST(IntersectCurves2, FindsSinglePointsInNormalisedParameters) {
    const NurbsCurve2 bump = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {0, 0, 0, 1, 1, 1});
    struct Row {
        const char* name;
        TrimmedCurve2 a;
        TrimmedCurve2 b;
        Point expected;
    };
    const Row table[] = {
        {"crossing lines", segment({0, 0}, {1, 0}), segment({0.5, -0.5}, {0.5, 0.5}), {0.5, 0.5, {0.5, 0}}},
        {"collinear lines sharing an end", segment({0, 0}, {1, 0}), segment({1, 0}, {2, 0}), {1, 0, {1, 0}}},
        {"line running backwards", segment({0, 0}, {1, 0}), segment({0.75, 1}, {0.75, -3}), {0.75, 0.25, {0.75, 0}}},
        // t_a is the fraction of the angle, not of the arc's rational parameter.
        {"half circle across a line", arc({0, 0}, 1, 0, pi), segment({0, 0}, {0, 2}), {0.5, 0.5, {0, 1}}},
        {"arc beyond the first turn", arc({0, 0}, 1, 2 * pi, 3 * pi), segment({0, 0}, {0, 2}), {0.5, 0.5, {0, 1}}},
        {"ellipse across a line",
         {Ellipse2{{0, 0}, {1, 0}, {0, 1}, 2, 1}, {{0.0}, {pi / 2}}},
         segment({0, 0}, {2, 2}),
         {std::atan(2.0) / (pi / 2), 1 / std::sqrt(5.0), {2 / std::sqrt(5.0), 2 / std::sqrt(5.0)}}},
        {"parabola touching a line at its apex", whole(bump), segment({0, 1}, {2, 1}), {0.5, 0.5, {1, 1}}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const CurveIntersections2 result = intersect(row.a, row.b);
        EXPECT_TRUE(result.is_complete());
        ASSERT_EQ(result.intersections.size(), 1u);
        const auto* point = result.intersections[0].get_if<Point>();
        ASSERT_NE(point, nullptr);
        expect_point(*point, row.expected, 1e-7);
    }
}

TEST(IntersectCurves2, CollinearLinesOverlapEndForEnd) {
    const CurveIntersections2 same_way = intersect(segment({0, 0}, {1, 0}), segment({0.5, 0}, {1.5, 0}));
    ASSERT_EQ(same_way.intersections.size(), 1u);
    expect_overlap(same_way.intersections[0], {{0.5, 1}, {0, 0.5}}, 1e-12);

    const CurveIntersections2 opposite = intersect(segment({0, 0}, {1, 0}), segment({1.5, 0}, {0.5, 0}));
    ASSERT_EQ(opposite.intersections.size(), 1u);
    expect_overlap(opposite.intersections[0], {{0.5, 1}, {1, 0.5}}, 1e-12);
}

TEST(IntersectCurves2, CoincidentCurvesOverlapOverTheSharedStretch) {
    const NurbsCurve2 cubic = make_curve(3, {{0, 0}, {1, 3}, {2, -1}, {3, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
    const CurveIntersections2 same = intersect(whole(cubic), whole(cubic));
    EXPECT_TRUE(same.is_complete());
    ASSERT_EQ(same.intersections.size(), 1u);
    expect_overlap(same.intersections[0], {{0, 1}, {0, 1}}, 0);

    const CurveIntersections2 reversed = intersect(whole(cubic), whole(cubic.reversed()));
    ASSERT_EQ(reversed.intersections.size(), 1u);
    expect_overlap(reversed.intersections[0], {{0, 1}, {1, 0}}, 0);

    // Two arcs of one circle share the quarter from pi/2 to pi: the fractions
    // are those of the angles along each interval.
    const CurveIntersections2 arcs = intersect(arc({1, 2}, 3, 0, pi), arc({1, 2}, 3, pi / 2, 3 * pi / 2));
    const auto overlap = std::ranges::find_if(arcs.intersections,
                                              [](const auto& hit) { return hit.template is<Overlap>(); });
    ASSERT_NE(overlap, arcs.intersections.end());
    expect_overlap(*overlap, {{0.5, 1}, {0, 0.5}}, 1e-12);

    // A whole circle against itself: the quarter that starts at the seam
    // starts at 0, not at the 1 of the same point at the end of the turn.
    const CurveIntersections2 circle = intersect(arc({0, 0}, 1, 0, 2 * pi), arc({0, 0}, 1, 0, 2 * pi));
    std::vector<Overlap> quarters;
    for (const auto& hit : circle.intersections) {
        if (const auto* quarter = hit.get_if<Overlap>()) quarters.push_back(*quarter);
    }
    ASSERT_EQ(quarters.size(), 4u);
    for (std::size_t i = 0; i < quarters.size(); ++i) {
        SCOPED_TRACE(i);
        const double start = 0.25 * static_cast<double>(i);
        expect_overlap(quarters[i], {{start, start + 0.25}, {start, start + 0.25}}, 1e-12);
    }
}

// A cubic with knots inserted at `knots`, its control points moved up by
// `lift`.
TrimmedCurve2 refined_cubic(const std::vector<double>& knots, double lift = 0.0) {
    NurbsCurve2 cubic = make_curve(3, {{0, lift}, {1, 0.6 + lift}, {2, -0.3 + lift}, {3, 0.4 + lift}},
                                   {0, 0, 0, 0, 1, 1, 1, 1});
    for (const double knot : knots) cubic.insert_knot(knot);
    return whole(std::move(cubic));
}

// Two fits of one curve, their spans ending at different places (a
// section's pcurve and the pcurve of the trim edge it runs along): halving
// never parted them, so the search spent its whole budget on touching
// points. Their shared stretches chain into the stretch both cover, each
// piece of it at the same fractions of both curves.
TEST(IntersectCurves2, TwoFitsOfOneCurveShareTheirStretch) {
    const TrimmedCurve2 thirds = refined_cubic({1.0 / 3.0, 2.0 / 3.0});
    struct Row {
        const char* name;
        TrimmedCurve2 other;
        double from;
        double to;
    };
    const Row table[] = {
        {"other knots", refined_cubic({0.25, 0.55, 0.8}), 0.0, 1.0},
        {"100 linear tolerances above it", refined_cubic({0.25, 0.55, 0.8}, 9e-8), 0.0, 1.0},
        {"a stretch inside it", {refined_cubic({0.5}).curve, {{0.2}, {0.9}}}, 0.2, 0.9},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const CurveIntersections2 result = intersect(thirds, row.other);
        EXPECT_TRUE(result.is_complete());
        std::vector<Overlap> overlaps;
        for (const auto& hit : result.intersections) {
            if (const auto* overlap = hit.get_if<Overlap>()) overlaps.push_back(*overlap);
        }
        ASSERT_FALSE(overlaps.empty());
        std::ranges::sort(overlaps, {}, [](const Overlap& overlap) { return overlap.range_a.start; });
        EXPECT_NEAR(overlaps.front().range_a.start, row.from, 1e-7);
        EXPECT_NEAR(overlaps.back().range_a.end, row.to, 1e-7);
        for (std::size_t k = 0; k < overlaps.size(); ++k) {
            const Overlap& overlap = overlaps[k];
            if (k > 0) {
                EXPECT_NEAR(overlap.range_a.start, overlaps[k - 1].range_a.end, 1e-9);
            }
            const double scale = row.to - row.from;
            EXPECT_NEAR(row.from + scale * overlap.range_b.start, overlap.range_a.start, 1e-6);
            EXPECT_NEAR(row.from + scale * overlap.range_b.end, overlap.range_a.end, 1e-6);
        }
        // Every point hit lies on the shared stretch.
        for (const Point& point : points_of(result)) {
            EXPECT_GE(point.t_a, row.from - 1e-9);
            EXPECT_LE(point.t_a, row.to + 1e-9);
        }
    }
}

// Two fits of one curve a few micrometres apart, and one that crosses it
// at an angle of about 1e-5 rad (the lifted fit's last control point sinks
// by three times the lift), as two sections of nearly tangent surfaces run
// side by side. Their boxes keep meeting down to pieces about as small as
// the gap, so that the search used to spend its whole budget on pairs that
// cannot meet and miss the crossing; the pieces' chords part them, the
// search stays complete, and only the crossing is found.
TEST(IntersectCurves2, FitsSideBySideApartPartWithinTheBudget) {
    struct Row {
        const char* name;
        double lift;
        double sink;
    };
    const Row table[] = {
        {"1e-5 above it", 1e-5, 0.0},
        {"4e-6 above it", 4e-6, 0.0},
        {"crossing it at a small angle", 1e-5, 3e-5},
    };
    const TrimmedCurve2 thirds = refined_cubic({1.0 / 3.0, 2.0 / 3.0});
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        NurbsCurve2 lifted =
            make_curve(3, {{0, row.lift}, {1, 0.6 + row.lift}, {2, -0.3 + row.lift}, {3, 0.4 + row.lift - row.sink}},
                       {0, 0, 0, 0, 1, 1, 1, 1});
        for (const double knot : {0.25, 0.55, 0.8}) lifted.insert_knot(knot);
        const CurveIntersections2 result = intersect(thirds, whole(std::move(lifted)));
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> points = points_of(result);
        if (row.sink == 0.0) {
            EXPECT_TRUE(result.intersections.empty());
            continue;
        }
        // The lift falls by (sink t^3) along the curve: the crossing lies
        // where it reaches zero, t^3 = lift / sink.
        ASSERT_FALSE(points.empty());
        const double t = std::cbrt(row.lift / row.sink);
        for (const Point& p : points) {
            EXPECT_NEAR(p.point.x, 3.0 * t, 1e-2);
            EXPECT_LE(distance(thirds.point_at(p.t_a), p.point), 1e-9);
        }
    }
}

TEST(IntersectCurves2, CrossingCirclesGiveBothPointsOnce) {
    const CurveIntersections2 result = intersect(arc({0, 0}, 1, 0, 2 * pi), arc({1, 0}, 1, 0, 2 * pi));
    EXPECT_TRUE(result.is_complete());
    const std::vector<Point> points = points_of(result);
    ASSERT_EQ(points.size(), 2u);
    const double h = std::sqrt(3.0) / 2;
    expect_point(points[0], {1.0 / 6, 1.0 / 3, {0.5, h}}, 1e-9);
    expect_point(points[1], {5.0 / 6, 2.0 / 3, {0.5, -h}}, 1e-9);
}

// Arcs of nearly concentric circles run side by side, so that their boxes
// keep meeting however often they are halved: the search must settle them
// by their circles, within its budget, whether the arcs are circles or
// NURBS forms of circles.
TEST(IntersectCurves2, NearlyConcentricCirclesMeetWhereTheirCirclesDo) {
    const auto nurbs_circle = [](Point2 center, double radius, double start, double end) {
        return whole(Circle2{center, {1, 0}, {0, 1}, radius}.arc_nurbs(start, end).value());
    };
    struct Row {
        const char* name;
        TrimmedCurve2 a;
        TrimmedCurve2 b;
        std::vector<Point2> expected;
    };
    const Row table[] = {
        {"concentric whole turns 1e-7 apart", arc({0, 0}, 1, 0, 2 * pi), arc({0, 0}, 1 + 1e-7, 0, 2 * pi), {}},
        {"concentric arcs 1e-8 apart", arc({0.3, -0.2}, 2, 0.5, 3.0), arc({0.3, -0.2}, 2 + 1e-8, 2, -1), {}},
        {"NURBS circle round a concentric one",
         nurbs_circle({1, 1}, 1, 0, 2 * pi),
         arc({1, 1}, 1 - 1e-7, 0, 2 * pi),
         {}},
        {"touching inside", arc({0, 0}, 1, 0, 2 * pi), arc({0, 1e-7}, 1 + 1e-7, 0, 2 * pi), {{0, -1}}},
        {"centres 1e-7 apart, radii 5e-8 apart",
         arc({0, 0}, 1, 0, 2 * pi),
         arc({0, 1e-7}, 1 + 5e-8, 0, 2 * pi),
         {{-std::sqrt(0.75), -0.5}, {std::sqrt(0.75), -0.5}}},
        {"the same, one a clockwise NURBS arc",
         nurbs_circle({0, 0}, 1, -2, 2),
         {Circle2{{0, 1e-7}, {1, 0}, {0, -1}, 1 + 5e-8}, {{0.5}, {6}}},
         {{std::sqrt(0.75), -0.5}}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const CurveIntersections2 result = intersect(row.a, row.b);
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> points = points_of(result);
        ASSERT_EQ(points.size(), row.expected.size());
        for (const Point2& expected : row.expected) {
            const auto near = std::ranges::find_if(points,
                                                   [&](const Point& p) { return distance(p.point, expected) <= 1e-6; });
            ASSERT_NE(near, points.end());
            // Each hit's parameters lead back to it on both curves.
            EXPECT_LE(distance(row.a.point_at(near->t_a), near->point), 1e-9);
            EXPECT_LE(distance(row.b.point_at(near->t_b), near->point), 1e-9);
        }
    }
}

// An ellipse whose lowest point sinks `depth` below the top of a circle of
// radius 1.57 crosses it twice, a few hundredths apart or less and nearly
// along it: both crossings lie in one pair of pieces long after the search
// would try Newton, which finds one of them.
TEST(IntersectCurves2, NearlyTangentCrossingsCloseTogetherAreBothFound) {
    constexpr double radius = 1.57;
    constexpr double a = 3.0;
    constexpr double b = 1.0;
    for (const double depth : {2.4e-5, 6e-6, 1e-6}) {
        SCOPED_TRACE(depth);
        // The arcs start off the axes, so that both crossings lie inside
        // one span of each.
        const TrimmedCurve2 circle = arc({0, 0}, radius, 0.3, pi + 0.3);
        const Point2 centre{0, radius + b - depth};
        const TrimmedCurve2 ellipse{Ellipse2{centre, {1, 0}, {0, 1}, a, b}, {{pi - 0.4}, {2 * pi - 0.4}}};
        const CurveIntersections2 result = intersect(circle, ellipse);
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> points = points_of(result);
        ASSERT_EQ(points.size(), 2u);
        // One on each side of the axis, each on both curves.
        EXPECT_LT(points[0].point.x * points[1].point.x, 0.0);
        for (const Point& p : points) {
            EXPECT_NEAR(distance(p.point, {0, 0}), radius, 1e-9);
            const double x = p.point.x / a;
            const double y = (p.point.y - centre.y) / b;
            EXPECT_NEAR(x * x + y * y, 1.0, 1e-9);
        }
    }
}

// The curve rho(t) = 5 - d cos t in polar form, as 256 cubic Hermite pieces
// (within 1e-8 of it), runs inside the circle of radius 5 about the origin
// on its right, outside on its left, at most d from it, and crosses it at
// (0, 5) and (0, -5) at an angle of d / 5 rad: a torus's section in a plane
// just past the meridian of a tube's rim runs so beside the rim. The boxes
// and chords of the two keep within reach down to pieces about sqrt(40 d)
// long, more pairs than the budget; the circle's equation along the
// curve's pieces parts them wherever the gap exceeds the reach.
TEST(IntersectCurves2, CurveHuggingACircleCrossesItAtAGrazingAngle) {
    constexpr double radius = 5.0;
    constexpr int pieces = 256;
    // Closer, the curves run within 100 linear tolerances of each other
    // over a stretch, which the search takes as one curve there.
    for (const double d : {1e-3, 1e-4, 1e-5}) {
        SCOPED_TRACE(d);
        const auto at = [&](double t) {
            const double rho = radius - d * std::cos(t);
            return Point2{rho * std::cos(t), rho * std::sin(t)};
        };
        const auto tangent = [&](double t) {
            const double rho = radius - d * std::cos(t);
            const double slope = d * std::sin(t);
            return Vector2{slope * std::cos(t) - rho * std::sin(t), slope * std::sin(t) + rho * std::cos(t)};
        };
        // Each piece's Bezier points, the end shared, each inner knot three
        // times.
        const double h = 2 * pi / pieces;
        std::vector<Point2> points{at(-pi)};
        std::vector<double> knots{-pi, -pi, -pi, -pi};
        for (int k = 0; k < pieces; ++k) {
            const double t0 = -pi + k * h;
            const double t1 = t0 + h;
            points.push_back(at(t0) + (h / 3) * tangent(t0));
            points.push_back(at(t1) - (h / 3) * tangent(t1));
            points.push_back(at(t1));
            for (int m = 0; m < (k + 1 < pieces ? 3 : 4); ++m) knots.push_back(t1);
        }
        const TrimmedCurve2 curve = whole(make_curve(3, std::move(points), std::move(knots)));
        const TrimmedCurve2 circle = arc({0, 0}, radius, 0.1, 2 * pi + 0.1);
        const CurveIntersections2 result = intersect(circle, curve);
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> found = points_of(result);
        ASSERT_EQ(found.size(), 2u);
        for (const Point& p : found) {
            // The pieces' 1e-8 moves the crossing along by 1e-8 over the angle.
            EXPECT_NEAR(p.point.x, 0.0, 1e-8 / (d / radius));
            EXPECT_NEAR(std::fabs(p.point.y), radius, 1e-8);
            EXPECT_LE(distance(circle.point_at(p.t_a), p.point), 1e-9);
            EXPECT_LE(distance(curve.point_at(p.t_b), p.point), 1e-9);
        }
    }
}

// A straight edge from the point of a unit circle at angle 2 (a block's
// corner on a ring's rim), turned `turn` off the circle's tangent into the
// circle, is a chord that meets the circle again at angle 2 + 2 turn: at a
// milliradian the two crossings, 2e-3 apart, lie in one pair of pieces whose
// tangents there part by less than the touching angle, and were settled as
// one touch at the corner. The edge starts at the corner or just before it.
TEST(IntersectCurves2, ChordNearlyAlongACircleMeetsItAtBothEnds) {
    struct Row {
        const char* name;
        double turn;
        double before;
    };
    const Row rows[] = {{"a milliradian, from the corner", 1e-3, 0.0},
                        {"a milliradian, through the corner", 1e-3, 0.5},
                        {"three tenths of one, from the corner", 3e-4, 0.0},
                        {"half of one, through the corner", 5e-4, 0.3}};
    const double at = 2.0;
    const TrimmedCurve2 circle = arc({0, 0}, 1.0, 0.3, 0.3 + 2 * pi);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 corner{std::cos(at), std::sin(at)};
        const Vector2 along{-std::sin(at + row.turn), std::cos(at + row.turn)};
        const TrimmedCurve2 edge = segment(corner - row.before * along, corner + 1.5 * along);
        const CurveIntersections2 result = intersect(circle, edge);
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> points = points_of(result);
        ASSERT_EQ(points.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const double angle = at + 2.0 * row.turn * static_cast<double>(k);
            EXPECT_NEAR(points[k].point.x, std::cos(angle), 1e-9);
            EXPECT_NEAR(points[k].point.y, std::sin(angle), 1e-9);
        }
    }
}

// A parabola whose top comes `gap` short of a straight edge, as a section
// touches the edge of a face. Within the linear tolerance it meets the edge
// at the touch, however little Newton's steps along the nearly parallel
// tangents move: at one point, or at two inside the stretch where the two
// run within the tolerance; beyond it they do not meet. Neither runs the
// search out of its budget.
TEST(IntersectCurves2, CurveTouchingAStraightEdgeMeetsItAtTheTouch) {
    struct Row {
        const char* name;
        double gap;
        bool meets;
    };
    const Row rows[] = {{"touching", 0.0, true},
                        {"within a hundredth", 1e-11, true},
                        {"within half", 5e-10, true},
                        {"beyond", 1e-8, false}};
    constexpr double bend = 0.3;
    const double tolerance = imprint_options.linear_tolerance;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // y = 1 - gap - bend (x - 0.1)^2 on [-0.9, 1.1], against y = 1.
        const double top = 1.0 - row.gap;
        const TrimmedCurve2 parabola = whole(
            make_curve(2, {{-0.9, top - bend}, {0.1, top + bend}, {1.1, top - bend}}, {0, 0, 0, 1, 1, 1}));
        const CurveIntersections2 result = intersect(parabola, segment({-1, 1}, {1.3, 1}));
        EXPECT_TRUE(result.is_complete()) << result.incomplete.debug();
        const std::vector<Point> points = points_of(result);
        if (!row.meets) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_FALSE(points.empty());
        EXPECT_LE(points.size(), 2u);
        const double stretch = std::sqrt((tolerance - row.gap) / bend);
        for (const Point& p : points) {
            EXPECT_LE(std::fabs(p.point.x - 0.1), stretch);
            EXPECT_NEAR(p.point.y, 1.0, tolerance);
        }
    }
}

TEST(IntersectCurves2, ApartCurvesHaveNoHits) {
    const CurveIntersections2 parallel = intersect(segment({0, 0}, {1, 0}), segment({0, 1e-6}, {1, 1e-6}));
    EXPECT_TRUE(parallel.intersections.empty());
    EXPECT_TRUE(parallel.is_complete());
    // The segments' lines cross, but beyond the end of b.
    EXPECT_TRUE(intersect(segment({0, 0}, {1, 0}), segment({0.5, 0.1}, {0.5, 1})).intersections.empty());
    EXPECT_TRUE(intersect(arc({0, 0}, 1, 0, pi), segment({-2, -0.5}, {2, -0.5})).intersections.empty());
}

TEST(IntersectCurves2, RejectsInvalidOptionsBeforeTheCurves) {
    struct Row {
        const char* name;
        CurveIntersectionOptions2 options;
        bool valid;
    };
    const double nan = std::nan("");
    const Row table[] = {
        {"imprint settings", imprint_options, true},
        {"zero box margin", {1e-9, 1e-10, 0.0, 32, 1e-8, 48}, true},
        {"negative zero box margin", {1e-9, 1e-10, -0.0, 32, 1e-8, 48}, true},
        {"zero step tolerance", {1e-9, 0.0, 1e-9, 32, 1e-8, 48}, false},
        {"zero Newton iterations", {1e-9, 1e-10, 1e-9, 32, 1e-8, 0}, false},
        {"zero depth", {1e-9, 1e-10, 1e-9, 0, 1e-8, 48}, false},
        {"negative box margin", {1e-9, 1e-10, -1e-12, 32, 1e-8, 48}, false},
        {"NaN linear tolerance", {nan, 1e-10, 1e-9, 32, 1e-8, 48}, false},
        {"infinite piece size", {1e-9, 1e-10, 1e-9, 32, INFINITY, 48}, false},
        {"default record", {}, false},
    };
    // The options are checked first: a pcurve without a NURBS form only
    // fails once they pass.
    const TrimmedCurve2 degenerate = arc({0, 0}, 1, 1, 1);
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.options.is_valid(), row.valid);
        const auto result = intersect_curves_with_options(degenerate, segment({0, 0}, {1, 0}), row.options);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().is<IntersectionError::InvalidOptions>(), !row.valid);
        EXPECT_EQ(result.error().is<IntersectionError::Nurbs>(), row.valid);
    }
}

TEST(IntersectCurves2, ReportsPcurvesWithoutNurbsForm) {
    const auto result = intersect_curves_with_options(segment({0, 0}, {1, 0}), arc({0, 0}, 1, 2, 2), imprint_options);
    ASSERT_FALSE(result.has_value());
    const auto* nurbs = result.error().get_if<IntersectionError::Nurbs>();
    ASSERT_NE(nurbs, nullptr);
    EXPECT_TRUE(nurbs->error.is<NurbsError::DegenerateInterval>()) << nurbs->error.debug();
}

// 70 spans along the x axis against 70 spans up the line x = 0.5: of the
// 4900 span pairs, more than the 4096 visits of one call, only those next
// to the crossing have boxes that meet, and the rest spend nothing.
TEST(IntersectCurves2, SpanPairsWhoseBoxesAreApartLeaveTheSearchComplete) {
    constexpr int spans = 70;
    std::vector<Point2> along_x;
    std::vector<Point2> along_y;
    std::vector<double> knots{0};
    for (int i = 0; i <= spans; ++i) {
        along_x.push_back({static_cast<double>(i), 0});
        along_y.push_back({0.5, i - 0.5});
        knots.push_back(i);
    }
    knots.push_back(spans);
    const TrimmedCurve2 a = whole(make_curve(1, along_x, knots));
    const TrimmedCurve2 b = whole(make_curve(1, along_y, knots));

    const CurveIntersections2 result = intersect(a, b);
    EXPECT_TRUE(result.incomplete.empty());
    ASSERT_EQ(result.intersections.size(), 1u);
    expect_point(std::get<Point>(result.intersections[0].value), {0.5 / spans, 0.5 / spans, {0.5, 0}}, 1e-12);
}

// Two curves that run 70 times back and forth over one crossing: every one
// of the 4900 span pairs meets, more than the 4096 visits of one call.
TEST(IntersectCurves2, ExhaustedBudgetKeepsTheHitsFoundSoFar) {
    constexpr int spans = 70;
    std::vector<Point2> across;
    std::vector<Point2> up;
    std::vector<double> knots{0};
    for (int i = 0; i <= spans; ++i) {
        across.push_back({static_cast<double>(i % 2), 0});
        up.push_back({0.5, i % 2 == 0 ? -1.0 : 1.0});
        knots.push_back(i);
    }
    knots.push_back(spans);
    const TrimmedCurve2 a = whole(make_curve(1, across, knots));
    const TrimmedCurve2 b = whole(make_curve(1, up, knots));

    const CurveIntersections2 result = intersect(a, b);
    ASSERT_EQ(result.incomplete.size(), 1u);
    EXPECT_EQ(result.incomplete[0], IntersectionIncompleteReason::SearchLimitReached);
    ASSERT_FALSE(result.intersections.empty());
    // The first pair's crossing, halfway along both first spans, is among
    // the hits kept.
    const bool first_found = std::ranges::any_of(result.intersections, [&](const CurveIntersection2& hit) {
        const auto* point = std::get_if<Point>(&hit.value);
        return point != nullptr && std::fabs(point->t_a - 0.5 / spans) <= 1e-12 &&
               std::fabs(point->t_b - 0.5 / spans) <= 1e-12;
    });
    EXPECT_TRUE(first_found);
    for (const auto& hit : result.intersections) {
        const auto* point = std::get_if<Point>(&hit.value);
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->point.x, 0.5, 1e-12);
        EXPECT_NEAR(point->point.y, 0.0, 1e-12);
    }
}

// A degree-1 curve through `points` at the integer knots 0 .. n.
TrimmedCurve2 polyline(const std::vector<Point2>& points) {
    std::vector<double> knots{0};
    for (std::size_t i = 0; i < points.size(); ++i) knots.push_back(static_cast<double>(i));
    knots.push_back(static_cast<double>(points.size() - 1));
    return whole(make_curve(1, points, knots));
}

TEST(IntersectCurves2, PreparedCurveAnswersAsThePlainSearch) {
    // The box margin of the imprint settings is 1e-9.
    std::vector<Point2> far_row;
    std::vector<Point2> far_column;
    for (int i = 0; i <= 70; ++i) {
        far_row.push_back({static_cast<double>(i), 0});
        far_column.push_back({-5, i + 5.0});
    }
    struct Row {
        const char* name;
        TrimmedCurve2 a;
        TrimmedCurve2 b;
        std::size_t hits;
        bool complete;
    };
    const Row table[] = {
        {"segment through the top of a half circle, above its ends", arc({0, 0}, 1, 0, pi), segment({0, 0.9}, {0, 1.1}),
         1, true},
        {"segment through a control corner only", arc({0, 0}, 1, 0, pi / 2), segment({0.95, 0.95}, {1.1, 1.1}), 0,
         true},
        {"collinear segments a third of the margin apart", segment({0, 0}, {1, 0}), segment({1 + 1e-9 / 3, 0}, {2, 0}),
         1, true},
        {"segments far apart", segment({0, 0}, {1, 0}), segment({0, 2}, {1, 2}), 0, true},
        {"circles far apart", arc({0, 0}, 1, 0, 2 * pi), arc({5, 5}, 1, 0, 2 * pi), 0, true},
        {"crossing circles", arc({0, 0}, 1, 0, 2 * pi), arc({1, 0}, 1, 0, 2 * pi), 2, true},
        {"apart curves with more span pairs than the budget", polyline(far_row), polyline(far_column), 0, true},
        {"segment against a far segment", polyline({{0, 0}, {1, 1}, {2, 0}}), segment({0, 3}, {2, 3}), 0, true},
        {"arc whose quarter corner reaches a bump", polyline({{0, 0}, {1, 1}, {2, 0}}), arc({1, 1.8}, 0.7, pi, 2 * pi),
         0, true},
        {"arc dipping through a bump", polyline({{0, 0}, {1, 1}, {2, 0}}), arc({1, 1.5}, 0.7, pi, 2 * pi), 2, true},
        {"clockwise circle far from a bump",
         polyline({{0, 0}, {1, 1}, {2, 0}}),
         {Circle2{{9, 9}, {1, 0}, {0, -1}, 1}, {{0.0}, {2 * pi}}},
         0,
         true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto prepared = PreparedCurve2::of(row.a);
        ASSERT_TRUE(prepared.has_value()) << prepared.error().debug();
        const auto plain = intersect_curves_with_options(row.a, row.b, imprint_options);
        const auto fast = intersect_curves_with_options(row.a, *prepared, row.b, imprint_options);
        ASSERT_TRUE(plain.has_value()) << plain.error().debug();
        ASSERT_TRUE(fast.has_value()) << fast.error().debug();
        EXPECT_EQ(*fast, *plain);
        EXPECT_EQ(fast->intersections.size(), row.hits);
        EXPECT_EQ(fast->is_complete(), row.complete);
    }
}

TEST(IntersectCurves2, PreparedCurveKeepsTheErrorsOfTheOther) {
    const auto prepared = PreparedCurve2::of(segment({0, 0}, {1, 0}));
    ASSERT_TRUE(prepared.has_value());
    // Far from the segment, but without a NURBS form.
    const auto result = intersect_curves_with_options(segment({0, 0}, {1, 0}), *prepared, arc({9, 9}, 1, 2, 2),
                                                      imprint_options);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::Nurbs>());
    const auto invalid = intersect_curves_with_options(segment({0, 0}, {1, 0}), *prepared, segment({0, 0}, {0, 1}),
                                                       CurveIntersectionOptions2{});
    ASSERT_FALSE(invalid.has_value());
    EXPECT_TRUE(invalid.error().is<IntersectionError::InvalidOptions>());
    EXPECT_FALSE(PreparedCurve2::of(arc({0, 0}, 1, 2, 2)).has_value());
}

TEST(SpanInterval, MapsConicEndsToFractionsOfTheAngle) {
    const TrimmedCurve2 half = arc({0, 0}, 2, 0, pi);
    const NurbsCurve2 form = half.to_nurbs().value();
    const NurbsCurve2 straight = make_curve(1, {{0, 0}, {1, 0}}, {0, 0, 1, 1});
    // The rational parameter 0.2 is not a fifth of the angle; an end beyond
    // the domain is clamped first.
    const NormalizedRange mapped = span_interval(half, form, 0.2, 1.5);
    const Point2 p = form.point_at(0.2);
    EXPECT_NEAR(mapped.start, std::atan2(p.y, p.x) / pi, 1e-15);
    EXPECT_GT(std::fabs(mapped.start - 0.2), 1e-3);
    EXPECT_NEAR(mapped.end, 1.0, 1e-15);

    const TrimmedCurve2 line = segment({0, 0}, {1, 0});
    EXPECT_EQ(span_interval(line, line.to_nurbs().value(), 0.25, 1.5), (NormalizedRange{0.25, 1.5}));
    EXPECT_EQ(span_interval(whole(straight), straight, 0.25, 0.75), (NormalizedRange{0.25, 0.75}));
}

}  // namespace
}  // namespace vorel::geometry::dim2::intersections
