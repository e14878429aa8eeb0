#include "builders/faces/imprint_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "builders/faces/imprint_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::faces {
namespace {

using fixtures::arc_imprint;
using fixtures::flat_imprint;
using geometry::Point2;
using geometry::Point3;

constexpr double pi = std::numbers::pi;

// The graph of `imprints` cut at their crossings.
FaceImprintGraph graph_of(const std::vector<FaceImprint>& imprints) {
    const auto parameters = imprint_split_parameters(imprints);
    EXPECT_TRUE(parameters.has_value());
    const auto graph = build_imprint_graph(imprints, *parameters);
    EXPECT_TRUE(graph.has_value());
    return *graph;
}

void expect_lists_near(const std::vector<std::vector<double>>& actual,
                       const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "imprint " << i;
        for (std::size_t k = 0; k < actual[i].size(); ++k) EXPECT_NEAR(actual[i][k], expected[i][k], 1e-9);
    }
}

// Asked for a pair the other way round after its search, the store gives
// the same hits with the sides swapped: a point's parameters on each
// pcurve, an overlap's ranges on each, where the pcurves' own geometry puts
// them (a crossing at 1/4 of the line and 1/2 of the arc; the stretch
// [1, 2] shared by two lines, at [1/2, 1] and [0, 1/2]).
TEST(ImprintPairHits, GivesAPairTheOtherWayRoundWithItsSidesSwapped) {
    const std::vector<FaceImprint> crossing{flat_imprint({2, -1}, {2, 3}), arc_imprint(2, 1, 1, -pi, 0.0)};
    const std::vector<FaceImprint> overlapping{flat_imprint({0, 0}, {2, 0}), flat_imprint({1, 0}, {3, 0})};
    for (const auto* imprints : {&crossing, &overlapping}) {
        ImprintPairHits store(*imprints);
        const auto forward = store.of(0, 1);
        ASSERT_TRUE(forward.has_value());
        const auto backward = store.of(1, 0);
        ASSERT_TRUE(backward.has_value());
        ASSERT_EQ((*forward)->intersections.size(), 1U);
        ASSERT_EQ((*backward)->intersections.size(), 1U);
        const auto& ahead = (*forward)->intersections.front();
        const auto& back = (*backward)->intersections.front();
        if (const auto* point = ahead.get_if<geometry::dim2::intersections::CurveIntersection2::Point>()) {
            const auto* other = back.get_if<geometry::dim2::intersections::CurveIntersection2::Point>();
            ASSERT_NE(other, nullptr);
            EXPECT_NEAR(point->t_a, 0.25, 1e-9);
            EXPECT_NEAR(point->t_b, 0.5, 1e-9);
            EXPECT_EQ(other->t_a, point->t_b);
            EXPECT_EQ(other->t_b, point->t_a);
            EXPECT_NEAR(other->point.x, 2.0, 1e-9);
            EXPECT_NEAR(other->point.y, 0.0, 1e-9);
        } else {
            const auto* overlap = ahead.get_if<geometry::dim2::intersections::CurveIntersection2::Overlap>();
            const auto* other = back.get_if<geometry::dim2::intersections::CurveIntersection2::Overlap>();
            ASSERT_NE(overlap, nullptr);
            ASSERT_NE(other, nullptr);
            EXPECT_NEAR(std::min(overlap->range_a.start, overlap->range_a.end), 0.5, 1e-9);
            EXPECT_NEAR(std::max(overlap->range_b.start, overlap->range_b.end), 0.5, 1e-9);
            EXPECT_EQ(other->range_a, overlap->range_b);
            EXPECT_EQ(other->range_b, overlap->range_a);
        }
    }
}

