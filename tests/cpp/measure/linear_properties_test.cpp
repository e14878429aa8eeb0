/*
 * Checks the length, centroid and inertia that `linear_properties_for_spans` gives for lists of
 * curve pieces against closed forms, and the spans that `edge_span` and `profile_spans` read from
 * a model. Small builders make a span from an index, a curve and two parameters, so the numeric
 * tests need no model. Inertia is held as nine entries, row by row, about the centroid. The
 * `EdgeSpans` tests build real models instead, check where their spans start and end, and confirm
 * that the map still has the expected cells.
 */
#include "measure/linear_properties.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/model_fixtures.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::measure {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

// The second field is fixed at 1, so the index alone tells spans apart. No model stands behind
// these keys; a test sees them again when an error names the edge that failed.
topology::EdgeKey edge_key(std::uint32_t index) { return {index, 1}; }

// The interval keeps `t0` and `t1` in the order given: `t0 > t1` runs the curve backwards and `t0
// == t1` gives a span of zero width. Tests below rely on both.
Span span(std::uint32_t index, dim3::Curve curve, double t0, double t1) {
    return {edge_key(index), TrimmedCurve{std::move(curve), {{t0}, {t1}}}};
}

// The straight piece from `a` to `b` over [0, 1].
Span segment(std::uint32_t index, const Point3& a, const Point3& b) {
    // The chord's length becomes the line's scale so that t = 1 lands on `b`: from (0, 0, 0) to
    // (2, 0, 0) the direction is (1, 0, 0) and the scale 2. The two points must differ, since a
    // zero chord has no direction.
    const Vector3 chord = b - a;
    return span(index, dim3::Line{{a, chord.normalized()}, chord.length()}, 0.0, 1.0);
}

// The normal is the world z axis, so a full turn has a diagonal inertia. The parameter is the
// angle, which makes the speed equal to the radius.
dim3::Circle circle(const Point3& centre, double radius) {
    return dim3::Circle{{Frame::from_xz(centre, {1, 0, 0}, {0, 0, 1})}, radius};
}

// Row by row, the entries sit at indices 0, 4 and 8; the products of inertia between them are
// zero.
std::array<double, 9> diagonal(double xx, double yy, double zz) { return {xx, 0, 0, 0, yy, 0, 0, 0, zz}; }

// Closed forms of one full turn of the helix of radius r and pitch p about
// the world z axis from the origin: speed w = sqrt(r^2 + c^2) with c =
// p / 2pi, length 2pi w, centroid (0, 0, p / 2); about it int y z' ds = -2pi
// w r c and the height runs evenly over [-p/2, p/2].
struct HelixForms {
    double length;
    Point3 centroid;
    std::array<double, 9> inertia;
};

HelixForms helix_forms(double r, double p) {
    const double c = p / (2.0 * pi);
    // The speed is constant along the helix, so each integral over the turn is the integral over
    // the angle times w. For r = 0.75 and p = 2, c is about 0.318, w about 0.815 and the length
    // about 5.12.
    const double w = std::sqrt(r * r + c * c);
    const double length = 2.0 * pi * w;
    // Over a full turn x^2 and y^2 both average r^2 / 2, while a height spread evenly over p has
    // variance p^2 / 12. The x and y axes each take one of both; the z axis takes r^2 whole.
    const double radial = length * r * r / 2.0;
    const double height = length * p * p / 12.0;
    // Positive because an inertia matrix holds the negated product integral, and that integral is
    // -2pi w r c.
    const double yz = 2.0 * pi * w * r * c;
    return {length, {0, 0, p / 2.0}, {radial + height, 0, 0, 0, radial + height, yz, 0, yz, length * r * r}};
}

