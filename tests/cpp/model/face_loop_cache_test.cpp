// The traced cycles of a face are kept across changes of its model and used
// again only while the model reads alike to their trace. Each test compares
// the loops a model gives, with its kept cycles, with those of a copy that
// has never traced any.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using fixtures::registered_model;
using fixtures::Registration;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
using topology::embedding::EntityOwner;

// The loops of the face `key`, one line: per loop its darts and its kind;
// or the internal failure that ended the trace.
std::string loops_text(const Model& model, FaceKey key) {
    try {
        std::string line;
        for (const auto& loop : views::Face(model, key, false).loops()) {
            for (Dart dart : loop.darts()) line += std::to_string(dart.value) + " ";
            line += "kind " + std::to_string(loop.kind().value.index()) + " | ";
        }
        return line;
    } catch (const support::InternalFailure& failure) {
        return std::string("fails: ") + failure.what();
    }
}

// Every live face's loops as `loops_text` gives them, in slot order.
std::vector<std::string> all_loops(const Model& model) {
    std::vector<std::string> lines;
    for (const auto& [key, face] : model.faces()) lines.push_back(key.debug() + ": " + loops_text(model, key));
    return lines;
}

// A tetrahedron (darts 0-23) and a block (24-71), each registered whole.
Model two_solids() { return registered_model(fixtures::block(fixtures::tetrahedron()), Registration::Solids); }

// The kept cycles of `key`, or null.
std::shared_ptr<const views::FaceLoopCycles> kept(const Model& model, FaceKey key) {
    const auto found = model.realization_cache().face_loops.find(key);
    return found ? found->cycles : nullptr;
}

// Frees the edge of `dart` along alpha_2 where it is sewn, both ends.
void cut_open(edit::ModelEdit& edit, Dart dart) {
    const Dart end = edit.model().topology().alpha(0, dart);
    for (Dart cut : {dart, end}) {
        if (!edit.model().topology().is_free(2, cut)) static_cast<void>(edit.unlink(Dim::Two, cut));
    }
}

// An edit and the faces of `two_solids` whose cycles it may change, named by
// darts of their 2-cells; the others must keep theirs.
struct KeepCase {
    const char* name;
    std::function<void(Model&)> edit;
    std::vector<Dart> touched;
};

// The darts on both sides of the edge of `dart`.
std::vector<Dart> both_sides(Dart dart) { return {dart, two_solids().topology().alpha(2, dart)}; }

