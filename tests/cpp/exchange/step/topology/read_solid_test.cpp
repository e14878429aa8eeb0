#include "exchange/step/topology/read_solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/topology/solid_text.h"
#include "measure/shell_orientation.h"
#include "model/solid_validation.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::exchange::step::topology {
namespace {

using testing::box_text;
using testing::BoxText;
using testing::refs_of;
using testing::sphere_shell_text;
using testing::StepBuilder;
using Id = StepBuilder::Id;

// One solid of a builder's text read through `read_solid`.
struct Read {
    part21::StepExchange exchange;
    ImportReport report;
    std::expected<std::optional<SolidShape>, StepError> result;

    Read(const StepBuilder& text, Id solid, Id outer, const std::vector<Id>& voids, bool strict)
        : exchange(part21::testing::parsed(part21::testing::file_with(text.data()))),
          result(read_solid(convert::ReadContext{exchange, 1.0, 1.0, 1e-7}, solid, StepBuilder::line_of(solid), outer,
                            voids, strict, report)) {}

    [[nodiscard]] const SolidShape& solid() const {
        EXPECT_TRUE(result.has_value()) << result.error().display();
        EXPECT_TRUE(result->has_value());
        return **result;
    }
    [[nodiscard]] std::string error() const {
        EXPECT_FALSE(result.has_value());
        return result.has_value() ? std::string() : result.error().display();
    }
};

std::string origin(Id id) { return id.display() + " on line " + std::to_string(StepBuilder::line_of(id)); }

Id brep(StepBuilder& text, Id shell) { return text.add("MANIFOLD_SOLID_BREP(''," + StepBuilder::r(shell) + ")"); }

// A valid solid with the given numbers of vertices, edges and faces.
void expect_solid(const SolidShape& shape, std::size_t vertices, std::size_t edges, std::size_t faces) {
    const auto valid = model::validate_solid_manifold(shape.model, shape.key);
    EXPECT_TRUE(valid.has_value());
    EXPECT_EQ(shape.model.vertices().size(), vertices);
    EXPECT_EQ(shape.model.edges().size(), edges);
    EXPECT_EQ(shape.model.faces().size(), faces);
    EXPECT_EQ(shape.model.solids().size(), 1u);
}

TEST(ReadSolid, BlockBecomesOneSolidWithItsCorners) {
    StepBuilder text;
    const BoxText box = box_text(text, 1, 2, 3, 10, 20, 30);
    const Id solid = brep(text, box.shell);
    const Read read(text, solid, box.shell, {}, true);
    const SolidShape& shape = read.solid();
    expect_solid(shape, 8, 12, 6);
    EXPECT_TRUE(measure::validate_solid_orientation(shape.model, shape.key).has_value());
    EXPECT_TRUE(read.report.skipped.empty());
    std::vector<geometry::Point3> corners;
    for (const auto& [key, vertex] : shape.model.vertices()) corners.push_back(vertex.point);
    for (int k = 0; k < 8; ++k) {
        const geometry::Point3 expected{1.0 + ((k & 1) ? 10 : 0), 2.0 + ((k & 2) ? 20 : 0), 3.0 + ((k & 4) ? 30 : 0)};
        EXPECT_EQ(std::count(corners.begin(), corners.end(), expected), 1) << "corner " << k;
    }
}

// Edges not used twice: recorded per edge, failing where a solid cannot
// take them.
TEST(ReadSolid, EdgesNotUsedTwice) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "best effort");
        {
            // The bottom face listed three times: with the side faces its
            // four edges have four uses.
            StepBuilder text;
            const BoxText box = box_text(text, 0, 0, 0, 1, 1, 1);
            std::vector<Id> faces = box.faces;
            faces.insert(faces.end(), 2, box.faces.front());
            const Id shell = text.add("CLOSED_SHELL(''," + refs_of(faces) + ")");
            const Id solid = brep(text, shell);
            const Read read(text, solid, shell, {}, strict);
            // The bottom face's first side is the first edge written.
            const Id first = box.edges.at({0, 2});
            EXPECT_EQ(read.error(), "STEP topology: " + origin(solid) + ": edge " + first.display() +
                                        " is used by more than two faces");
            const std::vector<ImportSkip> expected{
                {first, StepBuilder::line_of(solid), ImportSkipReason::NonManifoldEdge{4}}};
            EXPECT_EQ(read.report.skipped, expected);
        }
        {
            // The +x face left out: its four edges are open.
            StepBuilder text;
            const BoxText box = box_text(text, 0, 0, 0, 1, 1, 1);
            const std::vector<Id> faces(box.faces.begin(), box.faces.end() - 1);
            const Id shell = text.add("CLOSED_SHELL(''," + refs_of(faces) + ")");
            const Id solid = brep(text, shell);
            const Read read(text, solid, shell, {}, strict);
            std::vector<Id> open{box.edges.at({1, 3}), box.edges.at({1, 5}), box.edges.at({3, 7}),
                                 box.edges.at({5, 7})};
            std::sort(open.begin(), open.end());
            std::vector<ImportSkip> expected;
            for (const Id edge : open) {
                expected.push_back({edge, StepBuilder::line_of(solid), ImportSkipReason::OpenShell{}});
                if (strict) break;
            }
            EXPECT_EQ(read.report.skipped, expected);
            if (strict) {
                EXPECT_EQ(read.error(), "STEP topology: " + origin(solid) + ": edge " + open.front().display() +
                                            " is used by only one face");
            } else {
                // Sewing went ahead; the open sheet is the commit's to judge.
                ASSERT_TRUE(read.result.has_value() ||
                            read.result.error().display().find("could not be sewn") != std::string::npos)
                    << read.result.error().display();
            }
        }
    }
}

