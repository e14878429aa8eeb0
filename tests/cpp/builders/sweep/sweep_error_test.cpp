/*
 * Pins the sentence and numeric code that each kind of sweep error gives, so neither can change
 * unnoticed. A table covers the errors built directly, while the later tests cover errors that
 * wrap another error as their cause. The causes stay out of the sentences, which name only the
 * sweep step and, where there is one, the edge.
 */
#include "builders/sweep/sweep_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "topology/cell_key.h"

namespace vorel::builders::sweep {
namespace {

using model::edit::ModelEditError;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;

// The index and version appear in messages joined by a v, so `edge_key(3, 1)` prints as
// EdgeKey(3v1).
EdgeKey edge_key(std::uint32_t index, std::uint32_t version) { return EdgeKey{index, version}; }

// The expected sentences are written out in full rather than built from the values, so a change in
// wording or number format fails here. Codes 0 to 18 and 20 appear in the table; 19 belongs to the
// wrapped edit errors tested below.
TEST(SweepError, EveryVariantRendersItsFixedSentence) {
    struct Case {
        const char* name;
        SweepError error;
        std::string text;
        std::uint8_t code;
    };
    // Shared by two rows, neither of which expects the word Helix in its text.
    const NurbsError helix = NurbsError::UnsupportedCurveRepresentation{"Helix"};
    // Numbers print without padding but with all the digits they need: 0.0 becomes 0, 0.25 stays
    // 0.25, and the quarter turn keeps 16 decimals. Kinds that carry a fraction get a row with 0
    // or 1 where a trailing .0 could slip in. The last row is the largest 64-bit count, which
    // would be rounded if it passed through a double on its way to the text.
    const std::vector<Case> cases{
        {"empty", SweepError::EmptySpine{}, "a sweep needs at least one spine segment", 0},
        {"disjoint", SweepError::DisjointSpine{2}, "spine segments do not meet at junction 2", 1},
        {"not normal", SweepError::SectionNotNormal{},
         "the section normal is not parallel to the spine's first tangent", 2},
        {"along", SweepError::SectionAlongSpine{}, "the section lies along the spine and sweeps no volume", 3},
        {"meets axis", SweepError::SpineMeetsAxis{0.25}, "the spine meets the sweep axis at fraction 0.25", 4},
        {"no direction at 0", SweepError::SpineWithoutDirection{0.0}, "the spine has no direction at fraction 0", 5},
        {"no direction at 1", SweepError::SpineWithoutDirection{1.0}, "the spine has no direction at fraction 1", 5},
        {"frenet", SweepError::StraightFrenetSpine{0.0},
         "a Frenet sweep needs curvature, and the spine is straight at fraction 0", 6},
        {"reverses", SweepError::SpineReverses{0.0, 1.0}, "the spine reverses direction between fractions 0 and 1", 7},
        {"closed", SweepError::ClosedSpine{}, "the spine closes, and a sweep round a closed spine has no ends to cap",
         8},
        {"turns", SweepError::SpineTurns{1, 1.5707963267948966},
         "the spine turns 1.5707963267948966 radians at junction 1", 9},
        {"without nurbs", SweepError::EdgeWithoutNurbs{helix, edge_key(3, 1)},
         "edge EdgeKey(3v1) has no NURBS form to sweep", 10},
        {"crosses", SweepError::EdgeCrossesAxis{edge_key(0, 2)},
         "edge EdgeKey(0v2) crosses or returns to the axis it is turned about", 11},
        {"inside", SweepError::EdgeInsideTurn{edge_key(4, 1)},
         "edge EdgeKey(4v1) lies inside the turn, so the rounded transition would self-intersect", 12},
        {"skinning", SweepError::WallSkinningFailed{helix, edge_key(5, 1)},
         "skinning the swept wall of edge EdgeKey(5v1) failed", 13},
        {"boundary", SweepError::WallBoundaryFailed{NurbsError::EmptyControlPolygon{}, edge_key(6, 1)},
         "reading the boundary of the swept wall of edge EdgeKey(6v1) failed", 14},
        {"face", SweepError::MissingFace{topology::FaceKey{7, 3}}, "no face FaceKey(7v3)", 15},
        {"dart", SweepError::DartWithoutEdge{Dart{12}}, "dart Dart(12) carries no edge", 16},
        {"outer", SweepError::FaceWithoutOuterLoop{}, "a face with no outer loop names no section", 17},
        {"sew", SweepError::SewFailed{Dart{3}, Dart{7}, Dim::Two},
         "darts Dart(3) and Dart(7) are not sewable in dimension Two", 18},
        {"samples", SweepError::TooManySamples{1025}, "a sweep takes at most 1024 samples per segment, got 1025", 20},
        {"samples max", SweepError::TooManySamples{18446744073709551615ULL},
         "a sweep takes at most 1024 samples per segment, got 18446744073709551615", 20},
    };
    // The checks do not stop the loop, so one run reports each row that fails, under its name.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
        EXPECT_EQ(row.error.code(), row.code);
    }
}

// Three unrelated causes with the same edge must give the same sentence, so the text depends on
// the edge alone.
TEST(SweepError, WallSkinningPrintsOnlyTheEdgeWhateverItsCause) {
    const std::vector<NurbsError> causes{NurbsError::DegreeZero{}, NurbsError::KnotCountMismatch{4, 5},
                                         NurbsError::DegenerateInterval{0.0, 0.0}};
    for (const auto& cause : causes) {
        const SweepError error = SweepError::WallSkinningFailed{cause, edge_key(2, 1)};
        EXPECT_EQ(error.display(), "skinning the swept wall of edge EdgeKey(2v1) failed");
    }
}

// An edit error converts directly into a `SweepError`, with one sentence and one code for all the
// kinds listed. Since the sentence does not say what went wrong, the stored cause is what tells
// them apart.
TEST(SweepError, EveryEditErrorBecomesTopologyFailedAndIsKept) {
    const std::vector<ModelEditError> causes{
        model::edit::MissingDart{Dart{4}},
        model::edit::SameDart{Dart{1}},
        model::edit::DartNotFree{Dart{2}, Dim::One},
        model::edit::DartAlreadyFree{Dart{2}, Dim::Two},
        model::edit::NotSewable{Dim::Two, Dart{3}, Dart{7}},
        model::edit::ReferencedDartDeletion{Dart{0}},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.display());
        // Built from the edit error itself, without naming `TopologyFailed`, so this also tests
        // that the conversion picks that kind.
        const SweepError error(cause);
        EXPECT_EQ(error.display(), "building the swept topology failed");
        EXPECT_EQ(error.code(), 19);
        const auto* wrapped = error.get_if<SweepError::TopologyFailed>();
        // Stops here on a null pointer, because the next line reads through it.
        ASSERT_NE(wrapped, nullptr);
        // The cause must compare equal to the original, darts and dimension included, not merely
        // be of the same kind.
        EXPECT_EQ(wrapped->failure.error(), cause);
    }
}

}  // namespace
}  // namespace vorel::builders::sweep
