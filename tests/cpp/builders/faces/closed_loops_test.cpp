/*
 * Checks the splitting of a face along closed loops drawn inside it: the face gets a hole, and the
 * region within the loop becomes a new cap face. The first tests take the steps by hand:
 * add_section_loop lays one loop for the hole and one, from the reversed imprints, for the cap,
 * then finish_closed_imprint_split sews them and sorts out the boundaries. sew_section_loops is
 * also called directly to provoke its errors. The table tests go through add_closed_imprint_loops,
 * which finds the loops itself in a graph of nodes and imprint pieces.
 */
#include "builders/faces/closed_loops.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <unordered_set>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/scaffold.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "model/views/cell_lookup.h"
#include "topology/edit/edit_event.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::circle_imprint;
using fixtures::flat_imprint;
using topology::Dart;
using topology::Dim;

constexpr double tau = 2.0 * std::numbers::pi;

// The square (0, 0) to (4, 4) on z = 0, committed.
struct Square {
    // The key stays usable when the model is moved into an EditSession: the tests move the model
    // out and go on using the key.
    model::Model model;
    topology::FaceKey face;
};

// Builds the square in a session of its own, so that a test starts from a committed model and can
// read its cell counts as additions to 4 vertices, 4 edges and 1 face.
Square square() {
    EditSession session;
    const auto face = builders::faces::fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    session.commit_and_expect_cells({4, 4, 1, 1});
    return {std::move(session.model()), face};
}

// The number of darts of the cycle through `seed` along alpha_0 and alpha_1.
std::size_t cycle_length(const model::Model& model, Dart seed) {
    const auto& map = model.topology();
    std::size_t count = 0;
    Dart dart = seed;
    // A step crosses one edge and turns into the next, which covers two darts. Counting before the
    // comparison gives 2 for a loop of a single closed edge, where the first step already returns
    // to the seed. The bound of 1000 ends the walk if the links do not lead back to the seed.
    do {
        dart = map.alpha(Dim::One, map.alpha(Dim::Zero, dart));
        count += 2;
    } while (dart != seed && count < 1000);
    return count;
}

TEST(ClosedImprintSplit, OneClosedImprintMakesAHoleAndACap) {
    auto fixture = square();
    EditSession session(std::move(fixture.model));
    const std::vector<FaceImprint> loop = {circle_imprint(2, 2, 1)};
    // The cap follows the same circle the other way round, as two faces on either side of an edge
    // must for their darts to be sewn.
    const auto reverse = reversed_imprint_loop(loop);
    auto attr = *session.model().faces().get(fixture.face);
    const auto hole = add_section_loop(session.edit(), fixture.face, attr.surface, loop);
    const auto cap = add_section_loop(session.edit(), fixture.face, attr.surface, reverse);
    EXPECT_EQ(cycle_length(session.model(), hole.seed), 2u);
    EXPECT_EQ(cycle_length(session.model(), cap.seed), 2u);
    const auto split = finish_closed_imprint_split(session.edit(), fixture.face, attr, hole, cap);
    ASSERT_TRUE(split.has_value());
    ASSERT_EQ(split->sections.size(), 1u);
    const auto& model = session.model();
    const auto edge = split->sections[0].edge;
    // The lone closed edge has no vertex and owns its own 0-cell.
    EXPECT_FALSE(model::views::vertex_at(model, hole.seed).has_value());
    const auto face_attr = *model.faces().get(fixture.face);
    ASSERT_EQ(face_attr.inner_vec(), std::vector<Dart>{hole.seed});
    const auto cap_attr = *model.faces().get(split->new_face);
    EXPECT_EQ(cap_attr.outer_unchecked(), cap.seed);
    EXPECT_TRUE(cap_attr.inner_vec().empty());
    ASSERT_NE(cap_attr.boundary.loop_list(), nullptr);
    EXPECT_EQ(cap_attr.boundary.loop_list()->size(), 1u);
    // Both loops run along the one edge, from either side.
    EXPECT_EQ(model::views::edge_at(model, hole.seed), edge);
    EXPECT_EQ(model::views::edge_at(model, cap.seed), edge);
    // The loops run in opposite directions, so the start of the hole's edge lies against the end
    // of the cap's, which is alpha_0 of the cap's seed.
    EXPECT_EQ(model.topology().alpha(Dim::Two, hole.seed), model.topology().alpha(Dim::Zero, cap.seed));
    // The square's {4, 4, 1, 1} gains one 0-cell on the circle, two edges (the circle and the cut
    // that ties the hole to the rest) and one face. Vertices minus edges plus faces stays 1: 4 - 4
    // + 1 before, 5 - 6 + 2 now.
    session.commit_and_expect_cells({5, 6, 2, 1});
}

