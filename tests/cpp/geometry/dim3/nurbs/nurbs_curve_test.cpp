/*
 * Checks NURBS curves in space from construction through evaluation, knot insertion, clamping,
 * splitting, trimming, reversal, Bezier extraction and arc length. Small fixture curves are built
 * by make_curve, changed by one operation, and mostly compared with the original at equal
 * parameters through expect_same_shape, because these operations may change knots and control
 * points but not the traced shape. Exact equality is used where values must be carried over or
 * computed in the same way, and tolerances where rounding may differ. Rejected input is checked by
 * the error and the numbers it carries, and NaN has tests of its own.
 */
#include "geometry/dim3/nurbs/nurbs_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/nurbs/basis.h"
#include "geometry/nurbs/curve_evaluation.h"
#include "geometry/nurbs/curve_operations.h"
#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

// Results made from it are tested with std::isnan, since a NaN compares unequal even to itself.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Each step is unwrapped with value(), so callers must pass valid data: one weight per point and
// points + p + 1 knots. Points are given in Cartesian form, not yet multiplied by their weights.
NurbsCurve make_curve(Degree p, std::vector<Point3> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    auto knot_vector = KnotVector::create(std::move(knots));
    return NurbsCurve::create(p, std::move(polygon).value(), std::move(knot_vector).value()).value();
}

