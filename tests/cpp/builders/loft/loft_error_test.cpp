/*
 * Pins down the error value that a failed loft returns. A table checks the number and the text of
 * each kind of error, and a second test checks that copies of an error share the model edit error
 * wrapped inside.
 */
#include "builders/loft/loft_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::builders::loft {
namespace {

using geometry::nurbs::NurbsError;
using model::edit::ModelEditError;
using model::views::ProfileCurveError;
using topology::Dart;
using topology::Dim;

// The codes are compared as plain numbers, so reordering the alternatives or putting a new one
// between them shows up here.
TEST(LoftError, CodesAndTexts) {
    using E = LoftError;
    struct Case {
        const char* name;
        LoftError error;
        int code;
        std::string text;
    };
    // The two skinning rows differ only in their reason and expect the same text, so the reason
    // has to be read from the error itself. In that text 3 is the column and 4 the number of
    // sections. The wrapped edit error likewise gives only a general text, without its dart or
    // dimension.
    const std::vector<Case> cases{
        {"holes", E::FaceWithHoles{2}, 0, "a face with 2 inner loops has holes a loft cannot correspond"},
        {"no outer", E::FaceWithoutOuterLoop{}, 1, "a face with no outer loop names no section"},
        {"too few", E::TooFewSections{0}, 2, "a loft needs at least 2 sections, got 0"},
        {"closure", E::ClosureMismatch{1}, 3, "profile 1 is not closed the way the run's first profile is"},
        {"unregistered", E::UnregisteredSection{4}, 4, "section 4 names no registered entity"},
        {"section without outer", E::SectionWithoutOuterLoop{2}, 5, "section 2 is a face with no outer loop"},
        {"traversal", E::SectionNotOneTraversal{ProfileCurveError::EmptyTraversal{}, 3}, 6,
         "section 3 is not one traversal"},
        {"skinning", E::SkinningFailed{NurbsError::DegreeZero{}, 3, 4}, 7,
         "column 3 of 4 sections could not be skinned"},
        {"skinning other reason", E::SkinningFailed{NurbsError::SkinningDegreeTooHigh{9, 4}, 3, 4}, 7,
         "column 3 of 4 sections could not be skinned"},
        {"cap cut", E::CapCutFailed{1, {1.0, 0.5, 2.0}}, 8, "the cap of section 1 could not be cut at [1.0, 0.5, 2.0]"},
        {"cap edge", E::CapEdgeMissing{0, 1}, 9, "column 0 has no matching edge on the cap at end 1"},
        {"sew", E::SewFailed{Dart{3}, Dart{7}, Dim::Two}, 10,
         "darts Dart(3) and Dart(7) are not sewable in dimension Two"},
        {"no edge", E::DartWithoutEdge{Dart{5}}, 11, "dart Dart(5) carries no edge to sew"},
        {"edit", LoftError(ModelEditError(model::edit::DartNotFree{Dart{3}, Dim::One})), 12, "loft model edit failed"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

// Equal contents alone would also hold for a deep copy, so the last check compares addresses: both
// errors must refer to one and the same edit error object.
TEST(LoftError, CopiesShareTheWrappedEditError) {
    const ModelEditError refused = model::edit::NotSewable{Dim::Two, Dart{1}, Dart{2}};
    const LoftError error(refused);
    const LoftError copy = error;  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    const auto* original = error.get_if<LoftError::ModelEditFailed>();
    const auto* copied = copy.get_if<LoftError::ModelEditFailed>();
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(original->failure.error(), refused);
    EXPECT_EQ(&original->failure.error(), &copied->failure.error());
}

}  // namespace
}  // namespace vorel::builders::loft