// A face that already has holes: the cap of a new island takes the hole it
// encloses, with its cut, and leaves the face the hole beside it.
TEST(ClosedImprintSplit, ACapTakesTheHolesItEnclosesAndNoOther) {
    auto fixture = square();
    EditSession session(std::move(fixture.model));
    const auto cut_island = [&](const FaceImprint& circle) {
        const std::vector<FaceImprint> loop = {circle.clone()};
        // Read anew for each island, because the previous cut changed the face's holes and an
        // older copy would lack them.
        auto attr = *session.model().faces().get(fixture.face);
        const auto hole = add_section_loop(session.edit(), fixture.face, attr.surface, loop);
        const auto cap = add_section_loop(session.edit(), fixture.face, attr.surface, reversed_imprint_loop(loop));
        auto split = finish_closed_imprint_split(session.edit(), fixture.face, attr, hole, cap);
        // ASSERT_TRUE needs a function that returns void, so a failure is recorded here and a
        // default key returned for the island.
        EXPECT_TRUE(split.has_value());
        return std::pair{hole.seed, split ? split->new_face : topology::FaceKey{}};
    };
    // The order matters: the two small circles must already be holes when the third is cut. The
    // centre (1, 1) is about 0.28 from (1.2, 1.2), and 0.28 + 0.3 is below 0.9, so the first
    // circle is enclosed. The centre (3, 3) is about 2.55 away, and 2.55 - 0.3 is above 0.9, so
    // the second lies outside.
    const auto [inside_hole, inside_island] = cut_island(circle_imprint(1, 1, 0.3));
    const auto [beside_hole, beside_island] = cut_island(circle_imprint(3, 3, 0.3));
    const auto [around_hole, around_island] = cut_island(circle_imprint(1.2, 1.2, 0.9));
    const auto& model = session.model();
    EXPECT_EQ(model.faces().get(around_island)->inner_vec(), std::vector<Dart>{inside_hole});
    auto kept = model.faces().get(fixture.face)->inner_vec();
    // The test fixes which holes stay, not their order, so both lists are sorted before they are
    // compared.
    std::ranges::sort(kept);
    std::vector<Dart> expected = {beside_hole, around_hole};
    std::ranges::sort(expected);
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(model.faces().get(inside_island)->inner_vec().empty());
    EXPECT_TRUE(model.faces().get(beside_island)->inner_vec().empty());
    // Per island one vertex, its closed edge and the cut to its hole.
    session.commit_and_expect_cells({7, 10, 4, 1});
}

TEST(ClosedImprintSplit, SewingNeedsAPartnerForEveryEdge) {
    auto fixture = square();
    EditSession session(std::move(fixture.model));
    const auto& surface = session.model().faces().get(fixture.face)->surface;
    const std::vector<FaceImprint> loop = {flat_imprint({1, 1}, {3, 1}), flat_imprint({3, 1}, {2, 3}),
                                           flat_imprint({2, 3}, {1, 1})};
    const auto hole = add_section_loop(session.edit(), fixture.face, surface, loop);
    // The partner loop runs the same way: no edge of it faces any edge of A.
    const auto same = add_section_loop(session.edit(), fixture.face, surface, loop);
    const auto sewn = sew_section_loops(session.edit(), fixture.face, hole.edges, same);
    ASSERT_FALSE(sewn.has_value());
    // The error carries the face and the dart of the first edge in the loop, where the search for
    // a partner already fails.
    EXPECT_EQ(sewn.error(), (FaceImprintSplitError::MissingPcurve{fixture.face, hole.edges[0].dart}));
    // Nothing was sewn.
    for (const auto& edge : hole.edges) EXPECT_EQ(session.model().topology().alpha(Dim::Two, edge.dart), edge.dart);
}

