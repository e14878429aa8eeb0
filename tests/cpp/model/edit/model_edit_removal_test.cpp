/*
 * Exercises the merging and removing operations of ModelEdit on small triangle maps, checking the
 * records, the event log and the numbering of the darts afterwards. Helpers build committed models
 * through run_transaction. Many tests then open a transaction by hand, so that they can read the
 * log and the uncommitted state before they commit or roll back. Face removal is also compared
 * with a slower plan that looks at every record of the model. The last group calls
 * remove_isolated_darts directly and follows each kind of dart reference through the renumbering.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/edit/transaction_fixtures.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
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
    // Triangles are added one at a time, so triangle k gets its darts before triangle k + 1
    // exists, which gives the numbering that the tests rely on.
    const auto built = model.run_transaction([&](ModelEdit& edit) -> StepResult {
        for (std::size_t k = 0; k < count; ++k) register_triangle(edit, add_triangle(edit), with_sheets);
        return {};
    });
    // The streamed text is evaluated only when the check fails, so error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(built.has_value()) << built.error().debug();
    return model;
}

// A committed strip of registered triangles, each with its profile and
// face, one vertex per 0-cell and one edge per 1-cell: A (darts 0-5) sewn
// along {0, 1} to B's edge {6, 7}, and with three triangles C (12-17) sewn
// along {12, 13} to B's edge {10, 11}. With three, A and C meet only at B's
// vertex {0, 5, 6, 11, 12, 17}.
Model strip_model(std::size_t count) {
    Model model;
    const auto built = model.run_transaction([count](ModelEdit& edit) -> StepResult {
        std::vector<Dart> seeds;
        for (std::size_t k = 0; k < count; ++k) seeds.push_back(add_triangle(edit));
        // Sewing works on whole edges: seeds 0 and 6 link 0 with 6 and also 1 with 7, giving the
        // 1-cell {0, 1, 6, 7}.
        if (auto sewn = edit.sew(Dim::Two, seeds[0], seeds[1]); !sewn) return sewn;
        if (count > 2) {
            // Dart 12 is sewn to 11 rather than to 10, so that C's seed lands on the vertex that A
            // and B already share. Its partner 13 then goes to 10.
            if (auto sewn = edit.sew(Dim::Two, seeds[2], Dart{11}); !sewn) return sewn;
        }
        // The cells are read after the sewing, so a shared edge or vertex gets one record. Reading
        // them earlier would give it one record per triangle.
        const GMap& map = edit.model().topology();
        for (const Dart v : map.cells(Dim::Zero)) {
            static_cast<void>(edit.add_vertex_with_origin(VertexAttr{v, {}, {}}, EditOrigin::fresh()));
        }
        for (const Dart e : map.cells(Dim::One)) {
            static_cast<void>(edit.add_edge_with_origin(EdgeAttr{e, geometry::dim3::Line{}, {}}, EditOrigin::fresh()));
        }
        for (const Dart seed : seeds) {
            // The profile and the face use the same seed dart, so the outer boundary of the face
            // has its registered profile when the transaction commits.
            static_cast<void>(edit.add_profile_with_origin(seed, EditOrigin::fresh()));
            static_cast<void>(edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), seed, {}, {}),
                                                        EditOrigin::fresh()));
        }
        return {};
    });
    EXPECT_TRUE(built.has_value()) << built.error().debug();
    return model;
}

// Key cannot be deduced from the store, so callers name it. The keys come in the order in which
// the store iterates, and the tests take the first face key as that of the triangle on darts 0-5.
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
    // Merging logs the event and leaves both records live. The twin disappears at the commit,
    // which brings the count from four edges back to three.
    edit.merge_edges_into(edges[0], twin);
    EXPECT_TRUE(model.contains(edges[0]));
    EXPECT_TRUE(model.contains(twin));
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::merged(edges[0], twin));
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_TRUE(model.contains(edges[0]));
    // The four numbers count the cells of dimension 0 to 3. A lone triangle has three vertices,
    // three edges, one face and one volume.
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditMerge, RetargetsEveryRecordOfTheSecondKey) {
    Model model = triangles_model(1, false);
    const auto edges = keys_of<topology::EdgeKey>(model.edges());
    model.start_transaction();
    ModelEdit edit(model);
    // Gives two different edges an ownership entry each. The merge must pass the entry of edges[1]
    // at dart 2 to edges[0] and leave the entry of edges[2] at dart 4 as it is.
    edit.own_cell(Dim::Zero, Dart{2}, EntityOwner::edge(edges[1]));
    edit.own_cell(Dim::Zero, Dart{4}, EntityOwner::edge(edges[2]));
    edit.merge_edges_into(edges[0], edges[1]);
    EXPECT_EQ(model.embedding().cells[0].at(Dart{2}), EntityOwner::edge(edges[0]));
    EXPECT_EQ(model.embedding().cells[0].at(Dart{4}), EntityOwner::edge(edges[2]));
    EXPECT_TRUE(model.contains(edges[1]));
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::merged(edges[0], edges[1]));
    // Ends without a commit, because the two merged edges lie on different cells and the test is
    // about the state straight after the merge.
    model.rollback_transaction();
}

TEST(ModelEditMerge, AcceptsStaleAndEqualKeysForTheCommitToJudge) {
    Model model = triangles_model(1, false);
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto vertices = keys_of<topology::VertexKey>(model.vertices());
    // The model has a single face, so this key names no record.
    const topology::FaceKey stale{9, 3};
    model.start_transaction();
    ModelEdit edit(model);
    // Three merges that cannot stand: a missing survivor, a missing removed key, and a key merged
    // into itself. The calls accept them as given and log them in this order, and faces[0] stays
    // in the model.
    edit.merge_faces_into(stale, faces[0]);
    edit.merge_faces_into(faces[0], stale);
    edit.merge_vertices_into(vertices[1], vertices[1]);
    const std::vector<EditEvent> expected{EditEvent::merged(stale, faces[0]), EditEvent::merged(faces[0], stale),
                                          EditEvent::merged(vertices[1], vertices[1])};
    EXPECT_EQ(model.active_transaction()->events, expected);
    EXPECT_TRUE(model.contains(faces[0]));
    const auto committed = model.commit_active_transaction();
    ASSERT_FALSE(committed.has_value());
    // The log also holds a self-merge, but the commit reports the missing face key.
    EXPECT_EQ(committed.error(), ModelEditError(MissingLineageAttribute{stale}));
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditMerge, NeedsAnActiveTransaction) {
    Model model = triangles_model(1, false);
    // No transaction is started, so each merge has to fail at the point where it would log its
    // event.
    ModelEdit edit(model);
    const auto vertices = keys_of<topology::VertexKey>(model.vertices());
    const auto edges = keys_of<topology::EdgeKey>(model.edges());
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const std::string text = "model events require an active transaction";
    EXPECT_EQ(fixtures::failure_text([&] { edit.merge_vertices_into(vertices[0], vertices[1]); }), text);
    EXPECT_EQ(fixtures::failure_text([&] { edit.merge_edges_into(edges[0], edges[1]); }), text);
    // The second key names no face in this model, yet the failure is still the one about the
    // missing transaction.
    EXPECT_EQ(fixtures::failure_text([&] { edit.merge_faces_into(faces[0], topology::FaceKey{7, 1}); }), text);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditRemove, StaleKeyChangesNothingAndLogsNothing) {
    Model model = triangles_model(1, false);
    const auto edge = keys_of<topology::EdgeKey>(model.edges())[0];
    model.start_transaction();
    ModelEdit edit(model);
    ASSERT_TRUE(edit.remove_edge(edge).has_value());
    const auto logged = model.active_transaction()->events.size();
    // Builds the derived indexes after the real removal. If they are still there after the stale
    // call, that call did not touch the model in a way that discards them.
    static_cast<void>(model.derived_indexes());
    EXPECT_FALSE(edit.remove_edge(edge).has_value());
    EXPECT_EQ(model.active_transaction()->events.size(), logged);
    EXPECT_TRUE(model.has_derived_indexes());
    model.rollback_transaction();
}

TEST(ModelEditRemove, LiveEdgeLosesItsRecordsButKeepsItsDarts) {
    Model model = triangles_model(1, false);
    const auto edge = keys_of<topology::EdgeKey>(model.edges())[0];
    // A copy is kept both to know the edge's original dart after its record is gone and to compare
    // the model with after the rollback.
    const Model before = model.clone();
    model.start_transaction();
    ModelEdit edit(model);
    // Adds an ownership entry for the edge, so the removal has something to clear from the
    // embedding besides the edge record.
    edit.own_cell(Dim::One, Dart{2}, EntityOwner::edge(edge));
    const auto removed = edit.remove_edge(edge);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->dart, before.edges().get(edge)->dart);
    EXPECT_FALSE(model.contains(edge));
    for (const auto& cells : model.embedding().cells) {
        for (const auto& [dart, owner] : cells) EXPECT_NE(owner, EntityOwner::edge(edge));
    }
    EXPECT_EQ(model.active_transaction()->events.back(), EditEvent::removed(edge));
    // Removing an edge record does not remove darts from the map: the triangle keeps its six.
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
    // Darts 0-5 went with the first face, so 6-11 moved down by six and the seed of the second
    // face went from 6 to 0.
    EXPECT_EQ(model.faces().get(faces[1])->seed(), Dart{0});
    for (const auto& [key, edge] : model.edges()) EXPECT_LT(edge.dart.value, 6u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditRemoveFaces, SharedEdgeMovesToTheOtherFace) {
    Model model = strip_model(2);
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto shared = *model.get_key<Cell1>(Dart{0});
    // Dart 8 belongs to B alone. Its edge must keep its key through the removal, and its dart
    // becomes 8 - 6 = 2.
    const auto kept_edge = *model.get_key<Cell1>(Dart{8});
    // The keys are looked up before the removal, while the old dart numbers still hold. The
    // expected order is face, profile, edges, vertices. Edges {2, 3} and {4, 5} and vertex {3, 4}
    // belong to A alone and go. The shared edge and its two end vertices are still held by B, so
    // no event names them.
    const std::vector<EditEvent> expected{
        EditEvent::removed(faces[0]),
        EditEvent::removed(*model.profile_key(Dart{0})),
        EditEvent::removed(*model.get_key<Cell1>(Dart{2})),
        EditEvent::removed(*model.get_key<Cell1>(Dart{4})),
        EditEvent::removed(*model.get_key<Cell0>(Dart{3})),
    };
    model.start_transaction();
    ModelEdit edit(model);
    const std::array<topology::FaceKey, 1> first{faces[0]};
    ASSERT_TRUE(edit.remove_faces(first).has_value());
    // The log is read from the active transaction, so this comparison has to come before the
    // commit.
    EXPECT_EQ(model.active_transaction()->events, expected);
    // A's six darts go; B's darts 6-11 become 0-5 in their old order, so the
    // map is a lone triangle again.
    EXPECT_EQ(model.topology(), topology::fixtures::triangle());
    // Old dart 6, B's dart at the shared edge's vertex {0, 5, 6, 11}.
    EXPECT_EQ(model.edges().get(shared)->dart, Dart{0});
    EXPECT_EQ(model.edges().get(kept_edge)->dart, Dart{2});
    EXPECT_EQ(model.faces().get(faces[1])->seed(), Dart{0});
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_EQ(model.vertices().size(), 3u);
    EXPECT_EQ(model.profiles().size(), 1u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditRemoveFaces, SplitsAVertexHeldTogetherOnlyByTheRemovedFace) {
    Model model = strip_model(3);
    expect_valid_with_cells(model.topology(), {5, 7, 3, 1});
    const auto faces = keys_of<topology::FaceKey>(model.faces());
    const auto shared = *model.get_key<Cell0>(Dart{0});
    const geometry::Point3 point{1.0, 2.0, 3.0};
    // Marks the shared vertex with a point, so that the test can see the point copied to the
    // vertex that is split off.
    model.edit_vertices().get(shared)->point = point;
    // Edge {8, 9} is the one edge of B without a neighbour. Edges {6, 7} and {10, 11} live on
    // through A and C, and each vertex of B also touches A or C, so no vertex removal is expected.
    const std::vector<EditEvent> removals{
        EditEvent::removed(faces[1]),
        EditEvent::removed(*model.profile_key(Dart{6})),
        EditEvent::removed(*model.get_key<Cell1>(Dart{8})),
    };
    model.start_transaction();
    ModelEdit edit(model);
    const std::array<topology::FaceKey, 1> middle{faces[1]};
    ASSERT_TRUE(edit.remove_faces(middle).has_value());
    // C's piece {12, 17} of the split vertex, renumbered to {6, 11}.
    const auto split_off = model.get_key<Cell0>(Dart{6});
    ASSERT_TRUE(split_off.has_value());
    EXPECT_NE(*split_off, shared);
    EXPECT_EQ(model.vertices().get(*split_off)->point, point);
    EXPECT_EQ(model.vertices().get(*split_off)->dart, Dart{6});
    auto expected = removals;
    // The key of the split-off vertex exists only once the removal has run, so its event is added
    // here. It comes after the removals and names the shared vertex as its origin.
    expected.push_back(EditEvent::created(EditOrigin::from(shared), *split_off));
    EXPECT_EQ(model.active_transaction()->events, expected);
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    // Five vertices plus the split-off one make six, and seven edges less B's own edge make six.
    EXPECT_EQ(model.vertices().size(), 6u);
    EXPECT_EQ(model.edges().size(), 6u);
    ASSERT_TRUE(model.contains(shared));
    // The piece that holds dart 0, the smallest dart of the old cell, keeps the original key. The
    // other piece gets the new one.
    EXPECT_EQ(model.vertices().get(shared)->dart, Dart{0});
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(ModelEditRemoveFaces, EmptyListChangesNoCell) {
    Model model = triangles_model(1, false);
    const Model before = model.clone();
    // With no faces listed the edit still goes through a whole transaction and commit. Comparing
    // the edge keys as well as the map shows that no record was replaced by an equal one under
    // another key.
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
    // Removing the second of two faces leaves a key that once named a face, and a model that still
    // holds the first face. The stale row starts from a clone of this model.
    Model probe = triangles_model(2, false);
    const auto stale = keys_of<topology::FaceKey>(probe.faces())[1];
    const auto staled = probe.run_transaction([&](ModelEdit& edit) -> StepResult {
        const std::array<topology::FaceKey, 1> second{stale};
        return edit.remove_faces(second);
    });
    ASSERT_TRUE(staled.has_value()) << staled.error().debug();
    // In the first row a live face precedes the stale key, so a removal that worked through the
    // list one key at a time would already have changed something. In the second, the region
    // includes dart 0, which is the root of a sheet and may not be deleted.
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
            // The sheet row lists the live face twice. The repeat does not alter the error, which
            // is still the one about the sheet root.
            const std::array<topology::FaceKey, 2> list{live, row.stale_second ? stale : live};
            return edit.remove_faces(list);
        });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.expected);
        expect_restored(model, before);
    }
}

// The removal planned over every record of the model, step by step as
// `remove_faces` is specified: each edge record takes the first dart of its
// 1-cell, in the cell's walk, that survives at the same vertex, or goes; each
// vertex record stays with the first piece of its 0-cell that survives
// (pieces joined over alpha_1, alpha_2 and alpha_3 through surviving darts,
// ordered by their smallest dart, which names them) and a new record, made
// from it, holds each further piece.
void remove_faces_planned_over_every_record(ModelEdit& edit, std::span<const topology::FaceKey> faces) {
    Model& model = edit.model();
    // This reference follows the model as it changes, so the plans below are completed before the
    // first record or link is touched.
    const GMap& map = model.topology();
    std::set<Dart> removed;
    for (const auto key : faces) {
        for (const Dart dart : views::Face(model, key, false).region_darts()) removed.insert(dart);
    }
    // Compares vertices by key and not by dart number, looking each one up through the
    // representative of its 0-cell.
    const auto vertex_at = [&](Dart dart) { return model.get_key<Cell0>(map.cell_representative(dart, Dim::Zero)); };
    std::vector<std::pair<topology::EdgeKey, std::optional<Dart>>> edge_plan;
    for (const auto& [key, edge] : model.edges()) {
        std::optional<Dart> replacement;
        // In the strip of two triangles with A removed, the edge at dart 0 has the cell {0, 1, 6,
        // 7}. Darts 0 and 1 are gone and 7 lies at the other end, so the edge moves to 6. An edge
        // whose search finds nothing keeps an empty replacement and is removed below.
        for (const Dart dart : map.cell(edge.dart, Dim::One)) {
            if (removed.contains(dart) || vertex_at(dart) != vertex_at(edge.dart)) continue;
            replacement = dart;
            break;
        }
        edge_plan.emplace_back(key, replacement);
    }
    std::vector<std::pair<topology::VertexKey, std::vector<Dart>>> vertex_plan;
    for (const auto& [key, vertex] : model.vertices()) {
        // The set is ordered, so taking its first dart each time starts every piece at its
        // smallest dart, and the seeds come out in ascending order.
        std::set<Dart> left;
        for (const Dart dart : map.cell(vertex.dart, Dim::Zero)) {
            if (!removed.contains(dart)) left.insert(dart);
        }
        std::vector<Dart> seeds;
        while (!left.empty()) {
            seeds.push_back(*left.begin());
            std::vector<Dart> stack{*left.begin()};
            left.erase(left.begin());
            while (!stack.empty()) {
                const Dart at = stack.back();
                stack.pop_back();
                // These three links stay within a 0-cell, while alpha_0 would cross to the other
                // end of the edge. Erasing yields zero for a removed dart, a visited one, and a
                // free dart that maps to itself, so the walk does not cross removed faces and it
                // ends. In the strip of three without B, {0, 5, 12, 17} falls into {0, 5} and {12,
                // 17}, with seeds 0 and 12.
                for (const std::size_t i : {1, 2, 3}) {
                    if (left.erase(map.alpha(i, at)) != 0) stack.push_back(map.alpha(i, at));
                }
            }
        }
        vertex_plan.emplace_back(key, seeds);
    }
    std::vector<topology::ProfileKey> profile_plan;
    for (const auto& [key, profile] : model.profiles()) {
        if (removed.contains(profile.dart)) profile_plan.push_back(key);
    }
    // Faces go first, then profiles, edges and vertices. The order matters because the event log
    // is compared with the one that remove_faces writes.
    for (const auto key : faces) static_cast<void>(edit.remove_face(key));
    for (const auto key : profile_plan) edit.remove_profile(key);
    for (const auto& [key, replacement] : edge_plan) {
        if (replacement) {
            // Moves the edge to a surviving dart under its old number. The removal of the darts at
            // the end renumbers it together with the other records.
            edit.edge_attr_mut_unchecked(key).dart = *replacement;
        } else {
            static_cast<void>(edit.remove_edge(key));
        }
    }
    // Further pieces wait here while the loop is still removing vertices. Adding them inside the
    // loop would put creation events between the removal events.
    std::vector<std::pair<topology::VertexKey, VertexAttr>> set_aside;
    for (const auto& [key, seeds] : vertex_plan) {
        if (seeds.empty()) {
            static_cast<void>(edit.remove_vertex(key));
            continue;
        }
        auto& vertex = *model.edit_vertices().get(key);
        // The existing key takes the first piece under its smallest dart, even if the dart it
        // named before survives.
        vertex.dart = seeds.front();
        for (std::size_t i = 1; i < seeds.size(); ++i)
            set_aside.emplace_back(key, VertexAttr{seeds[i], vertex.point, {}});
    }
    // Every link has to go first, because remove_isolated_darts refuses a dart that is still
    // linked. A removed dart whose partner was handled earlier is already free along that
    // dimension, hence the check before each unlink.
    for (const Dart dart : removed) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (!model.topology().is_free(i, dart)) model.unlink(i, dart);
        }
    }
    // The new vertices are added before the darts are deleted, so their seeds are still old
    // numbers and are renumbered with the rest.
    for (auto& [source, attr] : set_aside) {
        static_cast<void>(edit.add_vertex_with_origin(std::move(attr), EditOrigin::from(source)));
    }
    const std::vector<Dart> sorted(removed.begin(), removed.end());
    static_cast<void>(edit.remove_isolated_darts(sorted));
}

// What the removal leaves must not depend on which records it plans for:
// the records away from the removed faces keep theirs, and a vertex named by
// a dart other than its cell's smallest is named by the smallest after, near
// the removed faces or not. Each model is edited inside a transaction where
// every other vertex is first named by the largest dart of its cell, and the
// first vertex and the first edge get a second record on their cell.
TEST(ModelEditRemoveFaces, LeavesWhatAPlanOverEveryRecordLeaves) {
    using fixtures::polyhedron;
    using fixtures::registered_model;
    using fixtures::Registration;
    // Each entry of removals is a list of positions in the model's face keys, and each list is
    // tried on a fresh copy of the row's map.
    struct Row {
        const char* name;
        GMap map;
        std::vector<std::vector<std::size_t>> removals;
    };
    // In the fan the three triangles meet at point 0. Without the middle one the outer two no
    // longer hold together there, so that vertex splits; removing an outer one leaves it whole. In
    // the last row the three quads all have the side between points 0 and 1.
    const std::vector<Row> rows{
        {"block", fixtures::block(), {{0}, {0, 2}, {0, 1}, {2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
        {"tetrahedron beside a block", fixtures::block(fixtures::tetrahedron()), {{1}, {5}, {0, 6}, {4, 5, 6, 7}}},
        {"fan held at its hub by the middle triangle",
         polyhedron({{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}),
         {{1}, {0}, {0, 2}}},
        {"three quads on one side", polyhedron({{0, 1, 2, 3}, {1, 0, 4, 5}, {0, 1, 6, 7}}), {{0}, {1}, {1, 2}}},
    };
    for (const Row& row : rows) {
        // Both runs are cloned from this one model, so they start with the same keys, and their
        // stores and logs can be compared directly.
        const Model committed = registered_model(row.map, Registration::Faces);
        const auto faces = keys_of<topology::FaceKey>(committed.faces());
        for (const auto& removal : row.removals) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(removal.size()) + " faces from " +
                         std::to_string(removal.front()));
            std::vector<topology::FaceKey> chosen;
            for (const std::size_t k : removal) chosen.push_back(faces.at(k));
            // The flag picks the plan over every record or remove_faces itself. The preparation
            // before that choice is the same for both, including the extra records and their
            // events.
            const auto edited = [&](bool planned_over_every_record) {
                Model model = committed.clone();
                model.start_transaction();
                ModelEdit edit(model);
                const GMap& map = model.topology();
                bool odd = false;
                for (auto [key, vertex] : model.edit_vertices()) {
                    odd = !odd;
                    if (!odd) continue;
                    for (const Dart dart : map.cell(vertex.dart, Dim::Zero)) vertex.dart = std::max(vertex.dart, dart);
                }
                // The extra vertex sits at alpha_2 of the first vertex's dart, which is in the
                // same 0-cell. The extra edge sits at alpha_0 of the first edge's dart, which is
                // in the same 1-cell but at its other end, so the two edge records must look for
                // surviving darts at different vertices.
                const auto& first_vertex = *model.vertices().begin();
                const auto& first_edge = *model.edges().begin();
                static_cast<void>(
                    edit.add_vertex_with_origin(VertexAttr{map.alpha(2, first_vertex.second.dart), {}, {}},
                                                EditOrigin::fresh()));
                static_cast<void>(edit.add_edge_with_origin(EdgeAttr{map.alpha(0, first_edge.second.dart),
                                                                     geometry::dim3::Line{},
                                                                     {}},
                                                            EditOrigin::fresh()));
                if (planned_over_every_record) {
                    remove_faces_planned_over_every_record(edit, chosen);
                } else {
                    const auto removed = edit.remove_faces(chosen);
                    EXPECT_TRUE(removed.has_value()) << removed.error().debug();
                }
                // The transaction is left open, so the comparison sees the state and the log
                // before any commit has reconciled the doubled records.
                return model;
            };
            const Model actual = edited(false);
            const Model expected = edited(true);
            EXPECT_EQ(actual.topology(), expected.topology());
            EXPECT_EQ(actual.vertices(), expected.vertices());
            EXPECT_EQ(actual.edges(), expected.edges());
            EXPECT_EQ(actual.profiles(), expected.profiles());
            EXPECT_EQ(actual.faces(), expected.faces());
            EXPECT_EQ(actual.embedding(), expected.embedding());
            EXPECT_EQ(actual.active_transaction()->events, expected.active_transaction()->events);
            // Agreement alone would also hold if neither run removed anything, so the dart count
            // has to have dropped.
            EXPECT_LT(actual.topology().dart_count(), committed.topology().dart_count());
        }
    }
}

TEST(ModelEditRemoveIsolatedDarts, RenumbersTheRestInEveryArrayRecordAndAttribute) {
    // Starts with five free darts and links 0 with 2 along alpha_0, leaving 1, 3 and 4 isolated.
    auto alphas = topology::fixtures::identity_alphas(5);
    alphas[0][0] = Dart{2};
    alphas[0][2] = Dart{0};
    // Dart 4 begins in the list of free slots. Removing darts empties that list, as checked below,
    // whereas an empty removal leaves it alone.
    Model model = fixtures::model_of(GMap(alphas, {Dart{4}}));
    model.start_transaction();
    ModelEdit edit(model);
    const auto vertex = edit.add_vertex_with_origin(VertexAttr{Dart{4}, {}, {}}, EditOrigin::fresh());
    const auto edge = edit.add_edge_with_origin(EdgeAttr{Dart{2}, geometry::dim3::Line{}, {}}, EditOrigin::fresh());
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{2}, geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{}, {{0.0}, {1.0}}});
    const auto face = edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{4}, {Dart{2}},
                                                                       pcurves),
                                                EditOrigin::fresh());
    const auto sheet = edit.add_sheet_with_origin(Dart{4}, EditOrigin::fresh());
    // The inner shells are given as 2 then 0, so the expected {1, 0} shows that the list is
    // renumbered in place and not sorted.
    const auto solid = edit.add_solid_with_origin(topology::SolidAttr{{}, Dart{4}, std::vector<Dart>{Dart{2}, Dart{0}}},
                                                  EditOrigin::fresh());
    edit.own_cell(Dim::Two, Dart{4}, EntityOwner::vertex(vertex));
    // The darts are listed in descending order, so the result must not depend on the order of the
    // list.
    const std::array<Dart, 2> removed{Dart{3}, Dart{1}};
    const auto renumbering = edit.remove_isolated_darts(removed);
    EXPECT_EQ(renumbering(Dart{0}), Dart{0});
    // A removed dart has no new number. A kept dart moves down by the number of removed darts
    // below it: 2 passes one and becomes 1, 4 passes two and becomes 2.
    EXPECT_EQ(renumbering(Dart{1}), std::nullopt);
    EXPECT_EQ(renumbering(Dart{2}), Dart{1});
    EXPECT_EQ(renumbering(Dart{4}), Dart{2});
    const GMap& map = model.topology();
    EXPECT_EQ(map.dart_count(), 3u);
    // The link between 0 and 2 must now join 0 and 1, so the entries of the link array are
    // renumbered as well as their positions.
    EXPECT_EQ(map.alpha(Dim::Zero, Dart{0}), Dart{1});
    EXPECT_EQ(map.alpha(Dim::Zero, Dart{1}), Dart{0});
    EXPECT_TRUE(map.free_slots().empty());
    EXPECT_EQ(model.vertices().get(vertex)->dart, Dart{2});
    EXPECT_EQ(model.edges().get(edge)->dart, Dart{1});
    EXPECT_EQ(model.faces().get(face)->seed(), Dart{2});
    EXPECT_EQ(model.faces().get(face)->inner_vec(), std::vector<Dart>{Dart{1}});
    EXPECT_EQ(model.sheets().get(sheet)->root, Dart{2});
    const auto& moved_pcurves = model.faces().get(face)->pcurves;
    ASSERT_EQ(moved_pcurves.size(), 1u);
    EXPECT_EQ(moved_pcurves.begin()->first, Dart{1});
    EXPECT_EQ(moved_pcurves.begin()->second, pcurves.at(Dart{2}));
    EXPECT_EQ(model.solids().get(solid)->outer_shell, Dart{2});
    EXPECT_EQ(model.solids().get(solid)->inner_shells, (std::vector<Dart>{Dart{1}, Dart{0}}));
    EXPECT_EQ(model.embedding().cells[2].at(Dart{2}), EntityOwner::vertex(vertex));
    // Of the three darts left, 0 and 1 are joined along alpha_0 and 2 stands alone. That makes
    // three 0-cells and two cells in each higher dimension.
    expect_valid_with_cells(map, {3, 2, 2, 2});
    model.rollback_transaction();
}

TEST(ModelEditRemoveIsolatedDarts, DropsTheRecordsOfRemovedDartsAndRekeysEveryPcurve) {
    // Darts 0..5 with 0-1, 2-3 and 4-5 joined along alpha_0; 1 and 3 are
    // left isolated and removed.
    auto alphas = topology::fixtures::identity_alphas(7);
    // Links 0 with 2 and 4 with 5 along alpha_0, so darts 1, 3 and 6 are isolated. Darts 1 and 3
    // can then be removed, while 6 stays and carries the vertex and the face.
    alphas[0][0] = Dart{2};
    alphas[0][2] = Dart{0};
    alphas[0][4] = Dart{5};
    alphas[0][5] = Dart{4};
    Model model = fixtures::model_of(GMap(alphas, {Dart{6}}));
    model.start_transaction();
    ModelEdit edit(model);
    const auto vertex = edit.add_vertex_with_origin(VertexAttr{Dart{6}, {}, {}}, EditOrigin::fresh());
    const auto kept_edge = edit.add_edge_with_origin(EdgeAttr{Dart{4}, geometry::dim3::Line{}, {}},
                                                     EditOrigin::fresh());
    topology::PcurveMap pcurves;
    for (const std::uint32_t dart : {0U, 2U, 4U, 5U, 6U}) {
        // Each curve ends at a parameter derived from its dart, 1.0 for dart 0 up to 7.0 for dart
        // 6, so a curve that ended up under another dart's key would compare unequal.
        pcurves.emplace(Dart{dart}, geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{}, {{0.0}, {1.0 + dart}}});
    }
    const auto face = edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{6}, {}, pcurves),
                                                EditOrigin::fresh());
    // The entries at darts 1 and 3 lie on removed darts and must vanish even though their owners
    // live on. Those at 5, 4 and 6 must move to 3, 2 and 4.
    edit.own_cell(Dim::Zero, Dart{1}, EntityOwner::vertex(vertex));
    edit.own_cell(Dim::Zero, Dart{5}, EntityOwner::vertex(vertex));
    edit.own_cell(Dim::One, Dart{3}, EntityOwner::edge(kept_edge));
    edit.own_cell(Dim::One, Dart{4}, EntityOwner::edge(kept_edge));
    edit.own_cell(Dim::Two, Dart{6}, EntityOwner::face(face));
    const std::array<Dart, 2> removed{Dart{1}, Dart{3}};
    const auto renumbering = edit.remove_isolated_darts(removed);
    // 0 -> 0, 2 -> 1, 4 -> 2, 5 -> 3, 6 -> 4.
    const auto& cells = model.embedding().cells;
    // Compares whole maps, so an entry left behind under an old number fails the check just as a
    // missing one does.
    EXPECT_EQ(cells[0], (std::map<Dart, EntityOwner>{{Dart{3}, EntityOwner::vertex(vertex)}}));
    EXPECT_EQ(cells[1], (std::map<Dart, EntityOwner>{{Dart{2}, EntityOwner::edge(kept_edge)}}));
    EXPECT_EQ(cells[2], (std::map<Dart, EntityOwner>{{Dart{4}, EntityOwner::face(face)}}));
    const auto& moved = model.faces().get(face)->pcurves;
    ASSERT_EQ(moved.size(), pcurves.size());
    // New numbers overlap old keys: the curve of dart 4 moves to 2, where the curve of dart 2 was
    // before it moved to 1. The size and the curves together show that none overwrote another.
    for (const auto& [dart, curve] : pcurves) {
        const auto now = renumbering(dart);
        ASSERT_TRUE(now.has_value());
        ASSERT_TRUE(moved.contains(*now));
        EXPECT_EQ(moved.at(*now), curve);
    }
    model.rollback_transaction();
}

TEST(ModelEditRemoveIsolatedDarts, EmptyListIsTheIdentityAndKeepsFreeSlots) {
    Model model = fixtures::model_of(GMap(topology::fixtures::identity_alphas(3), {Dart{1}}));
    // No transaction is started, and the empty removal still works without one.
    ModelEdit edit(model);
    const auto renumbering = edit.remove_isolated_darts({});
    for (std::size_t d = 0; d < 3; ++d) EXPECT_EQ(renumbering(Dart{d}), Dart{d});
    EXPECT_EQ(model.topology().free_slots().size(), 1u);
}

TEST(ModelEditRemoveIsolatedDarts, RejectsALinkedDartBeforeDeletingAny) {
    Model model = fixtures::model_of(topology::fixtures::triangle());
    const GMap before = model.topology();
    ModelEdit edit(model);
    // Dart 0 and dart 5 are both linked in a triangle. With no transaction open there is no
    // rollback to undo a change, so the unchanged map shows that the check comes before any
    // deletion.
    const std::array<Dart, 2> linked{Dart{0}, Dart{5}};
    EXPECT_EQ(fixtures::failure_text([&] { static_cast<void>(edit.remove_isolated_darts(linked)); }),
              "bulk dart removal requires every removed dart to be isolated");
    EXPECT_EQ(model.topology(), before);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// Deleting an isolated dart that a record still names, with darts after it
// to renumber, fails after the map has changed; the transaction restores it.
TEST(ModelEditRemoveIsolatedDarts, DanglingRecordInsideATransactionLeavesTheModelRestored) {
    Model model = triangles_model(1, false);
    const Model before = model.clone();
    // The failure leaves run_transaction instead of coming back as its result, so the whole call
    // is wrapped here. The model must be restored on that way out too.
    EXPECT_EQ(fixtures::failure_text([&] {
                  static_cast<void>(model.run_transaction([](ModelEdit& edit) -> StepResult {
                      const Dart named = edit.add_dart();
                      static_cast<void>(edit.add_dart());
                      static_cast<void>(edit.add_vertex_with_origin(VertexAttr{named, {}, {}}, EditOrigin::fresh()));
                      const std::array<Dart, 1> removed{named};
                      static_cast<void>(edit.remove_isolated_darts(removed));
                      return {};
                  }));
              }),
              "retained topology must not reference a removed dart");
    expect_restored(model, before);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

}  // namespace
}  // namespace vorel::model::edit
