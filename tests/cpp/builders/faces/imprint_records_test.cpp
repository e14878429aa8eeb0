/*
 * Pins down how a face imprint keeps its 3D curve interval and its pcurve interval in step when it
 * is trimmed, reversed or cloned, when it counts as closed, and which numeric codes the face edge
 * split errors report. The trim, reverse and clone tests start from one helper imprint, while the
 * closedness test shortens plain flat imprints. The error test is independent of imprints and runs
 * a table of errors against literal codes. The tests share no state, so they can run in any order.
 */
#include "builders/faces/imprint_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_edge_split_error.h"
#include "builders/faces/imprint_fixtures.h"

namespace vorel::builders::faces {
namespace {

using fixtures::flat_imprint;
using geometry::Interval;

// An imprint whose 3D interval is [0, 4] and pcurve interval [10, 20].
FaceImprint long_imprint() {
    FaceImprint imprint = flat_imprint({0, 0}, {1, 0});
    // The two intervals differ in start and in length, so a trim that mixed them up or dropped an
    // interval's start would give different numbers.
    imprint.curve.interval = {{0.0}, {4.0}};
    imprint.pcurve.interval = {{10.0}, {20.0}};
    return imprint;
}

TEST(FaceImprint, TrimsBothIntervalsByTheSameFractions) {
    struct Row {
        std::string name;
        double a;
        double b;
        Interval curve;
        Interval pcurve;
    };
    // A fraction f maps to start + f * (end - start) on each interval: 0.25 gives 0 + 0.25 * 4 = 1
    // on the curve and 10 + 0.25 * 10 = 12.5 on the pcurve. Fractions are not clamped to [0, 1],
    // so -0.5 gives -2 and 5, and a > b yields descending intervals.
    const std::vector<Row> rows = {
        {"inner piece", 0.25, 0.5, {{1.0}, {2.0}}, {{12.5}, {15.0}}},
        {"whole", 0.0, 1.0, {{0.0}, {4.0}}, {{10.0}, {20.0}}},
        {"backwards", 1.0, 0.0, {{4.0}, {0.0}}, {{20.0}, {10.0}}},
        {"extended", -0.5, 1.5, {{-2.0}, {6.0}}, {{5.0}, {25.0}}},
    };
    const FaceImprint imprint = long_imprint();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FaceImprint piece = imprint.trimmed(row.a, row.b);
        EXPECT_EQ(piece.curve.interval, row.curve);
        EXPECT_EQ(piece.pcurve.interval, row.pcurve);
        // Trimming changes the intervals alone; the underlying curves must still compare equal.
        EXPECT_EQ(piece.curve.curve, imprint.curve.curve);
        EXPECT_EQ(piece.pcurve.curve, imprint.pcurve.curve);
    }
    EXPECT_EQ(imprint.trimmed(0.0, 1.0), imprint);
    EXPECT_EQ(imprint.trimmed(1.0, 0.0), imprint.reversed());
}

TEST(FaceImprint, ReversesBothIntervalsAndBackAgain) {
    const FaceImprint imprint = long_imprint();
    const FaceImprint reversed = imprint.reversed();
    EXPECT_EQ(reversed.curve.interval, (Interval{{4.0}, {0.0}}));
    EXPECT_EQ(reversed.pcurve.interval, (Interval{{20.0}, {10.0}}));
    EXPECT_EQ(reversed.reversed(), imprint);
}

TEST(FaceImprint, CloneSharesNoCurveWithItsSource) {
    FaceImprint source = long_imprint();
    // The std::get below needs a NurbsCurve here and throws on any other alternative.
    source.curve.curve = builders::fixtures::cubic_spline();
    const FaceImprint before = source;
    FaceImprint copy = source.clone();
    EXPECT_EQ(copy, source);
    auto& spline = std::get<geometry::dim3::nurbs::NurbsCurve>(copy.curve.curve.value);
    spline = spline.reversed();
    copy.pcurve.interval.end = {99.0};
    EXPECT_EQ(source, before);
    // If the clone shared its spline with the source, reversing it in place would change both and
    // they would still compare equal.
    EXPECT_NE(copy.curve.curve, source.curve.curve);
}

TEST(FaceImprint, IsClosedWhenItsPcurveEndsWithin1e9OfItsStart) {
    EXPECT_FALSE(flat_imprint({0, 0}, {1, 0}).is_closed());
    FaceImprint nearly = flat_imprint({0, 0}, {1, 0});
    // Only the pcurve's interval changes here, so the 3D curve has no part in the result; 5e-10
    // and 2e-9 bracket the limit from both sides.
    nearly.pcurve.interval.end = {5e-10};
    EXPECT_TRUE(nearly.is_closed());
    nearly.pcurve.interval.end = {2e-9};
    EXPECT_FALSE(nearly.is_closed());
}

TEST(FaceEdgeSplitError, CodesFollowTheHeldEdgeSplitErrorThenTheFixedValues) {
    const topology::FaceKey face{3, 1};
    const topology::EdgeKey edge{2, 1};
    const topology::Dart dart{7};
    struct Row {
        std::string name;
        FaceEdgeSplitError error;
        std::uint8_t code;
    };
    // The first two rows wrap different edge split errors in the same alternative and expect
    // different codes, so the code must depend on the held error. Being too close to a boundary
    // gives 25 when it comes from the held error and 34 when the face split reports it itself.
    const std::vector<Row> rows = {
        {"edge split missing edge",
         FaceEdgeSplitError::BoundaryEdgeSplitFailed{edges::EdgeSplitError::MissingEdge{edge}}, 20},
        {"edge split too close",
         FaceEdgeSplitError::BoundaryEdgeSplitFailed{edges::EdgeSplitError::TooCloseToBoundary{1.0}}, 25},
        {"missing face", FaceEdgeSplitError::MissingFace{face}, 28},
        {"edge not on face", FaceEdgeSplitError::EdgeNotOnFace{edge, face}, 29},
        {"missing pcurve", FaceEdgeSplitError::MissingPcurve{face, dart}, 30},
        {"missing endpoint geometry", FaceEdgeSplitError::MissingEndpointGeometry{dart}, 32},
        {"missing curve", FaceEdgeSplitError::MissingCurve{dart}, 33},
        {"too close", FaceEdgeSplitError::TooCloseToBoundary{0.5}, 34},
        {"point off pcurve", FaceEdgeSplitError::PointOffPcurve{face, dart}, 35},
        {"pcurve split", FaceEdgeSplitError::PcurveSplitFailed{geometry::nurbs::NurbsError::EmptyControlPolygon{}}, 36},
        {"edit", FaceEdgeSplitError(model::edit::ModelEditError{model::edit::MissingDart{dart}}), 37},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