TEST(ReadSolid, FacesThatFailAreSkippedInBestEffort) {
    // One face names a point as its surface, one a bound that is not there.
    StepBuilder text;
    const Id point = text.point(0, 0, 0);
    const Id plane = text.add("PLANE(''," + StepBuilder::r(text.placement()) + ")");
    const std::vector<Id> faces{text.add("ADVANCED_FACE('',()," + StepBuilder::r(point) + ",.T.)"),
                                text.add("ADVANCED_FACE('',(#9999)," + StepBuilder::r(plane) + ",.T.)")};
    const std::string prefixes[] = {"STEP geometry: ", "STEP schema: "};
    const Id shell = text.add("CLOSED_SHELL(''," + refs_of(faces) + ")");
    const Id solid = brep(text, shell);
    const Read best(text, solid, shell, {}, false);
    ASSERT_TRUE(best.result.has_value()) << best.result.error().display();
    EXPECT_FALSE(best.result->has_value());
    ASSERT_EQ(best.report.skipped.size(), faces.size());
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const ImportSkip& skip = best.report.skipped[k];
        EXPECT_EQ(skip.entity, faces[k]);
        EXPECT_EQ(skip.line, StepBuilder::line_of(faces[k]));
        const auto* reason = skip.reason.get_if<ImportSkipReason::FaceNotConstructible>();
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->detail.starts_with(prefixes[k])) << reason->detail;
    }
    const Read strict(text, solid, shell, {}, true);
    EXPECT_TRUE(strict.error().starts_with(prefixes[0]));
    EXPECT_TRUE(strict.report.skipped.empty());
}

// A void alone bounds no solid: the outer shell planning empty fails the
// solid rather than returning the cavity as the part.
TEST(ReadSolid, EmptyOuterShellBesideAPlannedVoidFails) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "best effort");
        StepBuilder text;
        const Id outer = text.add("CLOSED_SHELL('',())");
        const BoxText cavity = box_text(text, 1, 1, 1, 1, 1, 1);
        const Id oriented = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(cavity.shell) + ",.F.)");
        const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer) + "," + refs_of({oriented}) + ")");
        const Read read(text, solid, outer, {oriented}, strict);
        EXPECT_EQ(read.error(), "STEP topology: " + origin(solid) +
                                    " could not be sewn: the outer shell holds no face, and voids alone bound no "
                                    "solid");
        EXPECT_TRUE(read.report.skipped.empty());
    }
    // Every shell empty: nothing, and no error.
    StepBuilder text;
    const Id outer = text.add("CLOSED_SHELL('',())");
    const Id inner = text.add("CLOSED_SHELL('',())");
    const Id oriented = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(inner) + ",.T.)");
    const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer) + "," + refs_of({oriented}) + ")");
    const Read read(text, solid, outer, {oriented}, false);
    ASSERT_TRUE(read.result.has_value()) << read.result.error().display();
    EXPECT_FALSE(read.result->has_value());
}

