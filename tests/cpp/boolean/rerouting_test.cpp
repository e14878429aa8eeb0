/*
 * Tests how curves found on faces and edges become an intersection network. A ContactRecorder
 * carries the state: raw intersections, imprints per face, tangential imprints per face, and the
 * faces of the two operands. reroute_boundary_imprints moves imprints that run along a boundary
 * edge from the face's list to the raw list, and build_intersection_network turns a recorder's
 * contents into events, spans and the imprints that belong to the spans. event_use_for_cell is
 * tested alone, as the step that locates a point on a vertex, edge or face. The block fixture
 * supplies planar faces, the curve fixture circles and a line.
 */
#include "boolean/rerouting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "boolean/imprint_chains.h"
#include "boolean/network_fixtures.h"
#include "boolean/operand.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;
using faces::FaceImprint;
using geometry::Point2;
using geometry::Point3;
using testing::CellNames;
using testing::segment;
using topology::EdgeKey;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;
// Serves as the step tolerance in most rows and for matching points in the fixture. Rows where the
// linear tolerance must decide use a step tolerance of 1e-10 instead.
constexpr double tol = 1e-9;

// The block [0, 2]^3 with the cells the tests name: the bottom face, the
// front face (y = 0) and the left face (x = 0), and the edges of the
// bottom face along x and along y.
struct BlockFixture {
    // Members are initialised in this order, and each step needs the ones before: the model comes
    // from the block, the cells from the model, the keys from the cells. `model` is a reference
    // into `block`, so a copy of the fixture would still refer to the source's model.
    modeling::SolidShape block = *modeling::block_at_with(dim3::Frame::xyz(), 2.0, 2.0, 2.0);
    const model::Model& model = block.model;
    OperandCells cells = *operand_cells(model, BooleanOperand::of(block.key));
    // The points are the centres of the faces and the middles of the edges, so each lies on one
    // cell of its kind and the search has a single answer.
    FaceKey bottom = face_containing({1, 1, 0});
    FaceKey front = face_containing({1, 0, 1});
    FaceKey left = face_containing({0, 1, 1});
    EdgeKey along_x = edge_through({1, 0, 0});
    EdgeKey along_y = edge_through({0, 1, 0});

    FaceKey face_containing(const Point3& p) const { return testing::face_through(model, cells.faces, p); }
    EdgeKey edge_through(const Point3& p) const { return testing::edge_through(model, cells.edges, p); }
    topology::VertexKey vertex_at(const Point3& p) const {
        for (const auto vertex : cells.vertices) {
            if (geometry::distance(model.vertices().get(vertex)->point, p) <= tol) return vertex;
        }
        ADD_FAILURE() << "no vertex";
        return {};
    }

    // Needs a point for which the surface has a parameter, as the result is dereferenced
    // unchecked. The face's trim plays no part.
    Point2 uv(FaceKey face, const Point3& p) const { return *model.faces().get(face)->surface.param_at(p); }

    // The straight imprint from a to b on `face`.
    FaceImprint straight(FaceKey face, const Point3& a, const Point3& b) const {
        // On a planar face a straight line has a straight image in (u, v), so mapping the two ends
        // is enough for the pcurve.
        return {segment(a, b), testing::straight_pcurve(uv(face, a), uv(face, b))};
    }

    // The half circle on the bottom face from (0,0,0) over (1,1,0) to (2,0,0):
    // its ends lie on the edge along x, its middle does not.
    FaceImprint bulge() const {
        // The angle falls from pi to 0: pi gives (0,0,0), pi/2 gives (1,1,0) and 0 gives (2,0,0).
        const Point3 c{1, 0, 0};
        const dim3::Circle circle{{dim3::Frame::from_xy(c, {1, 0, 0}, {0, 1, 0})}, 1.0};
        const Point2 pc = uv(bottom, c);
        // The axes of the 2D circle are differences of mapped points, so one angle means the same
        // point in space and in (u, v), whichever way the surface's u and v run.
        const dim2::Circle2 circle2{pc, uv(bottom, {2, 0, 0}) - pc, uv(bottom, {1, 1, 0}) - pc, 1.0};
        return {{circle, {{pi}, {0.0}}}, {circle2, {{pi}, {0.0}}}};
    }

