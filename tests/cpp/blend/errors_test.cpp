/*
 * Checks the text, the numeric code and the copy behaviour of BlendError. A table pairs
 * constructed variants with the exact sentence display() must return, including awkward numbers
 * such as NaN, infinity, negative zero and very small amounts. A second test pins the code() of
 * selected variants, so a reordering that shifts one of them shows up as a changed number. The
 * last test wraps a model edit error and follows it through a copy, where both errors must refer
 * to one wrapped object.
 */
#include "blend/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/edit/model_edit_error.h"

namespace vorel::builders::blend::errors {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

// One row of the sentence table. The name goes into the failure trace, so a mismatch tells which
// row broke.
struct TextCase {
    const char* name;
    BlendError error;
    std::string text;
};

TEST(BlendError, RendersEachVariantAsItsSentence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Amounts are expected in plain decimals without an exponent, so 1e-10 reads 0.0000000001. The
    // sign of a zero survives: -0.0 reads -0. The last row passes 1e-9, exactly the limit named in
    // its sentence, because the amount has to be strictly greater.
    const std::vector<TextCase> cases = {
        {"radius -1", BlendError::InvalidRadius{-1.0}, "fillet radius must be positive and finite, got -1"},
        {"radius 0", BlendError::InvalidRadius{0.0}, "fillet radius must be positive and finite, got 0"},
        {"radius -0", BlendError::InvalidRadius{-0.0}, "fillet radius must be positive and finite, got -0"},
        {"radius NaN", BlendError::InvalidRadius{nan}, "fillet radius must be positive and finite, got NaN"},
        {"distance inf", BlendError::InvalidDistance{inf}, "chamfer distance must be positive and finite, got inf"},
        {"empty", BlendError::EmptyTarget{}, "the blend target selects nothing to blend"},
        {"missing vertex", BlendError::MissingVertex{VertexKey{3, 1}}, "vertex VertexKey(3v1) does not exist"},
        {"missing edge", BlendError::MissingEdge{EdgeKey{4, 3}}, "edge EdgeKey(4v3) does not exist"},
        {"missing face", BlendError::MissingFace{FaceKey{0, 1}}, "face FaceKey(0v1) does not exist"},
        {"solid vertex", BlendError::SolidVertexFillet{VertexKey{2, 1}},
         "vertex VertexKey(2v1) bounds a solid; fillet its edges instead"},
        {"face count", BlendError::EdgeFaceCount{EdgeKey{5, 1}, 3},
         "edge EdgeKey(5v1) bounds 3 faces; a solid blend needs exactly two"},
        {"unsupported edge", BlendError::UnsupportedEdge{EdgeKey{5, 1}, "its faces bound no solid"},
         "edge EdgeKey(5v1) is not supported: its faces bound no solid"},
        {"vertex misfit", BlendError::VertexMisfit{VertexKey{7, 1}, "its two cut points coincide"},
         "the blend does not fit at vertex VertexKey(7v1): its two cut points coincide"},
        {"invalid solid", BlendError::InvalidSolid{model::SolidValidationError{}, SolidKey{1, 1}},
         "the blended solid SolidKey(1v1) is not a valid closed shell"},
        {"pcurve strays", BlendError::PcurveStrays{0.25}, "a blend pcurve strays 0.25 from its curve"},
        {"pcurve strays NaN", BlendError::PcurveStrays{nan}, "a blend pcurve strays NaN from its curve"},
        {"surgery", BlendError::InconsistentSurgery{"a joint has no face"},
         "the blend planned an inconsistent surgery: a joint has no face"},
        {"radius too small", BlendError::RadiusTooSmall{1e-10},
         "fillet radius must be greater than 0.000000001, got 0.0000000001"},
        {"distance too small", BlendError::DistanceTooSmall{1e-9},
         "chamfer distance must be greater than 0.000000001, got 0.000000001"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
        // The sentence ends without a full stop. Calling back() needs a non-empty string, which
        // each row supplies.
        EXPECT_NE(row.text.back(), '.');
    }
}

// Codes start at 0, and the two too-small variants take 26 and 27, away from the InvalidRadius
// they resemble. The payloads are arbitrary: InvalidRadius{1.0} holds an acceptable radius and
// still has code 0, because the variant decides the code.
TEST(BlendError, CodesFollowTheVariantOrderWithTheTwoSmallAmountsLast) {
    EXPECT_EQ(BlendError(BlendError::InvalidRadius{1.0}).code(), 0);
    EXPECT_EQ(BlendError(BlendError::EdgeFaceCount{EdgeKey{}, 3}).code(), 9);
    EXPECT_EQ(BlendError(BlendError::PcurveUnwritable{geometry::nurbs::NurbsError::DegreeZero{}}).code(), 22);
    EXPECT_EQ(BlendError(BlendError::ModelEditFailed{ModelEditFailure(model::edit::ModelEditError{})}).code(), 25);
    EXPECT_EQ(BlendError(BlendError::RadiusTooSmall{0.0}).code(), 26);
    EXPECT_EQ(BlendError(BlendError::DistanceTooSmall{0.0}).code(), 27);
}

TEST(BlendError, AWrappedEditErrorIsSharedAndNeverPrinted) {
    // The edit error converts directly into a BlendError that holds ModelEditFailed, and display()
    // then gives a fixed sentence with no detail of the wrapped error.
    const BlendError error(model::edit::ModelEditError{});
    ASSERT_TRUE(error.is<BlendError::ModelEditFailed>());
    EXPECT_EQ(error.display(), "blend model edit failed");
    // The copy is under test: it must share the wrapped error, not clone it.
    const BlendError copy = error;  // NOLINT(performance-unnecessary-copy-initialization)
    // Addresses are compared, not values, since a clone could still compare equal to its source.
    EXPECT_EQ(&copy.get_if<BlendError::ModelEditFailed>()->failure.error(),
              &error.get_if<BlendError::ModelEditFailed>()->failure.error());
}

}  // namespace
}  // namespace vorel::builders::blend::errors