TEST(ImprintSplitParameters, CutsEachImprintAtItsCrossingsOnce) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        std::vector<std::vector<double>> parameters;
    };
    const Row rows[] = {
        {"crossing once in the middle",
         {flat_imprint({0, 1}, {4, 3}), flat_imprint({0, 3}, {4, 1})},
         {{0.0, 0.5, 1.0}, {0.0, 0.5, 1.0}}},
        {"an end on the other's middle",
         {flat_imprint({0, 0}, {4, 0}), flat_imprint({1, 2}, {1, 0})},
         {{0.0, 0.25, 1.0}, {0.0, 1.0}}},
        {"meeting end to end", {flat_imprint({0, 0}, {1, 0}), flat_imprint({1, 0}, {1, 1})}, {{0.0, 1.0}, {0.0, 1.0}}},
        {"overlapping in part",
         {flat_imprint({0, 0}, {2, 0}), flat_imprint({1, 0}, {3, 0})},
         {{0.0, 0.5, 1.0}, {0.0, 0.5, 1.0}}},
        {"far apart", {flat_imprint({0, 0}, {1, 0}), flat_imprint({5, 5}, {6, 6})}, {{0.0, 1.0}, {0.0, 1.0}}},
        {"an arc across a line",
         {flat_imprint({0, 2}, {4, 2}), arc_imprint(2, 2, 1, -0.5 * pi, 0.5 * pi)},
         {{0.0, 0.75, 1.0}, {0.0, 0.5, 1.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parameters = imprint_split_parameters(row.imprints);
        ASSERT_TRUE(parameters.has_value());
        expect_lists_near(*parameters, row.parameters);
    }
}

// A line from (0, 0) to (1, 0) and the arc from (0, 0) of the circle that
// dips `dip` below it and crosses it again `gap` along: two sections that
// share an end and run on within `dip` of each other to their crossing.
std::vector<FaceImprint> crossing_beside_a_shared_end(double gap, double dip) {
    const double radius = (0.25 * gap * gap + dip * dip) / (2.0 * dip);
    const double cx = 0.5 * gap;
    const double cy = radius - dip;
    return {flat_imprint({0, 0}, {1, 0}), arc_imprint(cx, cy, radius, std::atan2(-cy, -cx), -0.25 * pi)};
}

TEST(ImprintSplitParameters, TakesACrossingBesideASharedEndAsThatEndOnlyWithinTheJoin) {
    struct Row {
        const char* name;
        double gap;
        double dip;
        double join;
        bool crossing_kept;
    };
    const Row rows[] = {
        {"within a join of 1e-8", 1e-5, 2.5e-9, 1e-8, false},
        {"past 1e-7 without a join", 1e-5, 2.5e-9, imprint_tolerance, true},
        {"dipping deeper than the join", 1e-4, 2.5e-7, 1e-8, true},
        {"beyond the join's square root", 3e-4, 2.5e-9, 1e-8, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto imprints = crossing_beside_a_shared_end(row.gap, row.dip);
        ASSERT_LT(geometry::distance(imprints[1].pcurve.point_at(0.0), Point2{0, 0}), 1e-12);
        const auto parameters = imprint_split_parameters(imprints, row.join);
        ASSERT_TRUE(parameters.has_value());
        if (row.crossing_kept) {
            ASSERT_EQ((*parameters)[0].size(), 3u);
            EXPECT_NEAR((*parameters)[0][1], row.gap, 1e-9);
            EXPECT_EQ((*parameters)[1].size(), 3u);
        } else {
            expect_lists_near(*parameters, {{0.0, 1.0}, {0.0, 1.0}});
        }
    }
}

TEST(ImprintGraph, TwoImprintsCrossingOnceGiveFourPiecesAtOneNode) {
    const auto graph = graph_of({flat_imprint({0, 1}, {4, 3}), flat_imprint({0, 3}, {4, 1})});
    ASSERT_EQ(graph.pieces.size(), 4u);
    ASSERT_EQ(graph.nodes.size(), 5u);
    // The node made at the first piece's end is the crossing, and every piece
    // has it as one end.
    const std::size_t crossing = graph.pieces[0].b;
    EXPECT_LT(geometry::distance(graph.nodes[crossing], Point2{2, 2}), 1e-9);
    for (const auto& piece : graph.pieces) EXPECT_TRUE(piece.a == crossing || piece.b == crossing);
    EXPECT_EQ(graph.pieces[0].imprint, 0u);
    EXPECT_EQ(graph.pieces[3].imprint, 1u);
    EXPECT_NEAR(graph.pieces[1].t0, 0.5, 1e-9);
    EXPECT_EQ(graph.pieces[1].t1, 1.0);
}

TEST(ImprintGraph, LeavesOutPiecesThatAnEarlierPieceCovers) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        // (imprint, node a, node b) of every piece kept.
        std::vector<std::array<std::size_t, 3>> pieces;
        std::size_t nodes;
    };
    const Row rows[] = {
        {"the same imprint twice", {flat_imprint({0, 2}, {4, 2}), flat_imprint({0, 2}, {4, 2})}, {{0, 0, 1}}, 2},
        {"the same imprint run backwards",
         {flat_imprint({0, 2}, {4, 2}), flat_imprint({4, 2}, {0, 2})},
         {{0, 0, 1}},
         2},
        {"an overlap in part keeps the pieces beyond it",
         {flat_imprint({0, 0}, {2, 0}), flat_imprint({1, 0}, {3, 0})},
         {{0, 0, 1}, {0, 1, 2}, {1, 2, 3}},
         4},
        {"a lens keeps both sides",
         {flat_imprint({1, 2}, {3, 2}), arc_imprint(2, 2, 1, 0.0, pi)},
         {{0, 0, 1}, {1, 1, 0}},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto graph = graph_of(row.imprints);
        EXPECT_EQ(graph.nodes.size(), row.nodes);
        ASSERT_EQ(graph.pieces.size(), row.pieces.size());
        for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
            EXPECT_EQ(graph.pieces[p].imprint, row.pieces[p][0]);
            EXPECT_EQ(graph.pieces[p].a, row.pieces[p][1]);
            EXPECT_EQ(graph.pieces[p].b, row.pieces[p][2]);
        }
    }
}

TEST(ImprintGraph, SkipsPiecesWithoutLengthOrWithOneNode) {
    const std::vector<FaceImprint> imprints = {flat_imprint({0, 0}, {0.1, 0}), flat_imprint({0, 1}, {0.1, 1})};
    // From 0.5: a step of 5e-9 (5e-10 in the plane, one node), then one of
    // 1e-10 (no length), then the rest. The second imprint shrinks onto one
    // node over its last 5e-9.
    const std::vector<std::vector<double>> parameters = {{0.0, 0.5, 0.5 + 5e-9, 0.5 + 5e-9 + 1e-10, 1.0},
                                                         {0.0, 0.5, 1.0 - 5e-9, 1.0}};
    const auto graph = build_imprint_graph(imprints, parameters);
    ASSERT_TRUE(graph.has_value());
    ASSERT_EQ(graph->pieces.size(), 4u);
    EXPECT_EQ(graph->nodes.size(), 6u);
    // The pieces still meet and reach the imprints' ends: what shrank onto
    // a node joins the piece beside it.
    EXPECT_EQ(graph->pieces[0].t1, 0.5);
    EXPECT_EQ(graph->pieces[1].t0, 0.5);
    EXPECT_EQ(graph->pieces[1].t1, 1.0);
    EXPECT_EQ(graph->pieces[0].b, graph->pieces[1].a);
    EXPECT_EQ(graph->pieces[3].t0, 0.5);
    EXPECT_EQ(graph->pieces[3].t1, 1.0);
    EXPECT_EQ(graph->pieces[2].b, graph->pieces[3].a);
}

// Ends within 1e-9 share the first node made, however the plane is divided
// for the search: across a micrometre boundary, and between two nodes.
TEST(ImprintGraph, EndsWithin1e9ShareTheFirstNodeMade) {
    const std::vector<FaceImprint> imprints = {
        flat_imprint({1e-6 - 5e-10, 0}, {2, 0}),  // nodes 0 and 1
        flat_imprint({1e-6 + 4e-10, 0}, {2, 3}),  // node 0, 9e-10 away; node 2
        flat_imprint({2, 3 + 1.6e-9}, {5, 5}),    // 1.6e-9 from node 2: nodes 3 and 4
        flat_imprint({2, 3 + 0.8e-9}, {7, 7}),    // within 1e-9 of nodes 2 and 3: node 2; node 5
    };
    const std::vector<std::vector<double>> parameters(imprints.size(), std::vector<double>{0.0, 1.0});
    const auto graph = build_imprint_graph(imprints, parameters);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->nodes.size(), 6u);
    const std::vector<std::pair<std::size_t, std::size_t>> ends = {{0, 1}, {0, 2}, {3, 4}, {2, 5}};
    ASSERT_EQ(graph->pieces.size(), ends.size());
    for (std::size_t p = 0; p < ends.size(); ++p) {
        EXPECT_EQ(graph->pieces[p].a, ends[p].first) << "piece " << p;
        EXPECT_EQ(graph->pieces[p].b, ends[p].second) << "piece " << p;
    }
}

