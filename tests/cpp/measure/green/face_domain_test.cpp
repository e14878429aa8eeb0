/*
 * Checks integrals over a face's parameter domain that are computed from its boundary alone. By
 * Green's theorem each boundary piece contributes an outer integral in v of an inner integral in
 * u, which runs from a chosen u origin to the piece. push_loop turns placed pcurves into closed
 * chains of pieces, and FaceDomain drops the pieces along which v stays and integrates over the
 * rest. An integration rule then picks the nodes: fixed, adaptive, or checked, which falls back to
 * panels when two orders disagree. Counting integrand calls shows which path a rule took.
 */
#include "measure/green/face_domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/axis.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"

namespace vorel::measure::green {
namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using model::views::UnwrappedFaceDomainCurve;
using model::views::UnwrappedFaceDomainLoop;

constexpr double pi = std::numbers::pi;

const Surface plane = geometry::dim3::Plane{Frame::xyz()};
const Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};

// A pcurve segment from a to b over [0, 1].
TrimmedCurve2 chart_line(Point2 a, Point2 b) { return {geometry::dim2::Line2{a, b - a, 1.0}, {{0.0}, {1.0}}}; }

// The unit circle about `centre` over [t0, t1].
TrimmedCurve2 chart_circle(Point2 centre, double t0, double t1) {
    // The parameter is the angle, so t0 < t1 runs counter-clockwise and t0 > t1 clockwise. A hole
    // is made by passing 2 pi and then 0.
    return {geometry::dim2::Circle2{centre, {1.0, 0.0}, {0.0, 1.0}, 1.0}, {{t0}, {t1}}};
}

// The closed polygon through `corners` as segments.
std::vector<Piece> polygon(const std::vector<Point2>& corners) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo leads the last corner back to the first, so the loop closes without repeating
        // a corner. The order of the corners sets the sign of the area: counter-clockwise is
        // positive, clockwise negative.
        pieces.push_back(Piece::Segment{corners[i], corners[(i + 1) % corners.size()]});
    }
    return pieces;
}

