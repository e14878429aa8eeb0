/*
 * Tests how two edges of a model are found to touch: at a point, along a shared stretch, or not at
 * all. Most tests add free edges to an EditSession, pass their keys to `probe_edge_edge` and read
 * the contacts, deferred items and incompleteness reasons from the result. One works a level lower
 * and feeds parameter ranges straight to `clipped_edge_overlaps`, with no model involved. Edge
 * keys mean something only in the session that made them, so a session has to outlive the probing
 * and curve lookups done with its keys.
 */
#include "boolean/edge_edge_contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "builders/builder_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/views/edge.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::EditSession;
using geometry::Point3;
using topology::EdgeKey;

constexpr double pi = std::numbers::pi;

// Only the linear tolerance is set here; the other intersection options keep their defaults, so
// changing those defaults can move the results of these tests.
BooleanOptions options_with(double linear_tolerance) {
    BooleanOptions options;
    options.intersection.linear_tolerance = linear_tolerance;
    return options;
}

// The edge lookup is dereferenced unchecked, so `edge` must be a live key of `model`.
dim3::TrimmedCurve trimmed(const model::Model& model, EdgeKey edge) {
    return model::views::EdgeCore(model, edge, model.edges().get(edge)->dart).trimmed_curve();
}

// The straight polyline through `points` as one degree-1 NURBS edge.
EdgeKey polyline_edge(EditSession& session, const std::vector<Point3>& points) {
    namespace nurbs = dim3::nurbs;
    // Clamped knots for degree 1: both end values are doubled, giving size + 2 knots. Three points
    // give {0, 0, 1, 2, 2}, so the curve passes through point i at parameter i. `points` must not
    // be empty, since `points.size() - 1` would wrap around.
    std::vector<double> knots{0.0};
    for (std::size_t i = 0; i < points.size(); ++i) knots.push_back(static_cast<double>(i));
    knots.push_back(static_cast<double>(points.size() - 1));
    // Equal weights keep the curve non-rational, so it runs along a span at constant speed.
    const std::vector<double> weights(points.size(), 1.0);
    auto curve = nurbs::NurbsCurve::create(1, *nurbs::ControlPolygon::from_cartesian(points, weights),
                                           *nurbs::KnotVector::create(knots));
    return fixtures::free_edge(session.edit(), points.front(), points.back(), std::move(*curve));
}