TEST(ClosedImprintSplit, ARefusedSewIsReportedWithTheFace) {
    auto fixture = square();
    EditSession session(std::move(fixture.model));
    const auto& surface = session.model().faces().get(fixture.face)->surface;
    // There and back along one segment: two edges are enough to sew, and the loop need not enclose
    // an area.
    const std::vector<FaceImprint> loop = {flat_imprint({1, 1}, {3, 1}), flat_imprint({3, 1}, {1, 1})};
    const auto hole = add_section_loop(session.edit(), fixture.face, surface, loop);
    const auto cap = add_section_loop(session.edit(), fixture.face, surface, reversed_imprint_loop(loop));
    // A dart already sewn in dimension 2 cannot be sewn again.
    const auto partner = session.model().topology().alpha(Dim::Zero, cap.edges[1].dart);
    // The stray dart takes the dimension 2 link at the far end of a cap edge, where a hole edge
    // would be sewn. The cap still runs opposite to the hole, so partners exist and the failure
    // has to come from the sew, not from the search.
    const Dart stray = session.edit().add_dart();
    ASSERT_TRUE(session.edit().link(Dim::Two, partner, stray).has_value());
    const auto sewn = sew_section_loops(session.edit(), fixture.face, hole.edges, cap);
    ASSERT_FALSE(sewn.has_value());
    EXPECT_TRUE(sewn.error().is<FaceImprintSplitError::SewFailed>());
    EXPECT_EQ(sewn.error().get_if<FaceImprintSplitError::SewFailed>()->face, fixture.face);
}

TEST(ClosedImprintSplit, AClosedFaceKeepsOnlyTheHole) {
    EditSession session;
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::from_xz({0, 0, 0}, geometry::Vector3{1, 0, 0},
                                                                       geometry::Vector3{0, 0, 1}),
                                        2.0};
    const geometry::dim3::Surface surface{sphere};
    const auto cell = scaffold::add_closed_face_cell(session.edit(), surface);
    ASSERT_TRUE(cell.has_value());
    // The face needs the seed of the scaffold cell, and the cell needs the key of the face that
    // will own it. This fixes the order: cell, face, then own.
    const auto face = session.edit().add_face_with_origin(topology::FaceAttr::closed(surface, cell->seed),
                                                          topology::edit::EditOrigin::fresh());
    cell->own(session.edit(), face);
    // The circle of latitude 0.5, once around.
    const double v = 0.5;
    // On the sphere of radius 2, latitude 0.5 lies at height 2 sin 0.5, about 0.96, on a circle of
    // radius 2 cos 0.5, about 1.76. The circle in space and the segment at v = 0.5 in the chart
    // have to describe the same curve, with u going once from 0 to tau.
    const auto frame = geometry::dim3::Frame::from_xz({0, 0, 2.0 * std::sin(v)}, geometry::Vector3{1, 0, 0},
                                                      geometry::Vector3{0, 0, 1});
    const std::vector<FaceImprint> loop = {
        {{geometry::dim3::Circle{geometry::dim3::Plane{frame}, 2.0 * std::cos(v)}, {{0.0}, {tau}}},
         fixtures::segment2({0.0, v}, {tau, v})}};
    auto attr = *session.model().faces().get(face);
    const auto hole = add_section_loop(session.edit(), face, surface, loop);
    const auto cap = add_section_loop(session.edit(), face, surface, reversed_imprint_loop(loop));
    const auto split = finish_closed_imprint_split(session.edit(), face, attr, hole, cap);
    ASSERT_TRUE(split.has_value());
    const auto* loops = session.model().faces().get(face)->boundary.loop_list();
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->size(), 1u);
    // The hole is stored as an inner loop even though this face has no outer one.
    EXPECT_EQ((*loops)[0], topology::LoopDefinition::inner(hole.seed));
    EXPECT_EQ(session.model().faces().size(), 2u);
    // 3 - 3 + 2 is 2, the value for a sphere, where the square's tests give 1.
    session.commit_and_expect_cells({3, 3, 2, 1});
}

// The arc of `circle` between the fractions a and b of its turn.
FaceImprint arc(const FaceImprint& circle, double a, double b) { return circle.trimmed(a, b); }