// Length and inertia are allowed an error in proportion to the expected length, the centroid a
// fixed one. A failing inertia entry prints its index.
void expect_properties(const MeasuredProperties& properties, double amount, const Point3& centroid,
                       const std::array<double, 9>& inertia) {
    // The measuring tolerance is relative; the entries are of order one.
    constexpr double tolerance = 1e-10;
    EXPECT_NEAR(properties.amount, amount, tolerance * amount);
    EXPECT_NEAR(properties.centroid.x, centroid.x, tolerance);
    EXPECT_NEAR(properties.centroid.y, centroid.y, tolerance);
    EXPECT_NEAR(properties.centroid.z, centroid.z, tolerance);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(properties.inertia[i], inertia[i], tolerance * amount) << i;
}

TEST(LinearProperties, MatchesClosedForms) {
    const double r = 1.5;
    const auto helix = helix_forms(0.75, 2.0);
    const auto nurbs_circle = circle({0, 0, 0}, r).to_nurbs();
    ASSERT_TRUE(nurbs_circle.has_value());
    // Two sides lie across each in-plane axis and two along it, which gives 2/4 + 2/12 = 2/3; the
    // z axis takes the sum of both, 4/3.
    const std::vector<Span> square{segment(1, {0, 0, 0}, {1, 0, 0}), segment(2, {1, 0, 0}, {1, 1, 0}),
                                   segment(3, {1, 1, 0}, {0, 1, 0}), segment(4, {0, 1, 0}, {0, 0, 0})};
    const Span rod = span(1, dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, 0.0, 2.0);
    struct Row {
        const char* name;
        std::vector<Span> spans;
        double amount;
        Point3 centroid;
        std::array<double, 9> inertia;
    };
    // Running a piece backwards or clockwise must leave its length positive and its moments
    // unchanged. A circle has its whole length 2 pi r at distance r from z, hence 2 pi r^3 there
    // and half of that about x and y.
    const std::vector<Row> rows{
        {"a straight edge of length 2", {rod}, 2.0, {1, 0, 0}, diagonal(0, 2.0 / 3.0, 2.0 / 3.0)},
        {"the same edge run backwards",
         {span(1, dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, 2.0, 0.0)},
         2.0,
         {1, 0, 0},
         diagonal(0, 2.0 / 3.0, 2.0 / 3.0)},
        {"one piece listed twice counts twice", {rod, rod}, 4.0, {1, 0, 0}, diagonal(0, 4.0 / 3.0, 4.0 / 3.0)},
        {"a full circle",
         {span(1, circle({0, 0, 0}, r), 0.0, 2.0 * pi)},
         2.0 * pi * r,
         {0, 0, 0},
         diagonal(pi * r * r * r, pi * r * r * r, 2.0 * pi * r * r * r)},
        {"a full circle from an odd angle, clockwise",
         {span(1, circle({0, 0, 0}, r), 1.0, 1.0 - 2.0 * pi)},
         2.0 * pi * r,
         {0, 0, 0},
         diagonal(pi * r * r * r, pi * r * r * r, 2.0 * pi * r * r * r)},
        {"a full circle as a rational spline",
         {span(1, *nurbs_circle, 0.0, 2.0 * pi)},
         2.0 * pi * r,
         {0, 0, 0},
         diagonal(pi * r * r * r, pi * r * r * r, 2.0 * pi * r * r * r)},
        {"one turn of a helix",
         {span(1, dim3::Helix{Frame::xyz(), 0.75, 2.0}, 0.0, 2.0 * pi)},
         helix.length,
         helix.centroid,
         helix.inertia},
        // Per side about the centre: across it 1/4, along it 1/12.
        {"the four edges of a unit square", square, 4.0, {0.5, 0.5, 0}, diagonal(2.0 / 3.0, 2.0 / 3.0, 4.0 / 3.0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto properties = linear_properties_for_spans(row.spans);
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        expect_properties(*properties, row.amount, row.centroid, row.inertia);
    }
}

TEST(LinearProperties, FarFromTheOriginKeepsLengthAndInertia) {
    const Point3 far{1e6, -2e6, 5e5};
    const auto properties = linear_properties_for_spans(std::vector{span(1, circle(far, 2.0), 0.0, 2.0 * pi)});
    ASSERT_TRUE(properties.has_value());
    EXPECT_NEAR(properties->amount, 4.0 * pi, 1e-10 * 4.0 * pi);
    EXPECT_NEAR(properties->centroid.x, far.x, 1e-10 * 1e6);
    EXPECT_NEAR(properties->centroid.y, far.y, 1e-10 * 2e6);
    // The length 4 pi times r^2 = 4. About the origin the same moment is near 6e13, where
    // neighbouring doubles lie about 0.008 apart, so a result shifted from there could not meet
    // 1e-9.
    EXPECT_NEAR(properties->inertia[8], 16.0 * pi, 1e-9);
    EXPECT_NEAR(properties->inertia[1], 0.0, 1e-9);
}

// Pieces far shorter than their distance from the origin, where rounding
// of the coordinates alone exceeds the measuring tolerance of the moments
// about the piece: their length is still exact and their centroid sits at
// the piece's middle.
TEST(LinearProperties, MeasuresPiecesFarShorterThanTheirDistanceFromTheOrigin) {
    struct Row {
        const char* name;
        dim3::Curve curve;
        double t0;
        double width;
        // Length per unit of parameter: the radius for a circle, the scale for a line.
        double speed;
    };
    const dim3::Circle unit = circle({0, 0, 0}, 1.0);
    const std::vector<Row> rows{
        {"3e-8 of a circle past half a turn", unit, 2.0 * pi - 3.0, 3e-8, 1.0},
        {"3e-9 of a circle past half a turn", unit, 2.0 * pi - 3.0, 3e-9, 1.0},
        {"3e-8 of a circle run backwards", unit, 5.5, -3e-8, 1.0},
        {"1e-6 of a circle of radius 5", circle({0, 0, 0}, 5.0), 1.0, 1e-6, 5.0},
        {"3e-9 of a line at 1e3", dim3::Line{{{1e3, 2.0, 0}, Vector3{1, 1, 0}.normalized()}, 1.0}, 0.5, 3e-9, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double t1 = row.t0 + row.width;
        const auto properties = linear_properties_for_spans(std::vector{span(1, row.curve, row.t0, t1)});
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        // Uses the width that survives rounding, not `row.width`: near 3.28 doubles lie 4.4e-16
        // apart, so adding 3e-9 can miss by some 7e-8 of the width, far beyond the 1e-12 allowed.
        const double length = std::fabs(t1 - row.t0) * row.speed;
        EXPECT_NEAR(properties->amount, length, 1e-12 * length);
        // The centroid of an arc of angle w lies r w^2 / 24 inside its middle.
        const Point3 middle = row.curve.point_at(row.t0 + (t1 - row.t0) / 2.0);
        // The arc's offset stays below the bound: radius 5 and angle 1e-6 give about 2e-13.
        EXPECT_NEAR(geometry::distance(properties->centroid, middle), 0.0, 1e-12);
    }
}

// Degree 2 with the middle weight -1 on collinear points: the weight sum
// (1 - 2t)^2 vanishes at t = 1/2, where the point runs off to infinity,
// although the quarter samples stay finite or NaN.
dim3::nurbs::NurbsCurve curve_with_a_pole() {
    namespace nurbs = dim3::nurbs;
    // The coordinates are already multiplied by their weights, so the points are x = 0, 1, 2. The
    // curve is x = 2t / (2t - 1): -1 at t = 1/4, 3 at t = 3/4, and 0/0 when evaluated at 1/2.
    auto polygon = nurbs::ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {-1, 0, 0, -1}, {2, 0, 0, 1}});
    return *nurbs::NurbsCurve::create(2, std::move(*polygon), *nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
}

TEST(LinearProperties, RefusesWhatCannotBeMeasured) {
    const Span rod = segment(1, {0, 0, 0}, {2, 0, 0});
    struct Row {
        const char* name;
        std::vector<Span> spans;
        MeasureError error;
    };
    // The last row puts a measurable span first, so one bad piece must fail the whole list and the
    // error must name edge 7, not edge 1.
    const std::vector<Row> rows{
        {"no span", {}, MeasureError::DegenerateMeasure{}},
        {"a span of zero width",
         {span(1, dim3::Line{{{1, 2, 3}, {1, 0, 0}}, 1.0}, 4.0, 4.0)},
         MeasureError::DegenerateMeasure{}},
        {"a line of zero scale",
         {span(1, dim3::Line{{{1, 2, 3}, {1, 0, 0}}, 0.0}, 0.0, 3.0)},
         MeasureError::DegenerateMeasure{}},
        {"a span through a pole after a good one",
         {rod, span(7, curve_with_a_pole(), 0.0, 1.0)},
         MeasureError::EdgeToleranceNotReached{edge_key(7)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto properties = linear_properties_for_spans(row.spans);
        ASSERT_FALSE(properties.has_value());
        EXPECT_EQ(properties.error(), row.error) << properties.error().display();
    }
}

TEST(EdgeSpans, FollowTheEdgeAndTheProfileInTheirOwnDirection) {
    const std::vector<Point3> corner{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const auto profile = modeling::polyline_with(corner);
    ASSERT_TRUE(profile.has_value());
    const model::Model& model = profile->model;
    const auto view = model::views::Profile(model, model.profiles().get(profile->key)->dart);
    const auto spans = profile_spans(view);
    ASSERT_TRUE(spans.has_value()) << spans.error().display();
    ASSERT_EQ(spans->size(), 2u);
    const auto walked = view.edges();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& span = (*spans)[i];
        EXPECT_EQ(span.edge, walked[i].core().key());
        const auto& t = span.curve.interval;
        const Point3 from = span.curve.curve.point_at(t.start.value);
        const Point3 to = span.curve.curve.point_at(t.end.value);
        // Both distances are non-negative, so the sum is near zero only if both ends match. A
        // first span running the wrong way would give 2 + 2 = 4.
        EXPECT_NEAR(std::sqrt(distance_squared(from, corner[i])) + std::sqrt(distance_squared(to, corner[i + 1])), 0.0,
                    1e-12);
    }
    const auto measured = linear_properties_for_spans(*spans);
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(measured->amount, 3.0, 1e-12);
    model::fixtures::expect_valid_with_cells(model.topology(), {3, 2, 1, 1});
}

TEST(EdgeSpans, AnEdgeWithoutVertexOnALineIsUnbounded) {
    auto circle = modeling::circle_edge_with(Frame::xyz(), 1.0);
    ASSERT_TRUE(circle.has_value());
    const auto closed = edge_span(
        model::views::EdgeCore(circle->model, circle->key, circle->model.edges().get(circle->key)->dart));
    ASSERT_TRUE(closed.has_value()) << closed.error().display();
    // The absolute value accepts either direction round the circle; only the full turn matters.
    EXPECT_NEAR(std::fabs(closed->curve.interval.end.value - closed->curve.interval.start.value), 2 * pi, 1e-12);

    // The same map with the circle swapped for a line has the line's whole,
    // unbounded domain.
    model::Model model = circle->model.clone();
    // The curve is swapped on the clone inside a transaction, and the commit must succeed before
    // the edge is viewed again. The key taken from the first model still finds the edge in the
    // clone.
    model.start_transaction();
    model.edit_edges().get(circle->key)->curve = dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0};
    ASSERT_TRUE(model.commit_active_transaction().has_value());
    const auto unbounded = edge_span(model::views::EdgeCore(model, circle->key, model.edges().get(circle->key)->dart));
    ASSERT_FALSE(unbounded.has_value());
    EXPECT_EQ(unbounded.error(), MeasureError(MeasureError::UnboundedEdge{circle->key}));
    model::fixtures::expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::measure
