/*
 * Checks the steps that cut edges where an intersection network meets them. event_split_points
 * gathers, for each edge, the points at which events call for a cut; ordered_split_points sorts
 * points along a curve and drops repeats; split_edge_at_points makes the cuts and returns the
 * pieces. edges_along_spans comes last, since it looks up the piece a span runs along among the
 * pieces already made. The network tests for split points use made-up keys and no model, while the
 * cutting tests edit a model in a session and finish by committing it and counting its cells.
 */
#include "boolean/edge_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "boolean/operand.h"
#include "boolean_fixtures.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "builders/faces/imprint_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using builders::fixtures::EditSession;
using builders::faces::fixtures::segment2;
using builders::faces::fixtures::segment3;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-7;
constexpr double ptol = 1e-9;

dim3::Circle unit_circle() { return dim3::Circle{dim3::Plane{dim3::Frame::xyz()}, 1.0}; }

// On a circle of radius 1 an angle is also a length of arc, so angles that differ by 0.5 * tol
// give points about half the tolerance apart.
Point3 on_unit_circle(double angle) { return {std::cos(angle), std::sin(angle), 0.0}; }

// The side is false for whatever cell is given; the test in which sides differ builds its uses
// itself.
IntersectionEventUse use_on(BooleanCell cell) { return {EventLocation::vertex(), cell, false}; }

// Only the edge, the two event indices and the source differ between spans; the curve and its
// interval are the same for all of them.
IntersectionSpan span_along(EdgeKey edge, std::size_t start, std::size_t end, SpanSource source) {
    return {{IntersectionSpanUse::Edge{false, edge, {0.0, 1.0}}}, segment3({0, 0, 0}, {1, 0, 0}), start, end, source};
}

TEST(EventSplitPoints, CutEdgesAtEventsThatAreNotTangentialOrEndASpanAlongThem) {
    const EdgeKey a{1, 1};
    const EdgeKey b{2, 1};
    const EdgeKey c{3, 1};
    const EdgeKey d{4, 1};
    const EdgeKey other{5, 1};
    IntersectionNetwork network;
    // The last field marks an event as tangential. Event 0 is not, so its edge a is cut, while its
    // face and vertex give no entry. Events 1 to 3 are tangential, and each needs a span along its
    // own edge to be cut there.
    network.events = {
        {{use_on(BooleanCell::of(a)), use_on(BooleanCell::of(FaceKey{9, 1})), use_on(BooleanCell::of(VertexKey{9, 1}))},
         Point3{0, 0, 0},
         false},
        {{use_on(BooleanCell::of(b))}, Point3{1, 0, 0}, true},
        {{use_on(BooleanCell::of(c))}, Point3{2, 0, 0}, true},
        {{use_on(BooleanCell::of(d)), use_on(BooleanCell::of(a))}, Point3{3, 0, 0}, true},
    };
    // Spans name events by index. The imprint along b starts at event 1, so b is cut. The span
    // along c is a tangential imprint and does not count. The one at event 3 runs along an edge
    // that event does not list, so neither d nor a is cut there.
    network.spans = {span_along(b, 0, 1, SpanSource::Imprint), span_along(c, 2, 0, SpanSource::TangentialImprint),
                     span_along(other, 3, 0, SpanSource::EdgeCurve)};

    const auto points = event_split_points(network);
    // Edge a is also listed at event 3, yet only the point of event 0 is there.
    EXPECT_EQ(points.at(a), (std::vector<Point3>{{0, 0, 0}}));
    EXPECT_EQ(points.at(b), (std::vector<Point3>{{1, 0, 0}}));
    EXPECT_FALSE(points.contains(c));
    EXPECT_FALSE(points.contains(d));
    EXPECT_EQ(points.size(), 2u);
}

// A section on face `face` (side false) and on `wall` (side true), from
// event `start` to event `end`.
IntersectionSpan section_on(FaceKey face, FaceKey wall, std::size_t start, std::size_t end, SpanSource source) {
    return {{IntersectionSpanUse::Face{false, face, segment2({0, 0}, {1, 0})},
             IntersectionSpanUse::Face{true, wall, segment2({0, 0}, {1, 0})}},
            segment3({0, 0, 0}, {1, 0, 0}),
            start,
            end,
            source};
}