TEST(ReadSolid, WholeSphereIsOneClosedFace) {
    for (const bool same_sense : {true, false}) {
        SCOPED_TRACE(same_sense ? "same sense" : "reversed");
        StepBuilder text;
        const Id shell = sphere_shell_text(text, 0, 0, 0, 5, same_sense);
        const Id solid = brep(text, shell);
        const Read read(text, solid, shell, {}, true);
        const SolidShape& shape = read.solid();
        EXPECT_TRUE(model::validate_solid_manifold(shape.model, shape.key).has_value());
        EXPECT_EQ(shape.model.faces().size(), 1u);
        EXPECT_EQ(shape.model.solids().size(), 1u);
        EXPECT_TRUE(read.report.skipped.empty());
    }
}

TEST(ReadSolid, TwoBoundarylessFacesInOneShellFail) {
    StepBuilder text;
    const Id first = sphere_shell_text(text, 0, 0, 0, 5);
    const Id second = sphere_shell_text(text, 20, 0, 0, 5);
    // One shell made of the two spheres' faces.
    const auto face_of = [&](Id shell) { return Id{shell.value - 1}; };
    const Id shell = text.add("CLOSED_SHELL(''," + refs_of({face_of(first), face_of(second)}) + ")");
    const Id solid = brep(text, shell);
    const Read read(text, solid, shell, {}, false);
    EXPECT_EQ(read.error(), "STEP topology: " + origin(solid) +
                                " could not be sewn: a shell holds a boundaryless face beside others");
}

// A void written facing out and used as written would face the material:
// its enclosed volume is positive, so it is reversed to bound the cavity.
TEST(ReadSolid, VoidFacingOutIsReversedByItsVolume) {
    StepBuilder text;
    const BoxText outer = box_text(text, 0, 0, 0, 10, 10, 10);
    const BoxText cavity = box_text(text, 1, 1, 1, 2, 2, 2);
    const Id kept = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(cavity.shell) + ",.T.)");
    const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer.shell) + "," + refs_of({kept}) + ")");
    const Read read(text, solid, outer.shell, {kept}, true);
    const SolidShape& shape = read.solid();
    EXPECT_TRUE(model::validate_solid_manifold(shape.model, shape.key).has_value());
    EXPECT_TRUE(measure::validate_solid_orientation(shape.model, shape.key).has_value());
    EXPECT_EQ(shape.model.faces().size(), 12u);
}

TEST(ReadSolid, VoidsAreJoinedToTheOuterShell) {
    // A void written facing outward and used .F., and one written facing
    // the cavity and used .T.: both bound the cavity.
    StepBuilder text;
    const BoxText outer = box_text(text, 0, 0, 0, 10, 10, 10);
    const BoxText first = box_text(text, 1, 1, 1, 2, 2, 2);
    const BoxText second = box_text(text, 5, 5, 5, 2, 2, 2, true);
    const Id reversed = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(first.shell) + ",.F.)");
    const Id kept = text.add("ORIENTED_CLOSED_SHELL('',*," + StepBuilder::r(second.shell) + ",.T.)");
    const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer.shell) + "," + refs_of({reversed, kept}) +
                              ")");
    const Read read(text, solid, outer.shell, {reversed, kept}, true);
    const SolidShape& shape = read.solid();
    const auto* record = shape.model.solids().get(shape.key);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->inner_shells.has_value());
    EXPECT_EQ(record->inner_shells->size(), 2u);
    EXPECT_TRUE(model::validate_solid_manifold(shape.model, shape.key).has_value());
    // Both voids bound the cavity: the one written facing out was reversed.
    EXPECT_TRUE(measure::validate_solid_orientation(shape.model, shape.key).has_value());
    EXPECT_EQ(shape.model.vertices().size(), 24u);
    EXPECT_EQ(shape.model.solids().size(), 1u);
    EXPECT_TRUE(read.report.skipped.empty());
}

