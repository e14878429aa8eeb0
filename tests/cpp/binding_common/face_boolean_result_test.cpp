/*
 * Checks that a face Boolean result turns its list of face keys into handles on its own model. The
 * helper fills the list with the six faces of a unit block, and the tests then reorder, empty or
 * spoil it before asking for the handles.
 */
#include "binding_common/face_boolean_result.h"

#include <gtest/gtest.h>

#include <utility>

#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "modeling/solids.h"

namespace vorel::binding_common {
namespace {

using model::fixtures::expect_valid_with_cells;
using topology::FaceKey;

// The six faces of a unit block, held as a face Boolean's result would hold
// its faces, in the model's key order.
FaceBooleanResult block_faces() {
    auto shape = vorel::modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    VOREL_CHECK(shape.has_value(), "the block is made");
    FaceBooleanResult result{{}, SharedModel::make(std::move(shape->model))};
    for (const auto& [key, face] : result.model->faces()) result.faces.push_back(key);
    return result;
}

TEST(FaceBooleanResult, GivesOneHandlePerKeyInOrderOnTheSharedModel) {
    FaceBooleanResult result = block_faces();
    // The list starts in the model's key order, so swapping its ends tells a function that follows
    // the list from one that walks the model's faces.
    std::swap(result.faces.front(), result.faces.back());
    const auto faces = result.face_handles();
    ASSERT_TRUE(faces.has_value()) << faces.error().display();
    ASSERT_EQ(faces->size(), 6u);
    for (std::size_t i = 0; i < faces->size(); ++i) {
        const SharedFace& face = (*faces)[i];
        EXPECT_EQ(face.key, result.faces[i]);
        EXPECT_TRUE(face.model == result.model);
        const auto view = face.view();
        ASSERT_TRUE(view.has_value()) << view.error().display();
        // Handles made from a key alone look at the face forward, not reversed.
        EXPECT_FALSE(view->is_reversed());
    }
    expect_valid_with_cells(result.model->topology(), {8, 12, 6, 1});
}

TEST(FaceBooleanResult, NoFacesGiveAnEmptyList) {
    FaceBooleanResult result = block_faces();
    result.faces.clear();
    const auto faces = result.face_handles();
    ASSERT_TRUE(faces.has_value());
    EXPECT_TRUE(faces->empty());
}

TEST(FaceBooleanResult, TheFirstKeyTheModelDoesNotHoldIsNamed) {
    FaceBooleanResult result = block_faces();
    // The second key keeps a live index with a version one too high, and the third has an index
    // beyond the six faces. Both are unknown to the model, so naming the second shows that the
    // search stops at the first failure.
    const FaceKey stale{result.faces[1].index, result.faces[1].version + 1};
    const FaceKey outside{100, 1};
    result.faces = {result.faces[0], stale, outside};
    const auto faces = result.face_handles();
    ASSERT_FALSE(faces.has_value());
    EXPECT_EQ(faces.error().display(), "missing face " + stale.debug());
    expect_valid_with_cells(result.model->topology(), {8, 12, 6, 1});
}

}  // namespace
}  // namespace vorel::binding_common
