/*
 * Checks the pieces that a curve is cut into for subdivision: how a curve becomes pieces, how a
 * piece splits, and how large its box is. A piece couples a Bézier span with its subdivision depth
 * and the box of its control points. Pieces keep the parameters of the curve they came from
 * through cutting and splitting, so a parameter found on a small piece is valid on the whole
 * curve.
 */
#include "geometry/dim3/intersections/curve_segment.h"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections {
namespace {

using fixtures::pi;

// Equal weights make the parameter run evenly from `from` at start to `to` at end.
CurvePiece segment_piece(const Point3& from, const Point3& to, double start, double end) {
    return {{{nurbs::HPoint::from_cartesian(from, 1.0), nurbs::HPoint::from_cartesian(to, 1.0)}, 1, start, end}, 0};
}

// The circle's parameter is its angle, whatever the radius, so the four quarter-turn spans start
// at 0, pi/2, pi and 3 pi/2.
TEST(CurvePiece, PiecesOfACurveAreItsSpansInOrderAtDepthZero) {
    const auto circle = fixtures::world_circle(2.0).to_nurbs().value();
    const auto pieces = CurvePiece::pieces_of(circle).value();
    ASSERT_EQ(pieces.size(), 4u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].depth(), 0u);
        EXPECT_DOUBLE_EQ(pieces[i].span().start, static_cast<double>(i) * pi / 2.0);
        EXPECT_DOUBLE_EQ(pieces[i].span().end, static_cast<double>(i + 1) * pi / 2.0);
        EXPECT_EQ(pieces[i].bbox(), nurbs::Bezier::bbox(pieces[i].span().control_points));
    }
}

TEST(CurvePiece, PiecesOfReportTheSpanError) {
    // Two distinct knots 1e-10 apart make a span too short to cut out.
    const auto curve = fixtures::nurbs_curve(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 1, 1}, {0, 0, 1e-10, 1, 1});
    const auto pieces = CurvePiece::pieces_of(curve);
    ASSERT_FALSE(pieces.has_value());
    // The error of the span extraction is passed on unchanged.
    EXPECT_EQ(pieces.error(), curve.bezier_spans().error());
}

TEST(CurvePiece, SplitHalvesAtTheMiddleParameterOneLevelDeeper) {
    // Starting from depth 3 shows that a split adds one to the depth of its piece.
    const CurvePiece piece{CurvePiece::pieces_of(fixtures::wavy_nurbs()).value()[1].span(), 3};
    const auto halves = piece.split();
    ASSERT_TRUE(halves.has_value());
    const auto& [left, right] = *halves;
    EXPECT_EQ(left.depth(), 4u);
    EXPECT_EQ(right.depth(), 4u);
    EXPECT_EQ(left.span().start, 1.0);
    // The middle of [1, 2.5] is (1 + 2.5) / 2 = 1.75. These values are exact in binary, so they
    // can be compared without a tolerance.
    EXPECT_EQ(left.span().end, 1.75);
    EXPECT_EQ(right.span().start, 1.75);
    EXPECT_EQ(right.span().end, 2.5);
    for (const double t : {1.2, 1.6}) fixtures::expect_near(left.span().point_at(t), piece.span().point_at(t), 1e-12);
    for (const double t : {1.8, 2.4}) fixtures::expect_near(right.span().point_at(t), piece.span().point_at(t), 1e-12);
    // Each half boxes its own control points.
    EXPECT_EQ(left.bbox(), nurbs::Bezier::bbox(left.span().control_points));
    EXPECT_EQ(right.bbox(), nurbs::Bezier::bbox(right.span().control_points));
}

// Splitting can fail, so the result must be tested before use. A span 1e-9 long is refused and one
// 1e-8 long is split; the limit lies between them.
TEST(CurvePiece, TooShortASpanDoesNotSplit) {
    EXPECT_FALSE(segment_piece({0, 0, 0}, {1, 0, 0}, 0.5, 0.5 + 1e-9).split().has_value());
    EXPECT_TRUE(segment_piece({0, 0, 0}, {1, 0, 0}, 0.5, 0.5 + 1e-8).split().has_value());
}

TEST(CurvePiece, DiagonalIsTheLengthAcrossTheBox) {
    EXPECT_NEAR(segment_piece({0, 0, 0}, {3, 4, 0}, 0, 1).diagonal_length(), 5.0, 1e-12);
    EXPECT_NEAR(segment_piece({1, 1, 1}, {1, 1, 1}, 0, 1).diagonal_length(), 0.0, 1e-12);
    // An empty box counts as having no length.
    EXPECT_EQ(CurvePiece::box_diagonal(BBox{BBox::Empty{}}), 0.0);
    // The sizes are full edge lengths: sqrt(1 + 4 + 4) = 3, where half lengths would give 6.
    BBox box{BBox::Box{{1.0, 2.0, 2.0}, Frame::xyz()}};
    EXPECT_DOUBLE_EQ(CurvePiece::box_diagonal(box), 3.0);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