    // The labels stand in for the keys in the dumped network, which keeps the expected text free
    // of key values.
    CellNames names() const {
        return {{BooleanCell::of(bottom), "bottom"},
                {BooleanCell::of(front), "front"},
                {BooleanCell::of(left), "left"},
                {BooleanCell::of(along_x), "x"},
                {BooleanCell::of(along_y), "y"}};
    }

    // The straight pieces through `points` on `face` as one imprint.
    FaceImprint polyline(FaceKey face, const std::vector<Point3>& points) const {
        std::vector<Point2> uvs;
        for (const auto& p : points) uvs.push_back(uv(face, p));
        // The two lists must match point for point. A failure of polyline_imprint is not handled
        // here, so the points have to make a valid chain.
        return *polyline_imprint(points, uvs);
    }

    // A recorder whose first operand holds `first_faces`, the second the rest.
    ContactRecorder recorder(std::vector<FaceKey> first_faces) const {
        // Each face of the block ends up in exactly one operand. The operand that holds an
        // imprint's face decides the `side` of the raw curve made from it: false for the first,
        // true for the second.
        ContactRecorder recorder;
        recorder.cells[0].faces = std::move(first_faces);
        for (const FaceKey face : cells.faces) {
            if (std::ranges::find(recorder.cells[0].faces, face) == recorder.cells[0].faces.end()) {
                recorder.cells[1].faces.push_back(face);
            }
        }
        return recorder;
    }
};

