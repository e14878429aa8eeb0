#include "healing/remove_redundant_cells.h"

#include <gtest/gtest.h>

#include <limits>

#include "builders/removal/removal_fixtures.h"
#include "model/views/registered_shapes.h"

namespace vorel::healing {
namespace {

namespace fixtures = builders::removal::fixtures;
using topology::Dart;

TEST(RemoveRedundantCells, ZeroIterationsReachNoFixedPoint) {
    auto shape = fixtures::slit_square({false});
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    HealingOptions options;
    options.max_iterations = 0;
    EXPECT_EQ(remove_redundant_cells_edit(edit, options),
              std::unexpected(HealingError(HealingError::NoFixedPoint{0})));
}

TEST(RemoveRedundantCells, SplitRectangleHealsInTheFirstIteration) {
    auto shape = fixtures::side_by_side(1, false);
    auto& model = shape.model;
    const auto column = *model.get_key<model::Cell1>(Dart{2});
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto report = remove_redundant_cells_edit(edit, {});
    ASSERT_TRUE(report.has_value()) << report.error().display();
    EXPECT_EQ(report->iterations, 2u);
    EXPECT_EQ(report->removed_edges, (std::vector<topology::EdgeKey>{column}));
    EXPECT_EQ(report->merged_faces, (std::vector<std::pair<topology::FaceKey, topology::FaceKey>>{{shape.a, shape.b}}));
    // The two ends of the removed edge each sat between two collinear edges.
    EXPECT_EQ(report->removed_vertices.size(), 2u);
    EXPECT_TRUE(report->removed_seams.empty());
    fixtures::expect_commits(model, {4, 4, 1, 1});
}

TEST(RemoveRedundantCells, StopsAtTheLastIterationThatStillRemoves) {
    auto shape = fixtures::side_by_side(1, false);
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    HealingOptions options;
    options.max_iterations = 1;
    EXPECT_EQ(remove_redundant_cells_edit(edit, options),
              std::unexpected(HealingError(HealingError::NoFixedPoint{1})));
}

TEST(RemoveRedundantCells, QuietRunsEndInTheFirstIteration) {
    // A square: its sides are borders and its corners no straight joins.
    const auto shape = model::views::fixtures::planar_unit_square();
    const auto stale_vertex = topology::VertexKey{40, 1};
    const auto stale_edge = topology::EdgeKey{40, 1};
    HealingOptions nothing_on;
    nothing_on.remove_redundant_vertices = nothing_on.remove_redundant_edges = nothing_on.remove_seams = false;
    nothing_on.scope = HealingScope::Solid{{9, 1}};
    HealingOptions stale;
    stale.scope = HealingScope::Cells{{stale_vertex}, {stale_edge}};
    HealingOptions nan;
    nan.linear_tolerance = std::numeric_limits<double>::quiet_NaN();
    nan.angular_tolerance = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        HealingOptions options;
        bool skips;
    };
    const Case cases[] = {
        {"every pass off, scope never read", nothing_on, false},
        {"stale keys", stale, false},
        {"NaN tolerances", nan, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        model::Model model = shape.model.clone();
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        const auto report = remove_redundant_cells_edit(edit, row.options);
        ASSERT_TRUE(report.has_value()) << report.error().display();
        EXPECT_EQ(report->iterations, 1u);
        EXPECT_EQ(report->changes(), 0u);
        EXPECT_EQ(report->skipped.empty(), !row.skips);
    }
}

TEST(RemoveRedundantCells, EdgeSkippedBySeamAndEdgePassIsListedTwice) {
    auto shape = fixtures::slit_square({false});
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    const auto border = *shape.model.get_key<model::Cell1>(Dart{4});
    HealingOptions options;
    options.scope = HealingScope::Cells{{}, {border}};
    const auto report = remove_redundant_cells_edit(edit, options);
    ASSERT_TRUE(report.has_value());
    const std::pair skip{HealedCell::edge(border), SkipReason::NotBetweenTwoCells};
    EXPECT_EQ(report->skipped, (std::vector{skip, skip}));
}

}  // namespace
}  // namespace vorel::healing