// A sphere's meridians cut at its poles: their ends on one pole, at
// different u, are the one point the row collapses to, so the two halves of
// a circle through both poles close a loop of two nodes. Off the rows, ends
// as far apart stay apart.
TEST(ImprintGraph, EndsOnACollapsedRowShareOneNode) {
    const CollapsedRows rows{{}, {-pi / 2, pi / 2}};
    const std::vector<FaceImprint> meridians = {
        flat_imprint({pi / 2, pi / 2}, {pi / 2, -pi / 2 - 5e-10}),
        flat_imprint({3 * pi / 2, -pi / 2 + 5e-10}, {3 * pi / 2, pi / 2}),
    };
    const std::vector<std::vector<double>> parameters(meridians.size(), std::vector<double>{0.0, 1.0});
    const auto graph = build_imprint_graph(meridians, parameters, rows);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->nodes.size(), 2u);
    ASSERT_EQ(graph->pieces.size(), 2u);
    EXPECT_EQ(graph->pieces[0].a, graph->pieces[1].b);
    EXPECT_EQ(graph->pieces[0].b, graph->pieces[1].a);

    const auto apart = build_imprint_graph(meridians, parameters);
    ASSERT_TRUE(apart.has_value());
    EXPECT_EQ(apart->nodes.size(), 4u);
    // A row in u joins ends along it the same way; 2e-9 off it is off.
    const CollapsedRows u_row{{0.0}, {}};
    const std::vector<FaceImprint> fans = {flat_imprint({0.0, 1}, {1, 1}), flat_imprint({1, 2}, {-2e-9, 3}),
                                           flat_imprint({1e-10, 5}, {1, 4})};
    const std::vector<std::vector<double>> whole(fans.size(), std::vector<double>{0.0, 1.0});
    const auto fanned = build_imprint_graph(fans, whole, u_row);
    ASSERT_TRUE(fanned.has_value());
    EXPECT_EQ(fanned->nodes.size(), 5u);
    ASSERT_EQ(fanned->pieces.size(), 3u);
    EXPECT_EQ(fanned->pieces[2].a, fanned->pieces[0].a);
    EXPECT_NE(fanned->pieces[1].b, fanned->pieces[0].a);
}

