/*
 * Exercises Model from construction through copy, move, transactions, key lookup and shell
 * tracing, using small maps from the fixtures. A typical test fills the map and the entity stores
 * through the edit accessors, then queries; derived data is built lazily on the first query, even
 * through a const Model, and dropped again by edits that touch what it was built from. Tests on
 * hand-made maps fix exact keys, dart orders and cell counts. The last two apply seeded random
 * edits and compare the model's shells and sheets with reference_shell, a slower trace written out
 * here, so a failure repeats from run to run.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <latch>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"
#include "topology/embedding/logical_region.h"
#include "topology/embedding/walk.h"
#include "topology/validation.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::model_of;
using topology::Dim;
using topology::FaceAttr;
using topology::SheetAttr;
using topology::SolidAttr;
using topology::VertexAttr;
using topology::embedding::EmbeddedCell;
using topology::embedding::EntityOwner;

// Only x varies, so a lookup can tell one vertex from another by its point while most callers care
// just about the anchoring dart.
VertexAttr vertex_at(std::size_t dart, double x = 0.0) { return VertexAttr{Dart{dart}, {x, 0.0, 0.0}, {}}; }

// Slot 0 exists in a fresh store but holds no value, so slots() reports one entry while size(),
// which counts live values, reports none. That is why the first inserted key has index 1.
template <class Store>
void expect_only_reserved_slot(const Store& store) {
    // Stops the helper before slots()[0] is read from an empty range. An ASSERT returns only from
    // this function, so the calling test goes on to the next store.
    ASSERT_EQ(store.slots().size(), 1u);
    EXPECT_EQ(store.slots()[0].version, 0u);
    EXPECT_FALSE(store.slots()[0].value.has_value());
    EXPECT_EQ(store.size(), 0u);
}

TEST(Model, NewModelIsEmptyAndItsFirstVertexTakesSlotOne) {
    Model model;
    EXPECT_EQ(model.topology().dart_count(), 0u);
    expect_only_reserved_slot(model.vertices());
    expect_only_reserved_slot(model.edges());
    expect_only_reserved_slot(model.profiles());
    expect_only_reserved_slot(model.faces());
    expect_only_reserved_slot(model.sheets());
    expect_only_reserved_slot(model.solids());
    EXPECT_EQ(model.embedding(), topology::embedding::Embedding{});
    EXPECT_EQ(model.revision(), 0u);
    EXPECT_FALSE(model.has_derived_indexes());
    EXPECT_FALSE(model.has_embedding_index());
    EXPECT_FALSE(model.has_active_transaction());

    model.edit_topology() = topology::fixtures::triangle();
    // The key is index 1, version 1: slot 0 is reserved, and a slot's first value gets version 1.
    EXPECT_EQ(model.edit_vertices().insert(vertex_at(0)), (topology::VertexKey{1, 1}));
    // The counts run vertices, edges, faces, volumes; a lone triangle has 3, 3, 1 and 1.
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Model, CopyCarriesThePersistentStateAndNothingDerived) {
    Model model = model_of(topology::fixtures::triangle());
    const auto first = model.edit_vertices().insert(vertex_at(0));
    // Takes slot 2. Removing the first vertex afterwards leaves a hole at slot 1 below a live
    // entry, so comparing the stores covers a vacated slot as well as values.
    const auto second = model.edit_vertices().insert(vertex_at(1));
    (void)model.edit_vertices().remove(first);
    model.edit_embedding().cells[1].emplace(Dart{4}, EntityOwner::face({1, 1}));
    model.set_revision(7);
    // Builds the derived indexes of the original, which lets the checks below tell "not copied"
    // from "never built".
    ASSERT_EQ(model.get_key<Cell0>(Dart{1}), second);
    (void)model.realization_cache().edges.get_or_compute({7, {1, 1}, false, 0}, [] {
        // No edge was inserted for key {1, 1}; the cache simply stores what the callable returns,
        // which is enough to give it one entry to lose in the copy.
        return std::optional<geometry::dim3::TrimmedCurve>{
            geometry::dim3::TrimmedCurve{geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {{0.0}, {1.0}}}};
    });
    model.start_transaction();

    // Cloned while a transaction is open, so the copy has something to leave behind.
    const Model copy = model.clone();
    EXPECT_EQ(copy.topology(), model.topology());
    EXPECT_EQ(copy.vertices(), model.vertices());
    EXPECT_EQ(copy.embedding(), model.embedding());
    EXPECT_EQ(copy.revision(), 7u);
    EXPECT_FALSE(copy.has_derived_indexes());
    EXPECT_FALSE(copy.has_embedding_index());
    EXPECT_FALSE(copy.has_active_transaction());
    EXPECT_EQ(copy.realization_cache().edges.size(), 0u);
    // Cloning must not disturb the source: its cache entry, indexes and open transaction are all
    // still there.
    EXPECT_EQ(model.realization_cache().edges.size(), 1u);
    EXPECT_TRUE(model.has_derived_indexes());
    EXPECT_TRUE(model.has_active_transaction());

    // The vacated slot is reused first in the copy as in the original.
    Model grown = copy;
    // The vertex first held slot 1 at version 1; after the removal and this insertion the slot
    // answers to version 3, so the old key {1, 1} cannot be mistaken for the new vertex.
    EXPECT_EQ(grown.edit_vertices().insert(vertex_at(3)), (topology::VertexKey{first.index, first.version + 2}));
    // The insertion went into grown alone, so copy still finds its own vertex. This lookup is also
    // the first on copy and builds its indexes although copy is const, which the next check relies
    // on.
    EXPECT_EQ(copy.get_key<Cell0>(Dart{1}), second);
    EXPECT_TRUE(copy.has_derived_indexes());
    expect_valid_with_cells(copy.topology(), {3, 3, 1, 1});
}

TEST(Model, MoveTakesTheDerivedDataAndLeavesAnEmptyModel) {
    Model model = model_of(topology::fixtures::triangle());
    const auto vertex = model.edit_vertices().insert(vertex_at(0));
    (void)model.get_key<Cell0>(Dart{0});
    // Opened after the lookup above has built the indexes, so both kinds of state are present when
    // the move happens.
    model.start_transaction();
    Model moved = std::move(model);
    EXPECT_TRUE(moved.has_derived_indexes());
    EXPECT_TRUE(moved.has_active_transaction());
    // Dart 0 carries the vertex inserted before the move, and its key is unchanged by it.
    EXPECT_EQ(moved.get_key<Cell0>(Dart{0}), vertex);
    // The moved-from model answers as a new one.
    EXPECT_EQ(model.topology().dart_count(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(model.vertices().size(), 0u);        // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(model.has_active_transaction());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(model.entity_anchors().empty());   // NOLINT(bugprone-use-after-move)
    // Asks the moved-from model to produce an index, not merely to report flags: it must still be
    // usable, with an empty result.
    EXPECT_TRUE(model.embedding_index().empty());  // NOLINT(bugprone-use-after-move)
    expect_valid_with_cells(moved.topology(), {3, 3, 1, 1});
}

TEST(Model, GrowingVectorOfModelsKeepsTheirTransactionsAndDerivedData) {
    // A vector moves its elements when it grows only if their moves cannot
    // throw; otherwise it copies them, and a copy drops the transaction.
    std::vector<Model> models;
    models.push_back(model_of(topology::fixtures::triangle()));
    const auto vertex = models[0].edit_vertices().insert(vertex_at(0));
    (void)models[0].get_key<Cell0>(Dart{0});
    models[0].start_transaction();
    // Asking for one more than the current capacity forces a reallocation, whatever growth policy
    // the standard library has.
    models.reserve(models.capacity() + 1);
    EXPECT_TRUE(models[0].has_active_transaction());
    EXPECT_TRUE(models[0].has_derived_indexes());
    EXPECT_EQ(models[0].get_key<Cell0>(Dart{0}), vertex);
    expect_valid_with_cells(models[0].topology(), {3, 3, 1, 1});
}

TEST(Model, EditAccessAndInvalidationDropTheDerivedData) {
    Model model = model_of(topology::fixtures::triangle());
    // The request names edge {1, 1}, which is never inserted; the cache is filled by the callable
    // alone.
    const auto request = Request<topology::EdgeKey>{0, {1, 1}, false, 0};
    const auto realized = model.realization_cache().edges.get_or_compute(request, [] {
        return std::optional<geometry::dim3::TrimmedCurve>{
            geometry::dim3::TrimmedCurve{geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {{0.0}, {1.0}}}};
    });
    ASSERT_TRUE(realized.has_value());
    // Invalidation reaches beyond the cell indexes: the one realized curve goes too.
    model.invalidate_derived_indexes();
    EXPECT_FALSE(model.has_derived_indexes());
    EXPECT_EQ(model.realization_cache().edges.size(), 0u);
    (void)model.edit_vertices().insert(vertex_at(0));
    (void)model.get_key<Cell0>(Dart{0});
    (void)model.embedding_index();
    // Both indexes have to be present before the edits, or finding one missing afterwards would
    // prove nothing.
    ASSERT_TRUE(model.has_derived_indexes());
    ASSERT_TRUE(model.has_embedding_index());
    // The embedding lays the embedding index; the vertex index never reads it.
    (void)model.edit_embedding();
    EXPECT_TRUE(model.has_derived_indexes());
    EXPECT_FALSE(model.has_embedding_index());
    EXPECT_EQ(model.get_key<Cell0>(Dart{0}), (topology::VertexKey{1, 1}));
    // Folding the edge {4, 5} onto itself joins its two ends.
    model.edit_topology().link(Dim::Two, Dart{4}, Dart{5});
    // A topology edit does change what the cell indexes were built from, unlike the embedding edit
    // above.
    EXPECT_FALSE(model.has_derived_indexes());
    // The triangle's vertices are {0, 5}, {1, 2} and {3, 4}. Linking 4 with 5 merges the first and
    // the last into {0, 3, 4, 5}, leaving two vertices, while edges, face and volume keep their
    // counts.
    expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
}

TEST(Model, KeyLookupsAnswerAtRepresentatives) {
    Model model = model_of(topology::fixtures::two_sewn_triangles());
    // The three entities are anchored at darts 5, 7 and 9, none of them the representative of its
    // cell, so the lookups below show that anchors are normalised when the index is built.
    const auto vertex = model.edit_vertices().insert(vertex_at(5, 2.0));
    const auto edge = model.edit_edges().insert({Dart{7}, geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {}});
    const auto face = model.edit_faces().insert(FaceAttr::closed(fixtures::xy_plane(), Dart{9}));
    // Vertex {0, 5, 6, 11}, edge {0, 1, 6, 7}, face 6-11.
    EXPECT_EQ(model.get_key<Cell0>(Dart{0}), vertex);
    // Dart 5 is the very anchor of the vertex, yet get_key finds nothing: it expects the
    // representative, here dart 0, and does not search for it. Callers holding an arbitrary dart
    // must go through cell_representative first.
    EXPECT_EQ(model.get_key<Cell0>(Dart{5}), std::nullopt);
    EXPECT_EQ(model.get_key<Cell1>(Dart{0}), edge);
    EXPECT_EQ(model.get_key<Cell2>(Dart{6}), face);
    // The triangle of darts 0 to 5 is a valid cell that no face was inserted for, so the answer is
    // empty and not an error.
    EXPECT_EQ(model.get_key<Cell2>(Dart{0}), std::nullopt);
    ASSERT_NE(model.get(Cell0{}, Dart{0}), nullptr);
    EXPECT_EQ(model.get(Cell0{}, Dart{0})->point.x, 2.0);
    EXPECT_EQ(model.get(Cell0{}, Dart{1}), nullptr);
    // Unlike get_key, attribute_unchecked takes a dart anywhere in the cell: dart 10 lies in the
    // face whose representative is 6. The price is that an unowned cell throws.
    EXPECT_EQ(model.attribute_unchecked(Cell2{}, Dart{10}), face);
    try {
        (void)model.attribute_unchecked(Cell2{}, Dart{2});
        ADD_FAILURE() << "a 2-cell without face";
    } catch (const support::InternalFailure& failure) {
        EXPECT_STREQ(failure.what(), "attribute should be in the model");
    }
    // The two triangles use darts 0 to 11, so 12 is outside the map; that too ends in an
    // InternalFailure.
    EXPECT_THROW((void)model.attribute_unchecked(Cell2{}, Dart{12}), support::InternalFailure);
    // Sewing one edge merges two pairs of vertices and one pair of edges: 3 + 3 - 2 = 4 vertices
    // and 3 + 3 - 1 = 5 edges.
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
}

// Two vertices anchored at darts 1 and 2 claim the same cell. Outside a transaction the lower slot
// wins; inside one, the entity that existed at its start wins over one added since.
TEST(Model, LowerSlotHoldsASharedCellOutsideATransaction) {
    Model model = model_of(topology::fixtures::triangle());
    const auto dropped = model.edit_vertices().insert(vertex_at(1));
    const auto older = model.edit_vertices().insert(vertex_at(2));
    (void)model.edit_vertices().remove(dropped);
    model.start_transaction();
    // Reuses slot 1, below the vertex that existed before the transaction.
    const auto newer = model.edit_vertices().insert(vertex_at(1));
    // The setup depends on slot reuse giving the newer vertex the lower index; without that, both
    // rules would pick the same key and the test could not tell them apart.
    ASSERT_LT(newer.index, older.index);
    EXPECT_EQ(model.get_key<Cell0>(Dart{1}), older);
    EXPECT_EQ(model.prefer_transaction_key(newer, older), older);
    // Swapping the arguments gives the same key, so the preference does not hang on the order in
    // which the candidates are met.
    EXPECT_EQ(model.prefer_transaction_key(older, newer), older);

    const auto transaction = model.take_transaction();
    ASSERT_NE(transaction, nullptr);
    // The snapshot dates from the start of the transaction, when only the vertex in slot 2 was
    // live.
    EXPECT_EQ(transaction->snapshot.vertices().size(), 1u);
    // The index built during the transaction had settled on the older vertex. Dropping it makes
    // the next lookup rebuild with no transaction open, and slot 1 then wins.
    model.invalidate_derived_indexes();
    EXPECT_EQ(model.get_key<Cell0>(Dart{1}), newer);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Model, ConcurrentFirstReadersShareOneBuildOfEachIndex) {
    Model model = model_of(topology::fixtures::quad_grid(6));
    const auto vertex = model.edit_vertices().insert(vertex_at(9));
    const auto face = model.edit_faces().insert(FaceAttr::closed(fixtures::xy_plane(), Dart{12}));
    constexpr std::size_t readers = 8;
    std::array<const DerivedCellIndexes*, readers> derived{};
    std::array<const topology::embedding::EmbeddingIndex*, readers> embedded{};
    // Holds the readers until all eight have arrived, so that their first requests fall as close
    // together as possible.
    std::latch start(readers);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < readers; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own array element, and the arrays are read after the
            // joins, so the test itself adds no data race. Equal addresses mean that the readers
            // were given the same index object.
            derived[i] = &model.derived_indexes();
            embedded[i] = &model.embedding_index();
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 1; i < readers; ++i) {
        EXPECT_EQ(derived[i], derived[0]);
        EXPECT_EQ(embedded[i], embedded[0]);
    }
    // Dart 9 is just an anchor and need not be the representative, so the lookup asks the map for
    // it first.
    EXPECT_EQ(model.get_key<Cell0>(model.topology().cell_representative(Dart{9}, Dim::Zero)), vertex);
    EXPECT_EQ(model.embedding_index().owner(Dim::Two, Dart{15}), EntityOwner::face(face));
    // A 6 by 6 grid has 7 * 7 = 49 vertices, 2 * 6 * 7 = 84 edges and 36 faces.
    expect_valid_with_cells(model.topology(), {49, 84, 36, 1});
}

TEST(Model, FaceUncheckedGivesTheForwardViewOfALiveFace) {
    Model model = model_of(topology::fixtures::triangle());
    const auto face = model.edit_faces().insert(FaceAttr::closed(fixtures::xy_plane(), Dart{0}));
    EXPECT_EQ(model.face_unchecked(face), views::Face(model, face, false));
    (void)model.edit_faces().remove(face);
    // Covers two ways of not being live: a key whose face was removed, and an index that the store
    // never reached. Both must raise the same message.
    for (const auto key : {face, topology::FaceKey{7, 1}}) {
        try {
            (void)model.face_unchecked(key);
            ADD_FAILURE() << key.debug() << " is not live";
        } catch (const support::InternalFailure& failure) {
            EXPECT_STREQ(failure.what(), "face should be in the model");
        }
    }
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Model, StartingATransactionAgainSnapshotsTheCurrentState) {
    Model model = model_of(topology::fixtures::triangle());
    model.start_transaction();
    (void)model.edit_vertices().insert(vertex_at(0));
    // A second start replaces the first snapshot. The earlier one held no vertices, so a count of
    // 1 below shows that the state was captured anew.
    model.start_transaction();
    ASSERT_TRUE(model.has_active_transaction());
    EXPECT_EQ(model.active_transaction()->snapshot.vertices().size(), 1u);
    // The snapshot carries no transaction of its own, so repeated starts do not build a chain of
    // nested snapshots.
    EXPECT_FALSE(model.active_transaction()->snapshot.has_active_transaction());
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Model, EntityAnchorsComeKindByKindInSlotOrder) {
    Model model = model_of(topology::fixtures::triangle(topology::fixtures::triangle()));
    // Entities are inserted in the reverse of the expected order, solid first, so the result
    // cannot come from insertion order across kinds.
    const auto solid = model.edit_solids().insert(SolidAttr{{}, Dart{6}, std::vector<Dart>{Dart{0}}});
    const auto face = model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{2}, {}, {}));
    const auto edge = model.edit_edges().insert({Dart{3}, geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {}});
    // The vertex at dart 4 goes in before the one at dart 1, which makes slot order differ from
    // dart order; the expected list follows the slots.
    const auto vertex_b = model.edit_vertices().insert(vertex_at(4));
    const auto vertex_a = model.edit_vertices().insert(vertex_at(1));
    (void)model.edit_profiles().insert({Dart{0}, {}});
    (void)model.edit_sheets().insert({Dart{0}, {}});
    // Profiles and sheets contribute no anchors, and the solid appears once, at its outer shell
    // dart 6; the inner shell dart 0 is not listed.
    const std::vector<EmbeddedCell> expected{
        {Dim::Zero, Dart{4}, EntityOwner::vertex(vertex_b)}, {Dim::Zero, Dart{1}, EntityOwner::vertex(vertex_a)},
        {Dim::One, Dart{3}, EntityOwner::edge(edge)},        {Dim::Two, Dart{2}, EntityOwner::face(face)},
        {Dim::Three, Dart{6}, EntityOwner::solid(solid)},
    };
    EXPECT_EQ(model.entity_anchors(), expected);
    // The solid's anchor is dart 6, and the index spreads its ownership over the whole volume,
    // here the second triangle with darts 6 to 11.
    EXPECT_EQ(model.embedding_index().owner(Dim::Three, Dart{11}), EntityOwner::solid(solid));
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(Model, EmbeddingIndexThatCannotBeBuiltIsAnInternalFailure) {
    Model model = model_of(topology::fixtures::triangle());
    const auto edge = model.edit_edges().insert({Dart{0}, geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {}});
    // Darts 0 and 1 are the two ends of one edge. The edge entity already holds that cell through
    // dart 0, and this record claims it for a face through dart 1.
    model.edit_embedding().cells[1].emplace(Dart{1}, EntityOwner::face({1, 1}));
    try {
        (void)model.embedding_index();
        ADD_FAILURE() << "conflicting records";
    } catch (const support::InternalFailure& failure) {
        // The whole text is compared, so the failure must say which dart clashed, who held the
        // cell and who claimed it.
        EXPECT_EQ(std::string(failure.what()),
                  "a committed model's labelling should describe its own map: ConflictingOwnership { dimension: "
                  "One, dart: Dart(1), held: Edge(" +
                      edge.debug() + "), claimed: Face(FaceKey(1v1)) }");
    }
    // A build that throws leaves no index behind, so a later query cannot pick up a half-filled
    // one.
    EXPECT_FALSE(model.has_embedding_index());
}

TEST(Model, SolidHoldsTheCellsOfItsOuterAndInnerShells) {
    Model model = model_of(topology::fixtures::triangle(topology::fixtures::triangle(topology::fixtures::triangle())));
    // Outer shell at dart 3, inner shell at dart 9: triangles 0-5 and 6-11 belong to the solid,
    // and the third, starting at dart 12, to none.
    const auto solid = model.edit_solids().insert(SolidAttr{{}, Dart{3}, std::vector<Dart>{Dart{9}}});
    EXPECT_EQ(model.solid_key(Dart{5}), solid);
    EXPECT_EQ(model.solid_key(Dart{11}), solid);
    EXPECT_EQ(model.solid_key(Dart{6}), solid);
    EXPECT_EQ(model.solid_key(Dart{12}), std::nullopt);
    expect_valid_with_cells(model.topology(), {9, 9, 3, 3});
}

TEST(Model, LaterSheetHoldsADartTwoSheetsShare) {
    Model model = model_of(topology::fixtures::triangle(topology::fixtures::triangle()));
    (void)model.edit_sheets().insert(SheetAttr{Dart{0}, {}});
    const auto later = model.edit_sheets().insert(SheetAttr{Dart{3}, {}});
    // With no solid around, each sheet's shell is the whole volume, so both sheets cover darts 0
    // to 5. The higher slot wins here, the opposite of what vertices do outside a transaction.
    for (std::size_t dart = 0; dart < 6; ++dart) EXPECT_EQ(model.sheet_key(Dart{dart}), later);
    EXPECT_EQ(model.sheet_key(Dart{6}), std::nullopt);
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(Model, ShellOfADartWithoutSolidIsItsVolumeInWalkOrder) {
    const Model model = model_of(topology::fixtures::two_sewn_triangles());
    // The vectors are compared unsorted, so the order of the walk from dart 3 is part of the
    // contract.
    EXPECT_EQ(model.sheet_component_darts(Dart{3}), model.topology().cell(Dart{3}, Dim::Three).collect());
    EXPECT_THROW((void)model.sheet_component_darts(Dart{12}), support::InternalFailure);
}

TEST(Model, ShellOfAClosedSolidRunsOverItsWholeBoundary) {
    Model model = model_of(fixtures::tetrahedron());
    expect_valid_with_cells(model.topology(), {4, 6, 4, 1});
    const auto solid = model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::nullopt});
    const auto sheet = model.edit_sheets().insert(SheetAttr{Dart{0}, {}});
    // The trace begins at the dart asked for, not at the root of the solid or the sheet. Sorting
    // below removes that order, since the volume walk starts from dart 0 and may visit darts
    // differently.
    auto shell = model.sheet_component_darts(Dart{7});
    EXPECT_EQ(shell.front(), Dart{7});
    auto volume = model.topology().cell(Dart{0}, Dim::Three).collect();
    std::ranges::sort(shell);
    std::ranges::sort(volume);
    EXPECT_EQ(shell, volume);
    EXPECT_EQ(model.solid_key(Dart{23}), solid);
    EXPECT_EQ(model.sheet_key(Dart{23}), sheet);
}

TEST(Model, ShellOfASolidWithAVoidRunsAcrossTheCutFace) {
    Model model = model_of(fixtures::solid_with_void_joined_by_cut());
    expect_valid_with_cells(model.topology(), {6, 8, 5, 1});
    const auto solid = model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::vector<Dart>{Dart{12}}});
    // Recording the solid as owner of this 2-cell marks it as a cut inside the solid. It then
    // stays out of the shells while still linking the map into one volume.
    model.edit_embedding().cells[2].emplace(Dart{24}, EntityOwner::solid(solid));
    const auto outer = model.edit_sheets().insert(SheetAttr{Dart{0}, {}});
    const auto inner = model.edit_sheets().insert(SheetAttr{Dart{12}, {}});

    // Breadth-first over alpha_0, alpha_1 and the turn across edges: dart 0
    // reaches dart 6 of the other triangle at once, through the cut face.
    const auto darts = [](std::initializer_list<std::size_t> values) {
        std::vector<Dart> result;
        for (std::size_t v : values) result.push_back(Dart{v});
        return result;
    };
    EXPECT_EQ(model.sheet_component_darts(Dart{0}), darts({0, 1, 5, 6, 2, 7, 4, 11, 3, 8, 10, 9}));
    EXPECT_EQ(model.sheet_component_darts(Dart{12}), darts({12, 13, 17, 18, 14, 19, 16, 23, 15, 20, 22, 21}));
    EXPECT_EQ(model.sheet_key(Dart{9}), outer);
    EXPECT_EQ(model.sheet_key(Dart{21}), inner);
    // Dart 30 is in the same single volume but in neither shell, so no sheet claims it.
    EXPECT_EQ(model.sheet_key(Dart{30}), std::nullopt);
    // The inner shell belongs to the same solid as the outer one, although each has its own sheet.
    EXPECT_EQ(model.solid_key(Dart{21}), solid);
    expect_valid_with_cells(model.topology(), {6, 8, 5, 1});
}

TEST(Model, ShellFallsBackToTheVolumeWhereATurnFindsNothing) {
    // A triangle sewn to a second one that a solid owns as a cut face: the
    // solid's frontier is the open first triangle, whose free edges stop the
    // flood.
    Model model = model_of(topology::fixtures::two_sewn_triangles());
    (void)model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::nullopt});
    model.edit_embedding().cells[2].emplace(Dart{6}, EntityOwner::solid({1, 1}));
    EXPECT_EQ(model.sheet_component_darts(Dart{2}), model.topology().cell(Dart{2}, Dim::Three).collect());
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
}

// The shell of `dart` traced the plain way, from the region the embedding
// index recovers: its frontier joined breadth first by alpha_0, alpha_1 and
// turns across edges, the volume wherever that says nothing.
std::vector<Dart> reference_shell(const Model& model, Dart dart) {
    const auto& map = model.topology();
    const auto& index = model.embedding_index();
    // The answer for every case in which no shell can be traced: no solid owner, no region, an
    // empty frontier, a failed turn, or a dart off the frontier.
    auto volume = map.cell(dart, Dim::Three).collect();
    const auto owner = index.owner(Dim::Three, dart);
    if (!owner || owner->dimension() != Dim::Three) return volume;
    const auto region = topology::embedding::recover_region(map, index, *owner, dart);
    if (!region) return volume;
    const auto frontier = region->frontier(index);
    if (frontier.empty()) return volume;
    // The frontier may fall into several pieces, for instance an outer shell and a void; each
    // becomes one component, and a dart already listed never starts another.
    std::vector<std::vector<Dart>> components;
    std::vector<Dart> listed;
    for (Dart start : frontier) {
        if (std::ranges::find(listed, start) != listed.end()) continue;
        std::vector<Dart> component;
        std::vector<Dart> queue{start};
        // Indexed on purpose: the queue grows inside the loop, and push_back may reallocate, which
        // would invalidate iterators and references. The current dart is copied out for the same
        // reason.
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const Dart at = queue[head];
            // A dart can be queued by several neighbours before it is handled; only its first turn
            // in the queue counts.
            if (std::ranges::find(listed, at) != listed.end()) continue;
            listed.push_back(at);
            component.push_back(at);
            const auto across = topology::embedding::turn(map, index, 2, at);
            // One failed turn gives up the whole trace, even when it happens in a component that
            // does not hold the requested dart.
            if (!across) return volume;
            for (Dart next : {map.alpha(0, at), map.alpha(1, at), *across}) {
                // Steps that leave the frontier are dropped, which keeps cut faces out of the
                // component.
                if (std::ranges::find(frontier, next) != frontier.end()) queue.push_back(next);
            }
        }
        components.push_back(std::move(component));
    }
    for (const auto& component : components) {
        if (std::ranges::find(component, dart) != component.end()) return component;
    }
    return volume;
}

// Random faces handed to the solid around them as cut faces and random
// edges cut open along alpha_2: every dart's shell is the one traced the
// plain way, and every dart's sheet the last sheet in slot order whose
// shell holds it.
TEST(Model, ShellsOfRandomlyCutSolidsAreThoseTracedThePlainWay) {
    std::mt19937 random(20261213);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        Model model = fixtures::registered_model(fixtures::block(fixtures::tetrahedron()),
                                                 fixtures::Registration::Solids);
        // Queries once before the edits, so that an answer wrongly kept from the uncut solid would
        // show up as a mismatch below.
        static_cast<void>(model.sheet_key(Dart{0}));
        const std::size_t darts = model.topology().dart_count();
        const auto pick = [&] { return Dart{std::uniform_int_distribution<std::size_t>(0, darts - 1)(random)}; };
        for (int handed = std::uniform_int_distribution<int>(0, 4)(random); handed > 0; --handed) {
            const Dart seed = pick();
            const auto face = model.get_key<Cell2>(model.cell_representative(seed, Dim::Two));
            const auto solid = model.solid_key(seed);
            // The draw may hit a cell whose face was handed over in an earlier round, or a dart
            // without a solid; such rounds change nothing.
            if (!face || !solid) continue;
            (void)model.edit_faces().remove(*face);
            // The face entity is removed first: with both in place, two owners would claim one
            // cell and the embedding index could not be built.
            model.edit_embedding().cells[2].insert_or_assign(seed, EntityOwner::solid(*solid));
        }
        for (int cut = std::uniform_int_distribution<int>(0, 3)(random); cut > 0; --cut) {
            const Dart dart = pick();
            // An edge must be opened at both ends: alpha_0 followed by alpha_2 has to stay an
            // involution, and cutting one end alone would break that.
            for (Dart end : {dart, model.topology().alpha(0, dart)}) {
                if (!model.topology().is_free(2, end)) model.edit_topology().unlink(Dim::Two, end);
            }
        }
        // About half the trials add a sheet rooted at a random dart, whose shell may overlap one
        // already covered.
        if (std::uniform_int_distribution<int>(0, 1)(random) == 1) {
            (void)model.edit_sheets().insert(SheetAttr{pick(), {}});
        }
        for (std::size_t d = 0; d < darts; ++d) {
            const Dart dart{d};
            EXPECT_EQ(model.sheet_component_darts(dart), reference_shell(model, dart)) << dart.debug();
            std::optional<topology::SheetKey> sheet;
            for (const auto& [key, attr] : model.sheets()) {
                const auto shell = reference_shell(model, attr.root);
                // Overwriting without a break leaves the last matching sheet.
                if (std::ranges::find(shell, dart) != shell.end()) sheet = key;
            }
            EXPECT_EQ(model.sheet_key(dart), sheet) << dart.debug();
        }
        EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    }
}

// Shells are kept across edits and given again while nothing their traces
// read has changed: random edits noted dart by dart (edges cut open or sewn
// along alpha_2, darts added), cut faces handed to solids or given back, and
// solids' shells moved, each followed by a query of every dart, must leave
// every dart's shell and sheet those traced the plain way.
TEST(Model, ShellsKeptAcrossEditsAreThoseTracedThePlainWay) {
    std::mt19937 random(20261214);
    Model model = fixtures::registered_model(fixtures::block(fixtures::tetrahedron()), fixtures::Registration::Solids);
    // Needs a count of at least 1, since count - 1 would wrap for zero; the callers draw from sets
    // that are non-empty or checked first.
    const auto below = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // Reads the dart count at each draw because darts are added along the way.
    const auto pick = [&] { return Dart{below(model.topology().dart_count())}; };
    const auto free_along_two = [&]() -> std::optional<Dart> {
        // Gives up after 40 draws, as there may be no open edge at all; the caller then skips the
        // step.
        for (int tries = 0; tries < 40; ++tries) {
            const Dart dart = pick();
            if (model.topology().is_free(2, dart) && model.topology().is_free(2, model.topology().alpha(0, dart))) {
                return dart;
            }
        }
        return std::nullopt;
    };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        switch (below(6)) {
            case 0: {  // an edge cut open along alpha_2
                const Dart dart = pick();
                for (Dart end : {dart, model.topology().alpha(0, dart)}) {
                    if (!model.topology().is_free(2, end)) model.unlink(2, end);
                }
                break;
            }
            case 1: {  // two open edges sewn along alpha_2
                const auto a = free_along_two();
                const auto b = free_along_two();
                if (!a || !b) break;
                const Dart a_end = model.topology().alpha(0, *a);
                const Dart b_end = model.topology().alpha(0, *b);
                const std::set<Dart> ends{*a, a_end, *b, b_end};
                // Fewer than four distinct darts means that the same edge was drawn twice, or that
                // one is a lone dart whose alpha_0 is itself. Sewing needs two separate edges with
                // two ends each.
                if (ends.size() < 4) break;
                model.link(2, *a, *b);
                // Sews the far ends as well, so that alpha_0 carries one pair onto the other.
                model.link(2, a_end, b_end);
                // A sewing the map's conditions forbid is taken back.
                if (!topology::validate_gmap(model.topology())) {
                    model.unlink(2, *a);
                    model.unlink(2, a_end);
                }
                break;
            }
            case 2: {  // a face handed to the solid around it as a cut face
                const Dart seed = pick();
                const auto face = model.get_key<Cell2>(model.cell_representative(seed, Dim::Two));
                const auto solid = model.solid_key(seed);
                if (!face || !solid) break;
                (void)model.edit_faces().remove(*face);
                model.edit_embedding().cells[2].insert_or_assign(seed, EntityOwner::solid(*solid));
                break;
            }
            case 3: {  // a cut face given back
                auto& records = model.edit_embedding().cells[2];
                // Only the ownership record goes; no face entity is inserted in its place, so this
                // step leaves the cell without one.
                if (!records.empty())
                    records.erase(std::next(records.begin(), static_cast<std::ptrdiff_t>(below(records.size()))));
                break;
            }
            case 4: (void)model.add_dart(); break;
            default: {  // a solid's shell moved to another dart
                std::vector<topology::SolidKey> solids;
                for (const auto& [key, solid] : model.solids()) solids.push_back(key);
                // The new dart can be anywhere, even in another solid's volume or a dart added on
                // its own, so shells can change without any change to the map.
                model.edit_solids().get(solids[below(solids.size())])->outer_shell = pick();
                break;
            }
        }
        // ASSERT and not EXPECT from here on: later steps build on this state, so the first bad
        // step ends the test.
        ASSERT_TRUE(topology::validate_gmap(model.topology()).has_value());
        for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
            const Dart dart{d};
            // Querying every dart after every step also refills whatever the model keeps, so the
            // next edit always meets a full set of kept shells.
            ASSERT_EQ(model.sheet_component_darts(dart), reference_shell(model, dart)) << dart.debug();
        }
        for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
            const Dart dart{d};
            std::optional<topology::SheetKey> sheet;
            for (const auto& [key, attr] : model.sheets()) {
                const auto shell = reference_shell(model, attr.root);
                if (std::ranges::find(shell, dart) != shell.end()) sheet = key;
            }
            ASSERT_EQ(model.sheet_key(dart), sheet) << dart.debug();
        }
    }
}

}  // namespace
}  // namespace vorel::model