// A loop with an area is expected clockwise, against the counterclockwise boundary. If the walk
// comes out counterclockwise, both the order and the ranges are turned round: imprint 0 from 0 to
// 1 followed by imprint 1 from 0 to 1 becomes imprint 1 from 1 to 0 followed by imprint 0 from 1
// to 0.
TEST(ClosedImprintLoops, SplitsAlongTheClosedComponentsOfTheGraph) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> placed;
        // Nodes in chart coordinates, then the pieces between them: start and end of the range on
        // the imprint, the nodes at those two ends, and the index of the imprint in `placed`.
        FaceImprintGraph graph;
        // (imprint, range) of each section of the one expected split; no
        // split when empty.
        std::vector<std::pair<std::size_t, std::pair<double, double>>> sections;
        // A lens adds two vertices, three edges (its two arcs and a cut) and a face to the square,
        // which gives {6, 7, 2, 1}. A row without a split must leave {4, 4, 1, 1}.
        std::array<std::size_t, 4> cells;
    };
    const auto circle = circle_imprint(2, 2, 1);
    // Its first half runs from (3, 2) through the lower side to (1, 2), so the nodes of the lens
    // stay the same as for the counterclockwise circle.
    const auto clockwise = circle.reversed();
    const auto tiny = circle_imprint(2, 2, 5e-6);
    // In the last row imprint 1 covers the turn from 0.25 to 1 and overlaps imprint 0. Its piece
    // starts at 1/3 of the imprint, which is 0.25 + 0.75 / 3 = 0.5 of the turn, the node (1, 2),
    // so the overlap stays out of the loop.
    const Row rows[] = {
        {"a counterclockwise lens, reversed against the boundary",
         {arc(circle, 0.0, 0.5), arc(circle, 0.5, 1.0)},
         {{{3, 2}, {1, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}}},
         {{1, {1.0, 0.0}}, {0, {1.0, 0.0}}},
         {6, 7, 2, 1}},
        {"a clockwise lens is kept as walked",
         {arc(clockwise, 0.0, 0.5), arc(clockwise, 0.5, 1.0)},
         {{{3, 2}, {1, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}}},
         {{0, {0.0, 1.0}}, {1, {0.0, 1.0}}},
         {6, 7, 2, 1}},
        {"a lens walked from the smaller node, both pieces backwards, then reversed",
         {arc(clockwise, 0.0, 0.5), arc(clockwise, 0.5, 1.0)},
         {{{1, 2}, {3, 2}}, {{0.0, 1.0, 1, 0, 0}, {0.0, 1.0, 0, 1, 1}}},
         {{1, {0.0, 1.0}}, {0, {0.0, 1.0}}},
         {6, 7, 2, 1}},
        // Areas of about 1e-10, below the imprint tolerance but not its
        // square, keep their sense.
        {"a counterclockwise lens 1e-5 across, reversed against the boundary",
         {arc(tiny, 0.0, 0.5), arc(tiny, 0.5, 1.0)},
         {{{2 + 5e-6, 2}, {2 - 5e-6, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}}},
         {{1, {1.0, 0.0}}, {0, {1.0, 0.0}}},
         {6, 7, 2, 1}},
        {"a clockwise lens 1e-5 across is kept as walked",
         {arc(tiny.reversed(), 0.0, 0.5), arc(tiny.reversed(), 0.5, 1.0)},
         {{{2 + 5e-6, 2}, {2 - 5e-6, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}}},
         {{0, {0.0, 1.0}}, {1, {0.0, 1.0}}},
         {6, 7, 2, 1}},
        {"a loop without area is not reoriented",
         {flat_imprint({1, 1}, {3, 1}), flat_imprint({3, 1}, {1, 1})},
         {{{1, 1}, {3, 1}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}}},
         {{0, {0.0, 1.0}}, {1, {0.0, 1.0}}},
         {6, 7, 2, 1}},
        {"a loop through a boundary corner is left to the chords",
         {flat_imprint({0, 0}, {2, 1}), flat_imprint({2, 1}, {1, 2}), flat_imprint({1, 2}, {0, 0})},
         {{{0, 0}, {2, 1}, {1, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 2, 1}, {0.0, 1.0, 2, 0, 2}}},
         {},
         {4, 4, 1, 1}},
        {"a part of an imprint",
         {arc(circle, 0.0, 0.5), arc(circle, 0.25, 1.0)},
         {{{3, 2}, {1, 2}}, {{0.0, 1.0, 0, 1, 0}, {1.0 / 3.0, 1.0, 1, 0, 1}}},
         {{1, {1.0, 1.0 / 3.0}}, {0, {1.0, 0.0}}},
         {6, 7, 2, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = square();
        EditSession session(std::move(fixture.model));
        const auto splits = add_closed_imprint_loops(session.edit(), fixture.face, row.graph, row.placed, {});
        ASSERT_TRUE(splits.has_value());
        if (row.sections.empty()) {
            EXPECT_TRUE(splits->empty());
        } else {
            // These assertions stop the test before front() or an index could reach past the end
            // of a list.
            ASSERT_EQ(splits->size(), 1u);
            const auto& split = splits->front();
            ASSERT_EQ(split.sections.size(), row.sections.size());
            for (std::size_t j = 0; j < row.sections.size(); ++j) {
                EXPECT_EQ(split.sections[j].imprint, row.sections[j].first);
                EXPECT_NEAR(split.sections[j].range.first, row.sections[j].second.first, 1e-12);
                EXPECT_NEAR(split.sections[j].range.second, row.sections[j].second.second, 1e-12);
            }
            EXPECT_EQ(split.face, fixture.face);
            EXPECT_EQ(session.model().faces().get(fixture.face)->inner_vec().size(), 1u);
        }
        session.commit_and_expect_cells(row.cells);
    }
}

