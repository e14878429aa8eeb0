/*
 * Reads STEP text and checks the solids, units and report that come out. Some texts are built in
 * the test by a StepBuilder, which returns an id for each added instance, so an instance is added
 * before the records that use it; others are corpus files on disk. The second argument of
 * step_from_string chooses strict reading, where a solid that cannot be built ends the read, or
 * best effort, where it is left out and noted in the report. Several tests also write a solid with
 * map_to_exchange and read it again to compare volumes.
 */
#include "exchange/step/step_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/topology/solid_text.h"
#include "measure/shell_orientation.h"
#include "measure/solid_properties.h"
#include "model/solid_validation.h"
#include "model/views/solid.h"
#include "tessellate/keyed.h"

namespace vorel::exchange::step {
namespace {

using topology::testing::box_text;
using topology::testing::BoxText;
using topology::testing::refs_of;
using topology::testing::sphere_shell_text;
using topology::testing::StepBuilder;
using Id = StepBuilder::Id;

std::string origin(Id id) { return id.display() + " on line " + std::to_string(StepBuilder::line_of(id)); }

// A representation context of `dimension` over the given units, with an
// uncertainty `uncertainty` (a measure text) when one is given.
Id context(StepBuilder& text, int dimension, const std::vector<Id>& units, const std::string& uncertainty = "") {
    // A complex instance: several partial records inside one pair of parentheses. With dimension
    // 3, one unit #1 and no uncertainty it holds GEOMETRIC_REPRESENTATION_CONTEXT(3), then the
    // units list (#1), then REPRESENTATION_CONTEXT.
    std::string body = "( GEOMETRIC_REPRESENTATION_CONTEXT(" + std::to_string(dimension) + ") ";
    if (!uncertainty.empty()) {
        // The measure is given in the first of the units, so the length unit must lead the list
        // whenever an uncertainty is passed. It is added before the context, because the context
        // text needs its id.
        const Id measure = text.add("UNCERTAINTY_MEASURE_WITH_UNIT(" + uncertainty + "," +
                                    StepBuilder::r(units.front()) + ",'distance_accuracy_value','')");
        body += "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT(" + refs_of({measure}) + ") ";
    }
    // The name '3D' is the same for every dimension, so only the number above can tell a plane
    // context from a spatial one.
    return text.add(body + "GLOBAL_UNIT_ASSIGNED_CONTEXT(" + refs_of(units) + ") REPRESENTATION_CONTEXT('','3D') )");
}

// The prefix is the raw token: "$" gives the plain metre and ".MILLI." the millimetre.
Id length_unit(StepBuilder& text, const std::string& prefix) {
    return text.add("( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(" + prefix + ",.METRE.) )");
}

Id angle_unit(StepBuilder& text) {
    // A degree takes four instances, each made before the one that refers to it: the radian, the
    // factor of pi / 180 given in radians, the exponents of a unit without dimension, and the unit
    // that joins them.
    const Id radian = text.add("( NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.) )");
    const Id factor = text.add("PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433)," +
                               StepBuilder::r(radian) + ")");
    const Id dims = text.add("DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.)");
    return text.add("( CONVERSION_BASED_UNIT('DEGREE'," + StepBuilder::r(factor) + ") NAMED_UNIT(" +
                    StepBuilder::r(dims) + ") PLANE_ANGLE_UNIT() )");
}

ReadUnits units_of(const StepBuilder& text) {
    const auto exchange = part21::testing::parsed(part21::testing::file_with(text.data()));
    auto units = read_units(exchange);
    EXPECT_TRUE(units.has_value()) << units.error().display();
    return units.value_or(ReadUnits{});
}

TEST(ReadUnits, ContextsAndUnits) {
    struct Row {
        const char* name;
        std::function<void(StepBuilder&)> write;
        // Millimetres for one length unit of the file. The next field is radians for one angle
        // unit, and the tolerance is in millimetres.
        double length_scale;
        double angle_scale;
        double tolerance;
    };
    const double degree = 0.0174532925199433;
    // An uncertainty is scaled like a length: 1.E-06 in metres gives 1e-6 * 1000 = 1e-3. With
    // 1.E308 the product passes the largest double and becomes infinite, so the default of 1e-7
    // stands, as it does for zero, a negative value or none. Likewise a file without a context
    // counts as millimetres and radians.
    const std::vector<Row> rows{
        {"no context", [](StepBuilder& text) { text.point(0, 0, 0); }, 1.0, 1.0, 1e-7},
        {"millimetres", [](StepBuilder& text) { context(text, 3, {length_unit(text, ".MILLI.")}); }, 1.0, 1.0, 1e-7},
        {"metres with an uncertainty",
         [](StepBuilder& text) { context(text, 3, {length_unit(text, "$")}, "LENGTH_MEASURE(1.E-06)"); }, 1000.0, 1.0,
         1e-3},
        {"a plane context first",
         [](StepBuilder& text) {
             // The plane context names metres, which would give 1000; the expected 10 shows that
             // it is passed over for the spatial one in centimetres.
             context(text, 2, {length_unit(text, "$")});
             context(text, 3, {length_unit(text, ".CENTI.")});
         },
         10.0, 1.0, 1e-7},
        {"an undefined unit reference", [](StepBuilder& text) { context(text, 3, {Id{999}, length_unit(text, "$")}); },
         1000.0, 1.0, 1e-7},
        {"a later unit replaces an earlier one",
         [](StepBuilder& text) {
             // Two length units in one context: the metre would give 1000, but the millimetre
             // listed last wins, and the angle unit between them still sets its own scale.
             const Id metre = length_unit(text, "$");
             context(text, 3, {metre, angle_unit(text), length_unit(text, ".MILLI.")});
         },
         1.0, degree, 1e-7},
        {"an infinite uncertainty",
         [](StepBuilder& text) { context(text, 3, {length_unit(text, "$")}, "LENGTH_MEASURE(1.E308)"); }, 1000.0, 1.0,
         1e-7},
        {"a negative uncertainty",
         [](StepBuilder& text) { context(text, 3, {length_unit(text, "$")}, "LENGTH_MEASURE(-1.E-06)"); }, 1000.0, 1.0,
         1e-7},
        {"a zero uncertainty",
         [](StepBuilder& text) { context(text, 3, {length_unit(text, "$")}, "LENGTH_MEASURE(0.)"); }, 1000.0, 1.0,
         1e-7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StepBuilder text;
        row.write(text);
        const ReadUnits units = units_of(text);
        EXPECT_DOUBLE_EQ(units.length_scale, row.length_scale);
        EXPECT_DOUBLE_EQ(units.angle_scale, row.angle_scale);
        EXPECT_DOUBLE_EQ(units.tolerance, row.tolerance);
    }
}

TEST(ReadUnits, MalformedUnitsEndTheRead) {
    struct Row {
        const char* name;
        std::function<void(StepBuilder&)> write;
        const char* start;
    };
    const std::vector<Row> rows{
        {"an uncertainty that is not a measure",
         [](StepBuilder& text) { context(text, 3, {length_unit(text, "$")}, "'one'"); }, "STEP schema: "},
        {"an unknown length prefix", [](StepBuilder& text) { context(text, 3, {length_unit(text, ".HUGE.")}); },
         "STEP schema: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StepBuilder text;
        row.write(text);
        // Even best effort ends the read on bad units: the scale applies to the whole file, so
        // there is no single solid to leave out.
        const auto read = step_from_string(part21::testing::file_with(text.data()), false);
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(read.error().display().starts_with(row.start)) << read.error().display();
    }
}

TEST(StepFromString, TextsWithoutSolids) {
    for (const bool strict : {false, true}) {
        // Keywords in lower case, all on one line and with no entity in the data section: this
        // counts as a readable file with no solids, not as an error.
        const auto read = step_from_string("iso-10303-21;header;endsec;data;endsec;end-iso-10303-21;", strict);
        ASSERT_TRUE(read.has_value()) << read.error().display();
        EXPECT_TRUE(read->solids.empty());
        EXPECT_TRUE(read->report.lines().empty());
    }
    const auto duplicate = step_from_string(part21::testing::file_with(
                                                "#5=CARTESIAN_POINT('',(0.,0.,0.));\n#5=DIRECTION('',(1.,0.,0.));"),
                                            false);
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().display(), "STEP syntax: entity #5 on line 6 was already defined on line 5");
}

TEST(StepFromString, SolidRecordWithoutShellFailsInBothModes) {
    StepBuilder text;
    const BoxText box = box_text(text, 0, 0, 0, 1, 1, 1);
    // A sound solid ahead of the broken one. It does not rescue the read, not even in best effort:
    // a record that breaks the schema is treated as an error of the file and not of one solid.
    text.add("MANIFOLD_SOLID_BREP(''," + StepBuilder::r(box.shell) + ")");
    // Attributes count from 0 with the name, so the unset shell is attribute 1.
    const Id bad = text.add("MANIFOLD_SOLID_BREP('',$)");
    for (const bool strict : {false, true}) {
        const auto read = step_from_string(part21::testing::file_with(text.data()), strict);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().display(),
                  "STEP schema: " + origin(bad) + ": MANIFOLD_SOLID_BREP attribute 1 is not a reference");
    }
}

// Solids in pass order with their own models, scaled to millimetres.
TEST(StepFromString, SolidsComeInPassOrder) {
    for (const bool metres : {false, true}) {
        SCOPED_TRACE(metres ? "metres" : "millimetres");
        StepBuilder text;
        context(text, 3, {length_unit(text, metres ? "$" : ".MILLI.")});
        const BoxText outer = box_text(text, 0, 0, 0, 10, 10, 10);
        const BoxText cavity = box_text(text, 2, 2, 2, 3, 3, 3);
        // The cavity is written like an ordinary box; the flag .F. turns its shell around so that
        // it can bound a void.
        const Id oriented = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(cavity.shell) + ",.F.)");
        text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer.shell) + "," + refs_of({oriented}) + ")");
        const Id ball = sphere_shell_text(text, 30, 0, 0, 4);
        text.add("MANIFOLD_SOLID_BREP(''," + StepBuilder::r(ball) + ")");
        const auto read = step_from_string(part21::testing::file_with(text.data()), true);
        ASSERT_TRUE(read.has_value()) << read.error().display();
        ASSERT_EQ(read->solids.size(), 2u);
        EXPECT_TRUE(read->report.lines().empty());
        // The ball comes first although it is written last: plain MANIFOLD_SOLID_BREP records are
        // taken in a pass before the BREP_WITH_VOIDS ones. Its single face tells it from the box,
        // which has 6 faces outside and 6 around the cavity.
        const auto& first = read->solids[0];
        EXPECT_EQ(first.model.faces().size(), 1u);
        const auto& second = read->solids[1];
        EXPECT_EQ(second.model.faces().size(), 12u);
        for (const auto& solid : read->solids) {
            EXPECT_TRUE(model::validate_solid_manifold(solid.model, solid.key).has_value());
            // Each solid has a model to itself, so a key from one must not be used with the other.
            EXPECT_EQ(solid.model.solids().size(), 1u);
        }
        // The far corner of the box lies 10 file units out along each axis.
        const double scale = metres ? 1000.0 : 1.0;
        bool far_corner = false;
        for (const auto& [key, vertex] : second.model.vertices())
            far_corner |= vertex.point == geometry::Point3{10 * scale, 10 * scale, 10 * scale};
        EXPECT_TRUE(far_corner);
        EXPECT_EQ(second.model.vertices().size(), 16u);
    }
}