TEST(FaceLoopCache, AnEditKeepsTheCyclesOfTheFacesItDoesNotReach) {
    const std::vector<KeepCase> rows{
        {"nothing but a commit",
         [](Model& model) {
             const auto committed = model.run_transaction(
                 [](edit::ModelEdit&) -> std::expected<void, edit::ModelEditError> { return {}; });
             ASSERT_TRUE(committed.has_value());
         },
         {}},
        {"an edge of the block cut open along alpha_2",
         [](Model& model) {
             edit::ModelEdit edit(model);
             cut_open(edit, Dart{50});
         },
         both_sides(Dart{50})},
        {"a face of the block reseeded on another of its darts",
         [](Model& model) { model.edit_faces().get(*model.get_key<Cell2>(Dart{40}))->set_outer(Dart{43}); },
         {Dart{40}}},
        {"an edge record of the block removed",
         [](Model& model) {
             const auto edge = *model.get_key<Cell1>(model.cell_representative(Dart{50}, Dim::One));
             (void)model.edit_edges().remove(edge);
         },
         both_sides(Dart{50})},
        {"a face of the block handed a cut edge it cannot walk over",
         [](Model& model) {
             const auto edge = *model.get_key<Cell1>(model.cell_representative(Dart{50}, Dim::One));
             (void)model.edit_edges().remove(edge);
             model.edit_embedding().cells[1].insert_or_assign(Dart{50},
                                                              EntityOwner::face(*model.get_key<Cell2>(Dart{48})));
         },
         both_sides(Dart{50})},
        {"the derived indexes invalidated", [](Model& model) { model.invalidate_derived_indexes(); }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = two_solids();
        const auto before = all_loops(model);
        std::vector<std::pair<FaceKey, std::shared_ptr<const views::FaceLoopCycles>>> traced;
        for (const auto& [key, face] : model.faces()) traced.emplace_back(key, kept(model, key));
        row.edit(model);
        EXPECT_EQ(all_loops(model), all_loops(model.clone()));
        for (const auto& [key, cycles] : traced) {
            ASSERT_NE(cycles, nullptr);
            const Dart seed = model.faces().get(key)->seed();
            const bool touched = std::ranges::any_of(row.touched, [&](Dart dart) {
                return model.cell_representative(dart, Dim::Two) == model.cell_representative(seed, Dim::Two);
            });
            // The faces read since are current: traced anew, or checked.
            const auto found = model.realization_cache().face_loops.find(key);
            const bool kept_as_traced = found && found->cycles == cycles && found->current;
            EXPECT_EQ(kept_as_traced, !touched) << key.debug();
        }
    }
}

// A dart of the map drawn uniformly.
Dart any_dart(const Model& model, std::mt19937_64& random) {
    return Dart{std::uniform_int_distribution<std::size_t>(0, model.topology().dart_count() - 1)(random)};
}

// One random edit of `model` through the edit handle or the stores: a cut
// along alpha_2 or alpha_3 or a sew back, a triangle added (after lone darts
// that are then removed, so that it is renumbered) and sewn onto a face,
// a face reseeded or given an inner loop, a face or edge record removed or
// added, an edge handed to the face beside it as a cut, a record dropped, or
// a transaction started, committed or rolled back. Whatever leaves an
// embedding that no index describes loses its records again.
void random_edit(Model& model, const Model& original, std::mt19937_64& random) {
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    edit::ModelEdit edit(model);
    const auto& map = model.topology();
    const Dart dart = any_dart(model, random);
    const auto random_face = [&]() -> std::optional<FaceKey> {
        if (model.faces().empty()) return std::nullopt;
        std::vector<FaceKey> keys;
        for (const auto& [key, face] : model.faces()) keys.push_back(key);
        return keys[pick(keys.size())];
    };
    switch (pick(14)) {
        case 0:
        case 1: cut_open(edit, dart); break;
        case 2:
        case 3: {
            // Sewn back to the dart it was sewn to at first, where both are
            // free again.
            if (dart.value >= original.topology().dart_count()) break;
            const Dart partner = original.topology().alpha(2, dart);
            if (partner.value < map.dart_count() && map.is_free(2, dart) && map.is_free(2, partner)) {
                static_cast<void>(edit.sew(Dim::Two, dart, partner));
            }
            break;
        }
        case 4: {
            // A face cut off the volume beside it.
            for (Dart walked : map.orbit(dart, std::array<std::size_t, 2>{0, 1}).collect()) {
                if (!map.is_free(3, walked)) static_cast<void>(edit.unlink(Dim::Three, walked));
            }
            break;
        }
        case 5: {
            std::vector<Dart> lone{edit.add_dart(), edit.add_dart()};
            std::vector<Dart> added;
            for (int k = 0; k < 6; ++k) added.push_back(edit.add_dart());
            for (std::size_t k = 0; k < 6; k += 2) static_cast<void>(edit.link(Dim::Zero, added[k], added[k + 1]));
            for (std::size_t k = 1; k < 6; k += 2) static_cast<void>(edit.link(Dim::One, added[k], added[(k + 1) % 6]));
            static_cast<void>(edit.remove_isolated_darts(lone));
            // The triangle's darts are the last six now.
            static_cast<void>(edit.sew(Dim::Three, Dart{6 * pick(4)}, Dart{map.dart_count() - 6}));
            break;
        }
        case 6:
            if (const auto face = random_face()) model.edit_faces().get(*face)->set_outer(dart);
            break;
        case 7:
            if (const auto face = random_face()) model.edit_faces().get(*face)->extend_inner({dart});
            break;
        case 8:
            if (const auto face = random_face()) static_cast<void>(model.edit_faces().remove(*face));
            break;
        case 9:
            static_cast<void>(model.edit_faces().insert(
                topology::FaceAttr::with_pcurves(fixtures::xy_plane(), model.cell_representative(dart, Dim::Two), {},
                                                 {})));
            break;
        case 10: {
            const auto edge = model.get_key<Cell1>(model.cell_representative(dart, Dim::One));
            if (edge) {
                static_cast<void>(model.edit_edges().remove(*edge));
            } else {
                static_cast<void>(model.edit_edges().insert({model.cell_representative(dart, Dim::One),
                                                             geometry::dim3::Circle{fixtures::xy_plane(), 1.0},
                                                             {}}));
            }
            break;
        }
        case 11: {
            const auto face = model.get_key<Cell2>(model.cell_representative(dart, Dim::Two));
            if (face) model.edit_embedding().cells[1].insert_or_assign(dart, EntityOwner::face(*face));
            break;
        }
        case 12: {
            auto& records = model.edit_embedding().cells[1];
            if (!records.empty()) records.erase(std::next(records.begin(), static_cast<long>(pick(records.size()))));
            break;
        }
        default:
            if (!model.has_active_transaction()) {
                model.start_transaction();
            } else if (pick(2) == 0) {
                // A commit that fails, or ends in an internal failure, leaves
                // the model as the transaction found it.
                try {
                    static_cast<void>(model.commit_active_transaction());
                    // NOLINTNEXTLINE(bugprone-empty-catch): either way out is fine here
                } catch (const support::InternalFailure&) {
                }
            } else {
                model.rollback_transaction();
            }
            break;
    }
    if (!model.check_embedding_index()) {
        for (auto& records : model.edit_embedding().cells) records.clear();
    }
}

// A few hundred random edits, each followed by the loops of every face,
// which must be those of a copy that traces them all afresh; along the way
// kept cycles serve faces that the edits did not reach.
TEST(FaceLoopCache, KeptCyclesAreThoseOfAFreshTraceAfterRandomEdits) {
    const Model original = two_solids();
    Model model = original.clone();
    std::mt19937_64 random(20261213);
    std::size_t reused = 0;
    std::size_t traced = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        random_edit(model, original, random);
        for (const auto& [key, face] : model.faces()) {
            const auto before = model.realization_cache().face_loops.find(key);
            const auto text = loops_text(model, key);
            EXPECT_EQ(text, loops_text(model.clone(), key)) << key.debug();
            if (before && !before->current) ++(kept(model, key) == before->cycles ? reused : traced);
        }
        // Now and then a fresh start, so that the edits meet whole solids.
        if (step % 100 == 99) {
            if (model.has_active_transaction()) model.rollback_transaction();
            model = original.clone();
        }
    }
    // The run met both ways out.
    EXPECT_GT(reused, 0u);
    EXPECT_GT(traced, 0u);
}

}  // namespace
}  // namespace vorel::model
