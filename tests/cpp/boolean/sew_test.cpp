/*
 * Checks how two solids are joined along their section after faces have been dropped.
 * section_edges offers the section's edges that border one kept face, partner finds the edge in
 * the same place on the other side, and section_pairs combines both into pairs per span. sew_pair
 * and sew_pairs then link the darts of the two faces through alpha_2 and record absorbed edges and
 * vertices in merge maps that the caller passes in. Pairing runs on touching blocks and cylinders;
 * sewing runs on touching blocks and on discs whose circles differ in start, direction, radius or
 * vertices.
 */
#include "boolean/sew.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "boolean/assemble_fixtures.h"
#include "boolean/solid_boolean.h"
#include "builders/edges/edge_split.h"
#include "builders/faces/circle.h"
#include "geometry/dim3/frame.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::boolean::assemble {
namespace {

using fixtures::block;
using fixtures::cylinder;
using fixtures::edge_through;
using fixtures::face_through;
using fixtures::Scene;
using fixtures::solid_view;
using geometry::Point3;
using geometry::Vector3;
using model::Model;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

constexpr double tolerance = 1e-9;

// Builds a section between the target and the first tool, with one span. The two edge lists need
// not be of equal length or in matching order, which the pairing tests make use of.
BooleanSection section(std::vector<EdgeKey> first, std::vector<EdgeKey> second, std::size_t span = 0) {
    return {{BooleanInput::target(), BooleanInput::tool(0)}, {std::move(first), std::move(second)}, {span}};
}

// Every face of the solids but `left_out`.
std::unordered_set<FaceKey> faces_but(const Scene& scene, const std::vector<FaceKey>& left_out) {
    // Gathers the faces of the scene's solids by key. With an empty left_out it returns them all,
    // which stands for a selection that dropped nothing.
    std::unordered_set<FaceKey> kept;
    for (const auto solid : scene.solids) {
        for (const auto& face : solid_view(scene.model, solid).faces()) kept.insert(face.key());
    }
    for (const FaceKey face : left_out) kept.erase(face);
    return kept;
}

// Two unit blocks touching along the plane x = 1, the common square's four
// edges of each (in the same order round the square) and the two faces on it.
struct TouchingBlocks {
    Scene scene{{block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)}};
    std::vector<EdgeKey> first;
    std::vector<EdgeKey> second;
    std::vector<FaceKey> common;

    TouchingBlocks() {
        // Midpoints identify an edge uniquely, while a corner would lie on three edges of a block.
        // They go round the square through z = 0, y = 1, z = 1 and y = 0, so first[i] and
        // second[i] lie on each other.
        const std::vector<Point3> middles = {{1, 0.5, 0}, {1, 1, 0.5}, {1, 0.5, 1}, {1, 0, 0.5}};
        for (const auto& middle : middles) {
            first.push_back(edge_through(scene.model, scene.solids[0], middle));
            second.push_back(edge_through(scene.model, scene.solids[1], middle));
        }
        // Entry 0 is the face of the block at the origin and entry 1 that of its neighbour. These
        // are the faces that the tests leave out or remove to open both blocks along the square.
        common = {face_through(scene.model, scene.solids[0], {1, 0.5, 0.5}),
                  face_through(scene.model, scene.solids[1], {1, 0.5, 0.5})};
    }
};

TEST(SectionPairs, PairsEachEdgeWithTheOneOnItAndOffersNoEdgeTwice) {
    TouchingBlocks blocks;
    const auto kept = faces_but(blocks.scene, blocks.common);
    // Reversing one side means that pairing by position in the list would fail; the partner has to
    // be found by where it lies.
    auto reversed_second = blocks.second;
    std::ranges::reverse(reversed_second);
    // Both sections name the same edges. The first one uses them up under span 2, so the second,
    // under span 3, must add nothing and the result is four pairs, not eight.
    const std::vector<BooleanSection> sections = {section(blocks.first, reversed_second, 2),
                                                  section(blocks.first, blocks.second, 3)};
    const auto pairs = section_pairs(sections, blocks.scene.model, kept, tolerance);
    ASSERT_TRUE(pairs.has_value()) << pairs.error().display();
    ASSERT_EQ(pairs->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*pairs)[i].first.edge, blocks.first[i]);
        EXPECT_EQ((*pairs)[i].second.edge, blocks.second[i]);
        EXPECT_EQ((*pairs)[i].span, IntersectionSpanId{2});
        // The face stored with an edge must be the kept neighbour, as sewing later reads the edge
        // along that face.
        EXPECT_TRUE(kept.contains((*pairs)[i].first.face));
        EXPECT_TRUE(kept.contains((*pairs)[i].second.face));
    }
}