TEST(StepFromString, OverusedEdge) {
    StepBuilder text;
    const BoxText box = box_text(text, 0, 0, 0, 1, 1, 1);
    std::vector<Id> faces = box.faces;
    // Lists one face three times in all. Each of its edges then has three uses from it and one
    // from the neighbouring face, which gives the 4 in the report.
    faces.insert(faces.end(), 2, box.faces.front());
    const Id shell = text.add("CLOSED_SHELL(''," + refs_of(faces) + ")");
    const Id solid = text.add("MANIFOLD_SOLID_BREP(''," + StepBuilder::r(shell) + ")");
    const Id edge = box.edges.at({0, 2});
    const std::string error = "STEP topology: " + origin(solid) + ": edge " + edge.display() +
                              " is used by more than two faces";
    const auto best = step_from_string(part21::testing::file_with(text.data()), false);
    ASSERT_TRUE(best.has_value()) << best.error().display();
    EXPECT_TRUE(best->solids.empty());
    // The first line carries the edge's id but the line number of the solid record. Only one edge
    // is reported, though the repeated face has four overused ones, and the detail that best
    // effort stores is the same text as the error of strict reading.
    const std::vector<std::string> lines{edge.display() + " on line " + std::to_string(StepBuilder::line_of(solid)) +
                                             ": NonManifoldEdge { uses: 4 }",
                                         origin(solid) + ": SolidNotConstructible { detail: \"" + error + "\" }"};
    EXPECT_EQ(best->report.lines(), lines);
    const auto strict = step_from_string(part21::testing::file_with(text.data()), true);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().display(), error);
}

