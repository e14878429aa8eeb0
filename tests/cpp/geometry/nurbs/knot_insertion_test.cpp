/*
 * Checks knot insertion in its two forms: a plan, computed once from the knots and then applied to
 * points of any kind, and insert_knot, which changes a point list and a knot list in place. Small
 * cases trace the blended points by hand, and a table then demands that both forms give identical
 * results. The forms part ways on bad input: the plan returns an error, while the in-place form
 * ignores NaN and throws when the domain has no span.
 */
#include "geometry/nurbs/knot_insertion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "support/check.h"

namespace vorel::geometry::nurbs {
namespace {

using dim3::nurbs::HPoint;
using dim3::nurbs::HPoint2;

// The plan reads points by index through a callback and so does not depend on how they are stored.
// The output starts empty and receives the complete new list, unchanged points included.
template <class Point>
std::vector<Point> inserted(const KnotInsertion& insertion, const std::vector<Point>& points) {
    std::vector<Point> out;
    insertion.apply([&points](std::size_t i) { return points[i]; }, out);
    return out;
}

TEST(KnotInsertion, BlendsTheNeighboursOfTheNewKnot) {
    // A line from A to B: inserting 0.25 adds the point a quarter of the way.
    const std::vector<double> knots = {0, 0, 1, 1};
    const auto insertion = KnotInsertion::plan(knots, 1, 0.25);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_TRUE(insertion->inserts());
    EXPECT_EQ(insertion->inserted_into(knots), (std::vector<double>{0, 0, 0.25, 1, 1}));
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {8, 4, 0, 2}};
    // The new knot lies a quarter of the way along the span [0, 1], so the new point is 0.75 A +
    // 0.25 B in homogeneous coordinates: x = 0.25 * 8 = 2 and w = 0.75 + 0.25 * 2 = 1.25.
    EXPECT_EQ(inserted(*insertion, points), (std::vector<HPoint>{{0, 0, 0, 1}, {2, 1, 0, 1.25}, {8, 4, 0, 2}}));
    // The same plan serves points of any kind.
    const std::vector<HPoint2> flat = {{0, 0, 1}, {4, 8, 1}};
    EXPECT_EQ(inserted(*insertion, flat), (std::vector<HPoint2>{{0, 0, 1}, {1, 2, 1}, {4, 8, 1}}));
}

TEST(KnotInsertion, PlacesTheKnotAfterItsExistingCopies) {
    const std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
    const auto insertion = KnotInsertion::plan(knots, 2, 0.5);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_EQ(insertion->inserted_into(knots), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    // s = 1: only one point is blended, the rest shift.
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 2, 0, 1}, {3, 0, 0, 1}};
    const auto result = inserted(*insertion, points);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0], points[0]);
    EXPECT_EQ(result[1], points[1]);
    // The blend factor is (0.5 - 0) / (1 - 0) = 0.5, giving the midpoint of points 1 and 2. One
    // existing copy of the knot leaves p - s = 2 - 1 = 1 point to blend.
    EXPECT_EQ(result[2], (HPoint{1.5, 1, 0, 1}));
    EXPECT_EQ(result[3], points[2]);
    EXPECT_EQ(result[4], points[3]);
}

TEST(KnotInsertion, InsertsNothingAboveTheDegree) {
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // The parameter is first clamped to the domain end, 1, which already has three copies, more
    // than the degree. That is a successful plan that inserts nothing, and applying it must hand
    // back knots and points unchanged.
    const auto insertion = KnotInsertion::plan(knots, 2, 1.5);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_FALSE(insertion->inserts());
    EXPECT_EQ(insertion->parameter(), 1.0);
    EXPECT_EQ(insertion->inserted_into(knots), knots);
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
    EXPECT_EQ(inserted(*insertion, points), points);
}

TEST(KnotInsertion, RejectsNanAndDomainsWithoutASpan) {
    const std::vector<double> knots = {0, 0, 1, 1};
    const auto not_a_number = KnotInsertion::plan(knots, 1, std::numeric_limits<double>::quiet_NaN());
    ASSERT_FALSE(not_a_number.has_value());
    const auto* error = not_a_number.error().get_if<NurbsError::ParameterOutOfRange>();
    ASSERT_NE(error, nullptr);
    // NaN never equals itself, so the error is taken apart and checked by field; comparing it
    // whole would fail even when it is right.
    EXPECT_TRUE(std::isnan(error->u));
    EXPECT_EQ(error->min, 0.0);
    EXPECT_EQ(error->max, 1.0);
    // Cubic with two points: the domain [k3, k2] = [0.5, 0] is inverted.
    const std::vector<double> inverted = {0, 0, 0, 0.5, 1, 1};
    EXPECT_EQ(KnotInsertion::plan(inverted, 3, 0.2).error(), NurbsError(NurbsError::DegenerateInterval{0.5, 0}));
}

TEST(KnotInsertion, InPlaceGivesTheAppliedPoints) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        Degree p;
        double t;
    };
    const Row table[] = {
        {"new interior knot", {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 3, 0.3},
        {"existing knot", {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 3, 0.5},
        // The span past the domain end is refined, not the last one inside.
        {"end of an unclamped domain", {0, 1, 2, 3, 4, 5, 6, 7}, 3, 4.0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<HPoint> points;
        // Written as a sum because the sizes are unsigned; the loop makes knots - p - 1 points,
        // such as 9 - 4 = 5 for the first row.
        for (std::size_t i = 0; i + row.p + 1 < row.knots.size(); ++i) {
            const double x = static_cast<double>(i);
            points.push_back({x, x * x, 1.0 - x, 1.0 + 0.5 * x});
        }
        const auto insertion = KnotInsertion::plan(row.knots, row.p, row.t);
        ASSERT_TRUE(insertion.has_value());
        // The in-place form overwrites both lists, so it works on copies; the plan and the
        // comparisons below still need the originals.
        std::vector<HPoint> in_place = points;
        std::vector<double> knots = row.knots;
        insert_knot(row.p, in_place, knots, row.t);
        // Exact equality is intended: both forms must blend with the same arithmetic, not merely
        // agree within a tolerance.
        EXPECT_EQ(in_place, inserted(*insertion, points));
        EXPECT_EQ(knots, insertion->inserted_into(row.knots));
        EXPECT_EQ(in_place.size(), insertion->inserted_count());
    }
}

TEST(KnotInsertion, ListInsertionIgnoresNanAndFailsWithoutASpan) {
    std::vector<HPoint> points = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    std::vector<double> knots = {0, 0, 1, 1};
    // NaN leaves both lists as they were and raises nothing, so a caller that needs to notice it
    // must check the parameter or use a plan.
    insert_knot(1, points, knots, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 1, 1}));
    // A cubic with two points has no span to refine: a broken curve.
    std::vector<double> inverted = {0, 0, 0, 0.5, 1, 1};
    // The same knots make a plan return DegenerateInterval; here the lists are taken to describe a
    // valid curve already, and the failure is an exception.
    EXPECT_THROW(insert_knot(3, points, inverted, 0.2), support::InternalFailure);
}

TEST(KnotMultiplicity, CountsExactCopies) {
    const std::vector<double> knots = {0, 0, 0.5, 0.5, 0.5000000001, 1};
    // No tolerance is applied: 0.5000000001 is a knot of its own and does not count as a third
    // copy of 0.5. A value that is absent has multiplicity 0.
    EXPECT_EQ(multiplicity(knots, 0.5), 2u);
    EXPECT_EQ(multiplicity(knots, 0.25), 0u);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
