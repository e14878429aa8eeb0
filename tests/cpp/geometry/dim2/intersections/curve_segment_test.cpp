/*
 * Checks the pieces that a curve search halves: a Bezier span with its depth and the bounding box
 * of its control points. Boxes are compared under a margin to rule out pairs, and splitting yields
 * two pieces one level deeper, each with its own box. A curve enters as its spans at depth 0.
 */
#include "geometry/dim2/intersections/curve_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel::geometry::dim2::intersections {
namespace {

// A rational quadratic span on [1, 3] whose middle point has weight 2.
Bezier2 quadratic_span() { return {{{0, 0, 1}, {2, 4, 2}, {3, -1, 1}}, 2, 1.0, 3.0}; }

TEST(CurvePiece, BoxHoldsTheCartesianControlPoints) {
    const CurvePiece piece(quadratic_span(), 3);
    EXPECT_EQ(piece.depth(), 3u);
    // The middle control point {2, 4, 2} is divided by its weight to (1, 2), so the box runs from
    // (0, -1) to (3, 2), 3 by 3.
    EXPECT_EQ(piece.low(), (Point2{0, -1}));
    EXPECT_EQ(piece.high(), (Point2{3, 2}));
    EXPECT_DOUBLE_EQ(piece.diagonal_length(), std::sqrt(18.0));
}

TEST(CurvePiece, BoxLeavesOutNanCoordinates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CurvePiece partly(Bezier2{{{0, nan, 1}, {4, 3, 1}}, 1, 0.0, 1.0}, 0);
    // NaN is skipped per coordinate, not per point: the first point still gives x = 0, while y
    // comes from the second alone.
    EXPECT_EQ(partly.low(), (Point2{0, 3}));
    EXPECT_EQ(partly.high(), (Point2{4, 3}));
    EXPECT_DOUBLE_EQ(partly.diagonal_length(), 4.0);

    const CurvePiece empty(Bezier2{{{nan, nan, 1}, {nan, nan, 1}}, 1, 0.0, 1.0}, 0);
    EXPECT_EQ(empty.diagonal_length(), 0.0);
    // A box without any usable coordinate overlaps nothing, whichever side asks and however wide
    // the margin.
    EXPECT_FALSE(empty.overlaps(partly, 1.0));
    EXPECT_FALSE(partly.overlaps(empty, 1.0));
}

TEST(CurvePiece, OverlapTestUsesTheMarginOnBothSides) {
    const CurvePiece unit(Bezier2{{{0, 0, 1}, {1, 1, 1}}, 1, 0.0, 1.0}, 0);
    const CurvePiece right(Bezier2{{{1.5, 0, 1}, {2, 1, 1}}, 1, 0.0, 1.0}, 0);
    // The gap in x is 0.5 and the margin counts once for the pair: 0.4 on each box would bridge
    // it. A margin equal to the gap is enough.
    EXPECT_FALSE(unit.overlaps(right, 0.4));
    EXPECT_TRUE(unit.overlaps(right, 0.5));
    EXPECT_TRUE(right.overlaps(unit, 0.5));
    const CurvePiece above(Bezier2{{{0, 1.25, 1}, {1, 2, 1}}, 1, 0.0, 1.0}, 0);
    EXPECT_FALSE(unit.overlaps(above, 0.0));
    EXPECT_FALSE(above.overlaps(unit, 0.0));
    EXPECT_TRUE(above.overlaps(unit, 0.25));
}

TEST(CurvePiece, SplitHalvesAtTheMiddleParameter) {
    const Bezier2 span = quadratic_span();
    const auto halves = CurvePiece(span, 4).split();
    ASSERT_TRUE(halves.has_value());
    const auto& [left, right] = *halves;
    EXPECT_EQ(left.depth(), 5u);
    EXPECT_EQ(right.depth(), 5u);
    EXPECT_EQ(left.span().start, 1.0);
    EXPECT_EQ(left.span().end, 2.0);
    EXPECT_EQ(right.span().start, 2.0);
    EXPECT_EQ(right.span().end, 3.0);
    EXPECT_EQ(left.span().control_points.size(), 3u);
    // Halves keep the parent's parameters instead of restarting at 0, so the same t must give the
    // same point on both.
    for (double t : {1.0, 1.5, 2.0}) EXPECT_LE(distance(left.span().point_at(t), span.point_at(t)), 1e-14);
    for (double t : {2.0, 2.7, 3.0}) EXPECT_LE(distance(right.span().point_at(t), span.point_at(t)), 1e-14);
    // Each half's box is its own.
    EXPECT_LT(right.high().y, 2.0);
}

TEST(CurvePiece, SplitRefusesTinyAndBrokenSpans) {
    Bezier2 tiny = quadratic_span();
    tiny.end = tiny.start + 1e-9;
    // The middle of a span 1e-9 wide is still a distinct double, so the refusal comes from a
    // minimum width, not from rounding.
    EXPECT_FALSE(CurvePiece(tiny, 0).split().has_value());

    Bezier2 short_of_points = quadratic_span();
    short_of_points.control_points.pop_back();
    // Degree 2 needs three control points. Building the piece with two goes through, and the error
    // shows only on splitting.
    EXPECT_FALSE(CurvePiece(short_of_points, 0).split().has_value());
}

TEST(CurvePiece, PiecesOfACurveAreItsSpansInOrder) {
    auto polygon = ControlPolygon2::from_cartesian({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, std::vector<double>(4, 1.0));
    const NurbsCurve2 curve =
        NurbsCurve2::create(2, std::move(polygon).value(), KnotVector::create({0, 0, 0, 0.5, 1, 1, 1}).value()).value();
    const auto pieces = CurvePiece::pieces_of(curve);
    ASSERT_TRUE(pieces.has_value());
    // The single inner knot at 0.5 cuts the domain into [0, 0.5] and [0.5, 1].
    ASSERT_EQ(pieces->size(), 2u);
    EXPECT_EQ((*pieces)[0].span().start, 0.0);
    EXPECT_EQ((*pieces)[1].span().start, 0.5);
    EXPECT_EQ((*pieces)[1].depth(), 0u);
}

}  // namespace
}  // namespace vorel::geometry::dim2::intersections