std::string corpus_file(const std::string& name) {
    // Binary mode hands the bytes to the parser unchanged. A file that cannot be opened gives an
    // empty text, and the callers then fail on the read or on the number of solids.
    std::ifstream file(std::string(VOREL_TEST_DATA) + "/step/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double volume_of(const model::views::Shape<model::views::SolidTag>& solid) {
    const model::views::Solid view(solid.model, solid.key, solid.model.solids().get(solid.key)->outer_shell);
    const auto properties = measure::solid_volume_properties(solid.model, view);
    EXPECT_TRUE(properties.has_value()) << properties.error().display();
    // NaN makes a later EXPECT_NEAR fail as well, since no comparison with it holds.
    return properties ? properties->amount : std::nan("");
}

// B-spline curves and surfaces whose closedness and self-intersection flags
// are `.U.` (unknown) read like any others: the block keeps its volume.
TEST(StepFromString, ReadsUnknownLogicalFlags) {
    const auto read = step_from_string(corpus_file("logical_flags.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    EXPECT_EQ(read->solids[0].model.faces().size(), 6u);
    EXPECT_NEAR(volume_of(read->solids[0]), 1000.0, 1e-9 * 1000.0);
}

// A void reversed by its ORIENTED_CLOSED_SHELL flag, one whose faces already
// face the void under a .F. flag, and one under .T.: the same solid each.
TEST(StepFromString, OrientsVoidsByTheirEnclosedVolume) {
    const auto read = step_from_string(corpus_file("void_conventions.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 3u);
    for (const auto& solid : read->solids) {
        EXPECT_TRUE(model::validate_solid_manifold(solid.model, solid.key).has_value());
        EXPECT_TRUE(measure::validate_solid_orientation(solid.model, solid.key).has_value());
        // A block of volume 1000 less a void of 27, so 973 for each solid. A void whose faces look
        // the wrong way would add its volume instead and give 1027.
        EXPECT_NEAR(volume_of(solid), 1000.0 - 27.0, 1e-9 * 1000.0);
    }
}

// A side face that shares its top loop with the top disk runs the top
// circle the same way as the disk: the shell does not close. Best effort
// keeps the sound cylinder and records the other; strict reading refuses.
TEST(StepFromString, RefusesASolidWhoseShellDoesNotClose) {
    const std::string text = corpus_file("shared_edge_loop.step");
    const auto best = step_from_string(text, false);
    // Best effort succeeds as a read even though one solid is lost; the loss shows only in the
    // report, so a caller has to look there.
    ASSERT_TRUE(best.has_value()) << best.error().display();
    ASSERT_EQ(best->solids.size(), 1u);
    EXPECT_NEAR(volume_of(best->solids[0]), 2 * std::numbers::pi, 1e-9);
    const auto lines = best->report.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("a face runs against its neighbour across an edge"), std::string::npos) << lines.back();
    const auto strict = step_from_string(text, true);
    ASSERT_FALSE(strict.has_value());
    EXPECT_NE(strict.error().display().find("a face runs against its neighbour across an edge"), std::string::npos)
        << strict.error().display();
}

// A vertex off its edges' lines by a few 1e-8 mm, inside the file's
// uncertainty, is no seam: the block reads, writes and reads again with the
// same volume.
TEST(StepFromString, WritesBackAVertexOffItsEdgesWithoutSeams) {
    const auto read = step_from_string(corpus_file("off_curve_vertex.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    const double volume = volume_of(read->solids[0]);
    // Looser than elsewhere because the file itself is slightly off: a face of about 100 square
    // millimetres moved by a few 1e-8 changes the volume by a few 1e-6.
    EXPECT_NEAR(volume, 1000.0, 1e-5);
    const auto exchange = map_to_exchange(read->solids[0].model, read->solids[0].key, StepWriteOptions{});
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    const auto written = part21::exchange_to_string(*exchange);
    ASSERT_TRUE(written.has_value());
    const auto again = step_from_string(*written, true);
    ASSERT_TRUE(again.has_value()) << again.error().display();
    ASSERT_EQ(again->solids.size(), 1u);
    EXPECT_EQ(again->solids[0].model.faces().size(), 6u);
    // Compared with the first reading and not with 1000, so that only what the round trip adds is
    // measured, to 1e-9 of the volume.
    EXPECT_NEAR(volume_of(again->solids[0]), volume, 1e-9 * volume);
}

// A cylinder side bounded by its two circles and no seam, named as an
// outer and an inner bound or as two inner bounds, is a band around the
// cylinder: each solid reads with the cylinder's volume (it read inside out
// when one circle was taken as the outer loop), meshes, and writes and reads
// again to the same volume.
TEST(StepFromString, ReadsACylinderSideBoundedByItsTwoCircles) {
    const auto read = step_from_string(corpus_file("cylinder_two_circles.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 2u);
    const double cylinder = 2 * std::numbers::pi;
    for (const auto& solid : read->solids) {
        EXPECT_TRUE(model::validate_solid_manifold(solid.model, solid.key).has_value());
        EXPECT_TRUE(measure::validate_solid_orientation(solid.model, solid.key).has_value());
        // The side and the two disks: the band stays one face and is not cut in two.
        EXPECT_EQ(solid.model.faces().size(), 3u);
        EXPECT_NEAR(volume_of(solid), cylinder, 1e-9 * cylinder);
        const model::views::Solid view(solid.model, solid.key, solid.model.solids().get(solid.key)->outer_shell);
        // A mesh is made as well, because the right volume does not prove that a face without a
        // seam can be divided into triangles.
        const auto mesh = tessellate::tessellate_with(view, tessellate::TessellationSettings{});
        ASSERT_TRUE(mesh.has_value()) << tessellate::display(mesh.error().error);
        EXPECT_FALSE(mesh->indices.empty());
        const auto exchange = map_to_exchange(solid.model, solid.key, StepWriteOptions{});
        ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
        const auto again = step_from_string(part21::exchange_to_string(*exchange).value_or(""), true);
        ASSERT_TRUE(again.has_value()) << again.error().display();
        ASSERT_EQ(again->solids.size(), 1u);
        EXPECT_NEAR(volume_of(again->solids[0]), cylinder, 1e-9 * cylinder);
    }
}

// A half cylinder whose side is a B-spline surface of degrees (1, 3) (a
// cubic Bezier arc swept straight along z) measures its volume, 3.2 by
// the arc's area with its chord (48 times the integral of t^2 (1 - t)^2)
// times the length, and writes and reads again to the same volume.
TEST(StepFromString, MeasuresASolidWithASplineSideOfDegreesOneAndThree) {
    const auto read = step_from_string(corpus_file("spline_half_cylinder.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    const auto& solid = read->solids[0];
    EXPECT_EQ(solid.model.faces().size(), 4u);
    EXPECT_TRUE(measure::validate_solid_orientation(solid.model, solid.key).has_value());
    // The integral is 1/30, so the section has an area of 48 / 30 = 1.6, and a length of 2 gives
    // 3.2.
    EXPECT_NEAR(volume_of(solid), 3.2, 1e-9 * 3.2);
    const model::views::Solid view(solid.model, solid.key, solid.model.solids().get(solid.key)->outer_shell);
    const auto mesh = tessellate::tessellate_with(view, tessellate::TessellationSettings{});
    ASSERT_TRUE(mesh.has_value()) << tessellate::display(mesh.error().error);
    EXPECT_FALSE(mesh->indices.empty());
    const auto exchange = map_to_exchange(solid.model, solid.key, StepWriteOptions{});
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    const auto again = step_from_string(part21::exchange_to_string(*exchange).value_or(""), true);
    ASSERT_TRUE(again.has_value()) << again.error().display();
    ASSERT_EQ(again->solids.size(), 1u);
    EXPECT_NEAR(volume_of(again->solids[0]), 3.2, 1e-9 * 3.2);
}

// A void whose cylinder side is bounded by its two circles alone, written
// facing out under the flag .F., is reversed into the void as a band: the
// block reads with its volume less the cylinder's (the reversal dropped the
// band, and the side was sewn with no loop), and writes and reads again.
TEST(StepFromString, ReversesAVoidWhoseSideIsABand) {
    const auto read = step_from_string(corpus_file("cylinder_void.step"), true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    const auto& solid = read->solids[0];
    // About 993.717. A void left facing the wrong way would add the cylinder and give about
    // 1006.283, far outside the tolerance of about 1e-6.
    const double expected = 1000.0 - 2 * std::numbers::pi;
    EXPECT_TRUE(measure::validate_solid_orientation(solid.model, solid.key).has_value());
    EXPECT_NEAR(volume_of(solid), expected, 1e-9 * expected);
    const auto exchange = map_to_exchange(solid.model, solid.key, StepWriteOptions{});
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    const auto again = step_from_string(part21::exchange_to_string(*exchange).value_or(""), true);
    ASSERT_TRUE(again.has_value()) << again.error().display();
    ASSERT_EQ(again->solids.size(), 1u);
    EXPECT_NEAR(volume_of(again->solids[0]), expected, 1e-9 * expected);
}

// The hand-written corpus file reads whole: the ball first, then the box.
TEST(StepFromString, ReadsTheCorpusSolids) {
    std::ifstream file(std::string(VOREL_TEST_DATA) + "/step/solids.step", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Strict reading, so the whole file has to be accepted: a solid that could not be built would
    // end the read here instead of lowering the count below.
    const auto read = step_from_string(text, true);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 2u);
    EXPECT_EQ(read->solids[0].model.faces().size(), 1u);
    EXPECT_EQ(read->solids[1].model.faces().size(), 12u);
    for (const auto& solid : read->solids)
        EXPECT_TRUE(model::validate_solid_manifold(solid.model, solid.key).has_value());
}

}  // namespace
}  // namespace vorel::exchange::step
