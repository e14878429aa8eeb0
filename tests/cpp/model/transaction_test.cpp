/*
 * Checks that a transaction either commits a consistent model and counts one revision, or puts
 * back the state it started from. A step edits the model through ModelEdit, which logs events; the
 * commit then reconciles colliding and merged records, checks topology, registrations, occupancy
 * and embedding, and fills in the records' data. Failures are provoked in the step and in several
 * commit stages, and the model is compared with a clone taken beforehand. The last cases read the
 * event log directly, without a commit.
 */
#include <gtest/gtest.h>

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/edit/transaction_fixtures.h"
#include "model/model_fixtures.h"
#include "model/model_json.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using edit::ModelEdit;
using topology::Dim;
using edit::ModelEditError;
using fixtures::expect_valid_with_cells;
using topology::EdgeAttr;
using topology::FaceAttr;
using topology::SolidAttr;
using topology::VertexAttr;
using topology::edit::EditEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;
using topology::embedding::EntityOwner;

using StepResult = std::expected<void, ModelEditError>;

using fixtures::add_triangle;
using fixtures::expect_restored;
using fixtures::register_triangle;

// A committed model of one registered triangle (darts 0-5) with a sheet.
Model triangle_model() {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        // The last argument asks for a sheet besides the other records; cases that pass false use
        // it to leave the sheet out.
        register_triangle(edit, add_triangle(edit), true);
        return {};
    });
    // A failed build is reported here, but the model is still returned, so the calling test goes
    // on with an empty one.
    EXPECT_TRUE(built.has_value()) << built.error().debug();
    return model;
}

