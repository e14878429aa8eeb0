/*
 * Pins the exact sentence that each listed measuring error displays and the face it reports,
 * building the errors from fixed keys in a table and comparing both outputs row by row.
 */
#include "measure/measure_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::measure {
namespace {

TEST(MeasureError, EveryKindPrintsItsSentence) {
    // Index and version differ within and between the two keys, so a swapped field or key would
    // show in the text, as in 3v1 against 7v2.
    const topology::FaceKey face{3, 1};
    const topology::EdgeKey edge{7, 2};
    // The first row wraps this error, and its text must carry this error's own sentence after the
    // colon.
    const model::views::UnwrappedFaceDomainError unwrap{face, edge};
    struct Row {
        MeasureError error;
        std::string text;
        // Empty for errors that carry an edge, a shell index or nothing; a shell index must not
        // pass for a face.
        std::optional<topology::FaceKey> face;
    };
    const std::vector<Row> rows{
        {MeasureError::UnreadableFaceDomain{face, unwrap},
         "face FaceKey(3v1) has no readable parameter-space boundary: face FaceKey(3v1) has no pcurve for boundary "
         "edge EdgeKey(7v2)",
         face},
        {MeasureError::UnboundedFace{face},
         "face FaceKey(3v1) is bounded by no loop and its support's domain is unbounded", face},
        {MeasureError::FaceToleranceNotReached{face}, "face FaceKey(3v1) did not reach the measuring tolerance", face},
        {MeasureError::EdgeToleranceNotReached{edge}, "edge EdgeKey(7v2) did not reach the measuring tolerance",
         std::nullopt},
        {MeasureError::UnboundedEdge{edge}, "edge EdgeKey(7v2) has an unbounded parameter interval", std::nullopt},
        {MeasureError::DegenerateMeasure{}, "the measured geometry has no non-degenerate measure", std::nullopt},
        {MeasureError::NonFiniteResult{}, "the measured geometry produced a non-finite result", std::nullopt},
        {MeasureError::WrongShellOrientation{1}, "shell 1 has the wrong orientation for its solid side", std::nullopt},
        {MeasureError::OpenShell{0}, "shell 0 is open, so the solid encloses no volume", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.error.display(), row.text);
        EXPECT_EQ(row.error.face(), row.face);
    }
}

}  // namespace
}  // namespace vorel::measure