TEST(EdgeEdgeContacts, PointHitsOnBothEdges) {
    const double tol = 1e-6;
    // The wider contact tolerance decides how far a crossing may lie from a vertex and still move
    // to it; `tol` decides whether that vertex lies on the other edge. The last two rows cross 10
    // * tol = 1e-5 from A's end, well within 1e-3. The flat B has slope 0.05 and passes that end
    // at 5e-7, below tol, so the contact moves there; the upright B passes it at 1e-5, so the
    // contact stays at the crossing.
    const double contact = 1e-3;
    struct Row {
        const char* name;
        Point3 a0, a1, b0, b1;
        // Empty when the edges must not meet.
        std::optional<Point3> contact;
    };
    const std::vector<Row> rows = {
        {"crossing inside both", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, Point3{1, 0, 0}},
        {"crossing beyond the end of one",
         {0, 0, 0},
         {2, 0, 0},
         {2 + 3 * tol, -1, 0},
         {2 + 3 * tol, 1, 0},
         std::nullopt},
        // A's end lies half a tolerance from the crossing: too near to move to.
        {"meeting at a shared end position",
         {0, 0, 0},
         {1, 0, 0},
         {1 + 0.5 * tol, 0, 0},
         {1 + 0.5 * tol, 1, 0},
         Point3{1 + 0.5 * tol, 0, 0}},
        // B runs so flat that A's end (1, 0, 0) lies on it, 10 tolerances
        // from where the lines cross.
        {"crossing next to a vertex on both",
         {0, 0, 0},
         {1, 0, 0},
         {0.5 - 10 * tol, -0.025, 0},
         {1.5 - 10 * tol, 0.025, 0},
         Point3{1, 0, 0}},
        // A's end is as near, but B's steep line misses it.
        {"crossing next to a vertex off the other edge",
         {0, 0, 0},
         {1, 0, 0},
         {1 - 10 * tol, -1, 0},
         {1 - 10 * tol, 1, 0},
         Point3{1 - 10 * tol, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const EdgeKey a = fixtures::free_edge(session.edit(), row.a0, row.a1);
        const EdgeKey b = fixtures::free_edge(session.edit(), row.b0, row.b1);
        const auto probed = probe_edge_edge(session.model(), {a, b}, options_with(tol), contact);
        ASSERT_TRUE(probed.has_value()) << probed.error().display();
        EXPECT_TRUE(probed->deferred.empty());
        EXPECT_TRUE(probed->incomplete.empty());
        if (!row.contact) {
            EXPECT_TRUE(probed->contacts.empty());
            continue;
        }
        ASSERT_EQ(probed->contacts.size(), 1u);
        const auto* point = probed->contacts[0].get_if<Contact::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_FALSE(point->tangential);
        // The bound has to be far below the 5e-7 between A's end and the crossing in the shared
        // end row, or the test could not tell which of the two was reported.
        EXPECT_LT(geometry::distance(point->point, *row.contact), 1e-12);
    }
}

TEST(EdgeEdgeContacts, OverlapsOfCollinearSegments) {
    const double tol = 1e-9;
    struct Row {
        const char* name;
        Point3 a0, a1, b0, b1;
        // False means that the segments share one point and no stretch.
        bool overlap;
    };
    const std::vector<Row> rows = {
        {"half over half", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},
        {"half over half, run opposite", {0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, true},
        {"touching end to end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const EdgeKey a = fixtures::free_edge(session.edit(), row.a0, row.a1);
        const EdgeKey b = fixtures::free_edge(session.edit(), row.b0, row.b1);
        const auto probed = probe_edge_edge(session.model(), {a, b}, options_with(tol), 1e-3);
        ASSERT_TRUE(probed.has_value());
        // Segments touching end to end still meet at a point.
        std::vector<Contact::EdgeOverlap> overlaps;
        for (const auto& contact : probed->contacts) {
            if (const auto* overlap = contact.get_if<Contact::EdgeOverlap>()) overlaps.push_back(*overlap);
        }
        if (!row.overlap) {
            EXPECT_TRUE(overlaps.empty());
            ASSERT_EQ(probed->contacts.size(), 1u);
            // Compares the whole contact exactly, the false tangential flag included, which works
            // because the shared end has coordinates without rounding.
            EXPECT_EQ(probed->contacts[0], Contact(Contact::Point{{1, 0, 0}, false}));
            continue;
        }
        ASSERT_EQ(overlaps.size(), 1u);
        // Both ranges cover x = 1..2, their ends at the same points.
        const auto curve_a = trimmed(session.model(), a).curve;
        const auto curve_b = trimmed(session.model(), b).curve;
        // `first` is the parameter range on A and `second` the one on B.
        const auto& [first, second] = overlaps[0];
        const Point3 a_start = curve_a.point_at(first.first);
        const Point3 a_end = curve_a.point_at(first.second);
        // The ranges must correspond end by end, not just cover the same stretch. When B runs
        // opposite to A, one of the two ranges therefore has to descend.
        EXPECT_LT(geometry::distance(a_start, curve_b.point_at(second.first)), 1e-12);
        EXPECT_LT(geometry::distance(a_end, curve_b.point_at(second.second)), 1e-12);
        // The minimum and maximum accept a range on A that runs in either direction.
        EXPECT_NEAR(std::fmin(a_start.x, a_end.x), 1.0, 1e-12);
        EXPECT_NEAR(std::fmax(a_start.x, a_end.x), 2.0, 1e-12);
    }
}

TEST(EdgeEdgeContacts, OverlapRangesMoveToTheEdgesTurnBeforeClipping) {
    const dim3::Circle circle{{dim3::Frame::xyz()}, 1.0};
    const dim3::TrimmedCurve arc{circle, {{5.5}, {6.5}}};
    const dim3::TrimmedCurve wide{circle, {{5.0}, {7.0}}};
    const dim3::TrimmedCurve circle_edge{circle, {{0.0}, {2.0 * pi}}};
    // An arc across the circle's seam, from -0.5 to 0.5.
    const dim3::TrimmedCurve across_seam{circle, {{-0.5}, {0.5}}};
    const dim3::TrimmedCurve line{dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, {{0.0}, {1.0}}};
    const double turn = 2.0 * pi;
    // Pins the literal that the first two rows build on to the exact result of moving -0.8 up by a
    // turn.
    ASSERT_EQ(-0.8 + turn, 5.483185307179586);

    struct Row {
        const char* name;
        // The ends of the two ranges correspond in order, so `range_b` descends where the second
        // curve runs backwards.
        std::pair<double, double> range_a, range_b;
        const dim3::TrimmedCurve* a;
        const dim3::TrimmedCurve* b;
        std::vector<Contact::EdgeOverlap> expected;
    };
    // A cut on one range takes the same share off the other. In the line row, cutting [-0.5, 0.5]
    // at 0 leaves [0, 0.5] and moves the second start to 0.75; cutting the second range at 1 then
    // shortens the first to [0, 0.25]. In the backwards row the cut at 5.5 removes about 0.0168,
    // which comes off the high end of the second range. The last row keeps only 1e-10 inside the
    // line, less than the 1e-9 passed as tolerance, so nothing is left.
    const std::vector<Row> rows = {
        // [-0.8, 0.2] becomes [5.483185307179586, 6.483185307179586], then
        // is cut at the arc's start 5.5.
        {"a turn below the arc",
         {-0.8, 0.2},
         {-0.8, 0.2},
         &arc,
         &wide,
         {Contact::EdgeOverlap{{5.5, 6.483185307179586}, {5.5, 6.483185307179586}}}},
        {"run backwards on the second",
         {-0.8, 0.2},
         {0.2, -0.8},
         &arc,
         &wide,
         {Contact::EdgeOverlap{{5.5, 6.483185307179586}, {6.466370614359172, 5.483185307179586}}}},
        // The whole turn [0, 2 pi] of the circle over an arc across its seam:
        // the arc holds its start, moved a turn down, and its end.
        {"a whole turn over an arc across the seam",
         {0.0, turn},
         {0.0, turn},
         &across_seam,
         &circle_edge,
         {Contact::EdgeOverlap{{-0.5, 0.0}, {turn - 0.5, turn}}, Contact::EdgeOverlap{{0.0, 0.5}, {0.0, 0.5}}}},
        {"a line keeps its range",
         {-0.5, 0.5},
         {0.25, 1.25},
         &line,
         &line,
         {Contact::EdgeOverlap{{0.0, 0.25}, {0.75, 1.0}}}},
        {"no width", {0.3, 0.3}, {0.3, 0.3}, &line, &line, {}},
        {"outside the first edge", {1.5, 2.0}, {0.25, 0.75}, &line, &line, {}},
        {"shorter than the tolerance", {1.0 - 1e-10, 1.5}, {0.2, 0.7}, &line, &line, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto overlaps = clipped_edge_overlaps(row.range_a, row.range_b, *row.a, *row.b, 1e-9);
        ASSERT_EQ(overlaps.size(), row.expected.size());
        // Matching by index makes the order of the pieces part of what is tested, which matters
        // for the row that yields two.
        for (std::size_t i = 0; i < overlaps.size(); ++i) {
            EXPECT_NEAR(overlaps[i].first_range.first, row.expected[i].first_range.first, 1e-12);
            EXPECT_NEAR(overlaps[i].first_range.second, row.expected[i].first_range.second, 1e-12);
            EXPECT_NEAR(overlaps[i].second_range.first, row.expected[i].second_range.first, 1e-12);
            EXPECT_NEAR(overlaps[i].second_range.second, row.expected[i].second_range.second, 1e-12);
        }
    }
}

TEST(EdgeEdgeContacts, DropsTheReasonsOfAnIncompleteSearch) {
    // Two polylines of 69 spans each: more span pairs than one search may
    // visit, so the search stops with a reason after finding the crossing.
    EditSession session;
    std::vector<Point3> along_x;
    std::vector<Point3> along_y;
    for (int i = 0; i < 70; ++i) {
        along_x.push_back({static_cast<double>(i), 0, 0});
        // Puts the crossing at (34.5, 0, 0), halfway along a span of the first polyline and three
        // quarters along one of the second, so it falls on no knot of either.
        along_y.push_back({34.5, static_cast<double>(i) - 34.75, 0});
    }
    const EdgeKey a = polyline_edge(session, along_x);
    const EdgeKey b = polyline_edge(session, along_y);
    const auto options = options_with(1e-9);
    // Runs the search directly with the same curves and options to establish that it does stop
    // early. Without that, the empty `incomplete` expected from the probe below would prove
    // nothing.
    const auto search =
        dim3::intersections::curve_curve::intersect_curves_with_options(trimmed(session.model(), a).curve,
                                                                        trimmed(session.model(), b).curve,
                                                                        options.intersection);
    ASSERT_TRUE(search.has_value());
    ASSERT_FALSE(search->incomplete.empty());

    const auto probed = probe_edge_edge(session.model(), {a, b}, options, 1e-3);
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->incomplete.empty());
    ASSERT_EQ(probed->contacts.size(), 1u);
    EXPECT_LT(geometry::distance(probed->contacts[0].get_if<Contact::Point>()->point, {34.5, 0, 0}), 1e-9);
}

TEST(EdgeEdgeContacts, FailuresOfTheSearchAndStaleKeys) {
    EditSession session;
    const EdgeKey line = fixtures::free_edge(session.edit(), {0, 0, 0}, {1, 0, 0});
    const dim3::Helix helix{dim3::Frame::xyz(), 1.0, 0.5};
    // Both ends are evaluated on the helix itself, so the vertices lie on the edge's curve.
    const EdgeKey coil = fixtures::free_edge(session.edit(), helix.point_at(0.0), helix.point_at(pi), helix);

    struct Row {
        const char* name;
        EdgeKey b;
        BooleanOptions options;
    };
    BooleanOptions invalid = options_with(1e-9);
    // A depth of zero is what makes these options invalid; the tolerance stays usable.
    invalid.intersection.max_depth = 0;
    // The first edge is the line in both rows. The second row pairs it with itself, so its failure
    // comes from the options and not from the kind of curve.
    const std::vector<Row> rows = {
        {"a curve without a NURBS form", coil, options_with(1e-9)},
        {"invalid intersection options", line, invalid},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto probed = probe_edge_edge(session.model(), {line, row.b}, row.options, 1e-3);
        ASSERT_FALSE(probed.has_value());
        // Both causes surface as the same error kind and text, so a caller cannot tell them apart
        // from either.
        EXPECT_TRUE(probed.error().is<BooleanError::IntersectionFailed>());
        EXPECT_EQ(probed.error().display(), "Boolean intersection computation failed");
    }
    // The key has a live index but a different second field. Such a key must throw rather than
    // come back as a BooleanError, which keeps misuse by the caller apart from geometry that
    // cannot be intersected.
    EXPECT_THROW((void)probe_edge_edge(session.model(), {line, EdgeKey{line.index, 7}}, options_with(1e-9), 1e-3),
                 support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