// A rational cubic on [0, 1] with the simple interior knot 0.5.
NurbsCurve rational_cubic() {
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots. The unequal weights make errors in the
    // division by the weight visible.
    return make_curve(3, {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 1, 2}, {5, 0, 0}}, {1, 2, 0.5, 1.5, 1},
                      {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// A polynomial cubic with two interior knots, one of them double.
NurbsCurve cubic_with_double_knot() {
    // Seven points need 11 knots: four zeros, 0.25, 0.6 twice, and four ones.
    return make_curve(3, {{0, 0, 0}, {1, 1, 0}, {2, -1, 1}, {3, 2, 0}, {4, 0, 3}, {5, 1, 1}, {6, 0, 0}},
                      {1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0.25, 0.6, 0.6, 1, 1, 1, 1});
}

// The cubic with the unclamped knots 0, 1, ..., 7 and the domain [3, 4].
NurbsCurve unclamped_cubic() {
    // With p = 3 and four points the domain runs from knot 3 to knot 4 of the list. The three
    // knots on either side lie outside it but still shape the curve.
    return make_curve(3, {{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 2}}, {1, 2, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7});
}

// Copies the knots into a vector so that a whole list can be compared with a literal one.
std::vector<double> knots_of(const NurbsCurve& curve) { return {curve.knots().begin(), curve.knots().end()}; }

// Coordinates are compared one by one, so a failure shows which of them is off.
void expect_near(const Point3& a, const Point3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expect_near(const Vector3& a, const Vector3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// `piece` traces `whole` over the piece's own domain.
void expect_same_shape(const NurbsCurve& piece, const NurbsCurve& whole, double tol = 1e-12) {
    const auto [lo, hi] = piece.domain();
    for (int i = 0; i <= 16; ++i) {
        // Both curves are read at the same t, so a piece has to keep the parameters of the whole:
        // one rescaled to [0, 1] would fail. Dividing by 16 includes both ends and, in the
        // interior, points off the middle.
        const double t = lo + (hi - lo) * i / 16.0;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        expect_near(piece.point_at(t), whole.point_at(t), tol);
    }
}

TEST(NurbsCurve, CreateRequiresOneKnotPerPointPlusDegreePlusOne) {
    auto polygon = ControlPolygon::from_cartesian({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                                                  std::vector<double>(4, 1.0));
    const auto short_knots = NurbsCurve::create(3, *polygon, KnotVector::create({0, 0, 0, 0, 1, 1, 1}).value());
    ASSERT_FALSE(short_knots.has_value());
    // The error holds the required count first and the given count second: 4 points + degree 3 + 1
    // = 8, against 7 knots.
    EXPECT_EQ(short_knots.error(), NurbsError(NurbsError::KnotCountMismatch{8, 7}));

    // A degree so large that N + p + 1 would wrap around to the knot count.
    const std::size_t huge = std::numeric_limits<std::size_t>::max() - 2;
    // Here 4 + (max - 2) + 1 is max + 3, which wraps around to 2, exactly the number of knots
    // passed. A plain unsigned sum would therefore accept this curve.
    const auto wrapped = NurbsCurve::create(huge, *polygon, KnotVector::create({0, 0}).value());
    ASSERT_FALSE(wrapped.has_value());
    // The required count is reported as the largest std::size_t, not as the wrapped value 2.
    EXPECT_EQ(wrapped.error(), NurbsError(NurbsError::KnotCountMismatch{std::numeric_limits<std::size_t>::max(), 2}));

    // Degree 0 and unclamped knots are accepted as they are.
    const auto steps = NurbsCurve::create(0, *polygon, KnotVector::create({0, 1, 2, 3, 4}).value());
    ASSERT_TRUE(steps.has_value());
    EXPECT_EQ(steps->domain(), (std::pair{0.0, 4.0}));
    // Degree 0 gives one constant point per span. The parameter 2.5 lies between the knots 2 and
    // 3, so the third point is the answer.
    EXPECT_EQ(steps->point_at(2.5), (Point3{2, 0, 0}));
}

TEST(NurbsCurve, PointAtClampsIntoTheDomain) {
    const NurbsCurve curve = rational_cubic();
    // The parameters below and above this interval must give the end points exactly, which a
    // clamped knot vector allows: there the curve starts and ends on its first and last control
    // points.
    EXPECT_EQ(curve.domain(), (std::pair{0.0, 1.0}));
    EXPECT_EQ(curve.point_at(-3.0), (Point3{0, 0, 0}));
    EXPECT_EQ(curve.point_at(0.0), (Point3{0, 0, 0}));
    EXPECT_EQ(curve.point_at(7.0), (Point3{5, 0, 0}));
    EXPECT_EQ(curve.point_at(1.0), (Point3{5, 0, 0}));
    // Derivatives clamp the parameter too, so outside the domain they repeat the end value and do
    // not drop to zero.
    EXPECT_EQ(curve.derivative_at(-1.0, 1), curve.derivative_at(0.0, 1));
    // A NaN must come through the clamping as NaN and not turn into one of the domain ends.
    EXPECT_TRUE(std::isnan(curve.point_at(nan).x));
}

TEST(NurbsCurve, PointAtWeighsControlPoints) {
    // The rational quadratic quarter circle of radius 2 stays on the circle.
    const double w = std::sqrt(0.5);
    // The middle weight is the cosine of 45 degrees, half the angle of the arc. With any other
    // positive weight the same three points give a conic that is not a circle.
    const NurbsCurve arc = make_curve(2, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {1, w, 1}, {0, 0, 0, 1, 1, 1});
    for (int i = 0; i <= 10; ++i) {
        const Point3 p = arc.point_at(i / 10.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-14);
    }
    // At 0.5 the basis is 1/4, 1/2, 1/4. The weighted x is 0.5 + 0.7071 = 1.2071 and the weight
    // sum is 0.5 + 0.3536 = 0.8536; their quotient is 1.4142, the square root of 2.
    expect_near(arc.point_at(0.5), {std::sqrt(2.0), std::sqrt(2.0), 0}, 1e-15);
}

TEST(NurbsCurve, DerivativesMatchDifferencesOfTheRationalCurve) {
    const NurbsCurve curve = rational_cubic();
    const double h = 1e-6;
    // These parameters stay farther than h from the knot 0.5 and from the ends, so t - h and t + h
    // lie in one span. Across the simple knot a cubic may jump in its third derivative, and beyond
    // an end the parameter would be clamped.
    for (double t : {0.1, 0.3, 0.45, 0.7, 0.9}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        // Order 0 is the point itself, written as a vector, and has to match exactly.
        EXPECT_EQ(curve.derivative_at(t, 0), curve.point_at(t).to_vector());
        const Vector3 difference = (curve.point_at(t + h) - curve.point_at(t - h)) / (2 * h);
        expect_near(curve.derivative_at(t, 1), difference, 1e-6);
        // Each order is compared with a central difference of the order below it, not with
        // repeated differences of points, which would divide rounding errors by 2h again and
        // again. The tolerance still loosens for the higher orders.
        const Vector3 second = (curve.derivative_at(t + h, 1) - curve.derivative_at(t - h, 1)) / (2 * h);
        expect_near(curve.derivative_at(t, 2), second, 1e-5);
        const Vector3 third = (curve.derivative_at(t + h, 2) - curve.derivative_at(t - h, 2)) / (2 * h);
        expect_near(curve.derivative_at(t, 3), third, 1e-3);
    }
}

TEST(NurbsCurve, StraightCurveHasNoSecondDerivative) {
    // The points are evenly spaced along (1, 2, 3) and the weights are equal, so the curve moves
    // at the constant velocity (3, 6, 9). Collinear points alone would not make the second
    // derivative vanish.
    const NurbsCurve line = make_curve(3, {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, {1, 1, 1, 1},
                                       {0, 0, 0, 0, 1, 1, 1, 1});
    for (double t : {0.0, 0.2, 0.5, 1.0}) {
        const Vector3 first = line.derivative_at(t, 1);
        // The cross product tests the direction only: it is zero for any first derivative parallel
        // to the line, whatever its length.
        EXPECT_NEAR(cross(first, {1, 2, 3}).length(), 0.0, 1e-14);
        expect_near(line.derivative_at(t, 2), {0, 0, 0}, 1e-14);
    }
    // Above the degree every derivative vanishes.
    EXPECT_EQ(line.derivative_at(0.5, 4), (Vector3{0, 0, 0}));
}

TEST(NurbsCurve, InsertKnotKeepsTheShape) {
    struct Row {
        const char* name;
        NurbsCurve curve;
        double t;
    };
    // Rows differ in where the knot falls: inside a span, on a knot already present once or twice,
    // outside the domain, or on the ends of an unclamped domain, where neighbouring knots lie
    // beyond the domain.
    const Row table[] = {
        {"new interior knot", rational_cubic(), 0.3},
        {"existing knot", rational_cubic(), 0.5},
        {"knot of multiplicity two", cubic_with_double_knot(), 0.6},
        {"below the domain, clamped to its start", unclamped_cubic(), -2.0},
        // The span past the domain end must be refined, not the last one
        // inside it.
        {"end of an unclamped domain", unclamped_cubic(), 4.0},
        {"start of an unclamped domain", unclamped_cubic(), 3.0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // insert_knot changes the curve in place, so it works on a copy and the row keeps the
        // reference.
        NurbsCurve refined = row.curve;
        refined.insert_knot(row.t);
        // One point and one knot are added together, which keeps the knot count at points + p + 1.
        EXPECT_EQ(refined.control_points().size(), row.curve.control_points().size() + 1);
        EXPECT_EQ(refined.knots().size(), row.curve.knots().size() + 1);
        // Inserting 4 into the knots 0 to 7 gives 0, 1, 2, 3, 4, 4, 5, 6, 7 with five points, and
        // the domain still runs from 3 to 4.
        EXPECT_EQ(refined.domain(), row.curve.domain());
        expect_same_shape(refined, row.curve);
    }
}

TEST(NurbsCurve, InsertKnotIgnoresNanAndFullMultiplicity) {
    NurbsCurve curve = rational_cubic();
    curve.insert_knot(nan);
    // The whole curve is compared, so an ignored insertion may leave no trace in points, weights
    // or knots.
    EXPECT_EQ(curve, rational_cubic());
    // The start knot already has multiplicity p + 1.
    curve.insert_knot(0.0);
    EXPECT_EQ(curve, rational_cubic());
    // Up to multiplicity p the insertion repeats the point at t.
    curve.insert_knot(0.5);
    // The knot 0.5 goes from multiplicity 1 to 3, which is p, and the five points become seven.
    curve.insert_knot(0.5);
    EXPECT_EQ(curve.control_points().size(), 7u);
    // The knots are now four zeros, 0.5 three times, and four ones. The point at index 3 depends
    // on the three inner knots, all 0.5, and so lies on the curve.
    expect_near(curve.control_points()[3].cartesian(), rational_cubic().point_at(0.5), 1e-14);
}

TEST(NurbsCurve, ClampedCutsAnUnclampedCurveToItsDomain) {
    const NurbsCurve curve = unclamped_cubic();
    const auto clamped = curve.clamped();
    ASSERT_TRUE(clamped.has_value()) << clamped.error().debug();
    EXPECT_EQ(clamped->control_points().size(), 4u);
    // Each domain end is brought to multiplicity p + 1 = 4, and the outer knots 0, 1, 2 and 5, 6,
    // 7 are gone. One cubic span is left, hence four points.
    EXPECT_EQ(knots_of(*clamped), (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(clamped->domain(), curve.domain());
    expect_same_shape(*clamped, curve);

    // A clamped curve comes back unchanged.
    EXPECT_EQ(clamped->clamped().value(), *clamped);
    // Equality is exact, so an already clamped curve must not pass through arithmetic that could
    // round it.
    EXPECT_EQ(rational_cubic().clamped().value(), rational_cubic());
}

TEST(NurbsCurve, ClampedHandlesOneUnclampedEnd) {
    // For degree 2 and four points the domain runs from knot 2 to knot 4 of the list, that is [0,
    // 2]. Its start is clamped already; its end is not, as the knots 3 and 4 follow.
    const NurbsCurve curve = make_curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}}, {1, 1, 1, 1},
                                        {0, 0, 0, 1, 2, 3, 4});
    const auto clamped = curve.clamped();
    ASSERT_TRUE(clamped.has_value());
    EXPECT_EQ(knots_of(*clamped), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    // Work at the open end must leave the clamped start exactly as it was.
    EXPECT_EQ(clamped->control_points()[0], curve.control_points()[0]);
    expect_same_shape(*clamped, curve);
}

TEST(NurbsCurve, SplitAtGivesTwoClampedPiecesMeetingAtT) {
    // The cuts at 0.3 and 0.8 fall inside a span, the one at 0.5 on a simple knot and the one at
    // 0.6 on a double knot, so a different number of insertions is needed to reach a full cut.
    for (double t : {0.3, 0.5, 0.6, 0.8}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const NurbsCurve curve = t == 0.6 ? cubic_with_double_knot() : rational_cubic();
        const auto halves = curve.split_at(t);
        ASSERT_TRUE(halves.has_value()) << halves.error().debug();
        const auto& [left, right] = *halves;
        EXPECT_EQ(left.domain(), (std::pair{0.0, t}));
        EXPECT_EQ(right.domain(), (std::pair{t, 1.0}));
        // The joint is compared in homogeneous form, weight included, and must be the same in both
        // halves to the last bit.
        EXPECT_EQ(left.control_points().back(), right.control_points().front());
        // The cut parameter is stored as given, without rounding, so the two domains meet with
        // neither gap nor overlap.
        EXPECT_EQ(left.knots().back(), t);
        EXPECT_EQ(right.knots().front(), t);
        expect_same_shape(left, curve);
        expect_same_shape(right, curve);
    }
}

TEST(NurbsCurve, SplitAtRejectsTheDomainEnds) {
    const NurbsCurve curve = rational_cubic();
    struct Row {
        const char* name;
        double t;
        NurbsError error;
    };
    // The error pairs the domain start with the rejected parameter in each row, even near the end
    // or outside: t = 2 gives {0, 2} and not an out-of-range error.
    const Row table[] = {
        {"at the start", 0.0, NurbsError::DegenerateInterval{0, 0}},
        {"at the end", 1.0, NurbsError::DegenerateInterval{0, 1}},
        {"within tolerance of the start", 5e-10, NurbsError::DegenerateInterval{0, 5e-10}},
        {"within tolerance of the end", 1 - 5e-10, NurbsError::DegenerateInterval{0, 1 - 5e-10}},
        {"outside", 2.0, NurbsError::DegenerateInterval{0, 2}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto halves = curve.split_at(row.t);
        ASSERT_FALSE(halves.has_value());
        EXPECT_EQ(halves.error(), row.error);
    }
    const auto at_nan = curve.split_at(nan);
    ASSERT_FALSE(at_nan.has_value());
    // Only the kind of error is compared, because the NaN it may carry would make an equality
    // check fail.
    EXPECT_TRUE(at_nan.error().is<NurbsError::DegenerateInterval>());
}

TEST(NurbsCurve, TrimmedRejectsDegenerateAndOutsideIntervals) {
    const NurbsCurve curve = rational_cubic();
    struct Row {
        const char* name;
        double a;
        double b;
        NurbsError error;
    };
    // The out-of-range error names the offending parameter, then the domain. In the last row the
    // ends are 1.2e-9 apart, but each is 6e-10 from the knot 0.5 and snaps to it, so the error
    // reports the snapped interval {0.5, 0.5} and not the given numbers.
    const Row table[] = {
        {"ends within tolerance", 0.3, 0.3 + 5e-10, NurbsError::DegenerateInterval{0.3, 0.3 + 5e-10}},
        {"start below the domain", -0.5, 0.5, NurbsError::ParameterOutOfRange{-0.5, 0, 1}},
        {"end above the domain", 0.2, 1.5, NurbsError::ParameterOutOfRange{1.5, 0, 1}},
        // The start lies below the domain but within tolerance: the end is
        // the one out of range.
        {"end above, start within tolerance", -1e-10, 1.5, NurbsError::ParameterOutOfRange{1.5, 0, 1}},
        {"reversed, start above the domain", 1.5, 0.2, NurbsError::ParameterOutOfRange{1.5, 0, 1}},
        {"ends snapping to one knot", 0.5 - 6e-10, 0.5 + 6e-10, NurbsError::DegenerateInterval{0.5, 0.5}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto piece = curve.trimmed(row.a, row.b);
        ASSERT_FALSE(piece.has_value());
        EXPECT_EQ(piece.error(), row.error);
    }
    const auto from_nan = curve.trimmed(nan, 0.5);
    ASSERT_FALSE(from_nan.has_value());
    ASSERT_TRUE(from_nan.error().is<NurbsError::ParameterOutOfRange>());
    // The NaN is passed on in the error and can only be recognised with std::isnan.
    EXPECT_TRUE(std::isnan(from_nan.error().get_if<NurbsError::ParameterOutOfRange>()->u));
}

TEST(NurbsCurve, TrimmedCutsAtSnappedEnds) {
    const NurbsCurve curve = rational_cubic();
    struct Row {
        const char* name;
        double a;
        double b;
        std::pair<double, double> domain;
        // Given where the ends fall on knots or domain ends, so the result is known in full. Rows
        // without it are checked by domain and shape alone.
        std::optional<std::vector<double>> knots;
    };
    // Ends within tolerance of a knot or domain end move onto it: 0.5 + 5e-10 starts the piece at
    // exactly 0.5. Without the snap, a sliver of parameter length 5e-10 would separate the cut
    // from the knot.
    const Row table[] = {
        {"whole domain within tolerance", -1e-10, 1, {0, 1}, knots_of(curve)},
        {"whole domain", 0, 1 + 1e-10, {0, 1}, knots_of(curve)},
        {"start snapped to the knot", 0.5 + 5e-10, 1, {0.5, 1}, std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}},
        {"end snapped to the knot", 0, 0.5 - 5e-10, {0, 0.5}, std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}},
        {"both ends inside", 0.2, 0.7, {0.2, 0.7}, std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto piece = curve.trimmed(row.a, row.b);
        ASSERT_TRUE(piece.has_value()) << piece.error().debug();
        EXPECT_EQ(piece->domain(), row.domain);
        if (row.knots) {
            EXPECT_EQ(knots_of(*piece), *row.knots);
        }
        expect_same_shape(*piece, curve);
    }
    // Trimming to the whole domain gives back the points and weights as well as the knots
    // unchanged.
    EXPECT_EQ(curve.trimmed(-1e-10, 1).value(), curve);
}

TEST(NurbsCurve, TrimmedBackwardsIsTheReversedForwardPiece) {
    const NurbsCurve curve = rational_cubic();
    const auto backwards = curve.trimmed(0.7, 0.2);
    ASSERT_TRUE(backwards.has_value());
    // The order of the arguments only sets the direction. The domain is still [0.2, 0.7], in
    // increasing order as knots require.
    EXPECT_EQ(*backwards, curve.trimmed(0.2, 0.7).value().reversed());
    // At the start 0.2 the piece stands where the curve is at 0.7, since t is mirrored to 0.2 +
    // 0.7 - t.
    expect_near(backwards->point_at(0.2), curve.point_at(0.7), 1e-14);
}

TEST(NurbsCurve, ReversedTracesTheCurveBackwardsOverTheSameDomain) {
    const NurbsCurve curve = cubic_with_double_knot();
    const NurbsCurve back = curve.reversed();
    EXPECT_EQ(back.domain(), curve.domain());
    EXPECT_EQ(back.point_at(0.0), curve.point_at(1.0));
    EXPECT_EQ(back.point_at(1.0), curve.point_at(0.0));
    // Each knot u becomes 0 + 1 - u and the order is turned round, so the double knot 0.6 comes
    // first, as 0.4 twice, and 0.25 comes last, as 0.75.
    EXPECT_EQ(knots_of(back), (std::vector<double>{0, 0, 0, 0, 1 - 0.6, 1 - 0.6, 0.75, 1, 1, 1, 1}));
    for (double t : {0.1, 0.35, 0.5, 0.9}) expect_near(back.point_at(t), curve.point_at(1 - t), 1e-14);
    // Mirroring twice restores these knots bit for bit. That depends on the values chosen: 1 - (1
    // - u) can round for other knots, such as 0.1.
    EXPECT_EQ(back.reversed(), curve);

    // Knots outside the domain are mirrored too.
    const NurbsCurve unclamped = unclamped_cubic();
    // The mirror is taken about the domain [3, 4], so u becomes 7 - u, which maps the list 0 to 7
    // onto itself.
    EXPECT_EQ(knots_of(unclamped.reversed()), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    expect_near(unclamped.reversed().point_at(3.25), unclamped.point_at(3.75), 1e-14);
}

TEST(NurbsCurve, BezierSpansArePiecesBetweenDistinctKnots) {
    const NurbsCurve curve = rational_cubic();
    const auto spans = curve.bezier_spans();
    ASSERT_TRUE(spans.has_value()) << spans.error().debug();
    // The distinct knots 0, 0.5 and 1 bound two spans. Raising 0.5 to multiplicity 3 gives seven
    // points, shared out as four and four with the joint used twice.
    ASSERT_EQ(spans->size(), 2u);
    EXPECT_EQ((*spans)[0].control_points.size(), 4u);
    EXPECT_EQ((*spans)[1].control_points.size(), 4u);
    EXPECT_EQ((*spans)[0].control_points.back(), (*spans)[1].control_points.front());
    EXPECT_EQ((*spans)[0].start, 0.0);
    EXPECT_EQ((*spans)[0].end, 0.5);
    EXPECT_EQ((*spans)[1].start, 0.5);
    EXPECT_EQ((*spans)[1].end, 1.0);
    for (const Bezier& span : *spans) {
        EXPECT_EQ(span.degree, 3u);
        // Turned back into a curve, a span keeps its own interval, such as [0.5, 1], and can be
        // compared with the whole at equal parameters.
        expect_same_shape(span.to_nurbs().value(), curve);
    }
}

TEST(NurbsCurve, BezierSpansOfFullMultiplicityJointsDoNotShareAPoint) {
    // The knot 1 has multiplicity p + 1 = 2, so the line jumps there from (1, 0, 0) to (5, 5, 5).
    const NurbsCurve curve = make_curve(1, {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {6, 5, 5}}, {1, 1, 1, 1},
                                        {0, 0, 1, 1, 2, 2});
    const auto spans = curve.bezier_spans();
    ASSERT_TRUE(spans.has_value());
    ASSERT_EQ(spans->size(), 2u);
    // With a weight of 1 the homogeneous coordinates equal the Cartesian ones. Each span takes two
    // points of its own; stepping by p points, as for a shared joint, would start the second span
    // at (1, 0, 0).
    EXPECT_EQ((*spans)[0].control_points, (std::vector<HPoint>{{0, 0, 0, 1}, {1, 0, 0, 1}}));
    EXPECT_EQ((*spans)[1].control_points, (std::vector<HPoint>{{5, 5, 5, 1}, {6, 5, 5, 1}}));
}

TEST(NurbsCurve, BezierSpansSkipPointsOfKnotRunsLongerThanTheDegreeAllows) {
    // Runs of more than p + 1 equal knots leave empty spans whose control
    // points act nowhere; each span must start at the points of its own span.
    struct Row {
        const char* name;
        std::vector<Point3> points;
        std::vector<double> knots;
    };
    // The point (9, 9, 9) marks the one without effect. In the first row it belongs to the knots
    // 0, 0, 0 and in the second to 0.5, 0.5, 0.5, so its basis function has an empty support. A
    // span that picks it up misses the curve by far.
    const Row table[] = {
        {"start run of p + 2", {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {0, 0, 0, 0.5, 1, 1}},
        {"interior run of p + 2", {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 0.5, 0.5, 0.5, 1, 1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const NurbsCurve curve = make_curve(1, row.points, std::vector<double>(row.points.size(), 1.0), row.knots);
        const auto spans = curve.bezier_spans();
        ASSERT_TRUE(spans.has_value()) << spans.error().debug();
        ASSERT_EQ(spans->size(), 2u);
        // The curve breaks at 0.5 in the second row, where it takes the
        // value of the span that starts there: compare up to each span's end.
        for (const Bezier& span : *spans) {
            // The loop stops at 7/8 of the span and so leaves out its end.
            for (int i = 0; i < 8; ++i) {
                const double t = span.start + (span.end - span.start) * i / 8.0;
                SCOPED_TRACE(testing::Message() << "t = " << t);
                expect_near(span.point_at(t), curve.point_at(t), 1e-15);
            }
        }
    }
}

TEST(NurbsCurve, BezierSpansOfAnUnclampedCurveAreThoseOfItsClampedForm) {
    const NurbsCurve curve = unclamped_cubic();
    const auto spans = curve.bezier_spans();
    ASSERT_TRUE(spans.has_value());
    // Only the domain [3, 4] counts; the intervals between the outer knots give no spans.
    ASSERT_EQ(spans->size(), 1u);
    EXPECT_EQ((*spans)[0].start, 3.0);
    EXPECT_EQ((*spans)[0].end, 4.0);
    expect_same_shape((*spans)[0].to_nurbs().value(), curve);
}

TEST(NurbsCurve, BezierSpansRejectKnotsCloserThanTheTolerance) {
    // The two middle knots differ as numbers, so the curve itself is valid, but the span between
    // them is only 5e-10 long. Extraction reports that interval and neither drops the span nor
    // merges the knots.
    const NurbsCurve curve = make_curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {1, 1, 1, 1, 1},
                                        {0, 0, 0, 0.5, 0.5 + 5e-10, 1, 1, 1});
    const auto spans = curve.bezier_spans();
    ASSERT_FALSE(spans.has_value());
    EXPECT_EQ(spans.error(), NurbsError(NurbsError::DegenerateInterval{0.5, 0.5 + 5e-10}));
}

TEST(NurbsCurve, InteriorKnotsKeepRepeats) {
    EXPECT_EQ(cubic_with_double_knot().interior_knots(), (std::vector<double>{0.25, 0.6, 0.6}));
    // Interior means strictly inside the domain [3, 4], so the knots 1, 2, 5 and 6 do not count
    // although they are not at the ends of the list.
    EXPECT_EQ(unclamped_cubic().interior_knots(), std::vector<double>{});
}

TEST(NurbsCurve, IntegrateLengthSpanMeasuresArcLength) {
    const NurbsCurve segment = make_curve(1, {{0, 0, 0}, {3, 4, 0}}, {1, 1}, {0, 0, 1, 1});
    // The segment is the long side of a 3-4-5 triangle.
    EXPECT_NEAR(segment.integrate_length_span(0, 1), 5.0, 1e-10);

    const double w = std::sqrt(0.5);
    const NurbsCurve quarter = make_curve(2, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {1, w, 1}, {0, 0, 0, 1, 1, 1});
    // A quarter of a circle of radius 2 measures 2 * pi * 2 / 4 = pi.
    EXPECT_NEAR(quarter.integrate_length_span(0, 1), std::numbers::pi, 1e-9);
    // Part of the span: the quarter circle is symmetric about t = 0.5.
    EXPECT_NEAR(quarter.integrate_length_span(0, 0.5), std::numbers::pi / 2, 1e-9);
}

TEST(NurbsCurve, IntegrateLengthSpanStaysOnOneSideOfAKink) {
    // A polyline with a corner at the knot 0.5: each span is measured with
    // its own one-sided speed.
    const NurbsCurve polyline = make_curve(1, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {1, 1, 1}, {0, 0, 0.5, 1, 1});
    // The speed is 2 before the corner and 4 after it, each over a parameter length of 0.5, giving
    // 1 and 2. A sample at 0.5 that took the speed of the other side would spoil the result.
    EXPECT_NEAR(polyline.integrate_length_span(0, 0.5), 1.0, 1e-10);
    EXPECT_NEAR(polyline.integrate_length_span(0.5, 1), 2.0, 1e-10);
}

TEST(NurbsCurve, BezierSpansOfOnePassEqualThoseOfWholeCurveRefinement) {
    // The one-pass extraction must make the insertions of the refinement
    // bit for bit: searches rely on spans that do not depend on the path.
    struct Row {
        const char* name;
        NurbsCurve curve;
    };
    // Rows range over the insertions needed. The knot 0.1 of multiplicity p needs none and the 0.3
    // beside it needs two; in degree 5 each of the two interior knots needs four.
    const Row rows[] = {
        {"rational_cubic", rational_cubic()},
        {"double_knot", cubic_with_double_knot()},
        {"knot_of_multiplicity_p",
         make_curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 0}, {4, 0, 2}, {5, 1, 1}, {6, 2, 0}, {7, 0, 1}},
                    {1, 0.5, 2, 1, 1.5, 0.8, 1, 1.2}, {0, 0, 0, 0, 0.1, 0.1, 0.1, 0.3, 1, 1, 1, 1})},
        {"degree_5",
         make_curve(5, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 2, 0}, {4, 1, 1}, {5, 0, 0}, {6, 1, 2}, {7, 0, 0}},
                    {1, 2, 1, 0.5, 1, 1.5, 1, 0.7}, {0, 0, 0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1, 1, 1})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [lo, hi] = row.curve.domain();
        const auto one_pass = row.curve.bezier_spans();
        // The reference: the same curve, cut into spans over its full domain by refining it as a
        // whole.
        const auto refined = geometry::nurbs::refined_spans<NurbsCurve>(row.curve, row.curve.degree(), lo, hi);
        // Rows added to the table have to meet this condition on their knots too.
        ASSERT_TRUE(geometry::nurbs::has_simple_spans(row.curve.knots().values(), row.curve.degree()));
        ASSERT_TRUE(one_pass.has_value() && refined.has_value());
        // Exact equality is intended. A tolerance here would hide a change in the order of the
        // arithmetic.
        EXPECT_EQ(*one_pass, *refined);
    }
}

// All three coordinates must be NaN, so a finite one beside a NaN counts as a failure.
bool is_all_nan(const Vector3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }
bool is_all_nan(const Point3& p) { return is_all_nan(p.to_vector()); }

// A clamped rational curve of degree p through p + 2 points with the one
// interior knot 0.5 (for degree 0: two steps meeting at 0.5).
NurbsCurve curve_of_degree(Degree p) {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (Degree i = 0; i < p + 2; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(i * i % 3), 1.0});
        weights.push_back(1.0 + 0.25 * static_cast<double>(i % 2));
    }
    // The count is (p + 1) + 1 + (p + 1) = 2p + 3, which equals the p + 2 points plus p + 1.
    std::vector<double> knots(p + 1, 0.0);
    knots.push_back(0.5);
    knots.insert(knots.end(), p + 1, 1.0);
    return make_curve(p, std::move(points), std::move(weights), std::move(knots));
}

TEST(NurbsCurve, NanParameterGivesNanAtEveryDegree) {
    // A degree-0 curve never reads t in its basis, so the NaN must not
    // fall through to a control point there either.
    for (Degree p = 0; p <= 3; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const NurbsCurve curve = curve_of_degree(p);
        EXPECT_TRUE(is_all_nan(curve.point_at(nan)));
        // Orders above the degree are included: there a shortcut to the zero vector would lose the
        // NaN.
        for (std::size_t order = 0; order <= 2; ++order) {
            SCOPED_TRACE(testing::Message() << "order " << order);
            EXPECT_TRUE(is_all_nan(curve.derivative_at(nan, order)));
        }
        // The same curve has a finite value at a valid parameter, so the NaN above stems from the
        // parameter and not from the curve.
        EXPECT_EQ(curve.point_at(0.0), (Point3{0, 0, 1}));
    }
}

TEST(NurbsCurve, TooFewPointsForTheDegreeEvaluateToNan) {
    // The knot counts match (p + 1 zeros, then one 1 per point), but no span
    // has all of its p + 1 points.
    struct Row {
        const char* name;
        Degree degree;
        std::size_t points;
    };
    // A span needs p + 1 points: two for the line and four for the cubics. Each row has fewer,
    // down to one short.
    const Row rows[] = {{"line_of_one_point", 1, 1}, {"cubic_of_two_points", 3, 2}, {"cubic_of_three_points", 3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Point3> points;
        for (std::size_t i = 0; i < row.points; ++i) points.push_back({static_cast<double>(i), 1, 0});
        // For the cubic of two points this gives 0, 0, 0, 0, 1, 1, which is the required 2 + 3 + 1
        // = 6 knots, so creation succeeds and the shortage shows only on evaluation.
        std::vector<double> knots(row.degree + 1, 0.0);
        knots.insert(knots.end(), row.points, 1.0);
        const NurbsCurve curve = make_curve(row.degree, points, std::vector<double>(row.points, 1.0), knots);
        // The parameters lie below, on, inside and above the knots, so clamping must not lead to a
        // control point either.
        for (const double t : {-1.0, 0.0, 0.5, 1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            EXPECT_TRUE(is_all_nan(curve.point_at(t)));
            EXPECT_TRUE(is_all_nan(curve.derivative_at(t, 1)));
            EXPECT_TRUE(is_all_nan(curve.derivative_at(t, 2)));
        }
    }
}

TEST(NurbsCurve, UnrolledDegreesEvaluateAsTheGeneralTriangle) {
    // Degrees 3 and 7 run unrolled triangles; every degree must give the
    // bits of the general Cox-de Boor sum, so that a curve measures the same
    // whatever path evaluates it. Degree 5 runs the general path itself.
    for (const Degree p : {Degree{3}, Degree{5}, Degree{7}}) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const NurbsCurve curve = curve_of_degree(p);
        const auto points = curve.control_points().points();
        const auto knots = curve.knots().values();
        for (const double t : {0.0, 0.1, 0.37, 0.5, 0.61, 0.93, 1.0}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            // The second argument is the index of the last point. For degree 3 the knots are four
            // zeros, 0.5 and four ones, so t = 0.61 gives span 4, and the points 1 to 4 act on it.
            const std::size_t span = KnotVector::find_span(knots, points.size() - 1, p, t);
            const auto basis = geometry::nurbs::basis_functions(span, p, knots, t);
            HPoint sum = HPoint::zero();
            // The homogeneous points are summed from the lowest index up and divided by the weight
            // once, at the end. Another order of additions could change the last bits and break
            // the exact comparison.
            for (std::size_t j = 0; j <= p; ++j) sum = sum + basis[j] * points[span - p + j];
            EXPECT_EQ(curve.point_at(t), sum.cartesian());
            // The first derivative alone and as part of the first two.
            const auto both = geometry::nurbs::derivatives_up_to(p, points, knots, t, 2);
            // Entries are indexed by order, so the first derivative is entry 1 and entry 0 is the
            // point.
            EXPECT_EQ(curve.derivative_at(t, 1), both[1]);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