std::vector<Piece> joined(std::vector<Piece> a, const std::vector<Piece>& b) {
    // Loops need no separators, since a domain sums over its pieces; a hole subtracts through its
    // clockwise winding alone.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A placed curve over `pcurve` with the given bridge and offset.
UnwrappedFaceDomainCurve placed(TrimmedCurve2 pcurve, std::vector<Point2> bridge = {}, Vector2 offset = {0, 0}) {
    // The 3D line and the dart just fill the aggregate. The pieces expected from push_loop follow
    // from the bridge, the pcurve and the offset.
    return {{geometry::dim3::Line{}, {{0.0}, {1.0}}}, std::move(bridge), std::move(pcurve), topology::Dart{0}, offset};
}

TEST(Piece, PointsAndDerivativesAreThePcurvesPlacedByTheOffset) {
    // The second circle is the hard case: its axes are left-handed and its interval runs backwards
    // from 7 to -1, so the width is -8 and the derivative changes sign with it.
    const std::vector<TrimmedCurve2> pcurves{
        chart_circle({2.0, -1.0}, 0.3, 5.0),
        {geometry::dim2::Circle2{{2.0, -1.0}, {0.6, 0.8}, {0.8, -0.6}, 1.5}, {{7.0}, {-1.0}}},
        chart_line({1.0, 2.0}, {4.0, -3.0}),
    };
    const Vector2 offset{2 * pi, -4.0};
    for (const TrimmedCurve2& pcurve : pcurves) {
        const Piece piece(Piece::Pcurve{pcurve, offset});
        const double width = pcurve.interval.end.value - pcurve.interval.start.value;
        for (double s : {0.0, 0.125, 0.5, 0.8, 1.0}) {
            const PiecePoint at = piece.at(s);
            const double t = pcurve.native_at(s);
            EXPECT_EQ(at.point, pcurve.point_at(s) + offset) << s;
            // A piece is parameterized by s in [0, 1], so the chain rule multiplies the curve's
            // own derivative by the signed width of its interval. The offset is a constant shift
            // and leaves the derivative alone.
            EXPECT_EQ(at.derivative, pcurve.curve.derivative_at(t) * width) << s;
            EXPECT_EQ(piece.point_at(s), at.point) << s;
        }
    }
}

TEST(FaceDomain, DropsPiecesAlongWhichVStays) {
    const TrimmedCurve2 full_circle = chart_circle({0, 0}, 0.0, 2 * pi);
    // Along constant v, dv is zero and the piece adds nothing to the boundary integral. The full
    // circle starts and ends at the same v but must be kept, so comparing the end points is not
    // enough to drop a piece. The pieces that stay keep their order.
    const FaceDomain domain({Piece::Segment{{0, 1}, {2, 1}}, Piece::Pcurve{chart_line({0, 3}, {5, 3}), {1, 1}},
                             Piece::Pcurve{full_circle, {0, 0}}, Piece::Segment{{0, 1}, {0, 2}}},
                            plane, 0.0);
    EXPECT_EQ(domain.pieces(),
              (std::vector<Piece>{Piece::Pcurve{full_circle, {0, 0}}, Piece::Segment{{0, 1}, {0, 2}}}));
}

TEST(PushLoop, SegmentsCloseOnlyTheGaps) {
    const auto a = chart_line({0, 0}, {1, 0});
    const auto b = chart_line({1, 0}, {1, 1});
    const auto c = chart_line({1, 1}, {0, 0});
    struct Row {
        const char* name;
        UnwrappedFaceDomainLoop loop;
        std::vector<Piece> pieces;
    };
    // Gaps are measured between placed points, after the offset. In the row with the offset last
    // curve, (-6, 0) moves to (0, 0) and meets the curve before it, while its end moves to (1, 0)
    // and misses the loop's start at (0, 0). That closing segment is written first, ahead of the
    // first curve. A given bridge becomes one segment for each pair of neighbouring points, here
    // out to (3, 0) and back, even though the curves already meet.
    const std::vector<Row> rows{
        {"curves that meet",
         {{placed(a), placed(b), placed(c)}},
         {Piece::Pcurve{a, {0, 0}}, Piece::Pcurve{b, {0, 0}}, Piece::Pcurve{c, {0, 0}}}},
        {"a gap before the second curve",
         {{placed(a), placed(chart_line({2, 0}, {1, 1})), placed(c)}},
         {Piece::Pcurve{a, {0, 0}}, Piece::Segment{{1, 0}, {2, 0}}, Piece::Pcurve{chart_line({2, 0}, {1, 1}), {0, 0}},
          Piece::Pcurve{c, {0, 0}}}},
        {"a bridge through a point",
         {{placed(a), placed(b, {{1, 0}, {3, 0}, {1, 0}}), placed(c)}},
         {Piece::Pcurve{a, {0, 0}}, Piece::Segment{{1, 0}, {3, 0}}, Piece::Segment{{3, 0}, {1, 0}},
          Piece::Pcurve{b, {0, 0}}, Piece::Pcurve{c, {0, 0}}}},
        {"an offset last curve that leaves a gap to the first",
         {{placed(a), placed(b), placed(chart_line({1, 1}, {0, 0}), {}, {0, 0}),
           placed(chart_line({-6, 0}, {-5, 0}), {}, {6, 0})}},
         {Piece::Segment{{1, 0}, {0, 0}}, Piece::Pcurve{a, {0, 0}}, Piece::Pcurve{b, {0, 0}}, Piece::Pcurve{c, {0, 0}},
          Piece::Pcurve{chart_line({-6, 0}, {-5, 0}), {6, 0}}}},
        {"an empty loop", {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Piece> pieces;
        push_loop(pieces, row.loop);
        EXPECT_EQ(pieces, row.pieces);
    }
}

TEST(FaceDomain, SamplesFourPointsPerPiece) {
    const FaceDomain domain({Piece::Segment{{0, 0}, {0, 4}}, Piece::Pcurve{chart_line({2, 0}, {2, 8}), {1, 0}}}, plane,
                            0.0);
    // The samples sit at s = 0, 1/4, 1/2 and 3/4. The end of a piece is left out, as in a closed
    // loop the next piece starts there. The second piece is shifted by 1 in u, hence x = 3.
    const std::vector<geometry::Point3> expected{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0},
                                                 {3, 0, 0}, {3, 2, 0}, {3, 4, 0}, {3, 6, 0}};
    EXPECT_EQ(domain.sample_points(), expected);
}

TEST(PieceBreaks, ConicQuarterTurnsAndTorusCrossings) {
    const Piece circle = Piece::Pcurve{chart_circle({5, 5}, 0.0, 2 * pi), {0, 0}};
    // The plane has no breaks of its own, so these come from the circle: a full turn puts its
    // inner quarter turns at the fractions 1/4, 1/2 and 3/4 of the piece.
    EXPECT_EQ(circle.breaks(plane), (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_TRUE(Piece(Piece::Segment{{0, 0}, {3, 9}}).breaks(plane).empty());
    // A span from imported data too long to break gets none.
    EXPECT_TRUE(Piece(Piece::Pcurve{chart_circle({0, 0}, 0.0, 1e12), {0, 0}}).breaks(plane).empty());

    const Surface torus = geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0};
    // Here v = 1 + s, so the torus break at v = pi/2 = 1.5708 is crossed at s = 0.5708. The same
    // piece on the cylinder has no break, since that surface has none in v.
    const Piece rising = Piece::Segment{{0.5, 1.0}, {0.5, 2.0}};
    const auto breaks = rising.breaks(torus);
    ASSERT_EQ(breaks.size(), 1u);
    // The last fraction on the near side of v = pi/2 or the first beyond it.
    const double s = breaks[0];
    const double below = std::nextafter(s, 0.0);
    const double above = std::nextafter(s, 1.0);
    const double w = pi / 2;
    // Doubles near 1.57 are spaced twice as widely as those near 0.57, so neighbouring fractions
    // can round to the same v and no fraction need hit pi/2 exactly. The check therefore accepts a
    // sign change between the two neighbours of s, or a v within one spacing of pi/2.
    EXPECT_TRUE((rising.point_at(below).y - w) * (rising.point_at(above).y - w) <= 0.0 ||
                std::abs(rising.point_at(s).y - w) <= std::nextafter(w, 4.0) - w)
        << s;
    EXPECT_NEAR(s, w - 1.0, 4e-16);
    EXPECT_TRUE(Piece(Piece::Segment{{0.0, 1.0}, {6.0, 1.0}}).breaks(torus).empty());
    EXPECT_TRUE(rising.breaks(cylinder).empty());
}

TEST(ParameterArea, SignedAreaOfTheLoops) {
    const auto square = polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const auto clockwise = polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const auto hole = polygon({{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}});
    struct Row {
        const char* name;
        std::vector<Piece> pieces;
        double u_origin;
        double area;
    };
    // The area is the sum over the pieces of (u - origin) dv. Around a closed loop dv sums to
    // zero, so the origin cancels: with the origin at -3 the unit square gives 4 from its right
    // side and -3 from its left, still 1. The hole takes away 0.5 * 0.5 = 0.25. The row of
    // constant v loses both its pieces and is an empty domain of area 0.
    const std::vector<Row> rows{
        {"unit square", square, 0.0, 1.0},
        {"clockwise square", clockwise, 0.0, -1.0},
        {"square with a hole", joined(square, hole), 0.0, 0.75},
        {"origin to the left", joined(square, hole), -3.0, 0.75},
        {"origin to the right", joined(square, hole), 5.0, 0.75},
        {"only constant v", {Piece::Segment{{0, 1}, {2, 1}}, Piece::Segment{{2, 1}, {0, 1}}}, 0.0, 0.0},
        {"unit circle", {Piece::Pcurve{chart_circle({2, 2}, 0.0, 2 * pi), {0, 0}}}, 0.0, pi},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(FaceDomain(row.pieces, plane, row.u_origin).parameter_area(), row.area, 1e-14);
    }
}

TEST(GreenIntegration, InnerIntegralsBreakAtQuarterTurns) {
    // The left side lies on the origin and the top and bottom have constant v, so the whole value
    // comes from the right side, whose inner integral covers the full turn.
    const FaceDomain band(polygon({{0, 0}, {2 * pi, 0}, {2 * pi, 1}, {0, 1}}), cylinder, 0.0);
    const auto cosine = [](double u, double, const geometry::SurfaceDerivatives&) { return Values<1>{std::cos(u)}; };
    const auto value = band.integrate<1>(cosine, IntegrationRule::fixed());
    ASSERT_TRUE(value.has_value());
    // Over the four quarters the cosine integrates to 1, -1, -1 and 1. Broken there, equal
    // rounding errors nearly cancel, which is what allows a bound as tight as 1e-15.
    EXPECT_NEAR((*value)[0], 0.0, 1e-15);
    // The lateral area of the unit cylinder of height 1 from |S_u x S_v|.
    const auto jacobian = [](double, double, const geometry::SurfaceDerivatives& d) {
        return Values<1>{geometry::cross(d.d_u, d.d_v).length()};
    };
    const auto area = band.integrate<1>(jacobian, IntegrationRule::adaptive(1e-10));
    ASSERT_TRUE(area.has_value());
    EXPECT_NEAR((*area)[0], 2 * pi, 1e-12);
}

TEST(GreenIntegration, InnerIntegralsBreakAtKnotsAPeriodPastTheProfilesDomain) {
    // The circle of radius 0.5 about (2, 0, 0) in the plane y = 0 as a
    // rational NURBS curve over [0, 2 pi], its quarters meeting at double
    // knots, turned a quarter turn about the z axis. A band of the wall
    // laid out a whole period from u = 2 on crosses the knots at 2 pi and
    // 5 pi / 2, past the curve's own domain; by Pappus its area is the
    // circle's length times the quarter turn of its centre, pi^2. Eight
    // nodes on each quarter of the rational circle hold it to about 1e-10;
    // run across a knot unbroken they miss it by 3e-3.
    const geometry::dim3::Circle circle{geometry::dim3::Plane{Frame::from_xy({2, 0, 0}, {1, 0, 0}, {0, 0, 1})}, 0.5};
    const auto profile = geometry::dim3::Curve{circle}.to_nurbs();
    ASSERT_TRUE(profile.has_value());
    const Surface wall = geometry::dim3::SurfaceOfRevolution{geometry::dim3::Curve{*profile},
                                                             geometry::Axis{{0, 0, 0}, {0, 0, 1}}};
    // With the origin on the band's left side, the right side alone contributes, and its inner
    // integral has to cross the knots on both sides of u = 2 pi. The expected area is pi, the
    // circle's length, times 2 * pi/2, the path of its centre.
    const FaceDomain band(polygon({{2, 0}, {2 + 2 * pi, 0}, {2 + 2 * pi, pi / 2}, {2, pi / 2}}), wall, 2.0);
    const auto jacobian = [](double, double, const geometry::SurfaceDerivatives& d) {
        return Values<1>{geometry::cross(d.d_u, d.d_v).length()};
    };
    const auto area = band.integrate<1>(jacobian, IntegrationRule::fixed());
    ASSERT_TRUE(area.has_value());
    EXPECT_NEAR((*area)[0], pi * pi, 1e-9);
}

TEST(GreenIntegration, BoundaryPointAtTheOriginContributesNothing) {
    int calls = 0;
    const auto counted = [&](double, double, const geometry::SurfaceDerivatives&) {
        ++calls;
        return Values<1>{1.0};
    };
    // The segment lies at u = 2, the origin itself, so its inner integral has zero width. Such
    // points must be skipped before the integrand is called, which the counter proves. A domain
    // without pieces likewise gives a plain zero, not an error.
    const FaceDomain edge({Piece::Segment{{2, 0}, {2, 1}}}, plane, 2.0);
    const auto value = edge.integrate<1>(counted, IntegrationRule::adaptive(1e-10));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)[0], 0.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ((*FaceDomain({}, plane, 0.0).integrate<1>(counted, IntegrationRule::fixed()))[0], 0.0);
}

TEST(GreenIntegration, AdaptiveRuleReportsAnUnreachableTolerance) {
    const FaceDomain square(polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), plane, 0.0);
    const auto nan = [](double, double, const geometry::SurfaceDerivatives&) {
        return Values<1>{std::numeric_limits<double>::quiet_NaN()};
    };
    // NaN never meets a tolerance, so the adaptive rule ends in an error. The fixed rule estimates
    // no error: it returns a value that is itself NaN, and a caller has to look for that.
    EXPECT_FALSE(square.integrate<1>(nan, IntegrationRule::adaptive(1e-10)).has_value());
    EXPECT_TRUE(std::isnan((*square.integrate<1>(nan, IntegrationRule::fixed()))[0]));
}

TEST(GreenIntegration, CheckedRuleKeepsTheFixedValueOnlyWhereTheOrdersAgree) {
    const FaceDomain square(polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), plane, 0.0);
    struct Row {
        const char* name;
        double (*f)(double u, double v);
        double exact;
        // Whether the fixed rule alone misses the tolerance, so that the
        // checked rule must fall back to the panels after its two orders.
        bool needs_panels;
    };
    // The square root is integrated on both sides of the kink: 2/3 * (0.3^1.5 + 0.7^1.5) is about
    // 0.5. The integrand does not depend on v, so the unit height leaves the value as it is.
    const double kinked = 2.0 / 3.0 * (std::pow(0.3, 1.5) + std::pow(0.7, 1.5));
    const std::vector<Row> rows{
        {"smooth", [](double u, double v) { return std::exp(u + 2.0 * v); },
         (std::exp(1.0) - 1.0) * (std::exp(2.0) - 1.0) / 2.0, false},
        {"kinked at u = 0.3", [](double u, double) { return std::sqrt(std::abs(u - 0.3)); }, kinked, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int checked_calls = 0;
        int adaptive_calls = 0;
        // Takes a counter and returns the integrand bound to it, so the three runs of a row are
        // counted apart. The integrand holds references to the counter and the row, so both must
        // outlive the call to integrate.
        const auto counted = [&row](int& calls) {
            return [&row, &calls](double u, double v, const geometry::SurfaceDerivatives&) {
                ++calls;
                return Values<1>{row.f(u, v)};
            };
        };
        const auto checked = square.integrate<1>(counted(checked_calls), IntegrationRule::checked(1e-10));
        const auto adaptive = square.integrate<1>(counted(adaptive_calls), IntegrationRule::adaptive(1e-10));
        ASSERT_TRUE(checked.has_value() && adaptive.has_value());
        EXPECT_NEAR((*checked)[0], row.exact, 1e-10 * row.exact);
        int fixed_calls = 0;
        // This is the higher of the checked rule's two orders, run alone. Where the orders agree
        // the checked rule returns that very value, hence the exact comparison for the smooth row.
        const auto fixed = square.integrate<1>(counted(fixed_calls),
                                               {IntegrationRule::Kind::Fixed, 0.0, std::nullopt, checked_high_nodes});
        ASSERT_TRUE(fixed.has_value());
        if (row.needs_panels) {
            // The fixed value misses by more than a hundred times the checked tolerance, so
            // keeping it would be wrong. The fallback costs more calls than the adaptive rule
            // alone, since the two trial orders come on top of the panels.
            EXPECT_GT(std::abs((*fixed)[0] - row.exact), 1e-8 * row.exact);
            EXPECT_GT(checked_calls, adaptive_calls);
        } else {
            EXPECT_EQ((*checked)[0], (*fixed)[0]);
        }
    }
    const auto nan = [](double, double, const geometry::SurfaceDerivatives&) {
        return Values<1>{std::numeric_limits<double>::quiet_NaN()};
    };
    // Two NaN results must not count as agreeing orders; the rule has to go on to the panels,
    // which fail as in the adaptive case.
    EXPECT_FALSE(square.integrate<1>(nan, IntegrationRule::checked(1e-10)).has_value());
}

TEST(GreenIntegration, CheckedRuleTakesEquallySpacedNodesRoundWholeTurns) {
    constexpr double major = 3.0;
    constexpr double minor = 1.0;
    constexpr double radius = 2.0;
    const Surface torus = geometry::dim3::Torus{Frame::xyz(), major, minor};
    const Surface sphere = geometry::dim3::Sphere{Frame::xyz(), radius};
    // The area element J = |S_u x S_v| and x^2 J, whose integrals are the
    // area and a second moment; the kinked row scales both by the periodic
    // sqrt|sin u|, whose integral over a turn is 2 sqrt(pi) G(3/4) / G(5/4),
    // and sqrt(pi) G(3/4) / G(9/4) with cos^2 u.
    const auto area_and_moment = [](double, double, const geometry::SurfaceDerivatives& at) {
        const double j = geometry::cross(at.d_u, at.d_v).length();
        return Values<2>{j, at.point.x * at.point.x * j};
    };
    const auto kinked = [&](double u, double v, const geometry::SurfaceDerivatives& at) {
        auto values = area_and_moment(u, v, at);
        for (double& value : values) value *= std::sqrt(std::abs(std::sin(u)));
        return values;
    };
    const double kink_factor = 2.0 * std::sqrt(pi) * std::tgamma(0.75) / std::tgamma(1.25);
    const double kink_cos2_factor = std::sqrt(pi) * std::tgamma(0.75) / std::tgamma(2.25);
    // Integral of (R + r cos v)^3 over a turn of v.
    const double cubed_turn = 2.0 * pi * (major * major * major + 1.5 * major * minor * minor);
    // Integral of cos^2 u over [0, 3].
    const double part_cos2 = 1.5 + std::sin(6.0) / 4.0;
    using Integrand = std::function<Values<2>(double, double, const geometry::SurfaceDerivatives&)>;
    struct Row {
        const char* name;
        const Surface* surface;
        std::vector<Piece> pieces;
        Integrand integrand;
        Values<2> exact;
        // Whether the two orders agree, so that the fixed value is kept.
        bool smooth;
    };
    // On the torus x = (R + r cos v) cos u and J = r (R + r cos v), so x^2 J splits into r cos^2 u
    // times the cube above; cos^2 u gives pi over a turn. On the sphere x^2, y^2 and z^2 share r^2
    // equally, which makes the moment a third of r^2 times the area. The band stops at u = 3, so
    // just its v direction goes round a whole turn.
    const std::vector<Row> rows{
        {"whole torus",
         &torus,
         polygon({{0, 0}, {2 * pi, 0}, {2 * pi, 2 * pi}, {0, 2 * pi}}),
         area_and_moment,
         {4.0 * pi * pi * major * minor, pi * minor * cubed_turn},
         true},
        {"torus band short of a turn in u",
         &torus,
         polygon({{0, 0}, {3, 0}, {3, 2 * pi}, {0, 2 * pi}}),
         area_and_moment,
         {6.0 * pi * major * minor, part_cos2 * minor * cubed_turn},
         true},
        {"whole sphere",
         &sphere,
         polygon({{0, -pi / 2}, {2 * pi, -pi / 2}, {2 * pi, pi / 2}, {0, pi / 2}}),
         area_and_moment,
         {4.0 * pi * radius * radius, 4.0 * pi * std::pow(radius, 4) / 3.0},
         true},
        {"whole torus, kinked round the turn",
         &torus,
         polygon({{0, 0}, {2 * pi, 0}, {2 * pi, 2 * pi}, {0, 2 * pi}}),
         kinked,
         {kink_factor * 2.0 * pi * major * minor, kink_cos2_factor * minor * cubed_turn},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FaceDomain domain(row.pieces, *row.surface, 0.0);
        const auto counted = [&row](int& calls) {
            return [&row, &calls](double u, double v, const geometry::SurfaceDerivatives& at) {
                ++calls;
                return row.integrand(u, v, at);
            };
        };
        int checked_calls = 0;
        int gauss_calls = 0;
        const auto checked = domain.integrate<2>(counted(checked_calls), IntegrationRule::checked(1e-10));
        const auto gauss = domain.integrate<2>(counted(gauss_calls),
                                               {IntegrationRule::Kind::Fixed, 0.0, std::nullopt, checked_high_nodes});
        ASSERT_TRUE(checked.has_value() && gauss.has_value());
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR((*checked)[i], row.exact[i], 1e-10 * row.exact[i]) << i;
        // The high order alone on Gauss nodes costs more than both orders
        // round the turns.
        if (row.smooth) {
            // Equally spaced nodes converge very fast for a smooth periodic integrand over a full
            // period, so two orders of them can still cost less than one on Gauss nodes. The
            // kinked row is left out, as its fallback adds the panels' calls.
            EXPECT_LT(checked_calls, gauss_calls);
        }
    }
}

TEST(GreenIntegration, PolynomialIntegrandsTakeFewerNodesForTheSameValue) {
    // Frames turned off the axes, so that x and the normal's x vary.
    const Frame tilted = Frame::from_xy({0.5, -1.0, 2.0}, {1.0, 0.4, -0.3}, {0.3, 0.0, 1.0});
    const Surface tilted_plane = geometry::dim3::Plane{tilted};
    const Surface tilted_cylinder = geometry::dim3::Cylinder{tilted, 1.5};
    const Surface tilted_cone = geometry::dim3::Cone{tilted, 1.5, 0.3};
    const auto square = polygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    // Running the angle from 2 pi down to 0 winds the circle clockwise, so it is cut out of the 3
    // by 2 square around it.
    const std::vector<Piece> circle_hole{Piece::Pcurve{chart_circle({1.5, 1.0}, 2 * pi, 0.0), {0, 0}}};
    // A band once round with a seam segment up and one down; a polygon with
    // one side of constant u and one slanted side, which keeps the full
    // outer rule off the plane.
    const auto band = polygon({{0, 0}, {2 * pi, 0}, {2 * pi, 1}, {0, 1}});
    const auto slanted = polygon({{0, 0}, {3, 0}, {3, 1.5}, {0.5, 1}});
    struct Row {
        const char* name;
        const Surface* surface;
        std::vector<Piece> pieces;
        double u_origin;
    };
    // The origins differ on purpose: -0.5 lies left of the square, so its left side contributes
    // too, and 1.0 lies within the slanted polygon, where some inner integrals run towards smaller
    // u.
    const std::vector<Row> rows{
        {"plane, square with a circular hole", &tilted_plane, joined(square, circle_hole), -0.5},
        {"plane, slanted polygon", &tilted_plane, slanted, 1.0},
        {"cylinder band", &tilted_cylinder, band, 0.0},
        {"cylinder, slanted polygon", &tilted_cylinder, slanted, 0.0},
        {"cone band", &tilted_cone, band, 0.0},
    };
    // The signed-volume flux, and one of degree two in each.
    const auto flux = [](double, double, const geometry::SurfaceDerivatives& at) {
        // The first factor is linear in the point and the second linear in the normal, matching
        // the degrees {1, 1} passed with it. Declaring degrees lower than the integrand really has
        // could leave too few nodes for an exact result.
        return Values<1>{(at.point.x - 0.3) * geometry::cross(at.d_u, at.d_v).x};
    };
    const auto square_flux = [](double, double, const geometry::SurfaceDerivatives& at) {
        const auto n = geometry::cross(at.d_u, at.d_v);
        return Values<1>{(at.point.x - 0.3) * at.point.z * n.x * n.y};
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FaceDomain domain(row.pieces, *row.surface, row.u_origin);
        // Both pairs need the same type to stand in one braced list, so the two lambdas are
        // wrapped in std::function.
        for (const auto& [degrees, integrand] : {std::pair{PolynomialIntegrand{1, 1}, std::function(flux)},
                                                 std::pair{PolynomialIntegrand{2, 2}, std::function(square_flux)}}) {
            int full_calls = 0;
            int fewer_calls = 0;
            const auto full = domain.integrate<1>(
                [&](double u, double v, const geometry::SurfaceDerivatives& at) {
                    ++full_calls;
                    return integrand(u, v, at);
                },
                IntegrationRule::fixed());
            const auto fewer = domain.integrate<1>(
                [&](double u, double v, const geometry::SurfaceDerivatives& at) {
                    ++fewer_calls;
                    return integrand(u, v, at);
                },
                IntegrationRule::fixed(degrees));
            ASSERT_TRUE(full.has_value() && fewer.has_value());
            // The next check is relative to this value. Were it near zero, the allowed difference
            // would shrink to nothing and rounding alone could fail the row.
            EXPECT_GT(std::abs((*full)[0]), 0.1);
            EXPECT_NEAR((*fewer)[0], (*full)[0], 1e-13 * std::abs((*full)[0]));
            // Equal values alone would also pass if the degrees were ignored; the lower count
            // shows that they really reduce the nodes.
            EXPECT_LT(fewer_calls, full_calls);
        }
    }
}

}  // namespace
}  // namespace vorel::measure::green
