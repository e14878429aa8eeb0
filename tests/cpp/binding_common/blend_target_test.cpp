/*
 * Tests how a blend target gathers selections and binds itself to one model. The first add adopts
 * its model, later ones must bring the same model, and add returns true when it rejects, so
 * EXPECT_FALSE marks an accepted call. The keys are made up and nothing is built in the models, so
 * acceptance here depends on the model handle alone.
 */
#include "binding_common/blend_target.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"

namespace vorel::binding_common {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::ProfileKey;
using topology::VertexKey;

TEST(BlendSelection, TagsFollowTheKeyKinds) {
    EXPECT_EQ((BlendSelection{VertexKey{1, 1}}.tag()), BlendSelection::Tag::Vertex);
    EXPECT_EQ((BlendSelection{EdgeKey{1, 1}}.tag()), BlendSelection::Tag::Edge);
    EXPECT_EQ((BlendSelection{ProfileKey{1, 1}}.tag()), BlendSelection::Tag::Profile);
    EXPECT_EQ((BlendSelection{FaceKey{1, 1}}.tag()), BlendSelection::Tag::Face);
    // Pins the numeric value too, which the comparisons by name above would not notice changing.
    EXPECT_EQ(static_cast<std::uint32_t>(BlendSelection::Tag::Face), 3u);
}

TEST(SharedBlendTarget, KeepsSelectionsOfTheFirstModelAndRejectsAnother) {
    const SharedModel first = SharedModel::make(model::Model());
    const SharedModel second = SharedModel::make(model::Model());
    SharedBlendTarget target;

    EXPECT_FALSE(target.add(first, {EdgeKey{1, 1}}));
    EXPECT_FALSE(target.add(first, {FaceKey{2, 1}}));
    EXPECT_TRUE(target.add(second, {VertexKey{3, 1}}));

    ASSERT_TRUE(target.model.has_value());
    EXPECT_TRUE(*target.model == first);
    // The rejected vertex must not appear: a refused add leaves the earlier selections and their
    // order alone.
    EXPECT_EQ(target.selections, (std::vector<BlendSelection>{{EdgeKey{1, 1}}, {FaceKey{2, 1}}}));
    // The rejected model's reference is released, the adopted one kept once.
    EXPECT_EQ(second.use_count(), 1u);
    // One reference is the local `first`, the other is the target's; the second accepted add took
    // no further one.
    EXPECT_EQ(first.use_count(), 2u);
}

TEST(SharedBlendTarget, AcceptsRepeatedSelections) {
    const SharedModel shared = SharedModel::make(model::Model());
    SharedBlendTarget target;
    EXPECT_FALSE(target.add(shared, {EdgeKey{1, 1}}));
    EXPECT_FALSE(target.add(shared, {EdgeKey{1, 1}}));
    // Duplicates are kept in the order added, not merged.
    EXPECT_EQ(target.selections, (std::vector<BlendSelection>{{EdgeKey{1, 1}}, {EdgeKey{1, 1}}}));
}

}  // namespace
}  // namespace vorel::binding_common