// An edge of a closed block borders two faces. It becomes an open boundary to be sewn only when
// one of them is dropped and the other kept.
TEST(SectionPairs, OffersOnlyEdgesWithExactlyOneKeptFace) {
    TouchingBlocks blocks;
    // Nothing dropped: every section edge has two kept faces.
    EXPECT_TRUE(section_edges(blocks.first, {}, blocks.scene.model, faces_but(blocks.scene, {})).empty());
    // Everything dropped: none.
    EXPECT_TRUE(section_edges(blocks.first, {}, blocks.scene.model, {}).empty());
    const auto kept = faces_but(blocks.scene, blocks.common);
    // The second argument holds edges already offered. With first[1] in it, the edges 0, 2 and 3
    // are left, in their original order.
    const auto offered = section_edges(blocks.first, {blocks.first[1]}, blocks.scene.model, kept);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].edge, blocks.first[0]);
    EXPECT_EQ(offered[1].edge, blocks.first[2]);
    // The edge at z = 0 borders the dropped square and the bottom face of the first block, so the
    // bottom face is the one reported.
    EXPECT_EQ(offered[0].face, face_through(blocks.scene.model, blocks.scene.solids[0], {0.5, 0.5, 0}));
}

// In the second row the counts agree, yet first[1] lies at y = 1 and second[2] at z = 1, so that
// edge has no partner. Equal counts alone must therefore not let a span through.
TEST(SectionPairs, RefusesUnbalancedSpans) {
    TouchingBlocks blocks;
    const auto kept = faces_but(blocks.scene, blocks.common);
    struct Row {
        const char* name;
        std::vector<EdgeKey> first;
        std::vector<EdgeKey> second;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"two against three",
         {blocks.first[0], blocks.first[1]},
         {blocks.second[0], blocks.second[1], blocks.second[2]},
         "span IntersectionSpanId(7) has 2 first-side and 3 second-side boundary edges"},
        {"an edge without partner counts the first side twice",
         {blocks.first[0], blocks.first[1]},
         {blocks.second[0], blocks.second[2]},
         "span IntersectionSpanId(7) has 2 first-side and 2 second-side boundary edges"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<BooleanSection> sections = {section(row.first, row.second, 7)};
        const auto pairs = section_pairs(sections, blocks.scene.model, kept, tolerance);
        ASSERT_FALSE(pairs.has_value());
        // The kind of error is checked apart from its text, which must name the span given to the
        // section, here 7.
        ASSERT_TRUE(pairs.error().is<BooleanError::UnbalancedSpanEdges>());
        EXPECT_EQ(pairs.error().display(), row.message);
    }
}

