// An edit drops only the derived data read from the parts it changes. Each
// test builds every table, changes one part, and compares every answer the
// derived data gives with a copy of the model that has never built any.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/validation.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::registered_model;
using fixtures::Registration;
using topology::Dart;
using topology::Dim;
using topology::embedding::EntityOwner;

template <class Value>
std::string text_of(const std::optional<Value>& value) {
    return value ? value->debug() : std::string("none");
}

// Appends the traced loops of every face whose region its face owns and
// the shell component of every sheet root, one line each.
void append_loops_and_shells(const Model& model, std::vector<std::string>& lines) {
    const auto& index = model.embedding_index();
    for (const auto& [key, face] : model.faces()) {
        if (index.owner(Dim::Two, face.seed()) != EntityOwner::face(key)) continue;
        std::string line = key.debug();
        for (const auto& loop : views::Face(model, key, false).loops()) {
            for (Dart dart : loop.darts()) line += " " + dart.debug();
            line += " |";
        }
        lines.push_back(std::move(line));
    }
    for (const auto& [key, sheet] : model.sheets()) {
        std::string line = key.debug();
        for (Dart dart : model.sheet_component_darts(sheet.root)) line += " " + dart.debug();
        lines.push_back(std::move(line));
    }
}

// Every answer of the derived data about `model`, one line each: per dart
// its cell representatives, the keys registered on its cells, its profile,
// sheet and solid, its owners in the embedding index and its wire turn;
// then the traced loops of every face whose region its face owns and the
// shell component of every sheet root.
std::vector<std::string> answers_of(const Model& model) {
    std::vector<std::string> lines;
    const auto& index = model.embedding_index();
    for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
        const Dart dart{d};
        std::string line = dart.debug();
        for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
            line += " " + model.cell_representative(dart, dim).debug();
            line += " " + text_of(index.owner(dim, dart));
        }
        line += " " + text_of(model.get_key<Cell0>(model.cell_representative(dart, Dim::Zero)));
        line += " " + text_of(model.get_key<Cell1>(model.cell_representative(dart, Dim::One)));
        line += " " + text_of(model.get_key<Cell2>(model.cell_representative(dart, Dim::Two)));
        line += " " + text_of(model.profile_key(dart));
        line += " " + text_of(model.sheet_key(dart));
        line += " " + text_of(model.solid_key(dart));
        line += " " + text_of(model.turn_where(dart));
        lines.push_back(std::move(line));
    }
    append_loops_and_shells(model, lines);
    return lines;
}

// The answers read through the embedding index alone: per dart its owners
// in every dimension, then the traced loops of every face whose region its
// face owns and the shell component of every sheet root. Unlike the cell
// keys they do not read the transaction's log, so a copy without the log
// must give them too.
std::vector<std::string> index_answers_of(const Model& model) {
    std::vector<std::string> lines;
    const auto& index = model.embedding_index();
    for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
        std::string line = Dart{d}.debug();
        for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) line += " " + text_of(index.owner(dim, Dart{d}));
        lines.push_back(std::move(line));
    }
    append_loops_and_shells(model, lines);
    return lines;
}

// A tetrahedron (darts 0-23) and a block (24-71), each registered whole:
// vertices, edges, profiles, faces, a sheet and a solid.
Model two_solids() { return registered_model(fixtures::block(fixtures::tetrahedron()), Registration::Solids); }

template <class Store>
auto first_key(const Store& store) {
    return (*store.begin()).first;
}

struct EditCase {
    const char* name;
    std::function<void(Model&)> edit;
};

