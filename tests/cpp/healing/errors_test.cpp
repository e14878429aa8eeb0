/*
 * Pins down the text that healing errors, cell handles and skip reasons render to, and the values
 * that default-built options and reports start with. The error cases sit in a table of values and
 * expected sentences, and a single loop compares them through display(). Nothing here builds or
 * heals a model.
 */
#include "healing/errors.h"

#include <gtest/gtest.h>

#include "healing/options.h"
#include "healing/report.h"

namespace vorel::healing {
namespace {

TEST(HealingError, RendersEachKindAsItsSentence) {
    // Shared by the two wrapping rows below, which expect exactly this error's own display().
    // Wrapping it in Removal or ModelEdit must therefore add no prefix, even through the nested
    // CellRemovalError.
    const model::edit::ModelEditError edit_error = model::edit::SameDart{topology::Dart{4}};
    struct Case {
        const char* name;
        HealingError error;
        std::string text;
    };
    // Keys render as their two numbers joined by a "v", so {4, 1} becomes SolidKey(4v1).
    const Case cases[] = {
        {"no fixed point", HealingError::NoFixedPoint{0}, "healing did not reach a fixed point within 0 iterations"},
        {"scope solid", HealingError::UnregisteredScopeSolid{{4, 1}},
         "healing scope references solid SolidKey(4v1), which is not registered"},
        {"pcurves", HealingError::PcurveRebuildFailed{{2, 3}},
         "healing could not rebuild the parameter curves of face FaceKey(2v3)"},
        {"removal of an edit", HealingError::Removal{builders::removal::CellRemovalError::ModelEdit{edit_error}},
         edit_error.display()},
        {"removal refused", HealingError::Removal{builders::removal::CellRemovalError::LoneWrappingLoop{{6}}},
         "removing the edge at dart Dart(6) would leave a lone wrapping loop"},
        {"model edit", HealingError::ModelEdit{edit_error}, edit_error.display()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(HealedCell, DebugFormsNameTheKindAndKey) {
    const HealedCell edge = HealedCell::edge({3, 1});
    EXPECT_EQ(edge.debug(), "Edge(EdgeKey(3v1))");
    // The pretty form puts the key on its own line, indented by four spaces and followed by a
    // comma.
    EXPECT_EQ(edge.debug_pretty(), "Edge(\n    EdgeKey(3v1),\n)");
    EXPECT_EQ(HealedCell::vertex({0, 7}).debug(), "Vertex(VertexKey(0v7))");
    EXPECT_EQ(debug(SkipReason::NotRemovable), "NotRemovable");
    EXPECT_EQ(debug(SkipReason::SurfacesNotJoinable), "SurfacesNotJoinable");
    EXPECT_EQ(debug(SkipReason::Unregistered), "Unregistered");
}

TEST(HealingOptions, DefaultsHealTheWholeModelWithEveryPass) {
    const HealingOptions options;
    EXPECT_TRUE(options.scope.is<HealingScope::WholeModel>());
    EXPECT_EQ(options.linear_tolerance, 1e-9);
    EXPECT_EQ(options.angular_tolerance, 1e-9);
    EXPECT_EQ(options.max_iterations, 16u);
    EXPECT_TRUE(options.remove_redundant_vertices && options.remove_redundant_edges && options.remove_seams &&
                options.remove_filled_inner_loops);
    // A new report has to count from zero, since the passes append their results to the report
    // they are given.
    const HealingReport report;
    EXPECT_EQ(report.iterations, 0u);
    EXPECT_EQ(report.changes(), 0u);
}

}  // namespace
}  // namespace vorel::healing