TEST(Transaction, CommitCountsOneRevisionAndLeavesCommittedState) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        const Dart first = add_triangle(edit);
        // Registered while its dart is still alone in its 0-cell; the link
        // below makes 1 the smallest dart of that cell.
        static_cast<void>(edit.unlink(Dim::One, Dart{2}));
        static_cast<void>(edit.add_vertex_with_origin(VertexAttr{Dart{2}, {}, {}}, EditOrigin::fresh()));
        static_cast<void>(edit.link(Dim::One, Dart{1}, Dart{2}));
        // This registers a second vertex for the cell {1, 2}, next to the one made at dart 2, so
        // the commit has a collision to settle.
        register_triangle(edit, first, true);
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    EXPECT_EQ(model.revision(), 1u);
    EXPECT_FALSE(model.has_active_transaction());
    // The sheet index is built through the embedding index, so with a sheet
    // the commit leaves both in place, built from the final state.
    EXPECT_TRUE(model.has_derived_indexes());
    EXPECT_TRUE(model.embedding_index().owner(Dim::Two, Dart{3}).has_value());
    // The vertex at 2 collided with the one registered at 0-cell {1, 2}
    // later; the first created survives.
    EXPECT_EQ(model.vertices().size(), 3u);
    for (const auto& [key, vertex] : model.vertices()) {
        // The surviving vertex was registered at dart 2 but must end at 1, the smallest dart of
        // its cell, so the commit also moves anchors.
        EXPECT_EQ(vertex.dart, model.topology().cell_representative(vertex.dart, Dim::Zero));
        // Data is absent while the step runs and is assigned by the commit, so these loops show
        // that the payload stage reached every vertex, edge, face and sheet.
        EXPECT_TRUE(vertex.data.has_value());
    }
    for (const auto& [key, edge] : model.edges()) EXPECT_TRUE(edge.data.has_value());
    for (const auto& [key, face] : model.faces()) EXPECT_TRUE(face.data.has_value());
    for (const auto& [key, sheet] : model.sheets()) EXPECT_TRUE(sheet.data.has_value());
    // The four numbers count cells of dimension 0 to 3: one triangle has three vertices, three
    // edges, one face and one volume.
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, StepWithoutChangesStillCountsARevision) {
    Model model = triangle_model();
    const Model before = model.clone();
    const auto committed = model.run_transaction([](ModelEdit&) -> StepResult { return {}; });
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    // The revision counts commits, not changes, so even an empty step moves it on.
    EXPECT_EQ(model.revision(), before.revision() + 1);
    EXPECT_EQ(model.vertices(), before.vertices());
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, StepErrorRestoresTheModel) {
    Model model = triangle_model();
    const Model before = model.clone();
    const auto result = model.run_transaction([](ModelEdit& edit) -> StepResult {
        register_triangle(edit, add_triangle(edit), false);
        // The second triangle is already added and registered when the step gives up, so there is
        // real work to undo. The error itself is arbitrary and must come back unchanged.
        return std::unexpected(ModelEditError{edit::SameDart{Dart{4}}});
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelEditError{edit::SameDart{Dart{4}}});
    expect_restored(model, before);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// One commit that fails: the step's edits on the registered triangle, and
// the error it must give from the keys the step made.
struct FailingCommit {
    std::string name;
    // Returns the expected error instead of being paired with one, because the keys inside it
    // exist only after the step has made its records.
    std::function<ModelEditError(ModelEdit&)> step;
};

// Each row runs on its own committed triangle with darts 0-5 and a sheet, so a triangle added by a
// step starts at dart 6. The steps themselves succeed; the error comes from the commit.
const std::vector<FailingCommit>& failing_commits() {
    static const std::vector<FailingCommit> rows{
        {"LinkBreakingTheInvolutionRules",
         [](ModelEdit& edit) {
             // Linking one pair along alpha_2 is not enough. From 0, alpha_2 then alpha_0 leads to
             // 3 and then 2; doing both again stays at 2, then goes to 3 instead of back to 0.
             // Darts 1 and 2 would have to be linked as well.
             static_cast<void>(edit.link(Dim::Two, Dart{0}, Dart{3}));
             return ModelEditError{edit::InvalidTopology{
                 topology::GMapValidationError::composition_not_involution(0, 2, Dart{0}, Dart{3})}};
         }},
        {"FaceWithoutProfile",
         [](ModelEdit& edit) {
             const Dart first = add_triangle(edit);
             // The face names a boundary dart, but no profile is registered on that triangle's
             // wire.
             const auto face = edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), first, {}, {}),
                                                         EditOrigin::fresh());
             return ModelEditError{edit::MissingProfileRegistration{face, first}};
         }},
        // The outer loop is checked before the loops listed ahead of it.
        {"OuterLoopWithoutProfileListedLast",
         [](ModelEdit& edit) {
             const Dart hole = add_triangle(edit);
             const Dart outer = add_triangle(edit);
             // Neither loop has a profile, so the error must choose one, and it names the outer
             // loop although the hole is listed first.
             const auto face = edit.add_face_with_origin(FaceAttr::with_loops(fixtures::xy_plane(),
                                                                              {topology::LoopDefinition::inner(hole),
                                                                               topology::LoopDefinition::outer(outer)},
                                                                              {}),
                                                         EditOrigin::fresh());
             return ModelEditError{edit::MissingProfileRegistration{face, outer}};
         }},
        {"FaceSpanningTwoCells",
         [](ModelEdit& edit) {
             const Dart outer = add_triangle(edit);
             const Dart hole = add_triangle(edit);
             // Both loops get a profile, so registration is in order and the fault left is that
             // the unlinked triangles are two separate 2-cells.
             static_cast<void>(edit.add_profile_with_origin(outer, EditOrigin::fresh()));
             static_cast<void>(edit.add_profile_with_origin(hole, EditOrigin::fresh()));
             const auto face = edit.add_face_with_origin(FaceAttr::with_pcurves(fixtures::xy_plane(), outer, {hole},
                                                                                {}),
                                                         EditOrigin::fresh());
             return ModelEditError{edit::InvalidCellOccupancy{
                 {CellOccupancyError::Kind::SpansSeveralCells, EntityOwner::face(face), outer, hole}}};
         }},
        {"InnerShellWithoutSheet",
         [](ModelEdit& edit) {
             // Dart 0 already has a sheet from the committed model, so the inner shell on the new
             // triangle is the one that lacks it. The solid also spans two volumes, which shows
             // that sheets are checked before occupancy.
             const Dart first = add_triangle(edit);
             const auto solid = edit.add_solid_with_origin(SolidAttr{{}, Dart{0}, std::vector<Dart>{first}},
                                                           EditOrigin::fresh());
             return ModelEditError{edit::MissingSheetRegistration{solid, first}};
         }},
        {"SolidSpanningTwoVolumes",
         [](ModelEdit& edit) {
             const Dart first = add_triangle(edit);
             // The sheet registered here satisfies the check that stops the previous row, so the
             // commit goes on to find the two shells in different volumes.
             register_triangle(edit, first, true);
             const auto solid = edit.add_solid_with_origin(SolidAttr{{}, Dart{0}, std::vector<Dart>{first}},
                                                           EditOrigin::fresh());
             return ModelEditError{edit::InvalidCellOccupancy{
                 {CellOccupancyError::Kind::SpansSeveralCells, EntityOwner::solid(solid), Dart{0}, first}}};
         }},
        {"FaceOwningItsOwnCell",
         [](ModelEdit& edit) {
             const auto face = edit.model().faces().begin();
             const auto owner = EntityOwner::face((*face).first);
             // An owner must have a higher dimension than the cell it owns, so a face may own an
             // edge or a vertex but not a 2-cell.
             edit.own_cell(Dim::Two, Dart{0}, owner);
             return ModelEditError{
                 edit::InvalidEmbedding{topology::embedding::EmbeddingError::not_above(Dim::Two, Dart{0}, owner)}};
         }},
        // The sheet's shell is found through the embedding index, which a
        // record outside the map would keep from being built.
        // An edge anchors its 1-cell, so a face cannot claim it as a cut.
        {"FaceRecordOnAnAnchoredEdgeBesideASheet",
         [](ModelEdit& edit) {
             const auto face = edit.model().faces().begin();
             const auto owner = EntityOwner::face((*face).first);
             // Read before the ownership is recorded, because the expected conflict names the edge
             // that already holds the cell, followed by the face that claims it.
             const auto edge = EntityOwner::edge(*edit.model().get_key<Cell1>(Dart{0}));
             edit.own_cell(Dim::One, Dart{0}, owner);
             return ModelEditError{
                 edit::InvalidEmbedding{topology::embedding::EmbeddingError::conflict(Dim::One, Dart{0}, edge, owner)}};
         }},
        {"RecordOutsideTheMapBesideASheet",
         [](ModelEdit& edit) {
             const auto face = edit.model().faces().begin();
             // The map has only darts 0-5, so dart 40 points at nothing.
             edit.own_cell(Dim::One, Dart{40}, EntityOwner::face((*face).first));
             return ModelEditError{
                 edit::InvalidEmbedding{topology::embedding::EmbeddingError::dangling(Dim::One, Dart{40})}};
         }},
        {"RecordRemovedWithoutEvent",
         [](ModelEdit& edit) {
             const auto vertex = (*edit.model().vertices().begin()).first;
             // Goes to the store directly instead of through ModelEdit, so no event is logged. The
             // commit then finds a vertex of the start missing with nothing in the log to account
             // for it.
             static_cast<void>(edit.model().edit_vertices().remove(vertex));
             return ModelEditError{edit::UnexplainedRemoval{vertex}};
         }},
        {"SourceThatNeverExisted",
         [](ModelEdit& edit) {
             // No edge was stored under this key, at the start or during the step, so the origin
             // given below cannot be traced to an attribute.
             const topology::EdgeKey unknown{40, 1};
             static_cast<void>(
                 edit.add_edge_with_origin(EdgeAttr{Dart{2}, geometry::dim3::Line{}, {}}, EditOrigin::from(unknown)));
             return ModelEditError{edit::MissingLineageAttribute{unknown}};
         }},
    };
    return rows;
}

