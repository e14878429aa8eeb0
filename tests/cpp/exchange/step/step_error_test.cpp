/*
 * Pins the exact text that STEP errors show, layer by layer. The first test wraps errors of the
 * syntax, output, schema, geometry, topology and file layers in a StepError and checks the prefix
 * each one gains; the other two check the geometry and topology texts alone, without that prefix.
 * Each test is a table of errors and expected texts, walked by a loop that goes on after a
 * mismatch, so one run shows all the rows that differ.
 */
#include "exchange/step/step_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "exchange/step/part21/parser.h"

namespace vorel::exchange::step {
namespace {

using part21::EntityId;
using schema::Origin;
using topology::Dart;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

TEST(StepError, PrefixesTheLayer) {
    const auto syntax = part21::exchange_file("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=A(1)\n#2=B();");
    ASSERT_FALSE(syntax.has_value());
    const struct {
        StepError error;
        // An owned string, unlike the literals of the other tables, because the last row joins the
        // path with the message the system gives for the error code, whose wording differs between
        // platforms. That row also has no STEP prefix: the path takes its place.
        std::string display;
    } cases[] = {
        {syntax.error(), "STEP syntax: line 6, column 1: expected ';' to close the instance"},
        {part21::SyntaxError{part21::SyntaxError::Message{"expected ';' to close the instance", 3, 7}},
         "STEP syntax: line 3, column 7: expected ';' to close the instance"},
        {part21::SyntaxError{part21::DuplicateEntityId{EntityId{5}, 12, 7}},
         "STEP syntax: entity #5 on line 12 was already defined on line 7"},
        {part21::WriteError{part21::WriteError::NonFiniteReal{std::nan("")}},
         "STEP output: NaN has no Part 21 representation: a real literal must be finite"},
        {schema::SchemaError{schema::SchemaError::Invalid{Origin{EntityId{3}, 9}, "a degree of -1"}},
         "STEP schema: #3 on line 9: a degree of -1"},
        {GeometryError{GeometryError::UnsupportedCurveKind{"Helix"}},
         "STEP geometry: curve kind `Helix` has no STEP entity in this build"},
        {TopologyError{TopologyError::UnregisteredSolid{SolidKey{3, 1}}},
         "STEP topology: solid SolidKey(3v1) is not registered in this map"},
        {IoError{"/no/such/dir/a.step", std::make_error_code(std::errc::no_such_file_or_directory)},
         "/no/such/dir/a.step: " + std::make_error_code(std::errc::no_such_file_or_directory).message()},
    };
    for (const auto& row : cases) {
        // Names the row in a failure message, since the expectation below is the same line for
        // every row.
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.error.display(), row.display);
    }
}

TEST(GeometryError, DisplaysEveryVariant) {
    const Origin at{EntityId{12}, 40};
    const struct {
        GeometryError error;
        const char* display;
    } cases[] = {
        {{GeometryError::UnsupportedSurfaceKind{"Ruled"}}, "surface kind `Ruled` has no STEP entity in this build"},
        {{GeometryError::UnsupportedCurveKind{"Helix"}}, "curve kind `Helix` has no STEP entity in this build"},
        {{GeometryError::UnsupportedSurfaceEntity{at, "OFFSET_SURFACE"}},
         "#12 on line 40: surface entity `OFFSET_SURFACE` has no mapping in this build"},
        {{GeometryError::UnsupportedCurveEntity{at, "A B"}},
         "#12 on line 40: curve entity `A B` has no mapping in this build"},
        {{GeometryError::PlaneProjection{at, "the curve leaves the plane"}},
         "#12 on line 40: curve does not project onto the face's plane: the curve leaves the plane"},
        {{GeometryError::DegenerateLine{}}, "a line with no extent has no STEP representation"},
        {{GeometryError::RefusedBSpline{"knots decrease"}}, "a B-spline the NURBS types refuse: knots decrease"},
        {{GeometryError::InvalidConeAngle{1.5707963267948966}},
         "a cone of half angle 1.5707963267948966 radians is not a `CONICAL_SURFACE`"},
        {{GeometryError::InvalidConeAngle{0.0}}, "a cone of half angle 0 radians is not a `CONICAL_SURFACE`"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.error.display(), row.display);
    }
}

TEST(TopologyError, DisplaysEveryVariant) {
    // Keys show as their index, the letter v and their version, so SolidKey{3, 1} gives 3v1, while
    // a null key shows the word null. An entity of the file shows by its number instead, as edge
    // #44 does.
    const Origin at{EntityId{30}, 8};
    const struct {
        TopologyError error;
        const char* display;
    } cases[] = {
        {{TopologyError::UnregisteredSolid{SolidKey{3, 1}}}, "solid SolidKey(3v1) is not registered in this map"},
        {{TopologyError::UnregisteredEdgeDart{Dart{17}}}, "dart Dart(17) belongs to no registered edge"},
        {{TopologyError::EdgeWithoutCurve{EdgeKey{4, 2}}}, "edge EdgeKey(4v2) carries no curve"},
        {{TopologyError::VertexWithoutPoint{VertexKey{0, 1}}}, "vertex VertexKey(0v1) carries no point"},
        {{TopologyError::NoSeamedBoundary{FaceKey{3, 1}, "no loop"}},
         "face FaceKey(3v1) has no seamed boundary: no loop"},
        {{TopologyError::MissingSeamCurve{FaceKey{3, 1}}},
         "face FaceKey(3v1) needs a seam its support has no analytic curve for"},
        {{TopologyError::OverusedEdge{at, EntityId{44}}}, "#30 on line 8: edge #44 is used by more than two faces"},
        {{TopologyError::OpenEdge{at, EntityId{44}}}, "#30 on line 8: edge #44 is used by only one face"},
        {{TopologyError::SewingFailed{at, "a loop is open"}}, "#30 on line 8 could not be sewn: a loop is open"},
        {{TopologyError::UnknownSense{FaceKey::null()}},
         "face FaceKey(null) has no readable boundary winding, so its sense is unknown"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.error.display(), row.display);
    }
}

}  // namespace
}  // namespace vorel::exchange::step
