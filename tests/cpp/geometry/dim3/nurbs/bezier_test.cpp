/*
 * Tests a single Bezier span: its evaluation, its conversion to a NURBS curve, its subdivision and
 * its bounding box. The NURBS form serves as the reference for evaluation, and the two must agree
 * bit for bit, both inside the interval and beyond its ends. A span is a plain aggregate that can
 * hold inconsistent data, so several tests break one on purpose. Conversion and subdivision then
 * return an error, while evaluation throws.
 */
#include "geometry/dim3/nurbs/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A rational cubic span on [0, 1].
Bezier cubic_span(double start = 0.0, double end = 1.0) {
    // The points are homogeneous, with x, y and z already multiplied by the weight: {2, 4, 0, 2}
    // stands for the Cartesian point (1, 2, 0), and {1.5, 1.5, 0.5, 0.5} for (3, 3, 1).
    return {{{0, 0, 0, 1}, {2, 4, 0, 2}, {1.5, 1.5, 0.5, 0.5}, {4, 0, 1, 1}}, 3, start, end};
}

void expect_near(const Point3& a, const Point3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Bezier, EvaluationGivesTheBitsOfTheNurbsForm) {
    for (const Bezier& span : {cubic_span(), cubic_span(-2.0, 3.5)}) {
        const NurbsCurve form = span.to_nurbs().value();
        // Sixteenths from -2 to 18 run two steps past each end, so on [0, 1] t goes from -0.125 to
        // 1.125 and the handling of outside parameters is compared too.
        for (int i = -2; i <= 18; ++i) {
            const double t = span.start + (span.end - span.start) * i / 16.0;
            SCOPED_TRACE(testing::Message() << "t = " << t);
            // Equality is exact on purpose: a tolerance would hide a different order of operations
            // in the two evaluators.
            EXPECT_EQ(span.point_at(t), form.point_at(t));
            for (std::size_t order = 0; order <= 3; ++order) {
                EXPECT_EQ(span.derivative_at(t, order), form.derivative_at(t, order));
            }
        }
    }
}

TEST(Bezier, DerivativesTogetherGiveTheBitsOfEachOrder) {
    // Degrees whose triangles run unrolled (1 to 3) and one that does not.
    const Bezier quintic{{{0, 0, 0, 1}, {1, 2, 0, 0.5}, {2, 0, 1, 2}, {3, 3, 0, 1}, {4, 1, 2, 1.5}, {5, 0, 0, 1}},
                         5,
                         -1.0,
                         2.0};
    const Bezier quadratic{{{0, 0, 0, 1}, {0.7, 0.7, 0, 0.7}, {0, 1, 0, 1}}, 2, 0.0, 1.5};
    const Bezier line{{{0, 0, 0, 1}, {2, 2, 2, 2}}, 1, 0.0, 1.0};
    for (const Bezier& span : {cubic_span(), quintic, quadratic, line}) {
        SCOPED_TRACE(testing::Message() << "degree " << span.degree);
        // The parameters cover a point before the span, both ends, a point one third of the way
        // along and NaN. For the quintic on [-1, 2] the third is t = 0.
        for (const double t : {span.start - 1.0, span.start, (2 * span.start + span.end) / 3, span.end, nan}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            const auto rows = span.derivatives_at(t);
            for (std::size_t order = 0; order <= 2; ++order) {
                const Vector3 alone = span.derivative_at(t, order);
                // NaN never equals itself, so the exact comparison below would fail even when both
                // ways of evaluating agree.
                if (std::isnan(t)) {
                    EXPECT_TRUE(std::isnan(rows[order].x) && std::isnan(alone.x));
                } else {
                    EXPECT_EQ(rows[order], alone);
                }
            }
        }
    }
}

TEST(Bezier, PointAtClampsToTheSpan) {
    const Bezier span = cubic_span();
    // Parameters outside [0, 1] give the end points, and both end weights are 1, so the expected
    // values are the first and last control points as written.
    EXPECT_EQ(span.point_at(-1.0), (Point3{0, 0, 0}));
    EXPECT_EQ(span.point_at(2.0), (Point3{4, 0, 1}));
}

