/*
 * Checks the two helpers around healing: the text made for each skipped cell of a report, and the
 * options that request seam removal alone.
 */
#include "binding_common/healing_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::binding_common {
namespace {

using healing::HealedCell;
using healing::HealingReport;
using healing::SkipReason;

TEST(HealingResultTexts, SkipsReadAsCellAndReasonInReportOrder) {
    HealingReport report;
    // The order edge 4, vertex 5, edge 0 follows neither kind nor index, so sorting or grouping
    // inside skipped_texts would fail the comparison below.
    report.skipped = {
        {HealedCell::edge(topology::EdgeKey{4, 1}), SkipReason::PeriodicSurface},
        {HealedCell::vertex(topology::VertexKey{5, 2}), SkipReason::NotBetweenTwoCells},
        {HealedCell::edge(topology::EdgeKey{0, 1}), SkipReason::Unregistered},
    };
    const std::vector<std::string> expected{
        "Edge(EdgeKey(4v1)): PeriodicSurface",
        "Vertex(VertexKey(5v2)): NotBetweenTwoCells",
        "Edge(EdgeKey(0v1)): Unregistered",
    };
    EXPECT_EQ(skipped_texts(report), expected);
    EXPECT_TRUE(skipped_texts(HealingReport{}).empty());
}

TEST(HealingResultTexts, SeamsOnlySetsSeamRemovalAndKeepsTheDefaults) {
    const healing::HealingOptions options = seams_only_options();
    EXPECT_TRUE(options.remove_seams);
    EXPECT_FALSE(options.remove_redundant_vertices);
    EXPECT_FALSE(options.remove_redundant_edges);
    EXPECT_FALSE(options.remove_filled_inner_loops);
    // Exact comparison of doubles works here because the default must be this very literal, not
    // the result of a calculation.
    EXPECT_EQ(options.linear_tolerance, 1e-9);
    EXPECT_EQ(options.angular_tolerance, 1e-9);
    EXPECT_EQ(options.max_iterations, 16u);
    EXPECT_EQ(options.scope, healing::HealingScope{});
}

}  // namespace
}  // namespace vorel::binding_common
