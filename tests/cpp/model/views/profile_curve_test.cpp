/*
 * Exercises ProfileCurve, which strings the edges of a profile into one curve over [0, 1], giving
 * each edge a share of that range in proportion to its length. Helpers build shapes through the
 * modeling functions and turn them into edge views; the tests feed those views to from_edges, or
 * hand-made parts to from_parts, and then query points, pieces and the turning normal. The views
 * read the model held by their shape, so each test keeps the shape alive as a local while the
 * curve is in use. Refusals are compared as whole error values, including the offending key or
 * parameters.
 */
#include "model/views/profile_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "model/views/registered_shapes.h"
#include "model/views/shape.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::model::views {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

Shape<ProfileTag> polyline(std::vector<Point3> points) {
    auto shape = modeling::polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The walk starts at the dart registered for the profile, so the edges come back in chain order
// and index 0 is the first side of the polyline.
std::vector<Edge> edges_of(const Shape<ProfileTag>& shape) {
    return Profile(shape.model, shape.model.profiles().get(shape.key)->dart).edges();
}

Edge edge_of(const Shape<EdgeTag>& shape) {
    return EdgeCore(shape.model, shape.key, shape.model.edges().get(shape.key)->dart).classify();
}

// The edge has no vertex on it, which is what makes its curve start off a vertex when it is the
// first part of a chain.
Shape<EdgeTag> unit_circle_edge(const dim3::Frame& frame = dim3::Frame::xyz()) {
    auto shape = modeling::circle_edge_with(frame, 1.0);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The line stores a unit direction and the length apart, so parameters 0 and 1 land on the two
// ends: from (5, 5, 0) to (5, 8, 0) the direction is (0, 1, 0), the scale 3. The points must
// differ, as the step is divided by its own length.
TrimmedCurve segment(const Point3& a, const Point3& b) {
    const Vector3 step = b - a;
    return {dim3::Line{{a, step / step.length()}, step.length()}, {{0.0}, {1.0}}};
}

// The tolerance applies to each coordinate separately. A NaN coordinate fails the check, so tests
// expecting NaN use std::isnan instead.
void expect_near(const Point3& actual, const Point3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The open chain (0,0,0) - (1,0,0) - (1,3,0): edges of lengths 1 and 3.
struct OneThree {
    // Must stay declared before edges, whose initialiser reads it. Lengths 1 and 3 put the inner
    // corner at 1 / 4 = 0.25, which a double holds exactly.
    Shape<ProfileTag> shape = polyline({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}});
    std::vector<Edge> edges = edges_of(shape);

    // The flag alone selects wrapping or clamping: this chain's ends do not meet, yet it is
    // accepted as closed too.
    [[nodiscard]] ProfileCurve curve(bool closed) const { return *ProfileCurve::from_edges(edges, closed); }
};

TEST(ProfileCurve, FromEdgesRefusesEmptyAndRepeatedChains) {
    const OneThree chain;
    EXPECT_EQ(ProfileCurve::from_edges({}, false).error(), ProfileCurveError(ProfileCurveError::EmptyTraversal{}));
    // The two uses of the first edge are not neighbours, so comparing only adjacent edges would
    // miss the repeat.
    const auto repeated = ProfileCurve::from_edges({chain.edges[0], chain.edges[1], chain.edges[0]}, false);
    ASSERT_FALSE(repeated.has_value());
    EXPECT_EQ(repeated.error(), ProfileCurveError(ProfileCurveError::RepeatedEdge{chain.edges[0].core().key()}));
}

TEST(ProfileCurve, RepeatedEdgesAreFoundBeforeAnyLengthIsMeasured) {
    // One straight edge of 1e-10 mm: too short to be a part.
    const auto tiny = fixtures::segment({0, 0, 0}, {1e-10, 0, 0});
    const Edge edge = EdgeCore(tiny.model, tiny.edge, topology::Dart{0}).classify();
    // Alone, the edge is refused for its length, so the pair below breaks both rules and its error
    // shows which one is tested first.
    EXPECT_EQ(ProfileCurve::from_edges({edge}, false).error(),
              ProfileCurveError(ProfileCurveError::DegenerateEdge{tiny.edge}));
    EXPECT_EQ(ProfileCurve::from_edges({edge, edge}, false).error(),
              ProfileCurveError(ProfileCurveError::RepeatedEdge{tiny.edge}));
}

TEST(ProfileCurve, FromPartsRefusesDegeneratePartsAndChains) {
    const OneThree chain;
    const TrimmedCurve point_piece{dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, {{0.5}, {0.5}}};
    // A NaN bound makes the length NaN, and every ordered comparison with NaN is false, so the
    // part is refused only if the length test treats "not greater" as degenerate.
    const TrimmedCurve nan_piece{dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0},
                                 {{0.0}, {std::numeric_limits<double>::quiet_NaN()}}};
    const auto key = chain.edges[1].core().key();
    // The first part is sound, so the key in the error has to come from the part that failed
    // rather than from the start of the chain.
    const auto point_part = ProfileCurve::from_parts({{chain.edges[0], segment({0, 0, 0}, {1, 0, 0}), true},
                                                      {chain.edges[1], point_piece, true}},
                                                     false);
    EXPECT_EQ(point_part.error(), ProfileCurveError(ProfileCurveError::DegenerateEdge{key}));
    const auto nan_part = ProfileCurve::from_parts({{chain.edges[1], nan_piece, true}}, false);
    EXPECT_EQ(nan_part.error(), ProfileCurveError(ProfileCurveError::DegenerateEdge{key}));
    // An empty list gets a different error here than from from_edges, which reports
    // EmptyTraversal.
    EXPECT_EQ(ProfileCurve::from_parts({}, true).error(), ProfileCurveError(ProfileCurveError::DegenerateTraversal{}));
}

TEST(ProfileCurve, ErrorsPrintTheirDebugForm) {
    struct Row {
        const char* name;
        ProfileCurveError error;
        const char* text;
    };
    const Row rows[] = {
        {"repeated", ProfileCurveError::RepeatedEdge{topology::EdgeKey{3, 1}}, "RepeatedEdge { key: EdgeKey(3v1) }"},
        {"degenerate", ProfileCurveError::DegenerateEdge{topology::EdgeKey{0, 2}},
         "DegenerateEdge { key: EdgeKey(0v2) }"},
        {"empty", ProfileCurveError::EmptyTraversal{}, "EmptyTraversal"},
        {"too few", ProfileCurveError::TooFewBoundaries{1}, "TooFewBoundaries { got: 1 }"},
        {"corner", ProfileCurveError::PieceCrossesCorner{0.0, 1.0}, "PieceCrossesCorner { from: 0.0, to: 1.0 }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.debug(), row.text);
    }
}

TEST(ProfileCurve, OnlyAVertexlessFirstEdgeStartsOffAVertex) {
    const auto circle = unit_circle_edge();
    const auto round = ProfileCurve::from_edges({edge_of(circle)}, true);
    ASSERT_TRUE(round.has_value());
    ASSERT_EQ(round->parts().size(), 1u);
    EXPECT_FALSE(round->parts()[0].starts_at_vertex);
    EXPECT_NEAR(round->length(), 2.0 * pi, 1e-12);

    // Repeating the first point closes the polyline, so five points give four edges.
    const auto square = polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    const auto chain = ProfileCurve::from_edges(edges_of(square), true);
    ASSERT_TRUE(chain.has_value());
    ASSERT_EQ(chain->parts().size(), 4u);
    for (const auto& part : chain->parts()) EXPECT_TRUE(part.starts_at_vertex);
}

TEST(ProfileCurve, PlacesPartsByTheirShareOfTheLength) {
    const OneThree chain;
    const auto curve = chain.curve(false);
    ASSERT_EQ(curve.parts().size(), 2u);
    EXPECT_DOUBLE_EQ(curve.length(), 4.0);
    EXPECT_EQ(curve.parts()[0].start, 0.0);
    EXPECT_DOUBLE_EQ(curve.parts()[0].end, 0.25);
    // Neighbouring parts share the identical boundary value, and the last end is exactly 1, so no
    // parameter in the range falls between parts.
    EXPECT_EQ(curve.parts()[1].start, curve.parts()[0].end);
    EXPECT_EQ(curve.parts()[1].end, 1.0);
    // 0.5 is (0.5 - 0.25) / 0.75 = 1/3 of the way along the second part, whose length is 3, hence
    // y = 1.
    expect_near(curve.point_at(0.5), {1.0, 1.0, 0.0});
}

TEST(ProfileCurve, APartBoundaryBelongsToThePartAfterIt) {
    // The second part's curve lies elsewhere, so the point tells the part.
    const OneThree chain;
    const auto curve = ProfileCurve::from_parts({{chain.edges[0], segment({0, 0, 0}, {1, 0, 0}), true},
                                                 {chain.edges[1], segment({5, 5, 0}, {5, 8, 0}), true}},
                                                false);
    ASSERT_TRUE(curve.has_value());
    expect_near(curve->point_at(0.25), {5, 5, 0});
    // A step of 1e-6 in the whole range is 4e-6 of the first part, which covers only a quarter of
    // it.
    expect_near(curve->point_at(0.25 - 1e-6), {1.0 - 4e-6, 0, 0}, 1e-9);
}

TEST(ProfileCurve, ClosedChainsWrapAndOpenChainsClamp) {
    const OneThree chain;
    const auto closed = chain.curve(true);
    expect_near(closed.point_at(1.25), closed.point_at(0.25));
    expect_near(closed.point_at(-0.25), closed.point_at(0.75));
    // -0.25 wraps to 0.75, which is 2/3 of the second part, so y = 2.
    expect_near(closed.point_at(-0.25), {1.0, 2.0, 0.0});
    const auto open = chain.curve(false);
    expect_near(open.point_at(1.25), {1, 3, 0});
    expect_near(open.point_at(-0.25), {0, 0, 0});
}

TEST(ProfileCurve, SubdividesWithinParts) {
    const OneThree chain;
    const auto open = chain.curve(false);
    const std::vector<double> corners{0.0, 0.25, 1.0};
    const auto pieces = open.subdivided(corners);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 2u);
    // A piece spanning a whole part must equal the edge's own trimmed curve exactly, with no
    // rounding in its bounds. The corner 0.25 serves as the end of one piece and as the start of
    // the next.
    EXPECT_EQ((*pieces)[0], chain.edges[0].core().trimmed_curve());
    EXPECT_EQ((*pieces)[1], chain.edges[1].core().trimmed_curve());

    const std::vector<double> across{0.0, 1.0};
    EXPECT_EQ(open.subdivided(across).error(), ProfileCurveError(ProfileCurveError::PieceCrossesCorner{0.0, 1.0}));
    const std::vector<double> one{0.5};
    EXPECT_EQ(open.subdivided(one).error(), ProfileCurveError(ProfileCurveError::TooFewBoundaries{1}));
}

TEST(ProfileCurve, APieceEndingOnTheSeamOfAClosedChainEndsAtOne) {
    const OneThree chain;
    const auto closed = chain.curve(true);
    // Plain wrapping would turn 2.0 into 0, the start of the first part, and the piece would run
    // backwards over a corner. As an end bound it has to mean 1, the end of the last part.
    const std::vector<double> params{0.75, 2.0};
    const auto pieces = closed.subdivided(params);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 1u);
    const auto whole = chain.edges[1].core().trimmed_curve();
    const double t0 = whole.interval.start.value;
    const double t1 = whole.interval.end.value;
    EXPECT_EQ((*pieces)[0].curve, whole.curve);
    EXPECT_NEAR((*pieces)[0].interval.start.value, t0 + (2.0 / 3.0) * (t1 - t0), 1e-12);
    EXPECT_EQ((*pieces)[0].interval.end.value, t1);
    expect_near((*pieces)[0].curve.point_at((*pieces)[0].interval.start.value), {1, 2, 0});
}

