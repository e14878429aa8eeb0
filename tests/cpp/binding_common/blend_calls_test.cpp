/*
 * Tests blended_model on a unit square held by a shared model. A successful blend has to return a
 * separate model and leave the shared one and the target as they were, which is checked by
 * comparing serialized text and selections. The failing cases separate a target bound to another
 * model, refused for that reason, from a target bound to none, which fails later for having no
 * selection.
 */
#include "binding_common/blend_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geometry/point3.h"
#include "model/model_json.h"
#include "modeling/faces.h"

namespace vorel::binding_common::modeling {
namespace {

using builders::blend::BlendKind;
using geometry::Point3;

std::string text_of(const model::Model& model) { return model::serialize_model(model).value_or(""); }

// Returns the model and hands the face's key out through `face`. The key is read before the
// shape's model is moved into the shared handle, and it names the same face there.
SharedModel unit_square(topology::FaceKey& face) {
    const std::array<Point3, 4> points{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    auto shape = vorel::modeling::polygon_with(points).value();
    face = shape.key;
    return SharedModel::make(std::move(shape.model));
}

TEST(BlendedModel, BlendsAClonedModelAndLeavesTheSharedOne) {
    topology::FaceKey face;
    const SharedModel shared = unit_square(face);
    const std::string before = text_of(*shared);
    SharedBlendTarget target;
    ASSERT_FALSE(target.add(shared, {face}));
    const auto blended = blended_model(shared, target, BlendKind::Bevel, 0.25);
    ASSERT_TRUE(blended.has_value()) << blended.error().display();
    // The square has 4 edges, and bevelling its 4 corners adds one edge at each: 4 + 4 = 8.
    EXPECT_EQ(blended->edges().size(), 8u);
    EXPECT_TRUE(blended->faces().contains(face));
    EXPECT_EQ(text_of(*shared), before);
    EXPECT_EQ(target.selections, (std::vector<BlendSelection>{{face}}));
    // The same call again gives the same model.
    const auto again = blended_model(shared, target, BlendKind::Bevel, 0.25);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(text_of(*again), text_of(*blended));
}

TEST(BlendedModel, RefusesATargetOfAnotherModelAndPassesAnUnboundOne) {
    topology::FaceKey face;
    topology::FaceKey other_face;
    const SharedModel shared = unit_square(face);
    // Built by the same calls as `shared`, so the refusal below rests on which model it is and not
    // on its content.
    const SharedModel other = unit_square(other_face);
    SharedBlendTarget target;
    ASSERT_FALSE(target.add(other, {other_face}));
    const auto refused = blended_model(shared, target, BlendKind::Round, 0.25);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), "blend selections must belong to the same model");

    // An unbound target reaches the blend, which finds nothing selected.
    const auto empty = blended_model(shared, SharedBlendTarget{}, BlendKind::Round, 0.25);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().display(), "the blend target selects nothing to blend");
}

}  // namespace
}  // namespace vorel::binding_common::modeling