// The first cylinder stands on z = 0 and the other two reach from z = -1 up to z = 0. The bottom
// circle of the first thus coincides with the top circles of both others. The point (0.6, 0.8) is
// on the unit circle, since 0.36 + 0.64 = 1.
TEST(Partner, TellsCoincidentCandidatesApartByTheMidpoint) {
    // Closed circles all match a closed edge by their ends; only a circle in
    // the same place holds the midpoint.
    Scene scene({cylinder({0, 0, 0}, 1, 1), cylinder({0, 0, -1}, 1, 1), cylinder({0, 0, -1}, 1, 1)});
    const Model& model = scene.model;
    const EdgeKey bottom = edge_through(model, scene.solids[0], {0.6, 0.8, 0});
    // The face is null here, so the answers below rest on the edges alone.
    const auto circle = [&](std::size_t solid, double z) {
        return SectionEdge{edge_through(model, scene.solids[solid], {0.6, 0.8, z}), FaceKey::null()};
    };
    // The result is an index into the candidates. The circle at z = -1 is passed over and the one
    // at z = 0 is found at index 1.
    EXPECT_EQ(partner(tolerance, model, bottom, std::vector{circle(1, -1), circle(1, 0)}), 1u);
    EXPECT_EQ(partner(tolerance, model, bottom, std::vector{circle(1, 0)}), 0u);
    // Two candidates in the same place give no answer instead of the first one, since choosing
    // between them would be arbitrary.
    EXPECT_EQ(partner(tolerance, model, bottom, std::vector{circle(1, 0), circle(2, 0)}), std::nullopt);
    EXPECT_EQ(partner(tolerance, model, bottom, std::vector{circle(1, -1), circle(2, -1)}), std::nullopt);
    EXPECT_EQ(partner(tolerance, model, bottom, std::vector<SectionEdge>{}), std::nullopt);

    // Keeping just the cylindrical faces drops the flat caps, so that each circle borders exactly
    // one kept face and is offered for pairing.
    std::unordered_set<FaceKey> sides;
    for (const FaceKey face : faces_but(scene, {})) {
        if (model.faces().get(face)->surface.is<geometry::dim3::Cylinder>()) sides.insert(face);
    }
    const EdgeKey top = edge_through(model, scene.solids[0], {0.6, 0.8, 1});
    // Two edges stand against two, but both second-side circles lie on the bottom circle and
    // neither lies on the top one at z = 1. The ambiguity must surface as an error of the whole
    // section.
    const std::vector<BooleanSection> sections = {section({bottom, top}, {circle(1, 0).edge, circle(2, 0).edge}, 1)};
    const auto pairs = section_pairs(sections, model, sides, tolerance);
    ASSERT_FALSE(pairs.has_value());
    EXPECT_EQ(pairs.error().display(), "span IntersectionSpanId(1) has 2 first-side and 2 second-side boundary edges");
}

// Two unit discs about the z axis in one model, each bounded by a circle
// that starts on the frame's x direction and runs counter-clockwise about
// its z direction.
struct Discs {
    Model model;
    FaceKey first_face;
    FaceKey second_face;
    EdgeKey first_edge;
    EdgeKey second_edge;
};

// Negating y while x stays keeps the start of the circle and turns its direction round, because
// the frame's z direction flips with it.
geometry::dim3::Frame disc_frame(Vector3 x, Vector3 y) { return geometry::dim3::Frame::from_xy({0, 0, 0}, x, y); }

// Makes the discs, runs `check` on them inside the transaction and
// commits.
template <class Check>
void with_discs(const geometry::dim3::Frame& first, const geometry::dim3::Frame& second, double second_radius,
                Check&& check) {
    // The first disc has radius 1 throughout; only the second one's radius is up to the caller.
    Model model;
    const auto committed = model.run_transaction(
        [&](ModelEdit& edit) -> std::expected<void, model::edit::ModelEditError> {
            const auto a = faces::add_circle_edit(edit, first, 1.0);
            const auto b = faces::add_circle_edit(edit, second, second_radius);
            // A fatal assertion cannot be used in this lambda, because it returns without a value
            // and the lambda returns a result.
            EXPECT_TRUE(a.has_value() && b.has_value());
            const auto edge_of = [&](FaceKey face) {
                return model::views::Face(edit.model(), face, false).edges().front().core().key();
            };
            // A fatal assertion inside check leaves check alone. The transaction still commits,
            // and the checks after it still run.
            check(edit, *a, edge_of(*a), *b, edge_of(*b));
            return {};
        });
    EXPECT_TRUE(committed.has_value()) << committed.error().display();
    // These checks also apply after a refused sew: the map must still be valid and both faces must
    // still be there.
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    EXPECT_EQ(model.faces().size(), 2u);
}

// The first dart of a face's loops, in their order, that runs along `edge`.
std::optional<Dart> first_loop_dart(const Model& model, EdgeKey edge, FaceKey face) {
    // Serves as the plain reference for loop_traversal: a walk through the loops in order that
    // stops at the first hit. For a seam, which a loop runs along twice, that is the earlier of
    // the two darts.
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        for (const Dart dart : loop.darts()) {
            if (model::views::edge_at(model, dart) == edge) return dart;
        }
    }
    return std::nullopt;
}