// An edge touching the other solid's face at one point is cut there when a
// section on a face beside it ends at the touch: the section's own end may
// lie off the edge by up to the tolerance, and the face split would leave
// the edge whole beside it.
TEST(EventSplitPoints, CutsAnEdgeAtItsTouchWhereASectionOnAFaceBesideItEnds) {
    const EdgeKey touched{1, 1};
    const EdgeKey elsewhere{2, 1};
    const EdgeKey grazed{3, 1};
    const FaceKey beside{7, 1};
    const FaceKey other{8, 1};
    const FaceKey wall{9, 1};
    const auto on = [](BooleanCell cell, bool side) {
        return IntersectionEventUse{EventLocation::vertex(), cell, side};
    };
    IntersectionNetwork network;
    network.events = {
        {{on(BooleanCell::of(touched), false), on(BooleanCell::of(beside), false), on(BooleanCell::of(wall), true)},
         Point3{0, 0, 0},
         true},
        {{on(BooleanCell::of(beside), false), on(BooleanCell::of(wall), true)}, Point3{1, 0, 0}, false},
        // The face the section runs on is not at this touch.
        {{on(BooleanCell::of(elsewhere), false), on(BooleanCell::of(other), false)}, Point3{2, 0, 0}, true},
        // A tangential imprint ends at this one.
        {{on(BooleanCell::of(grazed), false), on(BooleanCell::of(other), false)}, Point3{3, 0, 0}, true},
    };
    // The first section ends at event 0, which lists both its face and the touched edge, so that
    // edge is cut. The second starts at event 2, but its face is not listed there. The third does
    // run on a face listed at event 3, but its source rules it out.
    network.spans = {section_on(beside, wall, 1, 0, SpanSource::Imprint),
                     section_on(beside, wall, 2, 1, SpanSource::Imprint),
                     section_on(other, wall, 3, 3, SpanSource::TangentialImprint)};

    const auto points = event_split_points(network);
    EXPECT_EQ(points.at(touched), (std::vector<Point3>{{0, 0, 0}}));
    EXPECT_FALSE(points.contains(elsewhere));
    EXPECT_FALSE(points.contains(grazed));
    EXPECT_EQ(points.size(), 1u);
}

TEST(OrderedSplitPoints, OrdersCircleAnglesInsideTheInterval) {
    const dim3::Curve circle = unit_circle();
    // Raw angles pi/4 < 3: inside [pi/2, 5pi/2] pi/4 becomes 9pi/4.
    const Point3 early = on_unit_circle(pi / 4);
    const Point3 late = on_unit_circle(3.0);
    const geometry::Interval past_a_turn{{pi / 2}, {5 * pi / 2}};
    // The angle 3.0 already lies in the interval, and 9pi/4 is about 7.07, so the order is the
    // reverse of that of the raw angles.
    EXPECT_EQ(ordered_split_points(circle, past_a_turn, {early, late}, tol), (std::vector<Point3>{late, early}));

    const Point3 twin = on_unit_circle(3.0 + 0.5 * tol);
    // The twin lies 5e-8 from the point at 3.0, under the tolerance of 1e-7, so the two count as
    // one. The point kept is the first both in the list and along the curve.
    EXPECT_EQ(ordered_split_points(circle, past_a_turn, {late, early, twin}, tol), (std::vector<Point3>{late, early}));
}

