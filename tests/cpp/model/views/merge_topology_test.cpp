/*
 * Checks how the topology under a view is selected and copied into another model. merge_topology
 * turns a view into an ordered list of darts plus a seed. isolate copies that list into a new
 * model, where a dart's number is its place in the list, and returns the copy of the seed. The
 * last test instead uses merge, which puts the copy into a model whose transaction is already
 * open. The tests compare record counts with cell counts, because a copied cell need not bring a
 * record with it.
 */
#include "model/views/merge_topology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "model/edit/transaction_fixtures.h"
#include "model/isolate.h"
#include "model/model_json.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using model::fixtures::expect_valid_with_cells;
using model::fixtures::Registration;
using model::fixtures::registered_model;
using topology::Dart;
using topology::Dim;

static_assert(MergeTopology<Face>);
static_assert(MergeTopology<Edge>);
static_assert(MergeTopology<EdgeCore>);
static_assert(MergeTopology<Profile>);
static_assert(MergeTopology<Sheet>);
static_assert(MergeTopology<Solid>);
// A vertex view must stay outside the concept. A change that lets it in, or drops one of the views
// above, stops the build here instead of failing at run time.
static_assert(!MergeTopology<Vertex>);

// The numbers of live vertex, edge, profile, face, sheet and solid records.
std::array<std::size_t, 6> record_counts(const Model& model) {
    // These counts go by kind of record, while expect_valid_with_cells takes cells by dimension, 0
    // to 3. The two can differ: an isolated block edge has two 2-cells but no face record.
    return {model.vertices().size(), model.edges().size(),  model.profiles().size(),
            model.faces().size(),    model.sheets().size(), model.solids().size()};
}

// A block with every record registered and committed: face k on darts 8k
// to 8k + 7, vertices at x = the smallest dart of their 0-cell.
class BlockIsolation : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so a test that disturbed the block
    // could not affect the next one.
    Model block = registered_model(model::fixtures::block(), Registration::Solids);
};

TEST_F(BlockIsolation, FaceComesWithItsBoundaryFromEitherSide) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as seeded");
        const Face face(block, topology::FaceKey{1, 1}, reversed);
        const auto [copy, dart] = isolate(face);
        // The face's four edges also border neighbouring faces, yet their records come along. The
        // sheet and the solid reach beyond this face, so their counts are zero.
        EXPECT_EQ(record_counts(copy), (std::array<std::size_t, 6>{4, 4, 1, 1, 0, 0}));
        // The seed 0 is copied first and its alpha_0 partner 1 second.
        EXPECT_EQ(dart, Dart{reversed ? 1u : 0u});
        // The side travels in the returned dart alone: looking the face up from dart 1 gives the
        // reversed view, from dart 0 the unreversed one.
        const auto copied = Face::from_dart(copy, dart);
        ASSERT_TRUE(copied.has_value());
        EXPECT_EQ(copied->is_reversed(), reversed);
        expect_valid_with_cells(copy.topology(), {4, 4, 1, 1});
    }
}

TEST_F(BlockIsolation, EdgeKeepsTheViewsDirection) {
    for (const Dart start : {Dart{0}, Dart{1}}) {
        SCOPED_TRACE(start.debug());
        const auto key = block.get_key<Cell1>(Dart{0});
        ASSERT_TRUE(key.has_value());
        const EdgeCore edge(block, *key, start);
        const auto [copy, dart] = isolate(edge.classify());
        // The start is copied first, so starting from source dart 1 also gives dart 0 here. The
        // returned number therefore cannot show the direction, and the end points are compared
        // below.
        EXPECT_EQ(dart, Dart{0});
        EXPECT_EQ(record_counts(copy), (std::array<std::size_t, 6>{2, 1, 0, 0, 0, 0}));
        const auto copied_key = copy.get_key<Cell1>(copy.topology().cell_representative(dart, Dim::One));
        ASSERT_TRUE(copied_key.has_value());
        const auto source_ends = edge.vertices();
        const auto copied_ends = EdgeCore(copy, *copied_key, dart).vertices();
        ASSERT_EQ(copied_ends.size(), 2u);
        // Keys belong to their own model, so the ends are matched by position. The block's
        // vertices have different x values, so a copy running the other way would fail at i = 0.
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(copy.vertices().get(copied_ends[i].key())->point,
                      block.vertices().get(source_ends[i].key())->point);
        }
        // Two 2-cells remain, one for each side of the edge, held together in a single 3-cell.
        expect_valid_with_cells(copy.topology(), {2, 1, 2, 1});
    }
}

