#include <gtest/gtest.h>

#include <array>
#include <expected>
#include <tuple>
#include <vector>

#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/edit/transaction_fixtures.h"
#include "model/model_fixtures.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using fixtures::expect_valid_with_cells;
using topology::EdgeAttr;
using topology::FaceAttr;
using topology::GMap;
using topology::VertexAttr;
using topology::edit::EditEvent;
using topology::edit::EditOrigin;
using topology::embedding::EntityOwner;

using StepResult = std::expected<void, ModelEditError>;

using fixtures::add_triangle;
using fixtures::expect_restored;
using fixtures::register_triangle;

// A committed model of `count` separate registered triangles, darts 6k to
// 6k + 5 for triangle k.
Model triangles_model(std::size_t count, bool with_sheets) {
    Model model;
    const auto built = model.run_transaction([&](ModelEdit& edit) -> StepResult {
        for (std::size_t k = 0; k < count; ++k) register_triangle(edit, add_triangle(edit), with_sheets);
        return {};
    });
    EXPECT_TRUE(built.has_value()) << built.error().debug();
    return model;
}

template <class Key, class Store>
std::vector<Key> keys_of(const Store& store) {
    std::vector<Key> keys;
    for (const auto& [key, value] : store) keys.push_back(key);
    return keys;
}

TEST(ModelEditMerge, HandsTheRecordsOfTheSecondEdgeToTheFirstAndCommits) {
    Model model = triangles_model(1, false);
    const auto edges = keys_of<topology::EdgeKey>(model.edges());
    ASSERT_EQ(edges.size(), 3u);
    model.start_transaction();
    ModelEdit edit(model);
    // A second key on the cell of the first edge.
    const auto twin = edit.add_edge_with_origin(EdgeAttr{Dart{0}, geometry::dim3::Line{}, {}}, EditOrigin::fresh());
    edit.merge_edges_into(edges[0], twin);
    EXPECT_TRUE(model.contains(edges[0]));
    EXPECT_TRUE(model.contains(twin));
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::merged(edges[0], twin));
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_TRUE(model.contains(edges[0]));
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditMerge, RetargetsEveryRecordOfTheSecondKey) {
    Model model = triangles_model(1, false);
    const auto edges = keys_of<topology::EdgeKey>(model.edges());
    model.start_transaction();
    ModelEdit edit(model);
    edit.own_cell(Dim::Zero, Dart{2}, EntityOwner::edge(edges[1]));
    edit.own_cell(Dim::Zero, Dart{4}, EntityOwner::edge(edges[2]));
    edit.merge_edges_into(edges[0], edges[1]);
    EXPECT_EQ(model.embedding().cells[0].at(Dart{2}), EntityOwner::edge(edges[0]));
    EXPECT_EQ(model.embedding().cells[0].at(Dart{4}), EntityOwner::edge(edges[2]));
    EXPECT_TRUE(model.contains(edges[1]));
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::merged(edges[0], edges[1]));
    model.rollback_transaction();
}

TEST(ModelEditMerge, NeedsAnActiveTransaction) {
    Model model = triangles_model(1, false);
    ModelEdit edit(model);
    const auto vertices = keys_of<topology::VertexKey>(model.vertices());
    EXPECT_THROW(edit.merge_vertices_into(vertices[0], vertices[1]), support::InternalFailure);
}

TEST(ModelEditRemove, StaleKeyChangesNothingAndLogsNothing) {
    Model model = triangles_model(1, false);
    const auto edge = keys_of<topology::EdgeKey>(model.edges())[0];
    model.start_transaction();
    ModelEdit edit(model);
    ASSERT_TRUE(edit.remove_edge(edge).has_value());
    const auto logged = model.active_transaction()->events.size();
    static_cast<void>(model.derived_indexes());
    EXPECT_FALSE(edit.remove_edge(edge).has_value());
    EXPECT_EQ(model.active_transaction()->events.size(), logged);
    EXPECT_TRUE(model.has_derived_indexes());
    model.rollback_transaction();
}

TEST(ModelEditRemove, LiveEdgeLosesItsRecordsButKeepsItsDarts) {
    Model model = triangles_model(1, false);
    const auto edge = keys_of<topology::EdgeKey>(model.edges())[0];
    const Model before = model.clone();
    model.start_transaction();
    ModelEdit edit(model);
    edit.own_cell(Dim::One, Dart{2}, EntityOwner::edge(edge));
    const auto removed = edit.remove_edge(edge);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->dart, before.edges().get(edge)->dart);
    EXPECT_FALSE(model.contains(edge));
    for (const auto& cells : model.embedding().cells) {
        for (const auto& [dart, owner] : cells) EXPECT_NE(owner, EntityOwner::edge(edge));
    }
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::removed(edge));
    EXPECT_EQ(model.topology().dart_count(), 6u);
    model.rollback_transaction();
    expect_restored(model, before);
}

