/*
 * Checks combining a target face with tool faces, which may lie in the target's model or in models
 * of their own. Tools from elsewhere are copied into a working copy of the target's model in one
 * merge transaction, and then the Boolean runs on that copy. The tests follow this path through
 * its outcomes: a full result, an early return of the target, and failures from the handle check,
 * the merge commit and the Boolean. The callers' models must come out unchanged.
 */
#include "binding_common/face_booleans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_common/result_handles.h"
#include "boolean/face_fixtures.h"
#include "model/model_json.h"
#include "topology/validation.h"

namespace vorel::binding_common::modeling {
namespace {

namespace fixtures = builders::boolean::fixtures;
using builders::boolean::BooleanOperation;
using topology::FaceKey;

// A handle on the face of `shape`, alone in a shared model of its own.
SharedFace handle_of(vorel::modeling::FaceShape shape) {
    // Just the model member is moved from, so the key stays readable whichever argument is
    // evaluated first. The shape's key must be held by its model, because the result of
    // face_handle is dereferenced unchecked.
    return *face_handle(SharedModel::make(std::move(shape.model)), shape.key);
}

// A shared model holding the squares [0, 2]^2 and [5, 7] x [0, 2], with a
// handle on each.
struct TwoSquares {
    SharedModel shared;
    SharedFace target;
    SharedFace neighbour;