// Which imprints close: those whose ends meet, and those that leave a
// collapsed row and come back to the same row anywhere along it.
TEST(CollapsedRows, ClosesLoopsThroughARowPoint) {
    const CollapsedRows rows{{}, {-pi / 2, pi / 2}};
    struct Row {
        const char* name;
        FaceImprint imprint;
        bool closes;
    };
    const Row cases[] = {
        {"from the north row back to it", flat_imprint({2 * pi, pi / 2}, {pi, pi / 2 - 5e-10}), true},
        {"from pole to pole", flat_imprint({pi / 2, pi / 2}, {pi / 2, -pi / 2}), false},
        {"a whole circle off the rows", arc_imprint(1, 0, 0.5, 0, 2 * pi), true},
        {"an open chord off the rows", flat_imprint({1, 0}, {2, 0.5}), false},
        {"2e-9 short of the row", flat_imprint({2 * pi, pi / 2}, {pi, pi / 2 - 2e-9}), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rows.closes(row.imprint), row.closes);
    }
}

// Two imprints that end at one point in space, on a collapsed row at v = 2
// and 1.6e-9 apart along it in the chart, and cross 4e-10 short of both
// ends in parameter, 1.6e-9 off the row (as two sections do beside a
// ball's pole where a block's edge pierces it). The crossing is those ends:
// each imprint is cut at 0 and 1 alone, so the pieces still reach the row
// and meet on its one node. Kept in place of the end 1, the crossing ended
// the piece off the row, on a node of its own.
TEST(ImprintSplitParameters, ACrossingJustShortOfEndsMeetingOnlyInSpaceIsThoseEnds) {
    const auto line = [](Point3 a, Point3 b, Point2 p, Point2 q) {
        return FaceImprint{fixtures::segment3(a, b), fixtures::segment2(p, q)};
    };
    const FaceImprint up = line({0, -2, 0}, {0, 2, 0}, {0, -2}, {0, 2});
    const FaceImprint away = line({0, 2, 0}, {-4, -2, 0}, {1.6e-9, 2}, {-4, -2});
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        // Whether the second imprint ends on the row (else starts there).
        bool ends_on_row;
    };
    const Row rows[] = {
        {"the second starting where the first ends", {up, away}, false},
        {"both ending there", {up, away.reversed()}, true},
    };
    const CollapsedRows row{{}, {2.0}};
    for (const auto& row_case : rows) {
        SCOPED_TRACE(row_case.name);
        const auto parameters = imprint_split_parameters(row_case.imprints);
        ASSERT_TRUE(parameters.has_value());
        const std::vector<std::vector<double>> ends{{0.0, 1.0}, {0.0, 1.0}};
        EXPECT_EQ(*parameters, ends);
        const auto graph = build_imprint_graph(row_case.imprints, *parameters, row);
        ASSERT_TRUE(graph.has_value());
        EXPECT_EQ(graph->nodes.size(), 3u);
        ASSERT_EQ(graph->pieces.size(), 2u);
        const auto& second = graph->pieces[1];
        EXPECT_EQ(graph->pieces[0].b, row_case.ends_on_row ? second.b : second.a);
        EXPECT_EQ(graph->pieces[0].t1, 1.0);
    }
}

// The rows that the surface kinds collapse: a sphere's poles, none on a
// cylinder.
TEST(CollapsedRows, OfASurfaceAreItsDegenerateRows) {
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0};
    const auto poles = CollapsedRows::of(sphere);
    EXPECT_TRUE(poles.u.empty());
    ASSERT_EQ(poles.v.size(), 2u);
    EXPECT_NEAR(std::min(poles.v[0], poles.v[1]), -pi / 2, 1e-15);
    EXPECT_NEAR(std::max(poles.v[0], poles.v[1]), pi / 2, 1e-15);
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 2.0};
    const auto none = CollapsedRows::of(cylinder);
    EXPECT_TRUE(none.u.empty() && none.v.empty());
}

}  // namespace
}  // namespace vorel::builders::faces
