/*
 * Checks the builder that puts a disc face on a frame. One test gives it a radius it must refuse;
 * the other builds a disc and follows it from the model's edge and profile to the face, its normal
 * and the committed cell counts.
 */
#include "builders/faces/circle.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::dim3::Frame;
using model::edit::EditOrigin;

TEST(AddDiscEdit, RefusesTheRadiusTheEdgeBuilderRefuses) {
    EditSession session;
    const auto face = add_circle_edit(session.edit(), Frame::xyz(), 0.0);
    ASSERT_FALSE(face.has_value());
    EXPECT_EQ(face.error(),
              FaceCreationError(FaceCreationError::EdgeCreationFailed{EdgeCreationError::InvalidRadius{0.0}}));
    // The refusal must leave no darts behind.
    EXPECT_EQ(session.map().dart_count(), 0u);
}

TEST(AddDiscEdit, FacesTheFramesNormal) {
    // The cross product of these axes is (1, 0, 0), so a normal left at +z would be noticed.
    const auto frame = Frame::from_xy({1, 2, 3}, {0, 1, 0}, {0, 0, 1});
    EditSession session;
    const auto face = add_circle_edit(session.edit(), frame, 2.0);
    ASSERT_TRUE(face.has_value());
    const auto& model = session.model();
    ASSERT_EQ(model.edges().size(), 1u);
    const auto edge = (*model.edges().begin()).first;
    ASSERT_EQ(model.profiles().size(), 1u);
    EXPECT_EQ(session.origin_of((*model.profiles().begin()).first), EditOrigin::fresh());
    EXPECT_EQ(session.origin_of(*face), EditOrigin::from_many({edge}));
    EXPECT_EQ(model.faces().get(*face)->pcurves.size(), 1u);
    const auto normal = model::views::Face(model, *face, false).normal_at(0.3, 0.1);
    // A squared distance of 1e-24 allows the normals to differ by 1e-12.
    EXPECT_NEAR(distance_squared(geometry::Point3::from_vector(normal), geometry::Point3::from_vector(frame.z_dir)),
                0.0, 1e-24);
    session.commit_and_expect_cells({1, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::faces
