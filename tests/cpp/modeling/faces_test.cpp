#include "modeling/faces.h"

#include <gtest/gtest.h>

#include "model/model_fixtures.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;
using geometry::dim3::Frame;

TEST(AnnulusWith, CommitsTheRingAloneInAFreshModel) {
    const auto ring = annulus_with(Frame::from_xy({0, 0, 5}, {0, 1, 0}, {-1, 0, 0}), 2.0, 1.0);
    ASSERT_TRUE(ring.has_value()) << ring.error().display();
    EXPECT_FALSE(ring->model.has_active_transaction());
    EXPECT_TRUE(ring->model.contains(ring->key));
    EXPECT_EQ(ring->model.faces().size(), 1u);
    model::fixtures::expect_valid_with_cells(ring->model.topology(), {2, 3, 1, 1});
}

TEST(AnnulusWith, ReturnsTheBuildersErrorUnchanged) {
    const auto ring = annulus_with(Frame::xyz(), 1.0, 1.5);
    ASSERT_FALSE(ring.has_value());
    EXPECT_EQ(ring.error(), FaceCreationError(FaceCreationError::InvalidAnnulusRadii{1.0, 1.5}));
}

}  // namespace
}  // namespace vorel::modeling
