/*
 * Checks that an edge split result turns its stored keys into edge handles on its own model. A
 * unit line is cut at parameter 0.5 and the cut model moves into a SharedModel, from which the
 * handles are read back in order. The second test alters one stored key to see the failure name
 * that key.
 */
#include "binding_common/edge_split_result.h"

#include <gtest/gtest.h>

#include <utility>

#include "model/model_fixtures.h"
#include "modeling/edges.h"

namespace vorel::binding_common {
namespace {

using builders::edges::EdgeSplit;
using model::fixtures::expect_valid_with_cells;

// A unit line split at its middle, held as a Python result would hold it.
EdgeSplitResult split_line() {
    auto line = vorel::modeling::line_with({0, 0, 0}, {1, 0, 0});
    VOREL_CHECK(line.has_value(), "the line is made");
    auto cut = vorel::modeling::split_with(std::move(*line), 0.5);
    VOREL_CHECK(cut.has_value(), "the line is cut");
    return {SharedModel::make(std::move(cut->model)), cut->split, {}};
}

TEST(EdgeSplitResult, GivesTheKeptEdgeThenTheNewOneOnTheSharedModel) {
    const EdgeSplitResult result = split_line();
    const auto edges = result.edges();
    ASSERT_TRUE(edges.has_value()) << edges.error().display();
    ASSERT_EQ(edges->size(), 2u);
    EXPECT_EQ((*edges)[0].key, result.split.edge());
    // The split of an open line leaves two edges, so the result holds the Separated variant and
    // get_if can be dereferenced.
    EXPECT_EQ((*edges)[1].key, result.split.get_if<EdgeSplit::Separated>()->new_edge);
    for (const SharedEdge& edge : *edges) {
        EXPECT_TRUE(edge.model == result.model);
        EXPECT_TRUE(edge.view().has_value());
    }
    expect_valid_with_cells(result.model->topology(), {3, 2, 1, 1});
}

TEST(EdgeSplitResult, AKeyTheModelDoesNotHoldIsNamed) {
    EdgeSplitResult result = split_line();
    auto separated = *result.split.get_if<EdgeSplit::Separated>();
    // The index still points at the slot of the new edge, so it is the version alone that makes
    // this key unknown to the model.
    separated.new_edge = topology::EdgeKey{separated.new_edge.index, separated.new_edge.version + 1};
    result.split.value = separated;
    const auto edges = result.edges();
    ASSERT_FALSE(edges.has_value());
    EXPECT_EQ(edges.error().display(), "missing edge " + separated.new_edge.debug());
    expect_valid_with_cells(result.model->topology(), {3, 2, 1, 1});
}

}  // namespace
}  // namespace vorel::binding_common
