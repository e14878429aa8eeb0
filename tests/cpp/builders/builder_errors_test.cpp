/*
 * Pins the numeric codes and message texts of the builder errors, along with the text helpers for
 * points, floats and keys. Each table row builds one error and compares its code() and display().
 * Errors nest, and a wrapper either forwards the code of the error inside it, as PolylineError
 * does for a failed edge, or has its own. The last two tests cover how copies share a model edit
 * error and how such an error becomes a PolylineError.
 */
#include "builders/builder_errors.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "builders/message_text.h"

namespace vorel::builders {
namespace {

using model::edit::ModelEditError;
using topology::Dart;
using topology::Dim;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

ModelEditFailure missing_dart(std::size_t dart) { return ModelEditFailure(model::edit::MissingDart{Dart{dart}}); }

// One row shape for all three error types: code and text are what code() and display() must
// return, and name identifies the row in a failure trace.
template <class Error>
struct Row {
    const char* name;
    Error error;
    int code;
    std::string text;
};

// Points and single floats print differently: point_text keeps a decimal point on whole numbers
// (1.0), float_text drops it (1). In points, 1e-5 and 1e16 take exponent form while 0.0001 stays
// decimal.
TEST(MessageText, PrintsPointsInDebugFormAndFloatsInShortestForm) {
    EXPECT_EQ(point_text({1.0, 0.0, 1e-5}), "[1.0, 0.0, 1e-5]");
    EXPECT_EQ(point_text({-2.5, 1e16, 0.0001}), "[-2.5, 1e16, 0.0001]");
    EXPECT_EQ(float_text(1.0), "1");
    EXPECT_EQ(float_text(-2.0), "-2");
    EXPECT_EQ(float_text(0.5), "0.5");
    EXPECT_EQ(float_text(inf), "inf");
    EXPECT_EQ(float_text(nan), "NaN");
    EXPECT_EQ(dim_text(Dim::Three), "Three");
    EXPECT_EQ(key_text(topology::FaceKey{3, 1}), "FaceKey(3v1)");
}

TEST(EdgeCreationError, CodesAndTexts) {
    // Both number styles occur: the coincident points print as [0.0, 0.0, 0.0], but the radius
    // -1.0 prints as -1. The edit row's text does not mention dart 7, which stays in the wrapped
    // error.
    const std::vector<Row<EdgeCreationError>> rows{
        {"coincident", EdgeCreationError::CoincidentPoints{{0, 0, 0}, {1e-10, 0, 0}}, 0,
         "start and end points are coincident: [0.0, 0.0, 0.0] and [1e-10, 0.0, 0.0]"},
        {"radius", EdgeCreationError::InvalidRadius{-1.0}, 1, "Invalid radius: -1"},
        {"pitch", EdgeCreationError::InvalidPitch{0.5}, 2, "Invalid pitch: 0.5"},
        {"angle", EdgeCreationError::InvalidAngle{"start", inf}, 3, "Invalid start angle: inf"},
        {"edit", EdgeCreationError::ModelEditFailed{missing_dart(7)}, 4, "edge model edit failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(PolylineError, CodesAndTexts) {
    using E = PolylineError;
    // The polyline's own codes start at 5 here, above the edge codes 0 to 4, so a forwarded edge
    // code stays distinct: InvalidRadius gives 1 in both tables. The non-planar row takes its
    // reason from PlanarityError::display(), so it fixes just the prefix.
    const std::vector<Row<PolylineError>> rows{
        {"empty", E::EmptyPolyline{}, 5, "polyline is empty"},
        {"disconnected", E::DisconnectedEdges{}, 6, "the supplied edges do not form one connected profile"},
        {"non-manifold", E::NonManifoldEdgeConnection{{0, 1e16, -0.5}}, 7,
         "more than two supplied edges meet at [0.0, 1e16, -0.5]"},
        {"polygon", E::InvalidPolygon{2}, 8, "polygon needs at least 3 points, got 2"},
        {"closed", E::ClosedProfile{Dart{6}}, 9, "profile starting at dart Dart(6) is already closed"},
        {"missing profile", E::MissingProfile{{2, 3}}, 10, "profile ProfileKey(2v3) does not exist"},
        {"missing edge", E::MissingEdge{{4, 1}}, 11, "edge EdgeKey(4v1) does not exist"},
        {"non-contiguous", E::NonContiguousEdge{{1, 0, 0}, {2, 0, 0}}, 12,
         "edge starting at [2.0, 0.0, 0.0] cannot be added after profile ending at [1.0, 0.0, 0.0]"},
        {"open", E::OpenProfile{Dart{0}}, 13, "profile starting at dart Dart(0) is open"},
        {"non-planar", E::NonPlanarProfile{{topology::planar::TooFewDistinctPoints{1}}}, 14,
         "profile is not planar: " +
             topology::planar::PlanarityError{topology::planar::TooFewDistinctPoints{1}}.display()},
        {"vertex point", E::MissingVertexPoint{Dart{3}}, 15, "missing vertex point for dart Dart(3)"},
        {"edge curve", E::MissingEdgeCurve{Dart{3}}, 16, "missing edge curve for dart Dart(3)"},
        {"rectangle", E::InvalidRectangleSize{"y", -2.0}, 17, "rectangle y size must be greater than 0, got -2"},
        {"sew", E::SewFailed{Dim::One, Dart{3}, Dart{4}}, 18,
         "darts Dart(3) and Dart(4) are not sewable in dimension One"},
        {"edit", E::ModelEditFailed{missing_dart(1)}, 19, "polyline model edit failed"},
        {"edge creation takes the edge code", E::EdgeCreationFailed{EdgeCreationError::InvalidRadius{0.0}}, 1,
         "failed to create polyline edge"},
        {"nurbs", E::Nurbs{geometry::nurbs::NurbsError::DegreeZero{}}, 21, "failed to create profile pcurve"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(FaceCreationError, CodesAndTexts) {
    using E = FaceCreationError;
    // Faces number from 0 again and do not forward these inner codes: a wrapped EmptyPolyline
    // gives 3, not 5, and a wrapped InvalidRadius gives 4, not 1. A code therefore has to be read
    // together with its error type.
    const std::vector<Row<FaceCreationError>> rows{
        {"polygon", E::InvalidPolygon{1}, 0, "polygon needs at least 3 points, got 1"},
        {"open", E::OpenProfile{Dart{4}}, 1, "profile bounding face is open at dart Dart(4)"},
        {"non-planar", E::NonPlanarProfile{{topology::planar::TooFewDistinctPoints{0}}}, 2,
         "profile bounding face is not planar: " +
             topology::planar::PlanarityError{topology::planar::TooFewDistinctPoints{0}}.display()},
        {"profile", E::ProfileCreationFailed{PolylineError::EmptyPolyline{}}, 3, "failed to create face profile"},
        {"edge", E::EdgeCreationFailed{EdgeCreationError::InvalidRadius{0.0}}, 4,
         "failed to create face boundary edge"},
        {"annulus", E::InvalidAnnulusRadii{1.0, 2.5}, 5,
         "annulus outer radius must be greater than inner radius, got outer 1 and inner 2.5"},
        {"edit", E::ModelEditFailed{missing_dart(2)}, 6, "face model edit failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(ModelEditFailure, CopiesShareOneErrorAndDebugShowsIt) {
    const ModelEditFailure failure = missing_dart(9);
    const ModelEditFailure copy = failure;  // NOLINT(performance-unnecessary-copy-initialization)
    // Compares addresses, not values: the copy must refer to the same stored error object, so a
    // deep copy would fail here.
    EXPECT_EQ(&copy.error(), &failure.error());
    EXPECT_EQ(failure.error(), ModelEditError(model::edit::MissingDart{Dart{9}}));
    // Debug text nests, with each wrapper adding its name around the inner text, whereas display()
    // of a failed edit shows just the outer message.
    EXPECT_EQ(failure.debug(), "ModelEditFailure(" + failure.error().debug() + ")");
    EXPECT_EQ(PolylineError(PolylineError::ModelEditFailed{failure}).debug(),
              "ModelEditFailed(" + failure.debug() + ")");
}

// NotSewable becomes SewFailed and keeps the dimension and both darts, so the message can name
// them. DartNotFree stands for the other edit errors: it ends up inside ModelEditFailed, whose
// text is generic, and is still reachable through failure.error().
TEST(PolylineEditError, KeepsARefusedSewAndWrapsEveryOtherEditError) {
    EXPECT_EQ(polyline_edit_error(model::edit::NotSewable{Dim::One, Dart{3}, Dart{4}}),
              PolylineError(PolylineError::SewFailed{Dim::One, Dart{3}, Dart{4}}));
    const auto wrapped = polyline_edit_error(model::edit::DartNotFree{Dart{2}, Dim::Zero});
    ASSERT_TRUE(wrapped.is<PolylineError::ModelEditFailed>());
    EXPECT_EQ(wrapped.get_if<PolylineError::ModelEditFailed>()->failure.error(),
              ModelEditError(model::edit::DartNotFree{Dart{2}, Dim::Zero}));
}

}  // namespace
}  // namespace vorel::builders