TEST(LoopTraversal, ReadsEachEdgeAtTheFirstEntryOfTheFacesLoops) {
    // Faces with one loop and with holes, planar and periodic ones with a
    // seam that their loop runs along twice, and a face turned by a cut.
    struct Row {
        const char* name;
        std::vector<modeling::SolidShape> shapes;
        bool cut;
    };
    const std::vector<Row> rows = {
        {"block", {block({0, 0, 0}, 1, 2, 3)}, false},
        {"cylinder", {cylinder({0, 0, 0}, 1, 2)}, false},
        {"plate cut by a cylinder", {block({0, 0, 0}, 4, 4, 1), cylinder({2, 2, -1}, 0.5, 3)}, true},
        {"plate cut by two cylinders",
         {block({0, 0, 0}, 4, 4, 1), cylinder({1, 1, -1}, 0.5, 3), cylinder({3, 2, -1}, 0.5, 3)},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.shapes);
        topology::SolidKey solid = scene.solids.front();
        if (row.cut) {
            // The first shape is the target and the rest are tools. The cylinders reach from z =
            // -1 to z = 2 and so pass right through the plate, which is 1 thick.
            const std::vector<topology::SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
            const auto result = operations::boolean(scene.model, solid, tools, BooleanOperation::Cut, BooleanOptions{});
            ASSERT_TRUE(result.has_value()) << result.error().display();
            solid = result->solid;
        }
        const Model& model = scene.model;
        std::size_t uses = 0;
        for (const auto& face : solid_view(model, solid).faces()) {
            for (const auto& edge : model::views::Face(model, face.key(), false).edges()) {
                const EdgeKey key = edge.core().key();
                const auto expected = first_loop_dart(model, key, face.key());
                ASSERT_TRUE(expected.has_value());
                const auto use = loop_traversal(model, key, face.key());
                ASSERT_TRUE(use.has_value());
                EXPECT_EQ(use->dart, *expected) << "edge " << key.debug() << " of face " << face.key().debug();
                ++uses;
            }
        }
        // Without this count the test would pass if the solid had no faces or edges to look at.
        EXPECT_GT(uses, 0u);
    }
}

