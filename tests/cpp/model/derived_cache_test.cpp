// Derived data kept per model state (cell representatives, traced face
// cycles, shell components) must follow every change: each test queries,
// changes the model, queries again and compares with a copy that has never
// built anything.
#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/view_fixtures.h"
#include "topology/embedding/walk.h"
#include "topology/face_attr.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::model_of;
using topology::Dart;
using topology::Dim;

// Everything the caches answer for the square face `key`, read through
// `model` (the representatives of every dart in every dimension, the loop
// darts of both views of the face, the shell component of dart 0).
struct Answers {
    std::vector<Dart> representatives;
    std::vector<std::vector<Dart>> loops;
    std::vector<Dart> shell;

    friend bool operator==(const Answers&, const Answers&) = default;
};

Answers answers_of(const Model& model, topology::FaceKey key) {
    Answers answers;
    for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
        for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
            answers.representatives.push_back(model.cell_representative(Dart{d}, dim));
        }
    }
    for (bool reversed : {false, true}) {
        for (const auto& loop : views::Face(model, key, reversed).loops()) answers.loops.push_back(loop.darts());
    }
    answers.shell = model.sheet_component_darts(Dart{0});
    return answers;
}

// One registered square face over darts 0 to 7.
class DerivedCacheTest : public ::testing::Test {
protected:
    DerivedCacheTest() {
        face = model.edit_faces().insert(topology::FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {}, {}));
    }

    Model model = model_of(views::fixtures::square_map());
    topology::FaceKey face;
};

TEST_F(DerivedCacheTest, RepresentativesMatchTheWalkOnEveryDart) {
    (void)views::fixtures::add_bridged_ring(model.edit_topology(), Dart{7});
    for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
        for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
            EXPECT_EQ(model.cell_representative(Dart{d}, dim), model.topology().cell_representative(Dart{d}, dim));
        }
    }
    expect_valid_with_cells(model.topology(), {8, 9, 1, 1});
}

TEST_F(DerivedCacheTest, ChangeOfTheMapDropsWhatWasBuilt) {
    const Answers before = answers_of(model, face);
    EXPECT_EQ(before.loops.front().size(), 4u);
    (void)views::fixtures::add_bridged_ring(model.edit_topology(), Dart{7});
    const Answers after = answers_of(model, face);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, answers_of(model.clone(), face));
    expect_valid_with_cells(model.topology(), {8, 9, 1, 1});
}

TEST_F(DerivedCacheTest, ChangeOfTheEmbeddingDropsTracedLoops) {
    (void)views::fixtures::add_bridged_ring(model.edit_topology(), Dart{7});
    const Answers walked_over_bridge = answers_of(model, face);
    // Owned by the face, the bridge becomes a cut and the hole its own loop.
    model.edit_embedding().cells[1].insert_or_assign(Dart{16}, topology::embedding::EntityOwner::face(face));
    const Answers with_cut = answers_of(model, face);
    EXPECT_NE(with_cut.loops, walked_over_bridge.loops);
    EXPECT_EQ(with_cut, answers_of(model.clone(), face));
    expect_valid_with_cells(model.topology(), {8, 9, 1, 1});
}

TEST_F(DerivedCacheTest, WireTurnsFollowTheCutRecordsAsTheyChange) {
    (void)views::fixtures::add_bridged_ring(model.edit_topology(), Dart{7});
    const auto expect_turns_as_walked = [this] {
        for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
            SCOPED_TRACE(d);
            EXPECT_EQ(model.turn_where(Dart{d}),
                      topology::embedding::turn_where(model.topology(), model.embedding(), Dart{d}));
        }
    };
    expect_turns_as_walked();
    // Dart 16 runs along the bridge; the record is on dart 17 of its cell.
    const auto over_bridge = model.turn_where(Dart{7});
    model.edit_embedding().cells[1].insert_or_assign(Dart{17}, topology::embedding::EntityOwner::face(face));
    expect_turns_as_walked();
    EXPECT_NE(model.turn_where(Dart{7}), over_bridge);
    expect_valid_with_cells(model.topology(), {8, 9, 1, 1});
}

TEST_F(DerivedCacheTest, RollbackDropsWhatTheTransactionBuilt) {
    const Model before = model.clone();
    model.start_transaction();
    (void)views::fixtures::add_bridged_ring(model.edit_topology(), Dart{7});
    const Answers inside = answers_of(model, face);
    model.rollback_transaction();
    const Answers restored = answers_of(model, face);
    EXPECT_NE(restored, inside);
    EXPECT_EQ(restored, answers_of(before, face));
    expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

}  // namespace
}  // namespace vorel::model
