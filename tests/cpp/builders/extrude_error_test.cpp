/*
 * Checks the errors of an extrusion and the sew helper that reports through them. A table fixes
 * the code and text of the error kinds, a second test follows an edit error through its
 * conversion, and the sew tests run on bare darts in a fresh EditSession, comparing the map before
 * and after a refusal.
 */
#include "builders/extrude_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builder_fixtures.h"

namespace vorel::builders {
namespace {

using fixtures::EditSession;
using model::edit::ModelEditError;
using topology::Dart;
using topology::Dim;

TEST(ExtrudeError, CodesAndTexts) {
    using E = ExtrudeError;
    struct Case {
        const char* name;
        ExtrudeError error;
        int code;
        std::string text;
    };
    // The two rows built from a ModelEditError hold different failures but share code 10 and one
    // text, so a caller who needs the cause has to look inside the error. Darts print their index
    // alone, while keys print two numbers, as in 4v7.
    const std::vector<Case> cases{
        {"empty", E::EmptyProfile{}, 0, "profile is empty"},
        {"vertex point", E::MissingVertexPoint{Dart{5}}, 1, "missing vertex point for dart Dart(5)"},
        {"edge curve", E::MissingEdgeCurve{Dart{6}}, 2, "missing edge curve for dart Dart(6)"},
        {"zero", E::ZeroDirection{}, 3, "extrusion direction must be non-zero"},
        {"zero length", E::ZeroLengthEdge{Dart{2}}, 4, "edge at dart Dart(2) has zero length"},
        {"degenerate", E::DegenerateSweep{Dart{8}}, 5, "sweep at dart Dart(8) is degenerate"},
        {"sew", E::SewFailed{Dim::Two, Dart{12}, Dart{40}}, 6,
         "darts Dart(12) and Dart(40) are not sewable in dimension Two"},
        {"face", E::MissingFace{{4, 7}}, 7, "missing face for key FaceKey(4v7)"},
        {"seam corner", E::SeamCornerUnavailable{{2, 1}, nullptr}, 8,
         "closed edge EdgeKey(2v1) could not take the corner its wall's seam starts from"},
        {"side vertex", E::MissingSideVertex{Dart{9}}, 9,
         "the wall swept from dart Dart(9) has no vertex for its side edge to start from"},
        {"failed link", ExtrudeError(ModelEditError(model::edit::DartNotFree{Dart{3}, Dim::One})), 10,
         "extrusion model edit failed"},
        {"failed commit", ExtrudeError(ModelEditError(model::edit::MissingSheetRegistration{{1, 1}, Dart{0}})), 10,
         "extrusion model edit failed"},
        {"non-finite", E::NonFiniteDirection{}, 11, "extrusion direction must be finite"},
        {"no outer loop", E::MissingOuterLoop{}, 12, "face has no outer loop to extrude"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(ExtrudeError, AnEditErrorOfAnyKindBecomesModelEditFailed) {
    const ModelEditError refused = model::edit::NotSewable{Dim::Two, Dart{1}, Dart{2}};
    const ExtrudeError error(refused);
    const auto* failed = error.get_if<ExtrudeError::ModelEditFailed>();
    ASSERT_NE(failed, nullptr);
    // The wrapped edit error has to come back unchanged, since the text of ModelEditFailed does
    // not tell what was refused.
    EXPECT_EQ(failed->failure.error(), refused);
}

TEST(ExtrudeSew, ReportsEveryRefusalWithTheCallsDimensionAndDarts) {
    struct Case {
        const char* name;
        Dim dim;
        Dart first;
        Dart second;
    };
    // Darts 0 and 1 are linked along alpha_0 and alpha_1; dart 2 is free.
    const std::vector<Case> cases{
        {"same dart", Dim::Two, Dart{2}, Dart{2}},
        {"missing dart", Dim::Two, Dart{2}, Dart{17}},
        {"bound dart", Dim::One, Dart{0}, Dart{2}},
    };
    // The rows fail for different reasons: a dart sewn to itself, dart 17 where the session has
    // just darts 0 to 2, and dart 0 already linked along alpha_1.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        // The rows rely on these three darts being numbered 0 to 2; the cast drops the returned
        // value.
        for (int i = 0; i < 3; ++i) static_cast<void>(session.edit().add_dart());
        ASSERT_TRUE(session.edit().link(Dim::Zero, Dart{0}, Dart{1}).has_value());
        ASSERT_TRUE(session.edit().link(Dim::One, Dart{0}, Dart{1}).has_value());
        // Declared without a reference, this is a copy that later edits of the session do not
        // touch.
        const auto map_before = session.map();
        const auto sewn = sew(session.edit(), row.dim, row.first, row.second);
        ASSERT_FALSE(sewn.has_value());
        // The error repeats the arguments of the call and does not tell the three causes apart.
        EXPECT_EQ(sewn.error(), ExtrudeError(ExtrudeError::SewFailed{row.dim, row.first, row.second}));
        // A refused sew must not leave some of its links behind.
        EXPECT_EQ(session.map(), map_before);
    }
}

TEST(ExtrudeSew, SewsFreeDarts) {
    EditSession session;
    for (int i = 0; i < 2; ++i) static_cast<void>(session.edit().add_dart());
    ASSERT_TRUE(sew(session.edit(), Dim::Two, Dart{0}, Dart{1}).has_value());
    EXPECT_EQ(session.map().alpha(Dim::Two, Dart{0}), Dart{1});
    // The alpha_2 link merges the darts' vertices, edges and volumes, but alpha_2 does not join
    // faces, so two faces remain.
    session.commit_and_expect_cells({1, 1, 2, 1});
}

}  // namespace
}  // namespace vorel::builders