TEST(ParameterWithin, StopsOnHugeBoundsAndRefusesBoundsThatAreNotFinite) {
    const dim3::Curve circle = unit_circle();
    const Point3 p = on_unit_circle(1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = 1e300;

    // Doubles near 1e300 lie far more than 2 pi apart, so adding a turn there changes nothing, and
    // a search stepping by turns would never arrive. Only a finite answer is asked for, not a
    // particular one.
    const auto far_ahead = parameter_within(circle, p, huge, huge + 2 * pi);
    ASSERT_TRUE(far_ahead.has_value());
    EXPECT_TRUE(std::isfinite(*far_ahead));
    const auto wide = parameter_within(circle, p, -huge, huge);
    ASSERT_TRUE(wide.has_value());
    // The raw angle 1.0 already lies between the bounds, so it comes back without any turns added.
    EXPECT_DOUBLE_EQ(*wide, 1.0);
    // No parameter is given even though 1.0 would lie between 0 and infinity: both bounds have to
    // be finite.
    EXPECT_FALSE(parameter_within(circle, p, 0.0, inf).has_value());
    EXPECT_FALSE(parameter_within(circle, p, std::nan(""), 1.0).has_value());

    // Ordering over such intervals ends too, points without a parameter last.
    const Point3 q = on_unit_circle(2.0);
    EXPECT_EQ(ordered_split_points(circle, {{0.0}, {huge}}, {q, p}, tol).size(), 2u);
    // Neither point has a parameter over this interval, so they stay in the order given, 2.0
    // before 1.0.
    EXPECT_EQ(ordered_split_points(circle, {{0.0}, {inf}}, {q, p}, tol), (std::vector<Point3>{q, p}));
}

// A unit block in an open transaction and one of its edges with its ends.
struct BlockEdge {
    EditSession session;
    topology::SolidKey solid;
    EdgeKey edge;
    Point3 start;
    Point3 end;

    BlockEdge() : BlockEdge(*modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 1.0, 1.0, 1.0)) {}

    // Only the model is moved out of the block, so its key can still be read for the next member.
    explicit BlockEdge(modeling::SolidShape block) : session(std::move(block.model)), solid(block.key) {
        const auto& model = session.model();
        edge = operand_cells(model, BooleanOperand::of(solid))->edges[0];
        const model::views::EdgeCore view(model, edge, model.edges().get(edge)->dart);
        const auto trimmed = view.trimmed_curve();
        // The ends are stored before any cut. The key later names just the first piece, while at()
        // must go on measuring along the whole edge.
        start = trimmed.curve.point_at(trimmed.interval.start.value);
        end = trimmed.curve.point_at(trimmed.interval.end.value);
    }

    // The side is 1 long, so s is both a fraction of the edge and a distance from its start; a
    // value above 1 lies beyond the end.
    [[nodiscard]] Point3 at(double s) const { return start + s * (end - start); }

    // Reads the model anew on each call, since cuts change what a key covers. The ends come in the
    // direction of the curve, so the second end of one piece meets the first end of the next.
    [[nodiscard]] std::vector<Point3> ends_of(EdgeKey piece) {
        const auto& model = session.model();
        const model::views::EdgeCore view(model, piece, model.edges().get(piece)->dart);
        const auto trimmed = view.trimmed_curve();
        return {trimmed.curve.point_at(trimmed.interval.start.value),
                trimmed.curve.point_at(trimmed.interval.end.value)};
    }
};

// The bound is far tighter than tol, so a cut has to fall on the given point itself, not merely
// within tolerance of it.
void expect_near(const Point3& a, const Point3& b) { EXPECT_LT(geometry::distance(a, b), 1e-12); }

