/*
 * Checks that the profile lookup gives the same wire and profile for a dart as the model's
 * component walk and profile index, during an edit as well as before it. The first test applies a
 * table of changes, each to a fresh two-face model inside a transaction that is rolled back. Each
 * row also returns the profile that must hold face A's wire, so an error shared by lookup and
 * index still shows. The second test covers a wire without a profile and the reuse of a wire
 * already walked.
 */
#include "builders/removal/profile_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "builders/removal/remove_cell.h"
#include "model/edit/model_edit.h"
#include "model/profile_iterator.h"

namespace vorel::builders::removal {
namespace {

using topology::ProfileKey;
using topology::edit::EditEvent;
using topology::edit::EditOrigin;

// Every dart's wire and profile read through one lookup agree with the
// model's own component walk and profile index.
void expect_agrees_with_the_index(const model::Model& model) {
    ProfileLookup lookup(model);
    for (std::size_t d = 0; d < model.topology().dart_count(); ++d) {
        const Dart dart{d};
        SCOPED_TRACE("dart " + dart.debug());
        auto walked = model::ProfileIterator::component(model, dart);
        // This is a copy, so sorting it leaves the wire inside the lookup in its own order for the
        // darts still to come.
        auto remembered = lookup.wire(dart);
        std::ranges::sort(walked);
        std::ranges::sort(remembered);
        EXPECT_EQ(remembered, walked);
        EXPECT_EQ(lookup.key(dart), model.profile_key(dart));
    }
}

// The expected key is returned by the change itself, because some rows expect a profile that
// exists only once the change has run.
struct Row {
    const char* name;
    // Changes the model inside its open transaction and gives the profile
    // that must hold A's wire afterwards.
    std::function<ProfileKey(fixtures::SideBySide&, model::edit::ModelEdit&)> change;
};

TEST(ProfileLookup, NamesTheProfileTheIndexNamesOnEveryWire) {
    const std::vector<Row> rows = {
        {"no change", [](fixtures::SideBySide& shape, model::edit::ModelEdit&) { return shape.a_profile; }},
        {"a second profile created on the wire loses to the one from before",
         [](fixtures::SideBySide& shape, model::edit::ModelEdit& edit) {
             static_cast<void>(edit.add_profile_with_origin(Dart{2}, EditOrigin::fresh()));
             return shape.a_profile;
         }},
        {"the profile merged into holds the wire though its slot comes later",
         [](fixtures::SideBySide& shape, model::edit::ModelEdit& edit) {
             const ProfileKey later = edit.add_profile_with_origin(Dart{2}, EditOrigin::fresh());
             // The older profile is not removed here, so the logged merge is what makes the later
             // one the holder.
             edit.model().log_event(EditEvent::merged(later, shape.a_profile));
             return later;
         }},
        {"of two profiles created on the wire the first created holds it",
         [](fixtures::SideBySide& shape, model::edit::ModelEdit& edit) {
             edit.remove_profile(shape.a_profile);
             // The first profile sits at the higher dart, 4 against 2, so choosing by the smallest
             // dart would name the wrong one.
             const ProfileKey first = edit.add_profile_with_origin(Dart{4}, EditOrigin::fresh());
             static_cast<void>(edit.add_profile_with_origin(Dart{2}, EditOrigin::fresh()));
             return first;
         }},
        {"a removed edge merges the faces and their wires",
         [](fixtures::SideBySide& shape, model::edit::ModelEdit& edit) {
             // Column segment 1 is A's darts 2 and 3, sewn to B's 19 and 18. Segment 2 stays, with
             // the merged face on both sides.
             const auto removal = remove_cell_edit(edit, shape.column(1), Dim::One);
             EXPECT_TRUE(removal.has_value());
             const auto* merged = removal->outcome.get_if<RemovalOutcome::MergedFaces>();
             EXPECT_NE(merged, nullptr);
             // The fallback only gives the lambda a key to return once the failure is recorded; a
             // fatal assertion does not compile in a function that returns a value.
             return merged == nullptr ? shape.a_profile : merged->survivor_profile;
         }},
    };
    for (const bool b_first : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (b_first ? ", B registered first" : ""));
            auto shape = fixtures::side_by_side(2, b_first);
            expect_agrees_with_the_index(shape.model);
            shape.model.start_transaction();
            model::edit::ModelEdit edit(shape.model);
            const ProfileKey holder = row.change(shape, edit);
            expect_agrees_with_the_index(shape.model);
            // This lookup is built after the change. Dart 0 starts A's bottom side, which no row
            // removes, so it still stands for A's wire.
            ProfileLookup lookup(shape.model);
            EXPECT_EQ(lookup.key(Dart{0}), holder);
            shape.model.rollback_transaction();
        }
    }
}

TEST(ProfileLookup, AWireWithoutProfileHasNone) {
    auto shape = fixtures::side_by_side(1, false);
    auto& model = shape.model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    edit.remove_profile(shape.b_profile);
    ProfileLookup lookup(model);
    EXPECT_EQ(lookup.key(shape.b_first), std::nullopt);
    EXPECT_EQ(lookup.key(Dart{0}), shape.a_profile);
    // A's wire, walked once, is what the lookup gives from any of its darts.
    const auto& wire = lookup.wire(Dart{0});
    // Addresses are compared, not contents. The loop also runs over the very wire it asks for
    // again, so these calls must not move or rewrite it.
    for (const Dart dart : wire) EXPECT_EQ(&lookup.wire(dart), &wire);
    model.rollback_transaction();
}

}  // namespace
}  // namespace vorel::builders::removal
