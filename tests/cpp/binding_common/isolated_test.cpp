/*
 * Copies single cells out of a shared block model and checks what arrives in the copy and that the
 * source keeps its cells. Two forms are exercised: isolated_shape and isolated_shapes give a model
 * with a key into it, while isolated gives a handle that can produce a view. The fixture supplies
 * one block and one dart, and the tests build their handles from these. Cell counts are written as
 * vertices, edges, faces and volumes. Handles with outdated keys must be refused with their
 * validation error.
 */
#include "binding_common/isolated.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "model/model_fixtures.h"
#include "model/views/cell_lookup.h"

namespace vorel::binding_common {
namespace {

using model::fixtures::expect_valid_with_cells;
using model::fixtures::Registration;

// Works for any ExploreResult and gives a fixed text on success, so it can be streamed into an
// assertion message without reading the error of a result that has none.
template <class T>
std::string error_text(const ExploreResult<T>& result) {
    return result ? std::string("no error") : result.error().display();
}

// Compares the registered records and the topological cells separately, because a copy could
// disturb one and leave the other intact. The numbers are those of one block: 8 corners, 12 edges,
// 6 sides, 1 volume.
void expect_source_whole(const model::Model& model) {
    EXPECT_EQ(model.vertices().size(), 8u);
    EXPECT_EQ(model.edges().size(), 12u);
    EXPECT_EQ(model.faces().size(), 6u);
    EXPECT_EQ(model.solids().size(), 1u);
    expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
}

// A committed block: vertices, edges, a profile and a face on every 2-cell,
// a sheet and a solid on its 3-cell.
class Isolated : public ::testing::Test {
protected:
    SharedModel block = SharedModel::make(
        model::fixtures::registered_model(model::fixtures::block(), Registration::Solids));
    // Handles in these tests are located by this dart, which is why several expected error texts
    // end in 9.
    Dart dart{9};
};

TEST_F(Isolated, FaceShapeHoldsOneFaceAndTheSourceKeepsAll) {
    const auto face = SharedFace::from_view(block, *model::views::Face::from_dart(*block, dart));
    const auto shape = isolated_shape(face);
    ASSERT_TRUE(shape.has_value()) << error_text(shape);
    EXPECT_EQ(shape->model.faces().size(), 1u);
    EXPECT_TRUE(shape->model.faces().contains(shape->key));
    EXPECT_TRUE(shape->model.solids().empty());
    // One quadrilateral by itself has 4 vertices, 4 edges, 1 face and 1 volume cell. That last
    // count comes from the topology and does not mean a solid is registered, as the empty solids
    // store above shows.
    expect_valid_with_cells(shape->model.topology(), {4, 4, 1, 1});
    expect_source_whole(*block);
}

TEST_F(Isolated, SolidShapeHoldsOneSolid) {
    const SharedSolid solid{block, *block->solid_key(dart), dart};
    const auto shape = isolated_shape(solid);
    ASSERT_TRUE(shape.has_value()) << error_text(shape);
    EXPECT_EQ(shape->model.solids().size(), 1u);
    // The key has to be looked up in the copied model. It is returned together with that model and
    // belongs to it, not to the block.
    EXPECT_TRUE(shape->model.solids().contains(shape->key));
    EXPECT_EQ(shape->model.faces().size(), 6u);
    expect_valid_with_cells(shape->model.topology(), {8, 12, 6, 1});
    expect_source_whole(*block);
}

TEST_F(Isolated, EdgeAndProfileShapesCarryTheCopysKey) {
    const SharedEdge edge{block, *model::views::edge_at(*block, dart), dart};
    const auto edge_shape = isolated_shape(edge);
    ASSERT_TRUE(edge_shape.has_value()) << error_text(edge_shape);
    EXPECT_EQ(edge_shape->model.edges().size(), 1u);
    EXPECT_TRUE(edge_shape->model.edges().contains(edge_shape->key));
    // The edge brings its two ends and the two faces that meet at it in the block, hence 2 face
    // cells for 1 edge.
    expect_valid_with_cells(edge_shape->model.topology(), {2, 1, 2, 1});

    const SharedProfile profile{block, *block->profile_key(dart), dart};
    const auto profile_shape = isolated_shape(profile);
    ASSERT_TRUE(profile_shape.has_value()) << error_text(profile_shape);
    EXPECT_TRUE(profile_shape->model.profiles().contains(profile_shape->key));
    // A profile copy has the same cell counts as a face copy, because both take the whole ring of
    // four edges.
    expect_valid_with_cells(profile_shape->model.topology(), {4, 4, 1, 1});
    expect_source_whole(*block);
}

TEST_F(Isolated, EdgeShapesCopyEachEdgeAloneAndStopAtTheFirstStaleOne) {
    const Dart other_dart{17};
    const SharedEdge first{block, *model::views::edge_at(*block, dart), dart};
    const SharedEdge second{block, *model::views::edge_at(*block, other_dart), other_dart};
    // The first edge is listed twice. The result must still have three entries, so repeated inputs
    // are copied again and not merged.
    const std::array edges{first, second, first};
    const auto copies = isolated_shapes(edges);
    ASSERT_TRUE(copies.has_value()) << error_text(copies);
    ASSERT_EQ(copies->size(), 3u);
    for (const auto& copy : *copies) {
        EXPECT_EQ(copy.model.edges().size(), 1u);
        EXPECT_TRUE(copy.model.edges().contains(copy.key));
        expect_valid_with_cells(copy.model.topology(), {2, 1, 2, 1});
    }

    // Same slot and dart as the first edge but a version one higher, so only the key check can
    // tell it from a live handle.
    const SharedEdge stale{block, topology::EdgeKey{first.key.index, first.key.version + 1}, dart};
    const std::array with_stale{first, stale, second};
    // The stale edge sits between two good ones. The whole call fails, and its text is the one the
    // single-edge call gives, with no added position or wrapping.
    EXPECT_EQ(error_text(isolated_shapes(with_stale)), error_text(isolated_shape(stale)));
    expect_source_whole(*block);
}

TEST_F(Isolated, StaleHandlesFailWithTheirValidationError) {
    const topology::ProfileKey profile = *block->profile_key(dart);
    // The slot index stays valid and only the version is off, so a lookup by index alone would
    // wrongly find the live profile.
    const topology::ProfileKey other{profile.index, profile.version + 2};
    // Both entry points are tried with the same handle, since isolated_shape and isolated must
    // refuse it with the same text. For a profile the text names the dart, while for a solid it
    // names the key.
    EXPECT_EQ(error_text(isolated_shape(SharedProfile{block, other, dart})), "missing profile for 9");
    EXPECT_EQ(error_text(isolated(SharedProfile{block, other, dart})), "missing profile for 9");
    const topology::SolidKey stale{7, 1};
    EXPECT_EQ(error_text(isolated_shape(SharedSolid{block, stale, dart})), "missing solid for SolidKey(7v1)");
    EXPECT_EQ(error_text(isolated(SharedVertex{block, topology::VertexKey{30, 1}, dart})), "missing vertex for 9");
    expect_source_whole(*block);
}

// Each copy: a handle on a new model that validates, with the cells of the
// copied selection (a vertex brings the three edges at its corner).
TEST_F(Isolated, HandlesComeBackOnAFreshModelThatValidates) {
    // A generic lambda, since each call passes a result with a different handle type. The ASSERT
    // leaves just the lambda, so a failure for one kind does not stop the checks of the others;
    // the trace says which kind failed.
    const auto check = [&](const auto& result, const char* name, std::array<std::size_t, 4> cells) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(result.has_value()) << error_text(result);
        // The handle must refer to another model than the block, otherwise the cell counts below
        // would be taken from the source.
        EXPECT_FALSE(result->model == block);
        EXPECT_TRUE(result->view().has_value());
        // Revision 1 means that the new model has seen exactly one commit, so the copy has to be
        // made in a single transaction.
        EXPECT_EQ(result->model->revision(), 1u);
        expect_valid_with_cells(result->model->topology(), cells);
    };
    check(isolated(SharedVertex{block, *model::views::vertex_at(*block, dart), dart}), "vertex", {1, 3, 3, 1});
    check(isolated(SharedEdge{block, *model::views::edge_at(*block, dart), dart}), "edge", {2, 1, 2, 1});
    check(isolated(SharedProfile{block, *block->profile_key(dart), dart}), "profile", {4, 4, 1, 1});
    check(isolated(SharedFace::from_view(block, *model::views::Face::from_dart(*block, dart))), "face", {4, 4, 1, 1});
    // The block's sheet covers the whole boundary, so its copy has the same cell counts as the
    // copy of the solid in the next line.
    check(isolated(SharedSheet{block, *block->sheet_key(dart), dart}), "sheet", {8, 12, 6, 1});
    check(isolated(SharedSolid{block, *block->solid_key(dart), dart}), "solid", {8, 12, 6, 1});
    expect_source_whole(*block);
}

TEST_F(Isolated, AReversedFaceKeepsItsSide) {
    // The view is built by hand to set the reversed flag, which the other face tests leave to
    // from_dart.
    const model::views::Face view(*block, *model::views::face_at(*block, dart), true);
    const auto copy = isolated(SharedFace::from_view(block, view));
    ASSERT_TRUE(copy.has_value()) << error_text(copy);
    // The side is read from a view made anew from the copied handle, so the flag has to survive
    // both from_view and the copy.
    const auto again = copy->view();
    ASSERT_TRUE(again.has_value()) << error_text(again);
    EXPECT_TRUE(again->is_reversed());
}

}  // namespace
}  // namespace vorel::binding_common