TEST(SewPair, FindsTheWayOfClosedEdgesByWhereTheSecondStarts) {
    const Vector3 x{1, 0, 0};
    const Vector3 y{0, 1, 0};
    struct Row {
        const char* name;
        geometry::dim3::Frame second;
        bool opposite;
    };
    // The frames (x, y) and (y, -x) share the z direction, while (x, -y) and (y, x) point it the
    // other way. So the rows cover both directions from both starting points.
    const std::vector<Row> rows = {
        {"same start, same way", disc_frame(x, y), false},
        {"same start, other way", disc_frame(x, -y), true},
        {"starting at the quarter point, same way", disc_frame(y, -x), false},
        {"starting at the quarter point, other way", disc_frame(y, x), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        with_discs(disc_frame(x, y), row.second, 1.0,
                   [&](ModelEdit& edit, FaceKey fa, EdgeKey ea, FaceKey fb, EdgeKey eb) {
                       // The darts are read before the sew, so that the link made by it can be
                       // checked against the state before.
                       const auto one = loop_traversal(edit.model(), ea, fa);
                       const auto two = loop_traversal(edit.model(), eb, fb);
                       ASSERT_TRUE(one && two);
                       MergeMap<EdgeKey> edges;
                       MergeMap<VertexKey> vertices;
                       const auto sewn = sew_pair(edit, {0}, {ea, fa}, {eb, fb}, edges, tolerance, vertices);
                       ASSERT_TRUE(sewn.has_value()) << sewn.error().display();
                       const auto& map = edit.model().topology();
                       // When both circles run the same way, the first dart is linked to the
                       // second one itself. When they run in opposite ways, it must meet the dart
                       // at the other end of the second edge, which alpha_0 gives.
                       const Dart expected = row.opposite ? map.alpha(Dim::Zero, two->dart) : two->dart;
                       EXPECT_EQ(map.alpha(Dim::Two, one->dart), expected);
                       // The map goes from the absorbed edge to the surviving one, and the first
                       // side survives.
                       EXPECT_EQ(edges, (MergeMap<EdgeKey>{{eb, ea}}));
                       // Neither circle has a vertex, so there is nothing to merge.
                       EXPECT_TRUE(vertices.empty());
                   });
    }
}

// The first row describes the same circle as the first disc but starts at (-1, 0, 0), so equal
// shape is not enough. The second row differs in size, with radius 2 against 1.
TEST(SewPair, RefusesEdgesWhoseEndsDisagree) {
    const Vector3 x{1, 0, 0};
    const Vector3 y{0, 1, 0};
    struct Row {
        const char* name;
        geometry::dim3::Frame second;
        double radius;
    };
    const std::vector<Row> rows = {
        {"starting at the half point", disc_frame(-x, -y), 1.0},
        {"a larger circle", disc_frame(x, y), 2.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        with_discs(disc_frame(x, y), row.second, row.radius,
                   [&](ModelEdit& edit, FaceKey fa, EdgeKey ea, FaceKey fb, EdgeKey eb) {
                       MergeMap<EdgeKey> edges;
                       MergeMap<VertexKey> vertices;
                       const auto sewn = sew_pair(edit, {3}, {ea, fa}, {eb, fb}, edges, tolerance, vertices);
                       ASSERT_FALSE(sewn.has_value());
                       EXPECT_EQ(sewn.error().display(), "sewing endpoints disagree for span IntersectionSpanId(3)");
                       // A refused pair must leave no trace in the merge map, or later lookups
                       // would resolve to an edge that was never joined.
                       EXPECT_TRUE(edges.empty());
                   });
    }
    // An edge that the face does not run along has no use.
    with_discs(disc_frame(x, y), disc_frame(x, y), 1.0,
               [&](ModelEdit& edit, FaceKey fa, EdgeKey ea, FaceKey fb, EdgeKey eb) {
                   MergeMap<EdgeKey> edges;
                   MergeMap<VertexKey> vertices;
                   // The faces are swapped on purpose: ea bounds fa and not fb, so no dart of fb
                   // runs along it.
                   const auto sewn = sew_pair(edit, {1}, {ea, fb}, {eb, fa}, edges, tolerance, vertices);
                   ASSERT_FALSE(sewn.has_value());
                   EXPECT_TRUE(sewn.error().is<BooleanError::SewingMismatch>());
               });
}

TEST(SewPair, SplitsAVertexlessCircleAtThePartnersVertex) {
    const Vector3 x{1, 0, 0};
    const Vector3 y{0, 1, 0};
    // Both cases are needed because the circle to be split is once on the second side and once on
    // the first.
    for (const bool vertex_first : {true, false}) {
        SCOPED_TRACE(vertex_first ? "the vertex on the first side" : "the vertex on the second side");
        with_discs(disc_frame(x, y), disc_frame(x, -y), 1.0,
                   [&](ModelEdit& edit, FaceKey fa, EdgeKey ea, FaceKey fb, EdgeKey eb) {
                       const EdgeKey with_vertex = vertex_first ? ea : eb;
                       // Gives one of the circles a vertex. The edge keeps its key through this,
                       // so ea and eb can still be handed to sew_pair below.
                       const auto placed = edges::split_face_boundary_edge(edit, with_vertex, false, 0.25);
                       ASSERT_TRUE(placed.has_value());
                       const VertexKey vertex = placed->vertex();
                       // Copied by value, so the point stays as it was before the sew whatever
                       // happens to the vertex.
                       const Point3 corner = edit.model().vertices().get(vertex)->point;
                       MergeMap<EdgeKey> edges;
                       MergeMap<VertexKey> vertices;
                       const auto sewn = sew_pair(edit, {0}, {ea, fa}, {eb, fb}, edges, tolerance, vertices);
                       ASSERT_TRUE(sewn.has_value()) << sewn.error().display();
                       // The other circle got a vertex at the same point, merged into the first side's.
                       ASSERT_EQ(vertices.size(), 1u);
                       // The first side's vertex survives. The vertex placed above is therefore
                       // the survivor if it was put on the first circle, and the absorbed one if
                       // it was put on the second.
                       const auto& [absorbed, survivor] = *vertices.begin();
                       EXPECT_EQ(vertex_first ? survivor : absorbed, vertex);
                       // The absorbed vertex can still be looked up: sewing records the merge in
                       // the map but leaves the vertex in the model.
                       EXPECT_LT(distance(edit.model().vertices().get(absorbed)->point, corner), 1e-12);
                       EXPECT_LT(distance(edit.model().vertices().get(survivor)->point, corner), 1e-12);
                       const auto one = loop_traversal(edit.model(), ea, fa);
                       ASSERT_TRUE(one.has_value());
                       ASSERT_TRUE(one->start_vertex.has_value());
                       // The loop may still name an absorbed vertex, so its start has to be
                       // resolved through the merge map before it is compared.
                       EXPECT_EQ(resolve(*one->start_vertex, vertices), survivor);
                       EXPECT_FALSE(edit.model().topology().is_free(Dim::Two, one->dart));
                   });
    }
}

// What sewing the pairs of touching blocks leaves: the merges and the
// alpha_2 image of every dart.
struct Sewn {
    MergeMap<EdgeKey> edges;
    MergeMap<VertexKey> vertices;
    // Indexed by dart number. Two runs are comparable entry by entry because they start from equal
    // models, so a difference in either the links or the number of darts shows up.
    std::vector<Dart> across;
};

// Removes the common faces of `blocks` inside a transaction, then sews the
// pairs of the common square's edges in `order`, all at once or one by one.
Sewn sew_touching(const TouchingBlocks& blocks, const std::vector<std::size_t>& order, bool at_once) {
    // Works on a copy, so that the same blocks serve several runs. The keys stored in blocks are
    // valid in the copy too.
    Model model = blocks.scene.model.clone();
    model.start_transaction();
    ModelEdit edit(model);
    Sewn sewn;
    // Taking the two faces out first leaves the square's edges open in both blocks, and those open
    // sides are what the sewing joins.
    EXPECT_TRUE(edit.remove_faces(blocks.common).has_value());
    const auto kept = faces_but(blocks.scene, blocks.common);
    const std::vector<BooleanSection> sections = {section(blocks.first, blocks.second)};
    const auto pairs = section_pairs(sections, model, kept, tolerance);
    EXPECT_TRUE(pairs.has_value());
    // The expectation above does not stop the function, so this return keeps the missing pairs
    // from being read.
    if (!pairs) return sewn;
    std::vector<PairRecord> ordered;
    // Indices refer to the pairs in the order of blocks.first, that is, round the square.
    for (const std::size_t i : order) ordered.push_back((*pairs)[i]);
    if (at_once) {
        EXPECT_TRUE(sew_pairs(edit, ordered, sewn.edges, tolerance, sewn.vertices).has_value());
    } else {
        // The merge maps carry over from one pair to the next, so a later pair sees the corners
        // that earlier ones have merged.
        for (const PairRecord& pair : ordered) {
            EXPECT_TRUE(
                sew_pair(edit, pair.span, pair.first, pair.second, sewn.edges, tolerance, sewn.vertices).has_value());
        }
    }
    // The cell counts expected below follow from two blocks of 8 vertices, 12 edges and 6 faces:
    // 16 - 4 = 12 vertices, 24 - 4 = 20 edges and 12 - 2 = 10 faces.
    const auto& map = model.topology();
    for (std::uint32_t d = 0; d < map.dart_count(); ++d) sewn.across.push_back(map.alpha(Dim::Two, Dart{d}));
    // The blocks' other ten faces, joined along the square into one shell.
    topology::fixtures::expect_valid_with_cells(map, {12, 20, 10, 1});
    return sewn;
}

TEST(SewPairs, SewsAsThePairsOneByOne) {
    // Every edge of the blocks has its vertices, so all the loops are read
    // before the first sew; the later pairs' vertices are merged by then.
    const TouchingBlocks blocks;
    // The first order goes round the square, so neighbouring pairs share a corner. The second
    // begins with the opposite edges 3 and 1, which merge all four corners between them, so that
    // pairs 0 and 2 find both their ends merged already.
    for (const auto& order : std::vector<std::vector<std::size_t>>{{0, 1, 2, 3}, {3, 1, 0, 2}}) {
        SCOPED_TRACE(testing::PrintToString(order));
        const Sewn at_once = sew_touching(blocks, order, true);
        const Sewn one_by_one = sew_touching(blocks, order, false);
        EXPECT_EQ(at_once.edges, one_by_one.edges);
        EXPECT_EQ(at_once.vertices, one_by_one.vertices);
        EXPECT_EQ(at_once.across, one_by_one.across);
        // The four edges and four corners of the square, once each.
        EXPECT_EQ(at_once.edges.size(), 4u);
        EXPECT_EQ(at_once.vertices.size(), 4u);
    }
}

// Two pairs of unit discs facing opposite ways, one pair about the origin
// and one about (0, 0, 2), sewn in `order` all at once or one by one. Only
// the first circle about (0, 0, 2) has a vertex, so sewing that pair splits
// its partner there; the pair about the origin sews without a split.
Sewn sew_discs(const std::vector<std::size_t>& order, bool at_once) {
    const Vector3 x{1, 0, 0};
    const Vector3 y{0, 1, 0};
    Model model;
    model.start_transaction();
    ModelEdit edit(model);
    Sewn sewn;
    std::vector<SectionEdge> sides;
    for (const double z : {0.0, 2.0}) {
        // The loops fill sides as two circles at z = 0, then two at z = 2, with the second of each
        // two running the other way. The indices used below depend on this order.
        for (const Vector3 y_axis : {y, -y}) {
            const auto face = faces::add_circle_edit(edit, geometry::dim3::Frame::from_xy({0, 0, z}, x, y_axis), 1.0);
            EXPECT_TRUE(face.has_value());
            if (!face) return sewn;
            sides.push_back({model::views::Face(model, *face, false).edges().front().core().key(), *face});
        }
    }
    // Done before any sewing, so that sides[2] has a vertex while its partner sides[3] has none.
    EXPECT_TRUE(edges::split_face_boundary_edge(edit, sides[2].edge, false, 0.25).has_value());
    // The pair about the origin gets span 0 and the one about (0, 0, 2) span 1. The order argument
    // picks from these two.
    const std::vector<PairRecord> pairs = {{sides[0], sides[1], {0}}, {sides[2], sides[3], {1}}};
    std::vector<PairRecord> ordered;
    for (const std::size_t i : order) ordered.push_back(pairs[i]);
    if (at_once) {
        const auto all = sew_pairs(edit, ordered, sewn.edges, tolerance, sewn.vertices);
        EXPECT_TRUE(all.has_value()) << all.error().display();
    } else {
        for (const PairRecord& pair : ordered) {
            const auto one = sew_pair(edit, pair.span, pair.first, pair.second, sewn.edges, tolerance, sewn.vertices);
            EXPECT_TRUE(one.has_value()) << one.error().display();
        }
    }
    const auto& map = model.topology();
    // The split during sewing changes the darts of the map, so the count is taken after the sewing
    // and not before.
    for (std::uint32_t d = 0; d < map.dart_count(); ++d) sewn.across.push_back(map.alpha(Dim::Two, Dart{d}));
    EXPECT_TRUE(topology::validate_gmap(map).has_value());
    return sewn;
}

TEST(SewPairs, SewsCirclesAsThePairsOneByOneAroundASplit) {
    // Pairs without a vertex are read before the first sew up to the pair
    // that splits; from there on each pair is read after its split.
    for (const auto& order : std::vector<std::vector<std::size_t>>{{0, 1}, {1, 0}}) {
        // With {0, 1} the splitting pair comes last; with {1, 0} it comes first and the pair about
        // the origin has to be sewn after the split.
        SCOPED_TRACE(testing::PrintToString(order));
        const Sewn at_once = sew_discs(order, true);
        const Sewn one_by_one = sew_discs(order, false);
        EXPECT_EQ(at_once.edges, one_by_one.edges);
        EXPECT_EQ(at_once.vertices, one_by_one.vertices);
        // Comparing dart by dart also requires that both ways make the split's new darts under the
        // same numbers.
        EXPECT_EQ(at_once.across, one_by_one.across);
        // Both circles merged; the split vertex merged into the first side's.
        EXPECT_EQ(at_once.edges.size(), 2u);
        EXPECT_EQ(at_once.vertices.size(), 1u);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean::assemble