// An imprint moves when the whole of it, not just its ends, lies along one edge within a
// tolerance.
TEST(RerouteBoundaryImprints, MovesImprintsThatRetraceOneBoundaryEdge) {
    const BlockFixture block;
    struct Row {
        const char* name;
        FaceImprint imprint;
        double tolerance;
        // The edge it becomes a curve on, none when it stays an imprint.
        std::optional<EdgeKey> edge;
        // mm; the block's faces take (u, v) in mm, so a gap between the
        // step tolerance and this one is found by the points alone.
        double linear = 0.0;
    };
    // With a wide tolerance a short imprint near the corner lies on both
    // edges of the corner: the first of them in the face's edge order wins.
    std::optional<EdgeKey> first_of_corner;
    // The order is read from the face and not assumed, so the expectation holds whichever of the
    // two edges comes first.
    for (const auto& edge : model::views::Face(block.model, block.bottom, false).edges()) {
        const auto key = edge.core().key();
        if (key == block.along_x || key == block.along_y) {
            first_of_corner = key;
            break;
        }
    }
    // For the corner row, (0.3, 0.3) is 0.3 from both edges of the corner and 1.7 from the
    // opposite ones, so a tolerance of 1.0 admits just those two. In the linear rows the gap of
    // 5e-10 exceeds the step tolerance 1e-10 but fits within 1e-9. The bulge's middle is 1 mm from
    // the edge, so it stays although its ends fit.
    const std::vector<Row> rows = {
        {"whole edge", block.straight(block.bottom, {0, 0, 0}, {2, 0, 0}), tol, block.along_x},
        {"part of an edge, run backwards", block.straight(block.bottom, {1.5, 0, 0}, {0.5, 0, 0}), tol, block.along_x},
        {"ends on the edge, middle off it", block.bulge(), tol, std::nullopt},
        {"inside the face", block.straight(block.bottom, {0.5, 0.5, 0}, {1.5, 1.5, 0}), tol, std::nullopt},
        {"next to an edge, beyond the tolerance", block.straight(block.bottom, {0, 1e-6, 0}, {2, 1e-6, 0}), tol,
         std::nullopt},
        {"near the corner, on two edges", block.straight(block.bottom, {0.1, 0.1, 0}, {0.3, 0.3, 0}), 1.0,
         first_of_corner},
        {"beside an edge within the linear tolerance", block.straight(block.bottom, {0, 5e-10, 0}, {2, 5e-10, 0}),
         1e-10, block.along_x, 1e-9},
        {"beside an edge beyond both tolerances", block.straight(block.bottom, {0, 5e-10, 0}, {2, 5e-10, 0}), 1e-10,
         std::nullopt, 1e-10},
        {"ends within the linear tolerance, middle off it", block.bulge(), 1e-10, std::nullopt, 1e-9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The same imprint is tried with the bottom face in the first operand and then in the
        // second, to see the flag follow the operand.
        for (const bool second : {false, true}) {
            auto recorder = block.recorder(second ? std::vector<FaceKey>{} : block.cells.faces);
            recorder.imprints[block.bottom] = {row.imprint};
            reroute_boundary_imprints(block.model, recorder, row.tolerance, row.linear);
            if (!row.edge) {
                // An imprint that retraces no edge must come through unchanged, with nothing added
                // to the raw list.
                EXPECT_TRUE(recorder.raw.empty());
                ASSERT_EQ(recorder.imprints.size(), 1u);
                EXPECT_EQ(recorder.imprints.at(block.bottom), std::vector{row.imprint});
                continue;
            }
            // The face's entry goes away with its last imprint; an empty list left behind would
            // fail here.
            EXPECT_TRUE(recorder.imprints.empty());
            ASSERT_EQ(recorder.raw.size(), 1u);
            // The curve is taken over as it is. The row that runs from x = 1.5 to 0.5 keeps that
            // direction, whatever the direction of the edge.
            const RawIntersection expected = RawIntersection::EdgeCurve{row.imprint.curve, *row.edge, second};
            EXPECT_EQ(recorder.raw[0], expected);
        }
    }
}

// The pieces between the vertices that an imprint passes, where one of them
// retraces an edge: a section that runs within the tolerance along the
// boundary over more than one edge is not cut at the vertices by the face's
// trim (a ball's circle 1e-9 inside a rim of two arcs).
TEST(RerouteBoundaryImprints, CutsAtTheVerticesItPassesWhereAPieceRetracesAnEdge) {
    const BlockFixture block;
    // The gap lies between the step tolerance of 1e-10 and the linear tolerance of 1e-8, so the
    // linear one has to find the match. At a corner the distance is sqrt(2) * 1e-9, still well
    // within it.
    const double gap = 1e-9;
    const double linear = 1e-8;
    const auto edge_at = [&](const Point3& p) { return block.edge_through(p); };
    struct Row {
        const char* name;
        std::vector<Point3> points;
        // The edge of each piece between the vertices passed, none for a
        // piece that stays an imprint; empty when the imprint stays whole.
        std::vector<std::optional<EdgeKey>> pieces;
    };
    // The first loop passes all four corners and gives four pieces, one per side, in running
    // order. The second is cut at (2,0,0): the piece from (1,0,0) follows the edge, the one to
    // (1,1,0) stays on the face. The third also passes (2,0,0), but neither of its pieces follows
    // an edge, so it is not cut at all.
    const std::vector<Row> rows = {
        {"round the boundary, closed, 1e-9 inside",
         {{gap, gap, 0}, {2 - gap, gap, 0}, {2 - gap, 2 - gap, 0}, {gap, 2 - gap, 0}, {gap, gap, 0}},
         {edge_at({1, 0, 0}), edge_at({2, 1, 0}), edge_at({1, 2, 0}), edge_at({0, 1, 0})}},
        {"along an edge, then into the face past its corner",
         {{1, gap, 0}, {2 - gap, gap, 0}, {1, 1, 0}},
         {edge_at({1, 0, 0}), std::nullopt}},
        {"past a corner along no edge", {{1, 0.5, 0}, {2, 0, 0}, {1.5, 1, 0}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto imprint = block.polyline(block.bottom, row.points);
        auto recorder = block.recorder(block.cells.faces);
        recorder.imprints[block.bottom] = {imprint};
        reroute_boundary_imprints(block.model, recorder, 1e-10, linear);
        if (row.pieces.empty()) {
            EXPECT_TRUE(recorder.raw.empty());
            ASSERT_EQ(recorder.imprints.size(), 1u);
            EXPECT_EQ(recorder.imprints.at(block.bottom), std::vector{imprint});
            continue;
        }
        // The pieces are split into those expected in the raw list, whose order is checked, and
        // those left on the face, which are just counted.
        std::vector<EdgeKey> edges;
        std::size_t kept = 0;
        for (const auto& piece : row.pieces) {
            if (piece) {
                edges.push_back(*piece);
            } else {
                ++kept;
            }
        }
        ASSERT_EQ(recorder.raw.size(), edges.size());
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const auto* curve = recorder.raw[k].get_if<RawIntersection::EdgeCurve>();
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->edge, edges[k]);
            // All faces are in the first operand here, so the flag stays false.
            EXPECT_FALSE(curve->side);
            // Each piece runs from vertex to vertex along its edge.
            const auto edge = model::views::EdgeCore(block.model, curve->edge,
                                                     block.model.edges().get(curve->edge)->dart)
                                  .trimmed_curve();
            // The ends and the middle are tested against the trimmed edge, not its endless
            // carrier, so a piece that overshoots a vertex by more than the linear tolerance
            // fails.
            for (const double f : {0.0, 0.5, 1.0}) {
                const auto& c = curve->curve;
                const Point3 p = c.curve.point_at(c.interval.at(geometry::NormalizedParam{f}).value);
                EXPECT_TRUE(edge.contains(p, linear)) << f;
            }
        }
        if (kept == 0) {
            EXPECT_TRUE(recorder.imprints.empty());
        } else {
            ASSERT_EQ(recorder.imprints.size(), 1u);
            EXPECT_EQ(recorder.imprints.at(block.bottom).size(), kept);
        }
    }
}

// Rerouting works imprint by imprint: one face can lose an imprint and keep another, and
// tangential imprints are left alone even where they run along an edge.
TEST(RerouteBoundaryImprints, KeepsTheRestOfAFaceAndEveryTangentialImprint) {
    const BlockFixture block;
    // The bottom face is in the first operand; the front and left faces fall to the second.
    auto recorder = block.recorder({block.bottom});
    const auto along = block.straight(block.bottom, {0, 0, 0}, {2, 0, 0});
    const auto inside = block.straight(block.bottom, {0.5, 0.5, 0}, {1.5, 1.5, 0});
    // `along` and this one trace the same edge from its two faces, in opposite directions. Both
    // become raw curves of their own, as merging them is left to the network.
    const auto on_front = block.straight(block.front, {2, 0, 0}, {0, 0, 0});
    // Runs along the edge on the y axis, so it would be moved if it stood among the plain
    // imprints.
    const auto on_left = block.straight(block.left, {0, 0, 0}, {0, 2, 0});
    recorder.imprints[block.bottom] = {inside, along};
    recorder.imprints[block.front] = {on_front};
    recorder.tangential_imprints[block.left] = {on_left};
    reroute_boundary_imprints(block.model, recorder, tol, tol);

    ASSERT_EQ(recorder.imprints.size(), 1u);
    EXPECT_EQ(recorder.imprints.at(block.bottom), std::vector{inside});
    ASSERT_EQ(recorder.tangential_imprints.size(), 1u);
    EXPECT_EQ(recorder.tangential_imprints.at(block.left), std::vector{on_left});
    // Faces go in key-word order.
    std::vector<RawIntersection> expected = {RawIntersection::EdgeCurve{along.curve, block.along_x, false},
                                             RawIntersection::EdgeCurve{on_front.curve, block.along_x, true}};
    // Key values depend on how the block was built, so the expected order is settled from the keys
    // at run time.
    if (block.front.word() < block.bottom.word()) std::swap(expected[0], expected[1]);
    EXPECT_EQ(recorder.raw, expected);

    auto stale = block.recorder({});
    // No face has this key, so the lookup must end in an exception rather than skip the entry.
    stale.imprints[FaceKey{999, 1}] = {inside};
    EXPECT_THROW(reroute_boundary_imprints(block.model, stale, tol, tol), support::InternalFailure);
}

TEST(EventUseForCell, LocatesThePointOnEachKindOfCell) {
    const BlockFixture block;
    const auto vertex = block.cells.vertices.front();
    // The point is nowhere near the vertex, which shows that a vertex location ignores it and
    // carries no parameter.
    const auto on_vertex = event_use_for_cell(block.model, true, BooleanCell::of(vertex), {5, 5, 5});
    EXPECT_EQ(on_vertex, (IntersectionEventUse{EventLocation::vertex(), BooleanCell::of(vertex), true}));

    const auto on_edge = event_use_for_cell(block.model, false, BooleanCell::of(block.along_x), {1.5, 0, 0});
    // The expected parameter comes from the edge's own curve; evaluating the curve there must lead
    // back to the point, so the parameter is right and not merely consistent.
    const auto& curve = block.model.edges().get(block.along_x)->curve;
    EXPECT_EQ(on_edge.location, EventLocation::edge(curve.parameter_at({1.5, 0, 0})));
    EXPECT_NEAR(geometry::distance(curve.point_at(on_edge.location.get_if<EventLocation::Edge>()->t), {1.5, 0, 0}), 0,
                tol);

    const auto on_face = event_use_for_cell(block.model, false, BooleanCell::of(block.bottom), {0.5, 1.5, 0});
    const auto uv = block.uv(block.bottom, {0.5, 1.5, 0});
    EXPECT_EQ(on_face.location, EventLocation::face(uv.x, uv.y));

    // Edge and face locations need the cell's geometry, so an unknown key is an exception in both
    // cases.
    EXPECT_THROW((void)event_use_for_cell(block.model, false, BooleanCell::of(EdgeKey{999, 1}), {0, 0, 0}),
                 support::InternalFailure);
    EXPECT_THROW((void)event_use_for_cell(block.model, false, BooleanCell::of(FaceKey{999, 1}), {0, 0, 0}),
                 support::InternalFailure);
}

// A circle edge on the unit circle about the origin, a second one on top of
// it, and a straight edge from (0,0,5) to (1,0,5).
struct CurveEdges {
    // Declared first because the edges below are added to its model while the members are
    // initialised.
    fixtures::EditSession session;
    EdgeKey first = *edges::add_circle_edit(session.edit(), dim3::Frame::xyz(), 1.0);
    // The same frame and radius as the first, yet a separate edge with its own key, so overlaps
    // can be told apart by edge.
    EdgeKey second = *edges::add_circle_edit(session.edit(), dim3::Frame::xyz(), 1.0);
    EdgeKey line = *edges::add_edge_edit(session.edit(), {0, 0, 5}, {1, 0, 5}, segment({0, 0, 5}, {1, 0, 5}).curve);

    CellNames names() const {
        return {{BooleanCell::of(first), "c"}, {BooleanCell::of(second), "d"}, {BooleanCell::of(line), "l"}};
    }
};

// On a circle two end points fit two arcs, one each way round. The curve's middle decides which
// one the span's range on the edge must describe.
TEST(BuildIntersectionNetwork, FollowsACircleEdgeThroughTheCurvesMiddle) {
    CurveEdges edges;
    // The curve's angle c is the edge's c + pi/2.
    const dim3::Circle turned{{dim3::Frame::from_xy({0, 0, 0}, {0, 1, 0}, {-1, 0, 0})}, 1.0};
    struct Row {
        const char* name;
        dim3::TrimmedCurve curve;
        EdgeKey edge;
        double s0;
        double s1;
    };
    // The range starts at the edge parameter of the first end and goes on past pi or -pi as the
    // curve does. Backwards, c = -0.5 + 1.5 pi is the edge angle 2 pi - 0.5, taken as -0.5, and
    // the end follows at -0.5 - 1.5 pi. Across the jump, the start pi + 0.2 is taken as -pi + 0.2,
    // and the short way of 0.4 leads to -pi - 0.2.
    const std::vector<Row> rows = {
        {"three quarters forwards", {turned, {{-0.5}, {-0.5 + 1.5 * pi}}}, edges.first, pi / 2 - 0.5, 2 * pi - 0.5},
        {"three quarters backwards", {turned, {{-0.5 + 1.5 * pi}, {-0.5}}}, edges.first, -0.5, -0.5 - 1.5 * pi},
        {"across the angle jump", {turned, {{pi / 2 + 0.2}, {pi / 2 - 0.2}}}, edges.first, -pi + 0.2, -pi - 0.2},
        {"a straight edge", segment({0.25, 0, 5}, {0.75, 0, 5}), edges.line, 0.25, 0.75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ContactRecorder recorder;
        recorder.raw.emplace_back(RawIntersection::EdgeCurve{row.curve, row.edge, true});
        const auto built = build_intersection_network(edges.session.model(), recorder, tol);
        ASSERT_TRUE(built.has_value());
        ASSERT_EQ(built->network.spans.size(), 1u);
        const auto& span = built->network.spans[0];
        EXPECT_EQ(span.curve, row.curve);
        EXPECT_EQ(span.source, SpanSource::EdgeCurve);
        ASSERT_EQ(span.uses.size(), 1u);
        const auto& use = *span.uses[0].get_if<IntersectionSpanUse::Edge>();
        EXPECT_EQ(use.edge, row.edge);
        EXPECT_TRUE(use.side);
        EXPECT_NEAR(use.range.first, row.s0, 1e-12);
        EXPECT_NEAR(use.range.second, row.s1, 1e-12);
        // The end event holds the same unreduced parameter as the end of the range, so the two
        // agree even when it lies beyond one turn.
        const IntersectionEventUse end_use{EventLocation::edge(use.range.second), BooleanCell::of(row.edge), true};
        EXPECT_EQ(built->network.events.at(span.end).uses, std::vector{end_use});
        // The span has an edge use and no face use, so there is nothing to imprint.
        EXPECT_TRUE(built->span_imprints.empty());
    }
}

// An overlap brings two edges and a range on each, but no curve; the span's curve has to be made
// from the first edge.
TEST(BuildIntersectionNetwork, TakesAnOverlapAlongTheFirstEdgesCurve) {
    CurveEdges edges;
    const auto& model = edges.session.model();
    const double r = std::sqrt(0.5);
    struct Row {
        const char* name;
        RawIntersection::EdgeOverlap overlap;
        std::string expected;
    };
    // In the dump a quote marks uses of the second operand. When the second edge runs backwards,
    // its range is swapped while the span keeps the first edge's direction. The whole turn has
    // equal ends, so it gets one event, recorded at parameter 0 and not at 2 pi.
    const std::vector<Row> rows = {
        {"a quarter turn",
         {edges.first, edges.second, {0.0, pi / 2}, {0.0, pi / 2}},
         "e0 (1,0,0) | c@0 'd@0\n"
         "e1 (0,1,0) | c@1.5708 'd@1.5708\n"
         "s0 e0-e1 edge-curve | c[0,1.5708] 'd[0,1.5708]\n"},
        {"the second edge backwards",
         {edges.first, edges.second, {0.0, pi / 2}, {pi / 2, 0.0}},
         "e0 (1,0,0) | c@0 'd@1.5708\n"
         "e1 (0,1,0) | c@1.5708 'd@0\n"
         "s0 e0-e1 edge-curve | c[0,1.5708] 'd[1.5708,0]\n"},
        {"a whole turn, closed on one event",
         {edges.first, edges.second, {0.0, 2 * pi}, {0.0, 2 * pi}},
         "e0 (1,0,0) | c@0 'd@0\n"
         "s0 e0-e0 edge-curve | c[0,6.28319] 'd[0,6.28319]\n"},
        {"straight edges",
         {edges.line, edges.line, {0.25, 0.5}, {0.25, 0.5}},
         "e0 (0.25,0,5) | l@0.25 'l@0.25\n"
         "e1 (0.5,0,5) | l@0.5 'l@0.5\n"
         "s0 e0-e1 edge-curve | l[0.25,0.5] 'l[0.25,0.5]\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ContactRecorder recorder;
        recorder.raw.emplace_back(row.overlap);
        const auto built = build_intersection_network(model, recorder, tol);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(testing::dump(built->network, edges.names()), row.expected);
    }
    // The quarter turn's span runs through the arc's middle, not along the chord.
    ContactRecorder recorder;
    recorder.raw.emplace_back(rows[0].overlap);
    const auto built = build_intersection_network(model, recorder, tol);
    ASSERT_TRUE(built.has_value());
    const auto& curve = built->network.spans.at(0).curve;
    const Point3 middle = curve.curve.point_at(curve.interval.at(geometry::NormalizedParam{0.5}).value);
    // The arc's middle is at 45 degrees, (0.7071, 0.7071, 0). The middle of the chord would be
    // (0.5, 0.5, 0).
    EXPECT_NEAR(geometry::distance(middle, {r, r, 0}), 0.0, 1e-12);

    // A curve along the same arc, as an edge lying in a face finds it,
    // merges with the overlap.
    const dim3::TrimmedCurve arc{dim3::Circle{{dim3::Frame::xyz()}, 1.0}, {{0.0}, {pi / 2}}};
    recorder.raw.emplace_back(RawIntersection::EdgeCurve{arc, edges.second, true});
    const auto merged = build_intersection_network(model, recorder, tol);
    ASSERT_TRUE(merged.has_value());
    // The recorder still holds the overlap, so two records go in. Without merging there would be a
    // second span over the same arc.
    EXPECT_EQ(merged->network.spans.size(), 1u);
    EXPECT_EQ(merged->network.events.size(), 2u);
}

// The recording order shows in the numbering: events and spans from raw entries come first, then
// those of imprints, then those of tangential imprints.
TEST(BuildIntersectionNetwork, RecordsRawIntersectionsThenImprintsThenTangentialImprints) {
    const BlockFixture block;
    // Bottom and left are in the first operand. The front face is in the second, so its uses carry
    // the quote in the dump.
    auto recorder = block.recorder({block.bottom, block.left});
    const auto along = segment({0, 0, 0}, {2, 0, 0});
    // Runs against `along`, so it can join that span only with its pcurve turned round.
    const auto on_front = block.straight(block.front, {2, 0, 0}, {0, 0, 0});
    const auto on_bottom = block.straight(block.bottom, {0, 0, 0}, {2, 0, 0});
    const auto inside = block.straight(block.bottom, {0.5, 0.5, 0}, {1.5, 1.5, 0});
    const auto on_left = block.straight(block.left, {0, 0, 0}, {0, 0, 2});
    const auto vertex = block.vertex_at({0, 0, 0});
    // The coincident pair appears twice and must give one region, r0. The point at (0,0,0) falls
    // on the start of the edge curve, so it adds the vertex and the y edge to e0 and makes no new
    // event.
    recorder.raw = {
        RawIntersection::CoincidentFaces{block.bottom, block.front},
        RawIntersection::EdgeCurve{along, block.along_x, false},
        RawIntersection::Point{{1, 0, 0}, BooleanCell::of(block.bottom), BooleanCell::of(block.front), false},
        RawIntersection::CoincidentFaces{block.bottom, block.front},
        RawIntersection::Point{{0, 0, 0}, BooleanCell::of(vertex), BooleanCell::of(block.along_y), true},
    };
    recorder.imprints[block.front] = {on_front};
    recorder.imprints[block.bottom] = {inside};
    recorder.tangential_imprints[block.bottom] = {on_bottom};
    recorder.tangential_imprints[block.left] = {on_left};
    const auto built = build_intersection_network(block.model, recorder, tol);
    ASSERT_TRUE(built.has_value());
    auto names = block.names();
    // The fixture's names cover faces and edges only, and the dump needs a label for this vertex
    // too.
    names.emplace_back(BooleanCell::of(vertex), "v");
    // The raw edge curve takes the imprint on the front and the tangential
    // imprint on the bottom; its events turn tangential with them.
    EXPECT_EQ(testing::dump(built->network, names),
              "e0 (0,0,0) tangential | x@0 v 'y@1 'front@(0,0) bottom@(0,0) left@(2,0)\n"
              "e1 (2,0,0) tangential | x@1 'front@(2,0) bottom@(2,0)\n"
              "e2 (1,0,0) | bottom@(1,0) 'front@(1,0)\n"
              "e3 (0.5,0.5,0) | bottom@(0.5,0.5)\n"
              "e4 (1.5,1.5,0) | bottom@(1.5,1.5)\n"
              "e5 (0,0,2) tangential | left@(2,2)\n"
              "s0 e0-e1 edge-curve | x[0,1] 'front(0,0)>(2,0) bottom(0,0)>(2,0)\n"
              "s1 e3-e4 imprint | bottom(0.5,0.5)>(1.5,1.5)\n"
              "s2 e0-e5 tangential | left(2,0)>(2,2)\n"
              "r0 bottom/front |\n");

    // Every face use of a span that is not tangential, spans in order.
    const auto& imprints = built->span_imprints;
    // The left face is absent because its one span, s2, is tangential.
    ASSERT_EQ(imprints.size(), 2u);
    const auto& front = imprints.at(block.front);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(front[0].span, IntersectionSpanId{0});
    EXPECT_TRUE(front[0].side);
    EXPECT_TRUE(front[0].refinement.empty());
    // The imprint takes the span's curve, which came from the raw edge curve, and not the one
    // recorded on the front face. The pcurve is reversed so that both run from (0,0,0) to (2,0,0).
    EXPECT_EQ(front[0].face_imprint.curve, along);
    EXPECT_EQ(front[0].face_imprint.pcurve, on_front.pcurve.reversed());
    const auto& bottom = imprints.at(block.bottom);
    ASSERT_EQ(bottom.size(), 2u);
    // This use came in as a tangential imprint, but it joined s0, whose source is the edge curve,
    // so it is listed with the others.
    EXPECT_EQ(bottom[0].span, IntersectionSpanId{0});
    EXPECT_FALSE(bottom[0].side);
    EXPECT_EQ(bottom[0].face_imprint, (FaceImprint{along, on_bottom.pcurve}));
    // The inside imprint met no earlier span, so it became s1 and keeps its curve and pcurve as
    // recorded.
    EXPECT_EQ(bottom[1].span, IntersectionSpanId{1});
    EXPECT_EQ(bottom[1].face_imprint, inside);
}

}  // namespace
}  // namespace vorel::builders::boolean
