/*
 * Pins down the texts and the comparison rules of NurbsError, a value that holds one of several
 * alternatives, some with fields. A shared table gives the expected user sentence and debug form
 * for each alternative, and its order doubles as the expected tag numbering. Further tests cover
 * what that table shows only in passing: number formatting at large and small magnitudes, the
 * remaining skinning reasons, the multiline debug form, and equality and typed access.
 */
#include "geometry/nurbs/nurbs_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::geometry::nurbs {
namespace {

// One expected rendering: message is the sentence for users, debug the form with the alternative's
// name and fields. The name only labels a failure in the trace.
struct Row {
    const char* name;
    NurbsError error;
    std::string message;
    std::string debug;
};

// Every alternative in tag order, with its sentence and its debug form.
const std::vector<Row>& rows() {
    using E = NurbsError;
    // Built on the first call and shared afterwards, so the test loop can call rows() repeatedly
    // without rebuilding the strings. Row order is part of the expectation: a new alternative must
    // be entered at the position of its tag, or the rows after it fail.
    static const std::vector<Row> table = {
        {"DegreeZero", E::DegreeZero{}, "NURBS degree must be >= 1", "DegreeZero"},
        {"UnsortedKnots", E::UnsortedKnots{}, "knot vector must be non-decreasing", "UnsortedKnots"},
        {"EmptyKnotVector", E::EmptyKnotVector{}, "knot vector is empty", "EmptyKnotVector"},
        {"EmptyControlPolygon", E::EmptyControlPolygon{}, "control polygon is empty", "EmptyControlPolygon"},
        {"KnotCountMismatch", E::KnotCountMismatch{7, 6}, "knot count mismatch: expected 7 (= n + p + 1), got 6",
         "KnotCountMismatch { expected: 7, got: 6 }"},
        {"ParameterOutOfRange", E::ParameterOutOfRange{-0.5, 0.0, 1.0}, "parameter -0.5 is outside domain [0, 1]",
         "ParameterOutOfRange { u: -0.5, min: 0.0, max: 1.0 }"},
        {"WeightCountMismatch", E::WeightCountMismatch{3, 2}, "weight count mismatch: expected 3, got 2",
         "WeightCountMismatch { expected: 3, got: 2 }"},
        {"ControlNetDimensionMismatch", E::ControlNetDimensionMismatch{8, 6},
         "control net dimension mismatch: expected 8 entries, got 6",
         "ControlNetDimensionMismatch { expected: 8, got: 6 }"},
        {"BezierControlPointCountMismatch", E::BezierControlPointCountMismatch{4, 5},
         "Bezier control point count mismatch: expected 4, got 5",
         "BezierControlPointCountMismatch { expected: 4, got: 5 }"},
        {"DegenerateInterval", E::DegenerateInterval{0.0, 1e-10}, "parameter interval is degenerate: [0, 0.0000000001]",
         "DegenerateInterval { start: 0.0, end: 1e-10 }"},
        {"InsufficientInterpolationPoints", E::InsufficientInterpolationPoints{4, 3},
         "interpolation requires at least 4 points, got 3", "InsufficientInterpolationPoints { minimum: 4, got: 3 }"},
        {"DegenerateInterpolationSamples", E::DegenerateInterpolationSamples{},
         "interpolation samples have no measurable extent", "DegenerateInterpolationSamples"},
        {"InterpolationParameterCountMismatch", E::InterpolationParameterCountMismatch{5, 4},
         "interpolation parameter count mismatch: expected 5, got 4",
         "InterpolationParameterCountMismatch { expected: 5, got: 4 }"},
        {"InvalidInterpolationParameters", E::InvalidInterpolationParameters{},
         "interpolation parameters must be strictly increasing", "InvalidInterpolationParameters"},
        {"SingularInterpolationSystem", E::SingularInterpolationSystem{}, "interpolation system is singular",
         "SingularInterpolationSystem"},
        {"DegreeReductionRefused", E::DegreeReductionRefused{5, 3},
         "degree 5 cannot be lowered to 3: elevation is exact, reduction approximates",
         "DegreeReductionRefused { from: 5, to: 3 }"},
        {"UnsupportedCurveRepresentation", E::UnsupportedCurveRepresentation{"Helix"},
         "curve type Helix has no exact NURBS representation", "UnsupportedCurveRepresentation { curve: \"Helix\" }"},
        {"InsufficientSkinningSections", E::InsufficientSkinningSections{2, 1},
         "skinning needs at least 2 sections, got 1", "InsufficientSkinningSections { minimum: 2, got: 1 }"},
        {"IncompatibleSkinningSection", E::IncompatibleSkinningSection{2, SkinningIncompatibility::KnotVector},
         "section 2 is not compatible with section 0: knot vectors differ",
         "IncompatibleSkinningSection { index: 2, reason: KnotVector }"},
        {"SkinningDegreeTooHigh", E::SkinningDegreeTooHigh{3, 2}, "v-degree 3 needs at least 3 + 1 sections, got 2",
         "SkinningDegreeTooHigh { degree: 3, sections: 2 }"},
    };
    return table;
}

TEST(NurbsError, EveryAlternativeRendersItsSentenceAndDebugForm) {
    for (std::size_t i = 0; i < rows().size(); ++i) {
        const Row& row = rows()[i];
        SCOPED_TRACE(row.name);
        // The row index is the expected tag, so DegreeZero must be 0 and UnsortedKnots 1.
        // Reordering the alternatives breaks this check even when their texts stay the same.
        EXPECT_EQ(row.error.tag(), i);
        EXPECT_EQ(row.error.message(), row.message);
        EXPECT_EQ(row.error.debug(), row.debug);
    }
}

TEST(NurbsError, FloatsPrintShortestInMessagesAndWithFractionInDebug) {
    struct FloatRow {
        const char* name;
        NurbsError::ParameterOutOfRange error;
        std::string message;
        std::string debug;
    };
    // The two forms treat the same double differently. Messages write out the digits without an
    // exponent and drop an empty fraction, so 2.0 gives 2 and 1.5e-5 gives 0.000015. Debug keeps a
    // fraction on whole numbers, giving 2.0, and changes to an exponent at the extremes. The rows
    // sit on both sides of that change: 1e15 and 1e-4 are still written out, while 1e16 and 1.5e-5
    // are not.
    const FloatRow table[] = {
        {"integral",
         {2.0, 0.0, 1.0},
         "parameter 2 is outside domain [0, 1]",
         "ParameterOutOfRange { u: 2.0, min: 0.0, max: 1.0 }"},
        {"fraction",
         {0.25, -1.5, 0.125},
         "parameter 0.25 is outside domain [-1.5, 0.125]",
         "ParameterOutOfRange { u: 0.25, min: -1.5, max: 0.125 }"},
        {"large",
         {1e16, 0.0, 1e15},
         "parameter 10000000000000000 is outside domain [0, 1000000000000000]",
         "ParameterOutOfRange { u: 1e16, min: 0.0, max: 1000000000000000.0 }"},
        {"small",
         {1.5e-5, 1e-4, 1.0},
         "parameter 0.000015 is outside domain [0.0001, 1]",
         "ParameterOutOfRange { u: 1.5e-5, min: 0.0001, max: 1.0 }"},
    };
    for (const FloatRow& row : table) {
        SCOPED_TRACE(row.name);
        // The row stores the bare alternative; converting it to NurbsError here gives access to
        // the rendering methods.
        const NurbsError error = row.error;
        EXPECT_EQ(error.message(), row.message);
        EXPECT_EQ(error.debug(), row.debug);
    }
}

TEST(NurbsError, SkinningReasonsRenderTheirSentencesAndNames) {
    using R = SkinningIncompatibility;
    // The table in rows() covers only the KnotVector reason, so the other two are checked here.
    // The sentence spells the reason out in words, while debug prints the enumerator's name. The
    // section compared against is 0 in both.
    const NurbsError degree = NurbsError::IncompatibleSkinningSection{1, R::Degree};
    const NurbsError count = NurbsError::IncompatibleSkinningSection{4, R::ControlPointCount};
    EXPECT_EQ(degree.message(), "section 1 is not compatible with section 0: degrees differ");
    EXPECT_EQ(degree.debug(), "IncompatibleSkinningSection { index: 1, reason: Degree }");
    EXPECT_EQ(count.message(), "section 4 is not compatible with section 0: control point counts differ");
    EXPECT_EQ(count.debug(), "IncompatibleSkinningSection { index: 4, reason: ControlPointCount }");
}

TEST(NurbsError, MultilineDebugPutsEachFieldOnItsOwnLine) {
    const NurbsError mismatch = NurbsError::KnotCountMismatch{7, 6};
    // Fields are indented by four spaces and the last one keeps its trailing comma.
    EXPECT_EQ(mismatch.debug_multiline(), "KnotCountMismatch {\n    expected: 7,\n    got: 6,\n}");
    const NurbsError unsorted = NurbsError::UnsortedKnots{};
    // Without fields there is nothing to break up, so the multiline form is the bare name, with no
    // braces.
    EXPECT_EQ(unsorted.debug_multiline(), "UnsortedKnots");
}

TEST(NurbsError, ComparesByAlternativeAndFields) {
    const NurbsError a = NurbsError::WeightCountMismatch{3, 2};
    EXPECT_EQ(a, NurbsError(NurbsError::WeightCountMismatch{3, 2}));
    // Same alternative with one field changed, then a different alternative with the same field
    // values 3 and 2: either difference alone must make the errors unequal.
    EXPECT_NE(a, NurbsError(NurbsError::WeightCountMismatch{3, 1}));
    EXPECT_NE(a, NurbsError(NurbsError::ControlNetDimensionMismatch{3, 2}));
    ASSERT_TRUE(a.is<NurbsError::WeightCountMismatch>());
    // get_if yields a pointer to the held alternative and null for another one. The ASSERT above
    // ends the test first if the type is wrong, so this dereference is not reached with a null
    // pointer.
    EXPECT_EQ(a.get_if<NurbsError::WeightCountMismatch>()->got, 2u);
    EXPECT_EQ(a.get_if<NurbsError::KnotCountMismatch>(), nullptr);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
