/*
 * Pins two things that readers of a cell removal see from outside: the sentence each refusal
 * renders to, and the number each kind of outcome reports. Both are plain tables of values built
 * directly, with no model or removal run, so a failure points at the wording or the numbering
 * itself.
 */
#include "builders/removal/cell_removal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "model/edit/model_edit_error.h"

namespace vorel::builders::removal {
namespace {

struct TextCase {
    const char* name;
    CellRemovalError error;
    std::string text;
};

TEST(CellRemovalError, RendersEachRefusalAsItsSentence) {
    // The wrapped error's own text serves as the expected value below, so the wrapper must pass it
    // on unchanged, without a prefix.
    const model::edit::ModelEditError edit_error = model::edit::SameDart{Dart{4}};
    // The dart numbers differ from row to row, and dimensions appear by name, such as Two, while
    // darts appear as Dart(12).
    const TextCase cases[] = {
        {"unsupported", CellRemovalError::UnsupportedDimension{Dim::Two},
         "cell removal is implemented for dimensions 0 and 1, not Two"},
        {"not removable", CellRemovalError::NotRemovable{Dim::One, Dart{12}},
         "the One-cell at dart Dart(12) is not removable"},
        {"missing attribute", CellRemovalError::MissingAttribute{Dim::Zero, Dart{5}},
         "the Zero-cell at dart Dart(5) has no registered attribute"},
        {"unregistered", CellRemovalError::UnregisteredIncidentCell{Dim::One, Dart{7}},
         "a cell incident to the One-cell at dart Dart(7) has no registered identity"},
        {"same cell", CellRemovalError::SameCellOnBothSides{Dim::Zero, Dart{0}},
         "the Zero-cell at dart Dart(0) has the same cell on both sides"},
        {"split", CellRemovalError::LoopWouldSplit{Dart{3}, 2},
         "removing the edge at dart Dart(3) would split its boundary into 2 loops"},
        {"lone wrapping", CellRemovalError::LoneWrappingLoop{Dart{9}},
         "removing the edge at dart Dart(9) would leave a lone wrapping loop"},
        {"unbound", CellRemovalError::WouldUnboundFace{Dart{1}},
         "removing the edge at dart Dart(1) would unbound its face"},
        {"empty map", CellRemovalError::WouldEmptyMap{Dim::One, Dart{2}},
         "removing the One-cell at dart Dart(2) would empty the map"},
        {"model edit", CellRemovalError::ModelEdit{edit_error}, edit_error.display()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(RemovalOutcome, CodesFollowTheKindsOfMerge) {
    const topology::FaceKey face{2, 1};
    const topology::ProfileKey profile{3, 1};
    // The position in this array is the expected code, from 0 for JoinedEdges to 6 for
    // MergedFaces. Inserting or reordering a kind shifts the codes after it, so the order here has
    // to follow the type's numbering.
    const RemovalOutcome outcomes[] = {
        RemovalOutcome::JoinedEdges{{1, 1}, {2, 1}},
        RemovalOutcome::MergedLoops{std::nullopt, face, profile},
        RemovalOutcome::SplitWrappingLoop{face, profile, {4, 1}},
        RemovalOutcome::CappedLoop{face, profile},
        RemovalOutcome::ClosedFace{face, profile},
        RemovalOutcome::DroppedInnerLoop{face, profile},
        RemovalOutcome::MergedFaces{face, {5, 1}, profile, {6, 1}, true},
    };
    for (std::size_t code = 0; code < std::size(outcomes); ++code) EXPECT_EQ(outcomes[code].code(), code);
}

}  // namespace
}  // namespace vorel::builders::removal