TEST(ModelEditRemoveFaces, RemovesAWholeTriangleAndRenumbersTheRest) {
    Model model = triangles_model(2, false);
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto result = model.run_transaction([&](ModelEdit& edit) -> StepResult {
        const std::array<topology::FaceKey, 1> first{faces[0]};
        return edit.remove_faces(first);
    });
    ASSERT_TRUE(result.has_value()) << result.error().debug();
    EXPECT_EQ(model.topology().dart_count(), 6u);
    EXPECT_EQ(model.faces().size(), 1u);
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_EQ(model.vertices().size(), 3u);
    EXPECT_EQ(model.profiles().size(), 1u);
    EXPECT_FALSE(model.contains(faces[0]));
    EXPECT_EQ(model.faces().get(faces[1])->seed(), Dart{0});
    for (const auto& [key, edge] : model.edges()) EXPECT_LT(edge.dart.value, 6u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditRemoveFaces, SharedEdgeMovesToTheOtherFace) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        const Dart a = add_triangle(edit);
        const Dart b = add_triangle(edit);
        if (auto sewn = edit.sew(Dim::Two, a, b); !sewn) return sewn;
        const GMap& map = edit.model().topology();
        for (const Dart v : map.cells(Dim::Zero)) {
            static_cast<void>(edit.add_vertex_with_origin(VertexAttr{v, {}, {}}, EditOrigin::fresh()));
        }
        for (const Dart e : map.cells(Dim::One)) {
            static_cast<void>(edit.add_edge_with_origin(EdgeAttr{e, geometry::dim3::Line{}, {}}, EditOrigin::fresh()));
        }
        for (const Dart seed : {a, b}) {
            static_cast<void>(edit.add_profile_with_origin(seed, EditOrigin::fresh()));
            static_cast<void>(edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), seed, {}, {}),
                                                        EditOrigin::fresh()));
        }
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto shared = *model.get_key<Cell1>(Dart{0});
    const auto result = model.run_transaction([&](ModelEdit& edit) -> StepResult {
        const std::array<topology::FaceKey, 1> first{faces[0]};
        return edit.remove_faces(first);
    });
    ASSERT_TRUE(result.has_value()) << result.error().debug();
    EXPECT_EQ(model.topology().dart_count(), 6u);
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_EQ(model.vertices().size(), 3u);
    ASSERT_TRUE(model.contains(shared));
    // Old dart 6, the other face's dart at the shared edge's vertex.
    EXPECT_EQ(model.edges().get(shared)->dart, Dart{0});
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// Triangles A (darts 0-5), B (6-11) and C (12-17), with A sewn to B's edge
// {6, 7} and C to B's edge {10, 11}: A and C meet only at B's vertex
// {6, 11}, held by the vertex registered at 0.
TEST(ModelEditRemoveFaces, SplitsAVertexHeldTogetherOnlyByTheRemovedFace) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        const Dart a = add_triangle(edit);
        const Dart b = add_triangle(edit);
        const Dart c = add_triangle(edit);
        if (auto sewn = edit.sew(Dim::Two, a, b); !sewn) return sewn;
        if (auto sewn = edit.sew(Dim::Two, c, Dart{11}); !sewn) return sewn;
        const GMap& map = edit.model().topology();
        for (const Dart v : map.cells(Dim::Zero)) {
            static_cast<void>(edit.add_vertex_with_origin(VertexAttr{v, {}, {}}, EditOrigin::fresh()));
        }
        for (const Dart e : map.cells(Dim::One)) {
            static_cast<void>(edit.add_edge_with_origin(EdgeAttr{e, geometry::dim3::Line{}, {}}, EditOrigin::fresh()));
        }
        for (const Dart seed : {a, b, c}) {
            static_cast<void>(edit.add_profile_with_origin(seed, EditOrigin::fresh()));
            static_cast<void>(edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), seed, {}, {}),
                                                        EditOrigin::fresh()));
        }
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    expect_valid_with_cells(model.topology(), {5, 7, 3, 1});
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto shared = *model.get_key<Cell0>(Dart{0});
    model.start_transaction();
    ModelEdit edit(model);
    const std::array<topology::FaceKey, 1> middle{faces[1]};
    ASSERT_TRUE(edit.remove_faces(middle).has_value());
    const auto& events = model.active_transaction()->events;
    ASSERT_FALSE(events.empty());
    const auto* created = std::get_if<topology::edit::CreatedEvent>(&events.back().value);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->origin, EditOrigin::from(shared));
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_EQ(model.vertices().size(), 6u);
    EXPECT_EQ(model.edges().size(), 6u);
    ASSERT_TRUE(model.contains(shared));
    EXPECT_EQ(model.vertices().get(shared)->dart, Dart{0});
    // Old dart 12 of C, renumbered after B's six darts went.
    EXPECT_TRUE(model.get_key<Cell0>(Dart{6}).has_value());
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(ModelEditRemoveFaces, EmptyListChangesNoCell) {
    Model model = triangles_model(1, false);
    const Model before = model.clone();
    const auto result = model.run_transaction([](ModelEdit& edit) -> StepResult { return edit.remove_faces({}); });
    ASSERT_TRUE(result.has_value()) << result.error().debug();
    EXPECT_EQ(model.topology(), before.topology());
    EXPECT_EQ(keys_of<topology::EdgeKey>(model.edges()), keys_of<topology::EdgeKey>(before.edges()));
    EXPECT_EQ(model.faces().size(), 1u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditRemoveFaces, FailsWithNothingChanged) {
    struct Row {
        const char* name;
        bool with_sheets;
        bool stale_second;
        ModelEditError expected;
    };
    Model probe = triangles_model(2, false);
    const auto stale = keys_of<topology::FaceKey>(probe.faces())[1];
    const auto staled = probe.run_transaction([&](ModelEdit& edit) -> StepResult {
        const std::array<topology::FaceKey, 1> second{stale};
        return edit.remove_faces(second);
    });
    ASSERT_TRUE(staled.has_value()) << staled.error().debug();
    const std::array<Row, 2> rows{{
        {"stale key after a live one", false, true, MissingLineageAttribute{stale}},
        {"sheet root in the region", true, false, ReferencedDartDeletion{Dart{0}}},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = row.stale_second ? probe.clone() : triangles_model(2, row.with_sheets);
        const Model before = model.clone();
        const auto live = keys_of<topology::FaceKey>(model.faces())[0];
        const auto result = model.run_transaction([&](ModelEdit& edit) -> StepResult {
            const std::array<topology::FaceKey, 2> list{live, row.stale_second ? stale : live};
            return edit.remove_faces(list);
        });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.expected);
        expect_restored(model, before);
    }
}

TEST(ModelEditRemoveIsolatedDarts, RenumbersTheRestInEveryArrayRecordAndAttribute) {
    auto alphas = topology::fixtures::identity_alphas(5);
    alphas[0][0] = Dart{2};
    alphas[0][2] = Dart{0};
    Model model = fixtures::model_of(GMap(alphas, {Dart{4}}));
    model.start_transaction();
    ModelEdit edit(model);
    const auto vertex = edit.add_vertex_with_origin(VertexAttr{Dart{4}, {}, {}}, EditOrigin::fresh());
    const auto edge = edit.add_edge_with_origin(EdgeAttr{Dart{2}, geometry::dim3::Line{}, {}}, EditOrigin::fresh());
    const auto face = edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{4}, {Dart{2}}, {}),
                                                EditOrigin::fresh());
    const auto sheet = edit.add_sheet_with_origin(Dart{4}, EditOrigin::fresh());
    edit.own_cell(Dim::Two, Dart{4}, EntityOwner::vertex(vertex));
    const std::array<Dart, 2> removed{Dart{3}, Dart{1}};
    const auto renumbering = edit.remove_isolated_darts(removed);
    EXPECT_EQ(renumbering(Dart{0}), Dart{0});
    EXPECT_EQ(renumbering(Dart{1}), std::nullopt);
    EXPECT_EQ(renumbering(Dart{2}), Dart{1});
    EXPECT_EQ(renumbering(Dart{4}), Dart{2});
    const GMap& map = model.topology();
    EXPECT_EQ(map.dart_count(), 3u);
    EXPECT_EQ(map.alpha(Dim::Zero, Dart{0}), Dart{1});
    EXPECT_EQ(map.alpha(Dim::Zero, Dart{1}), Dart{0});
    EXPECT_TRUE(map.free_slots().empty());
    EXPECT_EQ(model.vertices().get(vertex)->dart, Dart{2});
    EXPECT_EQ(model.edges().get(edge)->dart, Dart{1});
    EXPECT_EQ(model.faces().get(face)->seed(), Dart{2});
    EXPECT_EQ(model.faces().get(face)->inner_vec(), std::vector<Dart>{Dart{1}});
    EXPECT_EQ(model.sheets().get(sheet)->root, Dart{2});
    EXPECT_EQ(model.embedding().cells[2].at(Dart{2}), EntityOwner::vertex(vertex));
    model.rollback_transaction();
}

TEST(ModelEditRemoveIsolatedDarts, EmptyListIsTheIdentityAndKeepsFreeSlots) {
    Model model = fixtures::model_of(GMap(topology::fixtures::identity_alphas(3), {Dart{1}}));
    ModelEdit edit(model);
    const auto renumbering = edit.remove_isolated_darts({});
    for (std::size_t d = 0; d < 3; ++d) EXPECT_EQ(renumbering(Dart{d}), Dart{d});
    EXPECT_EQ(model.topology().free_slots().size(), 1u);
}

TEST(ModelEditRemoveIsolatedDarts, RejectsALinkedDartBeforeDeletingAny) {
    Model model = fixtures::model_of(topology::fixtures::triangle());
    const GMap before = model.topology();
    ModelEdit edit(model);
    const std::array<Dart, 1> linked{Dart{0}};
    EXPECT_THROW(static_cast<void>(edit.remove_isolated_darts(linked)), support::InternalFailure);
    EXPECT_EQ(model.topology(), before);
}

}  // namespace
}  // namespace vorel::model::edit
