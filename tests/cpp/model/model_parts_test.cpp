// An edit drops only the derived data read from the parts it changes. Each
// test builds every table, changes one part, and compares every answer the
// derived data gives with a copy of the model that has never built any.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/loop.h"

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

}  // namespace
}  // namespace vorel::model