// Closed loops that meet at one node from outside each other (two circles
// touching, as the section of two cylinders whose walls touch from inside
// draws on the wider wall) make one hole that passes the node twice, with
// one vertex there, and a cap each: two vertices in one place would pinch
// the solid. Loops that meet there from inside one another are left alone:
// the cap of the outer one would hold the inner one.
TEST(ClosedImprintLoops, LoopsTouchingAtOneNodeFromOutsideMakeOneHoleAndACapEach) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> placed;
        FaceImprintGraph graph;
        // The imprints of each expected split, in order; no split when empty.
        std::vector<std::vector<std::size_t>> splits;
        // Inner loops of the face afterwards. This can be less than the number of splits: the
        // figure-eight gives two splits, and so two caps, but one hole.
        std::size_t holes;
        // The figure-eight adds three vertices, with the hub counted once, five edges (four arcs
        // and a single cut for the single hole) and two caps: {4 + 3, 4 + 5, 1 + 2, 1}.
        std::array<std::size_t, 4> cells;
    };
    // The three circles pass through the hub, left and inner at the start of their turn, right
    // halfway round. So the first arc of right runs towards the hub in the graph, while those of
    // the other two leave it.
    const auto left = circle_imprint(1.5, 2, 0.5);
    const auto right = circle_imprint(2.5, 2, 0.5);
    const auto inner = circle_imprint(1.75, 2, 0.25);
    const geometry::Point2 hub{2, 2};
    const Row rows[] = {
        {"a figure-eight of two circles",
         {arc(left, 0.0, 0.5), arc(left, 0.5, 1.0), arc(right, 0.0, 0.5), arc(right, 0.5, 1.0)},
         {{hub, {1, 2}, {3, 2}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}, {0.0, 1.0, 2, 0, 2}, {0.0, 1.0, 0, 2, 3}}},
         {{0, 1}, {2, 3}},
         1,
         {7, 9, 3, 1}},
        {"a circle inside another, touching it",
         {arc(left, 0.0, 0.5), arc(left, 0.5, 1.0), arc(inner, 0.0, 0.5), arc(inner, 0.5, 1.0)},
         {{hub, {1, 2}, {1.5, 2}},
          {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 0, 1}, {0.0, 1.0, 0, 2, 2}, {0.0, 1.0, 2, 0, 3}}},
         {},
         0,
         {4, 4, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = square();
        EditSession session(std::move(fixture.model));
        const auto splits = add_closed_imprint_loops(session.edit(), fixture.face, row.graph, row.placed, {});
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), row.splits.size());
        for (std::size_t k = 0; k < row.splits.size(); ++k) {
            std::vector<std::size_t> imprints;
            for (const auto& section : (*splits)[k].sections) imprints.push_back(section.imprint);
            // Where a loop starts is left open here, so the imprints within a split are sorted.
            // The splits themselves are compared in order.
            std::ranges::sort(imprints);
            EXPECT_EQ(imprints, row.splits[k]);
            EXPECT_EQ((*splits)[k].face, fixture.face);
        }
        EXPECT_EQ(session.model().faces().get(fixture.face)->inner_vec().size(), row.holes);
        session.commit_and_expect_cells(row.cells);
    }
}

}  // namespace

}  // namespace vorel::builders::faces
