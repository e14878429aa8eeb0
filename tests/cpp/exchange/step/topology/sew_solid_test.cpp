/*
 * Checks how planned shells are sewn into a solid model, and how reading a STEP shell builds on
 * that. Some tests hand build_solid a plan written in code; others write STEP text with
 * StepBuilder, parse it and pass it through read_solid, or through plan_shell and then
 * build_solid. The results are judged by counts of cells, by manifold validation and by the exact
 * error text. The last test covers demote_closure_vertices on a model that gives it nothing to do.
 */
#include "exchange/step/topology/sew_solid.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/topology/read_solid.h"
#include "exchange/step/topology/solid_text.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "model/solid_validation.h"

namespace vorel::exchange::step::topology {
namespace {

using testing::StepBuilder;
using vorel::topology::Dim;

const schema::Origin solid_origin{part21::EntityId{7}, 11};

// A face without boundary can only close on itself if its surface does so in both directions. A
// plane closes in neither, so the build fails and the error names the origin passed in.
TEST(BuildSolid, BoundarylessPlaneFaceCannotBeSewn) {
    const std::vector<PlannedShell> shells{
        {PlannedFace::Boundaryless{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}, false}}};
    const auto built = build_solid(solid_origin, shells);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().display(),
              "#7 on line 11 could not be sewn: a face that bounds nothing needs a support closing in both "
              "directions");
}

// A sphere face used against its sense is seeded across its seed's edge.
TEST(BuildSolid, BoundarylessFaceSeedsItsSheet) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "kept");
        const std::vector<PlannedShell> shells{
            {PlannedFace::Boundaryless{geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 3}, reversed}}};
        const auto built = build_solid(solid_origin, shells);
        ASSERT_TRUE(built.has_value()) << built.error().display();
        const model::Model& model = built->model;
        ASSERT_EQ(model.faces().size(), 1u);
        const auto& [face_key, face] = *model.faces().begin();
        const auto* closed = std::get_if<vorel::topology::ClosedBoundary>(&face.boundary.value);
        ASSERT_NE(closed, nullptr);
        const auto* solid = model.solids().get(built->key);
        ASSERT_NE(solid, nullptr);
        // Stepping by alpha in dimension zero goes to the dart at the other end of the same edge,
        // which carries the opposite orientation. The shell of a reversed face therefore starts
        // there, while the face's own boundary keeps the seed.
        EXPECT_EQ(solid->outer_shell, reversed ? model.topology().alpha(Dim::Zero, closed->seed) : closed->seed);
        EXPECT_TRUE(model::validate_solid_manifold(model, built->key).has_value());
        EXPECT_EQ(model.solids().size(), 1u);
    }
}

// The top face written against the others runs each of its edges the same
// way as the side face across it: those uses are sewn start to start, so
// every corner still meets three faces at one vertex. Such a shell bounds
// nothing measurable, so reading refuses it.
TEST(ReadSolid, UsesInTheSameDirectionAreSewnStartToStart) {
    std::vector<std::array<double, 3>> at;
    // The bits of k select x, y and z, so corner 5 (binary 101) is (4, 0, 4).
    for (int k = 0; k < 8; ++k) at.push_back({(k & 1) ? 4.0 : 0.0, (k & 2) ? 4.0 : 0.0, (k & 4) ? 4.0 : 0.0});
    for (const bool against : {false, true}) {
        SCOPED_TRACE(against ? "top written against" : "top written along");
        // On edge 4-5 the side face {0, 1, 5, 4} runs 5 to 4. Written along, the top runs 4 to 5,
        // the opposite way as neighbours should; written against, {4, 6, 7, 5} closes with 5 to 4,
        // the same way as the side. The plane's normal is computed from the listed corners, so it
        // turns down together with the loop.
        const std::vector<int> top = against ? std::vector<int>{4, 6, 7, 5} : std::vector<int>{4, 5, 7, 6};
        StepBuilder text;
        const auto shell = testing::polyhedron_text(
            text, at, {{{0, 2, 3, 1}}, {top}, {{0, 1, 5, 4}}, {{2, 6, 7, 3}}, {{0, 4, 6, 2}}, {{1, 3, 7, 5}}});
        const auto exchange = part21::testing::parsed(part21::testing::file_with(text.data()));
        const convert::ReadContext context{exchange, 1.0, 1.0, 1e-7};
        ImportReport report;
        const auto read = read_solid(context, shell, 1, shell, {}, true, report);
        if (against) {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().display(), "STEP topology: " + shell.display() +
                                                  " on line 1 could not be sewn: a face runs against its neighbour "
                                                  "across an edge");
        } else {
            ASSERT_TRUE(read.has_value()) << read.error().display();
            ASSERT_TRUE(read->has_value());
        }
        // Planning and building directly goes around the refusal in read_solid, so the sewn
        // topology can be examined in both cases.
        const auto planned = plan_shell(context, schema::Origin{shell, 1}, shell, true, report);
        ASSERT_TRUE(planned.has_value()) << planned.error().display();
        const auto built = build_solid(schema::Origin{shell, 1}, {*planned});
        ASSERT_TRUE(built.has_value()) << built.error().display();
        const SolidShape& shape = *built;
        EXPECT_TRUE(model::validate_solid_manifold(shape.model, shape.key).has_value());
        // A cube's counts, 8 - 12 + 6 = 2, must hold in both cases. Sewing a same-direction use by
        // the wrong ends would join corners that belong apart.
        EXPECT_EQ(shape.model.vertices().size(), 8u);
        EXPECT_EQ(shape.model.edges().size(), 12u);
        EXPECT_EQ(shape.model.faces().size(), 6u);
        // Each registered vertex is the only one on its 0-cell.
        for (const auto& [key, vertex] : shape.model.vertices()) {
            // Darts on the same 0-cell share one representative. The inner loop also meets the
            // vertex itself, so a count of 1 means no other vertex is registered there, and 2
            // would mean a corner recorded twice.
            const auto cell = shape.model.topology().cell_representative(vertex.dart, Dim::Zero);
            std::size_t owners = 0;
            for (const auto& [other, record] : shape.model.vertices())
                owners += shape.model.topology().cell_representative(record.dart, Dim::Zero) == cell ? 1 : 0;
            EXPECT_EQ(owners, 1u);
        }
    }
}

TEST(DemoteClosureVertices, ModelWithoutClosureVerticesIsLeftAlone) {
    StepBuilder text;
    const auto box = testing::box_text(text, 0, 0, 0, 1, 1, 1);
    const auto exchange = part21::testing::parsed(part21::testing::file_with(text.data()));
    ImportReport report;
    auto read = read_solid(convert::ReadContext{exchange, 1.0, 1.0, 1e-7}, box.shell, 1, box.shell, {}, true, report);
    // Two levels are checked before the double dereference: reading can fail, and a successful
    // read can still hold no solid.
    ASSERT_TRUE(read.has_value() && read->has_value());
    model::Model& model = (*read)->model;
    // Taken after reading and before the call, so an unchanged value shows that the call made no
    // edit, not even one that leaves the counts alike.
    const auto revision = model.revision();
    ASSERT_TRUE(demote_closure_vertices(model).has_value());
    EXPECT_EQ(model.revision(), revision);
    EXPECT_FALSE(model.has_active_transaction());
    EXPECT_EQ(model.vertices().size(), 8u);
    EXPECT_TRUE(model::validate_solid_manifold(model, (*read)->key).has_value());
}

}  // namespace
}  // namespace vorel::exchange::step::topology
