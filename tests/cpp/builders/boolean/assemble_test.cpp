/*
 * Runs solid Booleans end to end on operands that need no cutting, so that the assembly stage is
 * tested on simple, countable input. A scene builds the solids, and the shared runner passes them
 * through the real Boolean operation with a stand-alone arrangement stage, the real classification
 * and the real assembly. Successful results are checked by volume, centroid, cell counts and the
 * faces recorded as dropped; refused ones must leave the scene's model as it was.
 */
#include "builders/boolean/assemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

#include "builders/boolean/assemble_fixtures.h"
#include "builders/boolean/boolean_fixtures.h"
#include "builders/boolean/solid_boolean.h"
#include "builders/faces/polygon.h"
#include "geometry/dim3/surface.h"
#include "measure/solid_properties.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"
#include "topology/validation.h"

namespace vorel::builders::boolean {
namespace {

using fixtures::block;
using fixtures::CellCount;
using fixtures::cells_of;
using fixtures::cylinder;
using fixtures::Scene;
using fixtures::solid_view;
using geometry::Point3;
using model::Model;
using model::edit::ModelEdit;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

constexpr double pi = std::numbers::pi;

// The scene's first solid is the target and the rest, in order, are the tools, so the scene must
// hold at least one solid. The order matters for a cut.
std::expected<SolidBoolean, BooleanError> run_precut(Scene& scene, BooleanOperation operation,
                                                     BooleanOptions options = {}) {
    const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    return operations::boolean(scene.model, scene.solids.front(), tools, operation, std::move(options),
                               fixtures::precut_stages(assemble::run));
}

// The cells are faces, edges and vertices, then a count that is 1 only in the row that leaves a
// void. The dropped number counts faces of the operands that are in no way part of the result;
// faces merged by healing are not in it.
struct EndToEndRow {
    const char* name;
    std::vector<modeling::SolidShape> shapes;
    BooleanOperation operation;
    bool heal;
    double volume;
    Point3 centroid;
    CellCount cells;
    std::size_t dropped;
};

// Two touching blocks have 12 faces, 24 edges and 16 vertices. Sewing drops the 2 touching faces
// and shares 4 edges and 4 vertices, which gives 10, 20 and 12 without healing. Healing then joins
// the coplanar sides, back to the 6, 12 and 8 of a single block. The stacked cylinders keep two
// caps, two sides and three circles, with no vertices.
TEST(Assemble, SewsOperandsThatMeetAlongWholeFaces) {
    const std::vector<EndToEndRow> rows = {
        {"touching blocks fused and healed",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         2.0,
         {1.0, 0.5, 0.5},
         {6, 12, 8, 0},
         2},
        {"touching blocks fused without healing",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         false,
         2.0,
         {1.0, 0.5, 0.5},
         {10, 20, 12, 0},
         2},
        {"three blocks in a row fused",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1), block({2, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         3.0,
         {1.5, 0.5, 0.5},
         {6, 12, 8, 0},
         4},
        {"block cut by a touching block keeps the target",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Cut,
         true,
         1.0,
         {0.5, 0.5, 0.5},
         {6, 12, 8, 0},
         6},
        {"inner block cut out leaves a void",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Cut,
         true,
         63.0,
         {2.0, 2.0, 2.0},
         {12, 24, 16, 1},
         0},
        {"inner block fused disappears",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         64.0,
         {2.0, 2.0, 2.0},
         {6, 12, 8, 0},
         6},
        {"inner block intersected is all that stays",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Intersect,
         true,
         1.0,
         {2.0, 2.0, 2.0},
         {6, 12, 8, 0},
         6},
        {"stacked cylinders fused along a closed section",
         {cylinder({0, 0, 0}, 1, 1), cylinder({0, 0, 1}, 1, 1)},
         BooleanOperation::Fuse,
         false,
         2.0 * pi,
         {0.0, 0.0, 1.0},
         {4, 3, 0, 0},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.shapes);
        BooleanOptions options;
        options.heal_result = row.heal;
        const auto result = run_precut(scene, row.operation, options);
        // Stops the whole test, later rows included, because the lines below dereference the
        // result.
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto properties = measure::solid_volume_properties(scene.model, solid_view(scene.model, result->solid));
        ASSERT_TRUE(properties.has_value());
        EXPECT_NEAR(properties->amount, row.volume, 1e-6);
        EXPECT_LT(distance(properties->centroid, row.centroid), 1e-6);
        EXPECT_EQ(cells_of(scene.model, result->solid), row.cells);
        EXPECT_EQ(result->lineage.dropped.size(), row.dropped);
        // A face listed as dropped must really be gone from the model, so its old key no longer
        // resolves.
        for (const FaceKey face : result->lineage.dropped) EXPECT_FALSE(scene.model.contains(face));
        // The operands are used up: only the result is left as a solid, even where a tool vanished
        // entirely.
        EXPECT_EQ(scene.model.solids().size(), 1u);
    }
}

// The blocks span 0 to 1 and 3 to 4 in x, so they share nothing: a fuse would leave two separate
// solids and an intersection none. Both come back as errors, not as partial results.
TEST(Assemble, RefusesResultsThatAreNotOneSolid) {
    struct Row {
        const char* name;
        BooleanOperation operation;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"fuse of disjoint blocks", BooleanOperation::Fuse, "regularized Boolean result has 2 disconnected solids"},
        {"intersect of disjoint blocks", BooleanOperation::Intersect, "regularized Boolean result is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene({block({0, 0, 0}, 1, 1, 1), block({3, 0, 0}, 1, 1, 1)});
        // Taken before the run, since the operation works on the scene's model in place. Comparing
        // revision and topology afterwards shows that a refusal rolls everything back, leaving
        // both operands usable.
        const Model before = scene.model.clone();
        const auto result = run_precut(scene, row.operation);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.message);
        EXPECT_EQ(scene.model.revision(), before.revision());
        EXPECT_EQ(scene.model.topology(), before.topology());
        EXPECT_EQ(scene.model.solids().size(), 2u);
        EXPECT_EQ(cells_of(scene.model, scene.solids[1]), (CellCount{6, 12, 8, 0}));
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