TEST_F(BlockIsolation, SheetAndSolidCopyTheWholeShell) {
    const auto sheet_key = block.sheet_key(Dart{0});
    const auto solid_key = block.solid_key(Dart{0});
    ASSERT_TRUE(sheet_key && solid_key);
    const auto check = [](const MergeSelection& selection, const IsolatedCopy& copy) {
        // The returned dart is the copy of the seed, numbered at its place in the selection.
        const auto place = std::ranges::find(selection.darts, selection.seed) - selection.darts.begin();
        EXPECT_EQ(copy.dart, Dart{static_cast<std::size_t>(place)});
        EXPECT_EQ(copy.model.topology().dart_count(), 48u);
        // The same counts hold for both views: isolating the sheet also brings the solid record,
        // since the whole shell is copied.
        EXPECT_EQ(record_counts(copy.model), (std::array<std::size_t, 6>{8, 12, 6, 6, 1, 1}));
        expect_valid_with_cells(copy.model.topology(), {8, 12, 6, 1});
    };
    // Dart 9 lies in the second face, darts 8 to 15, so the seed is not the dart 0 used to look up
    // the keys.
    const Sheet sheet(block, *sheet_key, Dart{9});
    const Solid solid(block, *solid_key, Dart{9});
    {
        SCOPED_TRACE("sheet");
        check(merge_topology(sheet), isolate(sheet));
    }
    {
        SCOPED_TRACE("solid");
        check(merge_topology(solid), isolate(solid));
    }
}

TEST_F(BlockIsolation, TwiceGivesTwoModelsAndLeavesTheSourceAlone) {
    const Model before = block.clone();
    const Face face(block, topology::FaceKey{3, 1}, false);
    const auto first = isolate(face);
    const auto second = isolate(face);
    const auto first_text = serialize_model(first.model);
    ASSERT_TRUE(first_text.has_value());
    // Equal text requires the same dart numbering and records on both runs, so the copy order must
    // be repeatable.
    EXPECT_EQ(*first_text, serialize_model(second.model).value());
    EXPECT_EQ(first.model.revision(), 1u);
    model::fixtures::expect_restored(block, before);
    expect_valid_with_cells(second.model.topology(), {4, 4, 1, 1});
}

TEST(ProfileIsolation, CopiesThePartOfTheWalkAheadOfTheDart) {
    // Open chain a - b - c: edge ab on darts 0 and 1, bc on 2 and 3.
    const Model chain = registered_model(fixtures::open_chain(), Registration::Wires);
    struct Row {
        const char* name;
        std::size_t start;
        std::array<std::size_t, 6> records;
        std::array<std::size_t, 4> cells;
    };
    // Starting at dart 2 leaves edge ab behind, so just bc is copied: two vertices and one edge.
    // The profile record is dropped because the chain is incomplete, although the darts still form
    // one 2-cell. Source dart 2 becomes dart 0.
    const std::array<Row, 2> rows{{
        {"from the end a", 0, {3, 2, 1, 0, 0, 0}, {3, 2, 1, 1}},
        {"from the middle vertex b", 2, {2, 1, 0, 0, 0, 0}, {2, 1, 1, 1}},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [copy, dart] = isolate(Profile(chain, Dart{row.start}));
        EXPECT_EQ(dart, Dart{0});
        EXPECT_EQ(record_counts(copy), row.records);
        expect_valid_with_cells(copy.topology(), row.cells);
    }
}

TEST(FaceIsolation, ClosedFaceCopiesTheCellOfItsSeed) {
    Model source;
    const auto built = source.run_transaction(
        [](edit::ModelEdit& changes) -> std::expected<void, edit::ModelEditError> {
            // The face is seeded at the triangle's fourth dart instead of its first, so the copy
            // has to renumber the seed to 0.
            const Dart first = model::fixtures::add_triangle(changes);
            (void)changes.add_face_with_origin(topology::FaceAttr::closed(fixtures::xy_plane(), Dart{first.value + 3}),
                                               topology::edit::EditOrigin::fresh());
            return {};
        });
    ASSERT_TRUE(built.has_value());
    const auto [copy, dart] = isolate(Face(source, topology::FaceKey{1, 1}, false));
    EXPECT_EQ(dart, Dart{0});
    ASSERT_EQ(copy.faces().size(), 1u);
    const auto& boundary = (*copy.faces().begin()).second.boundary;
    // A closed boundary has no loop list, and the copy must keep that form, with its seed moved to
    // the new dart.
    EXPECT_EQ(boundary.loop_list(), nullptr);
    EXPECT_EQ((*copy.faces().begin()).second.seed(), dart);
    expect_valid_with_cells(copy.topology(), {3, 3, 1, 1});
}

TEST(SolidIsolation, CopiesTheVoidAndTheCutFaceThatJoinsIt) {
    // The outer pillow (darts 0-11) and the void's pillow (12-23) joined by
    // a cut face (24-39) that the solid owns, with every cell registered.
    Model source = fixtures::model_of(model::fixtures::solid_with_void_joined_by_cut());
    topology::SolidKey solid_key;
    const auto built = source.run_transaction(
        [&](edit::ModelEdit& changes) -> std::expected<void, edit::ModelEditError> {
            using topology::edit::EditOrigin;
            const auto& map = changes.model().topology();
            for (Dart dart : map.cells(Dim::Zero)) {
                (void)changes.add_vertex_with_origin({dart, {double(dart.value), 0.0, 0.0}, {}}, EditOrigin::fresh());
            }
            for (Dart dart : map.cells(Dim::One)) {
                (void)changes.add_edge_with_origin({dart, fixtures::circle(1.0), {}}, EditOrigin::fresh());
            }
            // Each pillow is two triangles of six darts: 0 and 6 start the outer ones, 12 and 18
            // the void's. The cut face gets no record here; the solid owns its cell instead.
            for (std::size_t seed : {0, 6, 12, 18}) {
                (void)changes.add_profile_with_origin(Dart{seed}, EditOrigin::fresh());
                (void)changes.add_face_with_origin(topology::FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{seed},
                                                                                    {}, {}),
                                                   EditOrigin::fresh());
            }
            (void)changes.add_sheet_with_origin(Dart{0}, EditOrigin::fresh());
            (void)changes.add_sheet_with_origin(Dart{12}, EditOrigin::fresh());
            solid_key = changes.add_solid_with_origin({{}, Dart{0}, std::vector<Dart>{Dart{12}}}, EditOrigin::fresh());
            changes.own_cell(Dim::Two, Dart{24}, topology::embedding::EntityOwner::solid(solid_key));
            return {};
        });
    // Stops the test if the transaction failed, since solid_key is assigned inside it.
    ASSERT_TRUE(built.has_value()) << built.error().debug();

    const Solid solid(source, solid_key, Dart{0});
    const auto selection = merge_topology(solid);
    // The outer shell's component, the void's, then the cut face.
    ASSERT_EQ(selection.darts.size(), 40u);
    // Maps darts 0-11 to 0, 12-23 to 1 and 24-39 to 2; the cap is needed because 36 / 12 is 3.
    // Order within a group is left open.
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(std::min<std::size_t>(selection.darts[i].value / 12, 2), std::min<std::size_t>(i / 12, 2));

    const auto [copy, dart] = isolate(solid);
    EXPECT_EQ(dart, Dart{0});
    EXPECT_EQ(record_counts(copy), (std::array<std::size_t, 6>{6, 8, 4, 4, 2, 1}));
    const auto& copied = (*copy.solids().begin()).second;
    ASSERT_TRUE(copied.inner_shells.has_value());
    ASSERT_EQ(copied.inner_shells->size(), 1u);
    // The outer shell takes numbers 0 to 11, so the void's seed, first of its group, lands on 12.
    EXPECT_EQ(copied.inner_shells->front(), Dart{12});
    // The cut face stays the solid's.
    ASSERT_EQ(copy.embedding().cells[2].size(), 1u);
    EXPECT_EQ(copy.embedding().cells[2].begin()->second,
              topology::embedding::EntityOwner::solid((*copy.solids().begin()).first));
    // Five 2-cells against four face records: the extra one is the cut face. It also joins both
    // shells into one 3-cell.
    expect_valid_with_cells(copy.topology(), {6, 8, 5, 1});
}