TEST(SplitEdgeAtPoints, CutsABoundaryEdgeOncePerDistinctPoint) {
    struct Row {
        const char* name;
        std::vector<double> at;
        std::size_t pieces;
    };
    // Points at a vertex, off the edge or given twice add no piece. With s = 1 - 0.5 * tol the
    // point lies 5e-8 from the end, within the 1e-7 allowed, so no sliver is cut off there.
    const std::vector<Row> rows = {
        {"no point", {}, 1},
        {"one inner point", {0.5}, 2},
        {"two points, the later taken by the new piece", {0.3, 0.7}, 3},
        {"a point at a vertex", {0.0}, 1},
        {"a point within tol of a vertex", {1.0 - 0.5 * tol}, 1},
        {"a point off the edge", {1.5}, 1},
        {"the same point twice", {0.5, 0.5}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs its own block, as cutting changes the model.
        BlockEdge block;
        std::vector<Point3> points;
        for (const double s : row.at) points.push_back(block.at(s));
        const auto pieces = split_edge_at_points(block.session.edit(), block.edge, points, tol, ptol);
        ASSERT_TRUE(pieces.has_value()) << pieces.error().display();
        ASSERT_EQ(pieces->size(), row.pieces);
        // The first piece keeps the key of the edge that was cut, and with no cut it is the only
        // piece.
        EXPECT_EQ(pieces->front(), block.edge);
        // After the cut at 0.3 the point at 0.7 no longer lies on the original key but on the new
        // piece from 0.3 to 1. The pieces must still come in order along the edge: 0 to 0.3, 0.3
        // to 0.7, 0.7 to 1.
        if (row.pieces == 3) {
            expect_near(block.ends_of((*pieces)[0])[1], block.at(0.3));
            expect_near(block.ends_of((*pieces)[1])[0], block.at(0.3));
            expect_near(block.ends_of((*pieces)[1])[1], block.at(0.7));
            expect_near(block.ends_of((*pieces)[2])[1], block.at(1.0));
        }
        // Each cut adds one vertex and one edge and leaves the other two counts alone: two cuts
        // give 10 vertices and 14 edges.
        const std::size_t cuts = row.pieces - 1;
        block.session.commit_and_expect_cells({8 + cuts, 12 + cuts, 6, 1});
    }
}

TEST(SplitEdgeAtPoints, CutsAFreeEdgeAndRefusesAMissingOne) {
    EditSession session;
    const Point3 a{0, 0, 0};
    const Point3 b{2, 0, 0};
    // This edge is added on its own and bounds no face, so the cut has to work without any
    // neighbouring faces.
    const auto edge = edges::add_edge_edit(session.edit(), a, b, dim3::Line{geometry::Axis::from_points(a, b), 2.0});
    ASSERT_TRUE(edge.has_value());
    const auto pieces = split_edge_at_points(session.edit(), *edge, std::vector<Point3>{{0.5, 0, 0}}, tol, ptol);
    ASSERT_TRUE(pieces.has_value()) << pieces.error().display();
    EXPECT_EQ(pieces->size(), 2u);

    const EdgeKey stale{edge->index, edge->version + 2};
    // The key is checked even though there are no points to cut at, and the failure is returned as
    // an error, not thrown.
    const auto missing = split_edge_at_points(session.edit(), stale, {}, tol, ptol);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().display(), "operand Edge(" + stale.debug() + ") is not registered in the map");
    // The two ends and the cut make three vertices and two edges; the refused call has added
    // nothing.
    session.commit_and_expect_cells({3, 2, 1, 1});
}

TEST(EdgesAlongSpans, TakesThePieceBetweenTheSpansEnds) {
    BlockEdge block;
    const auto pieces = split_edge_at_points(block.session.edit(), block.edge, std::vector<Point3>{block.at(0.5)}, tol,
                                             ptol);
    ASSERT_TRUE(pieces.has_value());
    // Maps the original key to its pieces in order along the edge, so the second half is piece 1.
    const EdgeSplits splits = {{block.edge, *pieces}};

    IntersectionNetwork network;
    // Span 0 along the second half on side true; span 1 along the first half
    // backwards on side false; span 2 along no whole piece.
    network.spans = {
        {{IntersectionSpanUse::Edge{true, block.edge, {0.5, 1.0}}},
         segment3(block.at(0.5), block.at(1.0)),
         0,
         1,
         SpanSource::EdgeCurve},
        {{IntersectionSpanUse::Edge{false, block.edge, {0.5, 0.0}}},
         segment3(block.at(0.5), block.at(0.0)),
         0,
         1,
         SpanSource::EdgeCurve},
        {{IntersectionSpanUse::Edge{false, block.edge, {0.2, 0.6}}},
         segment3(block.at(0.2), block.at(0.6)),
         0,
         1,
         SpanSource::EdgeCurve},
    };
    // The result is keyed by the span's index, then by side, with slot 1 for side true.
    const auto along = edges_along_spans(block.session.model(), network, splits, tol);
    EXPECT_EQ(along.at(0)[1], (std::vector<EdgeKey>{(*pieces)[1]}));
    EXPECT_TRUE(along.at(0)[0].empty());
    // The span runs from 0.5 back to 0, so a piece is matched by its two ends whichever way the
    // span goes.
    EXPECT_EQ(along.at(1)[0], (std::vector<EdgeKey>{(*pieces)[0]}));
    // The span from 0.2 to 0.6 crosses the cut at 0.5 and shares no end with either half, so it
    // gets no entry at all, not an empty one.
    EXPECT_FALSE(along.contains(2));
    block.session.commit_and_expect_cells({9, 13, 6, 1});
}

}  // namespace
}  // namespace vorel::builders::boolean