TEST(Transaction, FailingCommitRestoresTheModelAndReportsTheStage) {
    for (const auto& row : failing_commits()) {
        SCOPED_TRACE(row.name);
        // A fresh model for each row keeps one row's damage from reaching the next.
        Model model = triangle_model();
        const Model before = model.clone();
        // Filled from inside the step, since the error depends on keys made there; the later
        // assertion confirms that the step really ran.
        std::optional<ModelEditError> expected;
        const auto result = model.run_transaction([&](ModelEdit& edit) -> StepResult {
            expected = row.step(edit);
            return {};
        });
        ASSERT_FALSE(result.has_value());
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(result.error(), *expected) << result.error().debug();
        expect_restored(model, before);
        // The committed triangle had its indexes in place, and the restored one has none: they are
        // not brought back with the snapshot.
        EXPECT_FALSE(model.has_derived_indexes());
        expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
    }
}

// An edit that ends in an internal failure, in the builder's step or in a
// commit stage, after it has changed the registered triangle.
struct ThrowingEdit {
    std::string name;
    // Has the result type of an ordinary step, but the failure is thrown, so no error value
    // reaches the caller.
    std::function<StepResult(ModelEdit&)> step;
    std::string text;
};

TEST(Transaction, InternalFailureRestoresTheSnapshotAndPropagates) {
    const std::vector<ThrowingEdit> rows{
        {"StepAfterEdits",
         [](ModelEdit& edit) -> StepResult {
             register_triangle(edit, add_triangle(edit), false);
             const auto edge = (*edit.model().edges().begin()).first;
             // Removing the edge first makes the next call fail on a key that is no longer in the
             // map, after a triangle has been added and an edge removed.
             static_cast<void>(edit.remove_edge(edge));
             static_cast<void>(edit.edge_attr_mut_unchecked(edge));
             return {};
         },
         "edge attribute should be in the map"},
        // The old edge at 2 is merged into a record registered without an
        // event, so it never gets its datum: the payload stage fails after
        // reconciliation has removed the old record.
        {"PayloadStageAfterReconciliation",
         [](ModelEdit& edit) -> StepResult {
             const auto old_edge = *edit.model().get_key<Cell1>(Dart{2});
             // Inserting through the store logs no creation event, which is what leaves this
             // record without data later on.
             const auto quiet = edit.model().edit_edges().insert(EdgeAttr{Dart{2}, geometry::dim3::Line{}, {}});
             // The survivor is the first argument, so the committed edge disappears in favour of
             // the unlogged one.
             edit.merge_edges_into(quiet, old_edge);
             return {};
         },
         "edge attribute data should be assigned by commit before being read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = triangle_model();
        const Model before = model.clone();
        // The failure must leave run_transaction as an exception with its text intact, after the
        // model has been restored.
        EXPECT_EQ(fixtures::failure_text([&] { static_cast<void>(model.run_transaction(row.step)); }), row.text);
        expect_restored(model, before);
        EXPECT_FALSE(model.has_derived_indexes());
        expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
    }
}

TEST(Transaction, CommitStageFailureRestoresTheSnapshotOutsideRunTransaction) {
    Model model = triangle_model();
    const Model before = model.clone();
    // Starting and committing by hand leaves run_transaction out, so the restoring seen below has
    // to come from the commit itself.
    model.start_transaction();
    ModelEdit edit(model);
    const auto old_edge = *model.get_key<Cell1>(Dart{2});
    const auto quiet = model.edit_edges().insert(EdgeAttr{Dart{2}, geometry::dim3::Line{}, {}});
    edit.merge_edges_into(quiet, old_edge);
    EXPECT_EQ(fixtures::failure_text([&] { static_cast<void>(model.commit_active_transaction()); }),
              "edge attribute data should be assigned by commit before being read");
    expect_restored(model, before);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// A builder's own error, which holds the commit's error as one variant.
struct BuilderError {
    std::variant<std::string, ModelEditError> value;
    // Left implicit so that run_transaction can turn a commit error into the builder's error type
    // without knowing that type.
    BuilderError(ModelEditError error) : value(std::move(error)) {}  // NOLINT(google-explicit-constructor)
    explicit BuilderError(std::string reason) : value(std::move(reason)) {}
};

TEST(Transaction, CommitErrorBecomesTheBuildersError) {
    Model model = triangle_model();
    const Model before = model.clone();
    const auto result = model.run_transaction([](ModelEdit& edit) -> std::expected<int, BuilderError> {
        // The step itself succeeds with 7, but the commit rejects the lone alpha_2 link, so the
        // caller gets the commit's error and the value is lost.
        static_cast<void>(edit.link(Dim::Two, Dart{0}, Dart{3}));
        return 7;
    });
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<ModelEditError>(result.error().value));
    EXPECT_TRUE(std::get<ModelEditError>(result.error().value).get_if<edit::InvalidTopology>() != nullptr);
    expect_restored(model, before);

    const auto value = model.run_transaction([](ModelEdit&) -> std::expected<int, BuilderError> { return 7; });
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 7);
    // One more than before, not two: the rejected commit above did not count as a revision.
    EXPECT_EQ(model.revision(), before.revision() + 1);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, EmbeddingIsCheckedAfterReconciliationWithoutSheets) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        // Without a sheet the commit has no shell to find through the embedding index, so a bad
        // ownership record must be caught by the embedding check itself.
        register_triangle(edit, add_triangle(edit), false);
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    const Model before = model.clone();
    const auto face = (*model.faces().begin()).first;
    const auto result = model.run_transaction([face](ModelEdit& edit) -> StepResult {
        // Dart 40 lies outside the six darts of the map. The step does not object to it; the error
        // appears at commit.
        edit.own_cell(Dim::Zero, Dart{40}, EntityOwner::face(face));
        return {};
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelEditError{edit::InvalidEmbedding{
                                  topology::embedding::EmbeddingError::dangling(Dim::Zero, Dart{40})}});
    expect_restored(model, before);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, CommitEmptiesTheRealizationCache) {
    Model model = triangle_model();
    model.start_transaction();
    const auto edge = (*model.edges().begin()).first;
    // Stores an entry while the transaction is open. Its key holds the revision before the commit,
    // so a request made at the next revision could not match it.
    const auto cached = model.realization_cache().edges.get_or_compute({model.revision(), edge, false, 0}, [] {
        return std::optional(geometry::dim3::TrimmedCurve{geometry::dim3::Line{}, {{0.0}, {1.0}}});
    });
    ASSERT_TRUE(cached.has_value());
    // Confirms that the entry is there first; otherwise the zero after the commit would prove
    // nothing.
    ASSERT_EQ(model.realization_cache().edges.size(), 1u);
    ASSERT_TRUE(model.commit_active_transaction().has_value());
    EXPECT_EQ(model.realization_cache().edges.size(), 0u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, CommitKeepsTheIndexesAndTheEmbeddingIndexItChecked) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        register_triangle(edit, add_triangle(edit), false);
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    EXPECT_TRUE(model.has_derived_indexes());
    // There is no sheet here, so this index is not a by-product of building the sheet index; the
    // commit keeps the one it used for its check.
    EXPECT_TRUE(model.has_embedding_index());
    EXPECT_EQ(model.realization_cache().edges.size(), 0u);
    for (const auto& [key, profile] : model.profiles()) EXPECT_TRUE(profile.data.has_value());
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, ClosedFaceNeedsNoProfile) {
    Model model;
    const auto built = model.run_transaction([](ModelEdit& edit) -> StepResult {
        const Dart first = add_triangle(edit);
        // The same bare triangle fails with a missing profile when its face names a boundary loop.
        // A closed face names none, so the commit has no wire to look up.
        static_cast<void>(
            edit.add_face_with_origin(FaceAttr::closed(fixtures::xy_plane(), first), EditOrigin::fresh()));
        return {};
    });
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    EXPECT_EQ(model.faces().size(), 1u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// Records read from a model's JSON form carry no datum; edits that remove,
// merge away or derive from such a record of the start still commit.
TEST(Transaction, EditsOfRecordsReadBackCommit) {
    struct Row {
        std::string name;
        std::function<void(ModelEdit&)> step;
        // Expected cell counts per dimension, kept per row because one step adds a dart.
        std::array<std::size_t, 4> cells;
    };
    // Takes the key of the first record in a store's own order; which record that is does not
    // matter to the rows.
    const auto first = [](const auto& store) { return (*store.begin()).first; };
    const auto second = [](const auto& store) {
        auto entry = store.begin();
        ++entry;
        return (*entry).first;
    };
    const std::vector<Row> rows{
        {"RemoveVertex",
         [&](ModelEdit& edit) { static_cast<void>(edit.remove_vertex(first(edit.model().vertices()))); },
         {3, 3, 1, 1}},
        {"MergeVertices",
         [&](ModelEdit& edit) {
             // The first vertex survives and the second is merged away. Both were read back
             // without data, so the commit cannot count on finding any in the record that
             // disappears.
             edit.merge_vertices_into(first(edit.model().vertices()), second(edit.model().vertices()));
         },
         {3, 3, 1, 1}},
        {"DeriveEdge",
         [&](ModelEdit& edit) {
             // The new dart is linked to nothing, so it is a cell of its own in each dimension and
             // raises the triangle's counts from 3, 3, 1, 1 to 4, 4, 2, 2.
             const Dart dart = edit.add_dart();
             static_cast<void>(edit.add_edge_with_origin(EdgeAttr{dart, geometry::dim3::Line{}, {}},
                                                         EditOrigin::from(first(edit.model().edges()))));
         },
         {4, 4, 2, 2}},
    };
    const auto text = serialize_model(triangle_model());
    ASSERT_TRUE(text.has_value());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read again for each row, so each step starts from records without data; a commit in an
        // earlier row would have changed them.
        auto model = deserialize_model(*text);
        ASSERT_TRUE(model.has_value()) << model.error().display();
        const auto committed = model->run_transaction([&](ModelEdit& edit) -> StepResult {
            row.step(edit);
            return {};
        });
        ASSERT_TRUE(committed.has_value()) << committed.error().debug();
        // The text carries revision 1 from the triangle's own commit, and this commit adds one.
        EXPECT_EQ(model->revision(), 2u);
        expect_valid_with_cells(model->topology(), row.cells);
    }
}

// A into B and B into A, then both removed: the merges name no live key, so
// nothing checks them for a cycle before the walks to a final survivor.
TEST(Transaction, CycleOfMergesBetweenRemovedEdgesCommits) {
    Model model = triangle_model();
    const auto a = *model.get_key<Cell1>(Dart{2});
    const auto b = *model.get_key<Cell1>(Dart{4});
    const auto committed = model.run_transaction([&](ModelEdit& edit) -> StepResult {
        // With the survivor given first, this merges a into b and the next line merges b into a,
        // so following the merges from either key leads back to it.
        edit.merge_edges_into(b, a);
        edit.merge_edges_into(a, b);
        static_cast<void>(edit.remove_edge(a));
        static_cast<void>(edit.remove_edge(b));
        return {};
    });
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_FALSE(model.contains(a));
    EXPECT_FALSE(model.contains(b));
    // Of the three edges only the one on darts 0 and 1 is left. The cell counts below do not
    // change, because removing a record leaves the darts and links alone.
    EXPECT_EQ(model.edges().size(), 1u);
    EXPECT_EQ(model.revision(), 2u);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Transaction, CommitWithoutTransactionIsAnInternalFailure) {
    Model model;
    EXPECT_THROW(static_cast<void>(model.commit_active_transaction()), support::InternalFailure);
}

TEST(Transaction, RollbackRestoresTheStateAtTheLatestStart) {
    Model model = triangle_model();
    const Model before = model.clone();
    // No transaction is open here, and the call leaves the model as it was instead of failing,
    // unlike a commit in the same state.
    model.rollback_transaction();
    expect_restored(model, before);

    model.start_transaction();
    ModelEdit edit(model);
    static_cast<void>(edit.add_dart());
    // Taken after the first extra dart, so it has seven darts, one more than the state at the
    // first start.
    const Model at_second_start = model.clone();
    // Starting again while a transaction is open takes a new snapshot, so the rollback drops the
    // second dart and keeps the first.
    model.start_transaction();
    static_cast<void>(edit.add_dart());
    model.rollback_transaction();
    expect_restored(model, at_second_start);
    // Six triangle darts plus the one kept lone dart give one more cell in each dimension.
    expect_valid_with_cells(model.topology(), {4, 4, 2, 2});
}

TEST(Transaction, StagedSurvivorFollowsMergesAndStopsAtARepeat) {
    Model model;
    // The keys are made up and never inserted: the survivor is worked out from the events alone,
    // whether or not a record exists.
    const EditKey a = topology::VertexKey{1, 1};
    const EditKey b = topology::VertexKey{2, 1};
    const EditKey c = topology::VertexKey{3, 1};
    // With no transaction there are no events to follow, so the key is its own survivor.
    EXPECT_EQ(model.staged_survivor(b), b);

    model.start_transaction();
    model.log_event(EditEvent::merged(a, b));
    model.log_event(EditEvent::merged(c, a));
    // The walk takes two steps: b was merged into a, and a into c. Nothing replaces c, so it ends
    // there.
    EXPECT_EQ(model.staged_survivor(b), c);
    EXPECT_EQ(model.staged_survivor(c), c);

    // A new start begins with an empty log; the merge of a into c would otherwise still be among
    // the events.
    model.start_transaction();
    model.log_event(EditEvent::merged(b, a));
    model.log_event(EditEvent::merged(a, b));
    // The walk goes from a to b, and the next step would return to a, which it has already
    // visited, so it stops at b.
    EXPECT_EQ(model.staged_survivor(a), b);

    const topology::FaceKey face{1, 1};
    EXPECT_EQ(model.staged_face_survivor(face), face);
    model.log_event(EditEvent::merged(topology::FaceKey{2, 1}, face));
    EXPECT_EQ(model.staged_face_survivor(face), (topology::FaceKey{2, 1}));
}

TEST(Transaction, RecordsCopiedOrDerivedAttributes) {
    Model model;
    // The arguments are valid in themselves; the call fails because there is no open transaction
    // to hold the event.
    EXPECT_THROW(model.record_copied_or_derived_attribute(topology::EdgeKey{1, 1}, topology::EdgeKey{5, 1}, true),
                 support::InternalFailure);
    model.start_transaction();
    // With false the new key is logged as created with a fresh origin, and with true as copied.
    // The source keys, 5 and 6, appear in neither event.
    model.record_copied_or_derived_attribute(topology::EdgeKey{1, 1}, topology::EdgeKey{5, 1}, false);
    model.record_copied_or_derived_attribute(topology::EdgeKey{2, 1}, topology::EdgeKey{6, 1}, true);
    const std::vector<EditEvent> expected{EditEvent::created(EditOrigin::fresh(), topology::EdgeKey{1, 1}),
                                          EditEvent::copied(topology::EdgeKey{2, 1})};
    EXPECT_EQ(model.active_transaction()->events, expected);
}

}  // namespace
}  // namespace vorel::model