TEST(ProfileCurve, TurningNormalOfACounterClockwiseCircleIsTwiceTheInscribedArea) {
    const auto circle = unit_circle_edge();
    const auto curve = ProfileCurve::from_edges({edge_of(circle)}, true);
    ASSERT_TRUE(curve.has_value());
    const Vector3 normal = curve->turning_normal();
    // The normal is summed over a polygon of 32 points on the circle, so it gives 32 sin(2 pi /
    // 32), about 6.243, rather than the 2 pi of the true circle. Counter-clockwise travel about Z
    // makes it positive.
    const double twice_area = 32.0 * std::sin(2.0 * pi / 32.0);
    EXPECT_NEAR(normal.x, 0.0, 1e-12);
    EXPECT_NEAR(normal.y, 0.0, 1e-12);
    EXPECT_NEAR(normal.z, twice_area, 1e-9);
}

TEST(ProfileCurve, NonFiniteParametersNeverFail) {
    const OneThree chain;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const auto curve = chain.curve(closed);
        EXPECT_TRUE(std::isnan(curve.point_at(nan).x));
        if (closed) {
            // Infinity has no remainder to wrap to, so a closed chain yields NaN, while an open
            // chain clamps it to an end.
            EXPECT_TRUE(std::isnan(curve.point_at(inf).x));
            EXPECT_TRUE(std::isnan(curve.point_at(-inf).x));
        } else {
            expect_near(curve.point_at(inf), {1, 3, 0});
            expect_near(curve.point_at(-inf), {0, 0, 0});
        }
        for (const auto& params : {std::vector<double>{nan, 1.0}, std::vector<double>{0.0, nan},
                                   std::vector<double>{inf, -inf}, std::vector<double>{0.0, inf}}) {
            const auto pieces = curve.subdivided(params);
            // A refusal, or a piece whose bounds carry the non-finite input.
            if (pieces) {
                ASSERT_EQ(pieces->size(), 1u);
                EXPECT_FALSE(std::isfinite((*pieces)[0].interval.start.value) &&
                             std::isfinite((*pieces)[0].interval.end.value) && std::isfinite(params[0]) &&
                             std::isfinite(params[1]));
            }
        }
    }
    const auto circle = unit_circle_edge();
    const auto round = ProfileCurve::from_edges({edge_of(circle)}, true);
    ASSERT_TRUE(round.has_value());
    // With a single part there is no corner to cross, so even two NaN bounds give a piece, and the
    // NaN is carried into its interval.
    const std::vector<double> nan_pair{nan, nan};
    const auto pieces = round->subdivided(nan_pair);
    ASSERT_TRUE(pieces.has_value());
    EXPECT_TRUE(std::isnan((*pieces)[0].interval.start.value));
}

}  // namespace
}  // namespace vorel::model::views