const std::vector<EditCase>& edit_cases() {
    static const std::vector<EditCase> cases{
        {"vertex removed", [](Model& model) { (void)model.edit_vertices().remove(first_key(model.vertices())); }},
        {"vertex moved onto a registered corner",
         [](Model& model) { model.edit_vertices().get(first_key(model.vertices()))->dart = Dart{50}; }},
        {"edge removed", [](Model& model) { (void)model.edit_edges().remove(first_key(model.edges())); }},
        {"edge moved onto a registered edge",
         [](Model& model) { model.edit_edges().get(first_key(model.edges()))->dart = Dart{50}; }},
        {"profile removed", [](Model& model) { (void)model.edit_profiles().remove(first_key(model.profiles())); }},
        // The wires walked before stay; the new dart's wire is walked.
        {"profile moved onto a registered wire",
         [](Model& model) { model.edit_profiles().get(first_key(model.profiles()))->dart = Dart{51}; }},
        {"face removed, another reseeded on its cell",
         [](Model& model) {
             const auto removed = first_key(model.faces());
             const Dart seed = model.faces().get(removed)->seed();
             (void)model.edit_faces().remove(removed);
             *model.edit_faces().get(first_key(model.faces())) = topology::FaceAttr::with_pcurves(fixtures::xy_plane(),
                                                                                                  seed, {}, {});
         }},
        {"sheet removed", [](Model& model) { (void)model.edit_sheets().remove(first_key(model.sheets())); }},
        {"sheet rooted in the other volume",
         [](Model& model) { model.edit_sheets().get(first_key(model.sheets()))->root = Dart{60}; }},
        {"solid removed", [](Model& model) { (void)model.edit_solids().remove(first_key(model.solids())); }},
        {"face cell handed to the solid around it",
         [](Model& model) {
             const auto face = first_key(model.faces());
             const Dart seed = model.faces().get(face)->seed();
             (void)model.edit_faces().remove(face);
             const auto solid = *model.solid_key(seed);
             model.edit_embedding().cells[2].insert_or_assign(seed, EntityOwner::solid(solid));
         }},
        {"edge cut open along alpha_2",
         [](Model& model) {
             const Dart partner = model.topology().alpha(0, Dart{50});
             model.edit_topology().unlink(Dim::Two, Dart{50});
             model.edit_topology().unlink(Dim::Two, partner);
         }},
    };
    return cases;
}

TEST(ModelParts, EveryEditLeavesTheAnswersOfAFreshCopy) {
    for (const auto& row : edit_cases()) {
        SCOPED_TRACE(row.name);
        Model model = two_solids();
        const auto before = answers_of(model);
        ASSERT_EQ(before, answers_of(model.clone()));
        row.edit(model);
        const auto after = answers_of(model);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, answers_of(model.clone()));
    }
}

TEST(ModelParts, EditsInsideATransactionLeaveTheAnswersOfTheCommittedModel) {
    for (const auto& row : edit_cases()) {
        SCOPED_TRACE(row.name);
        Model model = two_solids();
        model.start_transaction();
        static_cast<void>(answers_of(model));
        row.edit(model);
        const auto inside = answers_of(model);
        // Every key read existed at the start, so the tie-breaks of the
        // transaction agree with those of a copy taken now.
        Model copy = model.clone();
        copy.start_transaction();
        EXPECT_EQ(inside, answers_of(copy));
        model.rollback_transaction();
    }
}