    TwoSquares() : TwoSquares(squares()) {}

private:
    struct Keys {
        SharedModel shared;
        FaceKey first;
        FaceKey second;
    };
    // Both keys are taken before the model moves into the SharedModel, and they stay valid there.
    // The delegating constructor then makes both handles from that one shared model, so the
    // neighbour counts as a tool that needs no copy.
    static Keys squares() {
        model::Model model;
        const FaceKey first = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
        const FaceKey second = fixtures::copy_face_into(model, fixtures::square(5.0, 0.0, 2.0));
        return {SharedModel::make(std::move(model)), first, second};
    }
    explicit TwoSquares(const Keys& keys)
        : shared(keys.shared),
          target(*face_handle(keys.shared, keys.first)),
          neighbour(*face_handle(keys.shared, keys.second)) {}
};

// Serialized text lets a test compare a whole model before and after a call without naming its
// parts.
std::string text_of(const model::Model& model) { return *model::serialize_model(model); }

// The count covers the registered faces of the whole model, including those that are not in a
// result's face list.
void expect_valid(const model::Model& model, std::size_t faces) {
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    EXPECT_EQ(model.faces().size(), faces);
}

TEST(CombineFaces, CopiesEachForeignToolOnceAndLeavesTheCallersModelsAlone) {
    const TwoSquares scene;
    const SharedFace foreign = handle_of(fixtures::square(10.0, 0.0, 1.0));
    const std::string target_text = text_of(*scene.target.model);
    const std::string foreign_text = text_of(*foreign.model);
    // The foreign square is listed twice but must be copied once: two squares in the target's
    // model plus one copy make 3 faces, where a copy per entry would make 4. None of the squares
    // touch, so the fuse leaves them separate.
    const std::vector tools = {foreign, scene.neighbour, foreign};
    const auto result = combine_faces(scene.target, tools, BooleanOperation::Fuse);
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    // The two squares of the target's model and one copy of the foreign one.
    ASSERT_EQ(result->faces.size(), 3u);
    EXPECT_EQ(result->faces[0], scene.target.key);
    EXPECT_EQ(result->faces[1], scene.neighbour.key);
    EXPECT_TRUE(std::ranges::is_sorted(result->faces));
    expect_valid(result->model, 3);
    EXPECT_EQ(text_of(*scene.target.model), target_text);
    EXPECT_EQ(text_of(*foreign.model), foreign_text);
}

// With no tools, or with the target as its own tool, nothing is left to combine, and the target
// comes back under its old key for the operations tried. The revision rises by exactly 1 for the
// merge commit; a Boolean transaction would raise it further. The neighbour stays in the model,
// hence 2 faces but one key in the result.
TEST(CombineFaces, ReturnsTheTargetAfterTheMergeTransactionOnly) {
    const TwoSquares scene;
    for (const auto operation : {BooleanOperation::Fuse, BooleanOperation::Intersect, BooleanOperation::Cut}) {
        const auto result = combine_faces(scene.target, {}, operation);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        EXPECT_EQ(result->faces, std::vector{scene.target.key});
        // The committed merge transaction, and no Boolean transaction.
        EXPECT_EQ(result->model.revision(), scene.target.model->revision() + 1);
        expect_valid(result->model, 2);
    }
    const std::vector itself = {scene.target};
    const auto fused = combine_faces(scene.target, itself, BooleanOperation::Fuse);
    ASSERT_TRUE(fused.has_value());
    EXPECT_EQ(fused->faces, std::vector{scene.target.key});
    EXPECT_EQ(fused->model.revision(), scene.target.model->revision() + 1);
}

TEST(CombineFaces, ReportsEachFailureWithItsOwnText) {
    const TwoSquares scene;
    SharedFace stale = scene.neighbour;
    // The model holds two faces, so index 7 names none of them. The first tool in the list is
    // valid, which shows that checking goes on past it, and the later call shows that the target
    // is checked even with no tools.
    stale.key = FaceKey{7, 1};
    const std::vector stale_tools = {scene.neighbour, stale};
    const auto explore = combine_faces(scene.target, stale_tools, BooleanOperation::Cut);
    ASSERT_FALSE(explore.has_value());
    EXPECT_TRUE(explore.error().is<BindingBooleanError::Explore>());
    EXPECT_EQ(explore.error().to_string(), "missing face for FaceKey(7v1)");

    const auto stale_target = combine_faces(stale, {}, BooleanOperation::Cut);
    ASSERT_FALSE(stale_target.has_value());
    EXPECT_EQ(stale_target.error().to_string(), "missing face for FaceKey(7v1)");

    // This square covers [0, 1]^2, within the target's outline, but its last argument puts it off
    // the target's plane. An offset of 1e-6 is already enough to be refused, and the error names
    // the tool by its place in the list and by its key after copying.
    const std::vector apart = {handle_of(fixtures::square(0.0, 0.0, 1.0, 1e-6))};
    const auto boolean = combine_faces(scene.target, apart, BooleanOperation::Fuse);
    ASSERT_FALSE(boolean.has_value());
    EXPECT_TRUE(boolean.error().is<BindingBooleanError::Boolean>());
    // The copy's key in the working model: the slot after the two squares.
    EXPECT_EQ(boolean.error().to_string(),
              "tools[0] (face FaceKey(3v1)) does not share the target face " + scene.target.key.debug() + "'s plane");
}

TEST(CombineFaces, ReportsAFailedMergeCommitAsAModelEditError) {
    const TwoSquares scene;
    // A tool whose loop has lost its profile: the commit of the copy refuses
    // a face loop without one.
    auto broken = fixtures::square(10.0, 0.0, 1.0);
    // The keys are gathered first and removed in a second loop, because removing entries while
    // walking the same collection could upset the iteration.
    std::vector<topology::ProfileKey> profiles;
    for (const auto& [key, profile] : broken.model.profiles()) profiles.push_back(key);
    for (const auto key : profiles) broken.model.edit_profiles().remove(key);
    const std::vector tools = {handle_of(std::move(broken))};
    const auto result = combine_faces(scene.target, tools, BooleanOperation::Fuse);
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(result.error().is<BindingBooleanError::ModelEdit>());
    // The wrapper adds no words of its own: its text equals that of the model edit error it holds.
    EXPECT_EQ(result.error().to_string(), result.error().get_if<BindingBooleanError::ModelEdit>()->error.display());
}

}  // namespace
}  // namespace vorel::binding_common::modeling