TEST(SolidSelection, ListsTheOuterShellThenItsVoids) {
    // Two tetrahedra, darts 0-23 and 24-47, a sheet on each, and a solid
    // whose void is the second; copied into a transaction, not committed.
    Model source = fixtures::model_of(model::fixtures::tetrahedron(model::fixtures::tetrahedron()));
    (void)source.edit_sheets().insert({Dart{0}, {}});
    (void)source.edit_sheets().insert({Dart{24}, {}});
    const auto key = source.edit_solids().insert({{}, Dart{3}, std::vector<Dart>{Dart{30}}});
    const auto selection = merge_topology(Solid(source, key, Dart{3}));
    ASSERT_EQ(selection.darts.size(), 48u);
    EXPECT_EQ(selection.seed, Dart{3});
    // Requires the first 24 places to hold the outer tetrahedron and the rest the void, in
    // whatever order within each.
    for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(selection.darts[i].value < 24, i < 24);

    Model target;
    // merge works inside the open transaction, and the checks below read the target before any
    // commit.
    target.start_transaction();
    const Dart seed = target.merge(Solid(source, key, Dart{3}));
    ASSERT_EQ(target.solids().size(), 1u);
    const auto& solid = (*target.solids().begin()).second;
    EXPECT_EQ(solid.outer_shell, seed);
    ASSERT_TRUE(solid.inner_shells.has_value());
    ASSERT_EQ(solid.inner_shells->size(), 1u);
    // The target was empty, so the outer shell fills darts 0 to 23 and the void's seed must come
    // after them.
    EXPECT_GE(solid.inner_shells->front().value, 24u);
    EXPECT_EQ(target.sheets().size(), 2u);
    // Each tetrahedron adds 4 vertices, 6 edges and 4 faces. No cut face joins them, so two
    // 3-cells remain even though one solid record spans both.
    expect_valid_with_cells(target.topology(), {8, 12, 8, 2});
}

}  // namespace
}  // namespace vorel::model::views