TEST(ModelParts, EditsOfWhatNoOwnerReadsKeepTheEmbeddingIndex) {
    struct Row {
        const char* name;
        std::function<void(Model&)> edit;
        bool kept;
    };
    const std::vector<Row> rows{
        {"profile removed", [](Model& m) { (void)m.edit_profiles().remove(first_key(m.profiles())); }, true},
        {"sheet removed", [](Model& m) { (void)m.edit_sheets().remove(first_key(m.sheets())); }, true},
        {"datum assigned", [](Model& m) { EXPECT_TRUE(m.assign_datum(first_key(m.faces()))); }, true},
        {"event logged",
         [](Model& m) {
             m.start_transaction();
             m.log_event(topology::edit::EditEvent::removed(first_key(m.profiles())));
         },
         true},
        {"vertex removed", [](Model& m) { (void)m.edit_vertices().remove(first_key(m.vertices())); }, false},
        {"edge removed", [](Model& m) { (void)m.edit_edges().remove(first_key(m.edges())); }, false},
        {"face removed", [](Model& m) { (void)m.edit_faces().remove(first_key(m.faces())); }, false},
        {"solid removed", [](Model& m) { (void)m.edit_solids().remove(first_key(m.solids())); }, false},
        {"embedding edited", [](Model& m) { (void)m.edit_embedding(); }, false},
        {"map edited", [](Model& m) { (void)m.edit_topology(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = two_solids();
        static_cast<void>(answers_of(model));
        ASSERT_TRUE(model.has_embedding_index());
        row.edit(model);
        EXPECT_EQ(model.has_embedding_index(), row.kept);
        EXPECT_EQ(answers_of(model), answers_of(model.clone()));
    }
}

TEST(ModelParts, DatumAssignmentIsRefusedForAKeyWithoutRecord) {
    Model model = two_solids();
    const auto face = first_key(model.faces());
    (void)model.edit_faces().remove(face);
    EXPECT_FALSE(model.assign_datum(face));
    EXPECT_FALSE(model.assign_datum(topology::SolidKey{9, 1}));
}

TEST(ModelParts, CommitKeepsTheIndexItCheckedAndItDescribesTheCommittedModel) {
    Model model = two_solids();
    // The commit's embedding check laid the index the readers now find.
    EXPECT_TRUE(model.has_embedding_index());
    const auto built = model.derived_build_count();
    const auto answers = answers_of(model);
    EXPECT_EQ(answers, answers_of(model.clone()));
    EXPECT_EQ(model.derived_build_count(), built);
    expect_valid_with_cells(model.topology(), {12, 18, 10, 2});
}

TEST(ModelParts, CommitThatSettlesACollisionDropsWhatItBuiltBefore) {
    Model model = two_solids();
    const auto old_vertex = first_key(model.vertices());
    const Dart corner = model.vertices().get(old_vertex)->dart;
    const auto committed = model.run_transaction(
        [&](edit::ModelEdit& edit) -> std::expected<void, edit::ModelEditError> {
            // A second vertex on a registered corner, which the commit removes
            // after its embedding check has laid the index with both anchors.
            (void)edit.add_vertex_with_origin({corner, {}, {}}, topology::edit::EditOrigin::fresh());
            (void)edit.remove_vertex(old_vertex);
            (void)edit.add_vertex_with_origin({corner, {1.0, 2.0, 3.0}, {}}, topology::edit::EditOrigin::fresh());
            return {};
        });
    ASSERT_TRUE(committed.has_value()) << committed.error().debug();
    EXPECT_EQ(model.vertices().size(), 12u);
    EXPECT_EQ(answers_of(model), answers_of(model.clone()));
    expect_valid_with_cells(model.topology(), {12, 18, 10, 2});
}

// Cuts the edge of `dart` open along alpha_2 where it is sewn, both ends, so
// that the map stays valid.
void cut_open(edit::ModelEdit& edit, Dart dart) {
    const Dart end = edit.model().topology().alpha(0, dart);
    for (Dart cut : {dart, end}) {
        if (!edit.model().topology().is_free(2, cut)) {
            EXPECT_TRUE(edit.unlink(Dim::Two, cut).has_value());
        }
    }
}

// Map edits made through the edit handle, which note the darts they change.
// `logs` marks the edits that log events and so need a transaction.
struct MapEditCase {
    const char* name;
    std::function<void(edit::ModelEdit&)> edit;
    bool logs;
};

// The face of the block over darts 40-47, which holds neither the block's
// sheet root nor its shell dart (both at dart 24).
topology::FaceKey side_face(const Model& model) { return *model.get_key<Cell2>(Dart{40}); }

const std::vector<MapEditCase>& map_edit_cases() {
    static const std::vector<MapEditCase> cases{
        {"edge cut open along alpha_2", [](edit::ModelEdit& edit) { cut_open(edit, Dart{50}); }, false},
        {"edge cut open and sewn back",
         [](edit::ModelEdit& edit) {
             const Dart across = edit.model().topology().alpha(2, Dart{50});
             cut_open(edit, Dart{50});
             EXPECT_TRUE(edit.sew(Dim::Two, Dart{50}, across).has_value());
         },
         false},
        {"face cut off its volume",
         [](edit::ModelEdit& edit) {
             for (std::size_t d = 40; d < 48; d += 2) cut_open(edit, Dart{d});
         },
         false},
        {"new triangle sewn onto a face of the tetrahedron",
         [](edit::ModelEdit& edit) {
             std::vector<Dart> added;
             for (int k = 0; k < 6; ++k) added.push_back(edit.add_dart());
             for (std::size_t k = 0; k < 6; k += 2) EXPECT_TRUE(edit.link(Dim::Zero, added[k], added[k + 1]));
             for (std::size_t k = 1; k < 6; k += 2) EXPECT_TRUE(edit.link(Dim::One, added[k], added[(k + 1) % 6]));
             EXPECT_TRUE(edit.sew(Dim::Three, Dart{0}, added[0]).has_value());
         },
         false},
        {"isolated darts added and removed again",
         [](edit::ModelEdit& edit) {
             const Dart first = edit.add_dart();
             const Dart second = edit.add_dart();
             cut_open(edit, Dart{50});
             static_cast<void>(edit.remove_isolated_darts(std::vector<Dart>{first, second}));
         },
         false},
        {"face removed with its darts",
         [](edit::ModelEdit& edit) {
             const std::vector<topology::FaceKey> faces{side_face(edit.model())};
             EXPECT_TRUE(edit.remove_faces(faces).has_value());
         },
         true},
        {"faces merged",
         [](edit::ModelEdit& edit) {
             const auto first = side_face(edit.model());
             const auto second = *edit.model().get_key<Cell2>(Dart{48});
             edit.merge_faces_into(first, second);
             static_cast<void>(edit.remove_face(second));
         },
         true},
        {"vertex entity replaced by a record of an edge through it",
         [](edit::ModelEdit& edit) {
             const Model& model = edit.model();
             const auto vertex = *model.get_key<Cell0>(model.cell_representative(Dart{50}, Dim::Zero));
             const auto edge = *model.get_key<Cell1>(model.cell_representative(Dart{50}, Dim::One));
             static_cast<void>(edit.remove_vertex(vertex));
             edit.own_cell(Dim::Zero, Dart{50}, EntityOwner::edge(edge));
             cut_open(edit, Dart{0});
         },
         true},
    };
    return cases;
}

// After each map edit the embedding index built before it is kept and
// repaired, and answers as one laid afresh on a copy; so it does inside a
// transaction, after a rollback, and after edits made outside any.
TEST(ModelParts, RepairedEmbeddingIndexAnswersAsAFreshOne) {
    for (const auto& row : map_edit_cases()) {
        SCOPED_TRACE(row.name);
        if (!row.logs) {
            Model model = two_solids();
            static_cast<void>(answers_of(model));
            edit::ModelEdit edit(model);
            row.edit(edit);
            EXPECT_TRUE(model.has_kept_embedding_index());
            EXPECT_EQ(answers_of(model), answers_of(model.clone()));
        }
        Model model = two_solids();
        const auto before = answers_of(model);
        model.start_transaction();
        edit::ModelEdit edit(model);
        row.edit(edit);
        EXPECT_TRUE(model.has_kept_embedding_index());
        EXPECT_EQ(index_answers_of(model), index_answers_of(model.clone()));
        // A second edit repairs the repaired index.
        cut_open(edit, Dart{60});
        EXPECT_TRUE(model.has_kept_embedding_index());
        EXPECT_EQ(index_answers_of(model), index_answers_of(model.clone()));
        model.rollback_transaction();
        EXPECT_EQ(answers_of(model), before);
        expect_valid_with_cells(model.topology(), {12, 18, 10, 2});
    }
}

// The same edits, committed: the commit's check of the embedding finds the
// repaired index sound, and the committed model answers as a fresh copy.
TEST(ModelParts, CommitChecksTheRepairedEmbeddingIndex) {
    for (const auto& row : map_edit_cases()) {
        SCOPED_TRACE(row.name);
        Model model = two_solids();
        static_cast<void>(answers_of(model));
        const auto committed = model.run_transaction(
            [&](edit::ModelEdit& edit) -> std::expected<void, edit::ModelEditError> {
                row.edit(edit);
                return {};
            });
        // An edit that leaves a map the commit refuses leaves the model as it was.
        if (!committed) {
            EXPECT_EQ(answers_of(model), answers_of(two_solids()));
        }
        EXPECT_EQ(answers_of(model), answers_of(model.clone()));
        EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    }
}

// An edit through the bare map is not noted dart by dart, so the index is
// laid afresh after it; an embedding that the map no longer supports is
// reported by the commit as a fresh build reports it.
TEST(ModelParts, UnnotedMapEditsAndBadEmbeddingsGoToAFreshBuild) {
    Model model = two_solids();
    static_cast<void>(answers_of(model));
    edit::ModelEdit edit(model);
    ASSERT_TRUE(edit.unlink(Dim::Two, Dart{50}).has_value());
    EXPECT_TRUE(model.has_kept_embedding_index());
    model.edit_topology().unlink(Dim::Two, model.topology().alpha(0, Dart{50}));
    EXPECT_FALSE(model.has_kept_embedding_index());
    EXPECT_EQ(answers_of(model), answers_of(model.clone()));

    // A face record on an edge that its own edge entity holds.
    const auto bad_edit = [](edit::ModelEdit& changes) {
        cut_open(changes, Dart{30});
        changes.own_cell(Dim::One, Dart{50}, EntityOwner::face(side_face(changes.model())));
    };
    Model bad = two_solids();
    static_cast<void>(answers_of(bad));
    const auto result = bad.run_transaction([&](edit::ModelEdit& changes) -> std::expected<void, edit::ModelEditError> {
        bad_edit(changes);
        return {};
    });
    ASSERT_FALSE(result.has_value());
    Model fresh = two_solids();
    edit::ModelEdit fresh_edit(fresh);
    bad_edit(fresh_edit);
    const auto expected = topology::embedding::EmbeddingIndex::build_with_anchors(fresh.topology(), fresh.embedding(),
                                                                                  fresh.entity_anchors());
    ASSERT_FALSE(expected.has_value());
    EXPECT_EQ(result.error(), edit::ModelEditError(edit::InvalidEmbedding{expected.error()}));
    EXPECT_EQ(answers_of(bad), answers_of(two_solids()));
    expect_valid_with_cells(bad.topology(), {12, 18, 10, 2});
}

}  // namespace
}  // namespace vorel::model