// The seam of a cylinder face is sewn to itself, healed away, and the
// circles' vertices, where nothing else meets, are demoted.
TEST(ReadSolid, CylinderSeamIsHealedAndClosureVerticesDemoted) {
    // Stacked bands on one cylinder share their circles: after the seams go,
    // no band has an outer loop, and the circle between two bands is kept.
    for (const int bands : {1, 3}) {
        SCOPED_TRACE(bands);
        StepBuilder text;
        const Id shell = testing::cylinder_shell_text(text, 2, 6, bands);
        const Id solid = brep(text, shell);
        const Read read(text, solid, shell, {}, true);
        const SolidShape& shape = read.solid();
        const auto circles = static_cast<std::size_t>(bands) + 1;
        expect_solid(shape, 0, circles, circles + 1);
        EXPECT_TRUE(read.report.skipped.empty());
        // Each circle owns the point at which it closes.
        for (const auto& [key, edge] : shape.model.edges()) {
            std::size_t points = 0;
            for (const auto& record :
                 shape.model.embedding().records_of(vorel::topology::embedding::EntityOwner::edge(key)))
                points += record.dimension == vorel::topology::Dim::Zero ? 1 : 0;
            EXPECT_EQ(points, 1u);
        }
    }
}

// A face with two holes, each filled by a face of its own: both inner
// loops are cut to the outer one and the solid closes.
TEST(ReadSolid, InnerLoopsAreCutToTheOuterLoop) {
    std::vector<std::array<double, 3>> at;
    for (int k = 0; k < 8; ++k) at.push_back({(k & 1) ? 10.0 : 0.0, (k & 2) ? 10.0 : 0.0, (k & 4) ? 10.0 : 0.0});
    // Two square holes in the top face (z = 10), corners 8 to 15.
    for (const double x : {2.0, 6.0}) {
        at.push_back({x, 2, 10});
        at.push_back({x + 2, 2, 10});
        at.push_back({x + 2, 4, 10});
        at.push_back({x, 4, 10});
    }
    const std::vector<std::vector<std::vector<int>>> faces{
        {{0, 2, 3, 1}},   {{4, 5, 7, 6}, {8, 11, 10, 9}, {12, 15, 14, 13}},
        {{0, 1, 5, 4}},   {{2, 6, 7, 3}},
        {{0, 4, 6, 2}},   {{1, 3, 7, 5}},
        {{8, 9, 10, 11}}, {{12, 13, 14, 15}},
    };
    StepBuilder text;
    const Id shell = testing::polyhedron_text(text, at, faces);
    const Id solid = brep(text, shell);
    const Read read(text, solid, shell, {}, true);
    const SolidShape& shape = read.solid();
    expect_solid(shape, 16, 20, 8);
    EXPECT_TRUE(read.report.skipped.empty());
}

// A void's ORIENTED_CLOSED_SHELL that cannot be read ends the solid in
// both modes.
TEST(ReadSolid, MalformedVoidReferencesFail) {
    struct Row {
        const char* name;
        std::string body;
        std::string ending;
    };
    const std::vector<Row> rows{
        {"no attribute", "ORIENTED_CLOSED_SHELL()", "ORIENTED_CLOSED_SHELL attribute 0 is not a name"},
        {"a name alone", "ORIENTED_CLOSED_SHELL('')", "ORIENTED_CLOSED_SHELL attribute 1 is not a derived attribute"},
        {"no shell", "ORIENTED_CLOSED_SHELL('',*)", "ORIENTED_CLOSED_SHELL attribute 2 is not a reference"},
        {"an unset shell", "ORIENTED_CLOSED_SHELL('',*,$,.T.)", "ORIENTED_CLOSED_SHELL attribute 2 is not a reference"},
    };
    for (const Row& row : rows) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (strict ? ", strict" : ""));
            StepBuilder text;
            const BoxText outer = box_text(text, 0, 0, 0, 10, 10, 10);
            const Id oriented = text.add(row.body);
            const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer.shell) + "," + refs_of({oriented}) +
                                      ")");
            const Read read(text, solid, outer.shell, {oriented}, strict);
            const std::string error = read.error();
            EXPECT_TRUE(error.starts_with("STEP schema: " + origin(oriented))) << error;
            EXPECT_TRUE(error.ends_with(row.ending)) << error;
        }
    }
    // A void that names a CLOSED_SHELL directly is the wrong entity.
    StepBuilder text;
    const BoxText outer = box_text(text, 0, 0, 0, 10, 10, 10);
    const BoxText cavity = box_text(text, 1, 1, 1, 1, 1, 1);
    const Id solid = text.add("BREP_WITH_VOIDS(''," + StepBuilder::r(outer.shell) + "," + refs_of({cavity.shell}) +
                              ")");
    const Read read(text, solid, outer.shell, {cavity.shell}, false);
    EXPECT_NE(read.error().find("ORIENTED_CLOSED_SHELL"), std::string::npos) << read.error();
}

}  // namespace
}  // namespace vorel::exchange::step::topology