TEST(Bezier, ToNurbsReportsSpansThatDoNotConvert) {
    Bezier short_span = cubic_span();
    short_span.control_points.pop_back();
    // Three points of degree 3 call for 3 + 3 + 1 = 7 knots, but the two ends repeated p + 1 times
    // supply 8.
    EXPECT_EQ(short_span.to_nurbs().error(), NurbsError(NurbsError::KnotCountMismatch{7, 8}));

    // A degree whose point count p + 1 wraps around to zero.
    const Bezier wrapped{{}, std::numeric_limits<std::size_t>::max(), 0.0, 1.0};
    // The wrapped count 0 equals the size of the empty point list, so comparing the list with p +
    // 1 alone would accept this span.
    EXPECT_TRUE(wrapped.to_nurbs().error().is<NurbsError::KnotCountMismatch>());
    EXPECT_THROW((void)wrapped.point_at(0.5), support::InternalFailure);

    const Bezier backwards = cubic_span(1.0, 0.0);
    EXPECT_EQ(backwards.to_nurbs().error(), NurbsError(NurbsError::UnsortedKnots{}));

    const NurbsCurve form = cubic_span(0.25, 0.5).to_nurbs().value();
    // Each end is repeated p + 1 = 4 times, which clamps the curve to its first and last control
    // points.
    EXPECT_EQ(std::vector<double>(form.knots().begin(), form.knots().end()),
              (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(form.degree(), 3u);
}

TEST(Bezier, EvaluatingASpanThatDoesNotConvertIsAnInternalFailure) {
    Bezier short_span = cubic_span();
    short_span.control_points.pop_back();
    // A point or vector result has no room for an error, so evaluation throws where to_nurbs
    // returns one.
    EXPECT_THROW((void)short_span.point_at(0.5), support::InternalFailure);
    EXPECT_THROW((void)cubic_span(1.0, 0.0).derivative_at(0.5, 1), support::InternalFailure);
}

TEST(Bezier, SubdivideSharesThePointAtT) {
    const Bezier span = cubic_span();
    const auto halves = span.subdivide(0.5);
    ASSERT_TRUE(halves.has_value()) << halves.error().debug();
    const auto& [left, right] = *halves;
    EXPECT_EQ(left.control_points.size(), 4u);
    EXPECT_EQ(right.control_points.size(), 4u);
    EXPECT_EQ(left.start, 0.0);
    EXPECT_EQ(left.end, 0.5);
    EXPECT_EQ(right.start, 0.5);
    EXPECT_EQ(right.end, 1.0);
    // Both halves must hold the same homogeneous point at the cut, weight included. Its Cartesian
    // position is only compared closely with point_at, which gets there by a separate computation.
    EXPECT_EQ(left.control_points.back(), right.control_points.front());
    expect_near(left.control_points.back().cartesian(), span.point_at(0.5), 1e-15);
    EXPECT_EQ(left.control_points.front(), span.control_points.front());
    EXPECT_EQ(right.control_points.back(), span.control_points.back());
    for (double t : {0.1, 0.3, 0.5}) expect_near(left.point_at(t), span.point_at(t), 1e-14);
    for (double t : {0.5, 0.7, 0.95}) expect_near(right.point_at(t), span.point_at(t), 1e-14);
}

TEST(Bezier, SubdivideRejectsParametersAtOrOutsideTheEnds) {
    const Bezier span = cubic_span();
    struct Row {
        const char* name;
        double t;
        NurbsError error;
    };
    // The kind of error depends on a tolerance at the ends. A cut 5e-10 from an end, on either
    // side of it, leaves a half too short to use and is degenerate, while 2e-9 past the end is out
    // of range.
    const Row table[] = {
        {"near the start", 5e-10, NurbsError::DegenerateInterval{0, 5e-10}},
        {"near the end", 1 - 5e-10, NurbsError::DegenerateInterval{0, 1 - 5e-10}},
        {"just past the end, within tolerance", 1 + 5e-10, NurbsError::DegenerateInterval{0, 1 + 5e-10}},
        {"past the end", 1 + 2e-9, NurbsError::ParameterOutOfRange{1 + 2e-9, 0, 1}},
        {"before the start", -0.5, NurbsError::ParameterOutOfRange{-0.5, 0, 1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto halves = span.subdivide(row.t);
        ASSERT_FALSE(halves.has_value());
        EXPECT_EQ(halves.error(), row.error);
    }
    const auto at_nan = span.subdivide(nan);
    ASSERT_FALSE(at_nan.has_value());
    // Only the kind is checked, since an error carrying NaN would not equal itself. A curve span
    // calls NaN out of range, whereas a surface patch calls it a degenerate interval.
    EXPECT_TRUE(at_nan.error().is<NurbsError::ParameterOutOfRange>());

    Bezier short_span = cubic_span();
    short_span.control_points.pop_back();
    EXPECT_EQ(short_span.subdivide(0.5).error(), NurbsError(NurbsError::KnotCountMismatch{7, 8}));
}

TEST(Bezier, SpansOfACurveEvaluateLikeTheCurve) {
    const std::vector<double> weights = {1, 0.5, 2, 1, 1, 3};
    // Six points of degree 2 need 6 + 2 + 1 = 9 knots.
    const NurbsCurve curve = NurbsCurve::create(2,
                                                ControlPolygon::from_cartesian(
                                                    {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 3, 3}, {4, 1, 0}, {5, 5, 5}},
                                                    weights)
                                                    .value(),
                                                KnotVector::create({0, 0, 0, 0.2, 0.5, 0.7, 1, 1, 1}).value())
                                 .value();
    const auto spans = curve.bezier_spans().value();
    // The interior knots 0.2, 0.5 and 0.7 cut [0, 1] into four spans.
    ASSERT_EQ(spans.size(), 4u);
    for (const Bezier& span : spans) {
        for (int i = 0; i <= 8; ++i) {
            const double t = span.start + (span.end - span.start) * i / 8.0;
            expect_near(span.point_at(t), curve.point_at(t), 1e-13);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs

namespace vorel::geometry::dim3::nurbs {
namespace {

bool box_holds(const BBox& bbox, const Point3& p) {
    const BBox::Box* box = bbox.box();
    // An empty bounding box has no box to point to and holds no point.
    if (box == nullptr) return false;
    // The box may be rotated, so the point is first expressed in the box's own frame, where each
    // axis can be tested separately.
    const Vector3 c = box->frame.coordinates_of(p);
    const double local[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
        // Extents are full widths centred on the frame origin, so an extent of 4 allows local
        // values from -2 to 2. The 1e-9 absorbs rounding for points on a face.
        if (std::fabs(local[i]) > box->extents[i] / 2 + 1e-9) return false;
    }
    return true;
}

TEST(Bezier, BoxHoldsTheControlPointsAndTheSpan) {
    const Bezier span = cubic_span();
    const BBox box = Bezier::bbox(span.control_points);
    for (const HPoint& point : span.control_points) EXPECT_TRUE(box_holds(box, point.cartesian()));
    // With positive weights a rational Bezier curve stays in the convex hull of its Cartesian
    // control points, so a box around those points also holds the span.
    for (int i = 0; i <= 20; ++i) EXPECT_TRUE(box_holds(box, span.point_at(i / 20.0)));
    EXPECT_TRUE(Bezier::bbox({}).is_empty());
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
