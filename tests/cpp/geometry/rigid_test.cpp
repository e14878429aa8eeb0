/*
 * Tests Rigid, a motion made of a rotation quaternion and a translation. Motions are built from an
 * axis line, a displacement or a pair of frames, then combined, inverted and applied to points and
 * vectors. Points feel both parts of a motion while vectors feel only the rotation, and several
 * tests rely on that difference. The frame tests also fix which quaternion is chosen, not just the
 * motion it describes.
 */
#include "geometry/rigid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/frame.h"

namespace vorel::geometry {
namespace {

using dim3::Frame;
constexpr double pi = std::numbers::pi;

void expect_near(const Vector3& actual, const Vector3& expected, double tolerance = 1e-14) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Lets points share the vector comparison, coordinate by coordinate.
void expect_near(const Point3& actual, const Point3& expected, double tolerance = 1e-14) {
    expect_near(actual.to_vector(), expected.to_vector(), tolerance);
}

TEST(Rigid, RotationAboutAnAxisLineKeepsTheLineInPlace) {
    const Rigid r = Rigid::rotation_about({{1, 0, 0}, {0, 0, 1}}, pi / 2);
    // Seen from the axis at x = 1, the point is offset by (1, 0, 0). A quarter turn makes that (0,
    // 1, 0), and adding the axis point back gives (1, 1, 0).
    expect_near(r.apply({2, 0, 0}), {1, 1, 0});
    expect_near(r.apply({1, 0, 5}), {1, 0, 5});
    expect_near(r.apply_vector({1, 0, 0}), {0, 1, 0});
}

TEST(Rigid, ComposeAppliesThisMotionFirst) {
    const Rigid a = Rigid::translation_by({1, 0, 0});
    const Rigid b = Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, pi / 2);
    // Moving first takes the origin to (1, 0, 0), and the turn then carries it to (0, 1, 0). In
    // the other order the turn leaves the origin alone and only the shift shows.
    expect_near(a.compose(b).apply({0, 0, 0}), {0, 1, 0});
    expect_near(b.compose(a).apply({0, 0, 0}), {1, 0, 0});
}

TEST(Rigid, InverseUndoesTheMotionFromEitherSide) {
    // The vector (1, 2, 2) has length 3, so dividing by 3 gives a unit axis.
    const Rigid m = Rigid::rotation_about({{1, -2, 0.5}, Vector3{1, 2, 2} / 3.0}, 0.7)
                        .compose(Rigid::translation_by({3, -1, 4}));
    for (const Point3& p : {Point3{0, 0, 0}, Point3{1, 2, 3}, Point3{-5, 0.25, 8}}) {
        expect_near(m.compose(m.inverse()).apply(p), p);
        expect_near(m.inverse().compose(m).apply(p), p);
    }
}

TEST(Rigid, TranslationDoesNotMoveVectors) {
    const Rigid t = Rigid::translation_by({1, 2, 3});
    EXPECT_EQ(t.apply({0, 0, 0}), (Point3{1, 2, 3}));
    EXPECT_EQ(t.apply_vector({1, 0, 0}), (Vector3{1, 0, 0}));
}

TEST(Rigid, BetweenAFrameAndItselfIsTheIdentity) {
    const Frame f = Frame::from_xz({1, 2, 3}, Vector3{1, 1, 0}, Vector3{-1, 1, 1});
    const Rigid r = Rigid::between_frames(f, f);
    // No rotation is the quaternion with i, j, k zero and w one. Its negative means the same
    // rotation, so w = +1 also fixes the sign.
    EXPECT_NEAR(r.rotation.i, 0.0, 1e-15);
    EXPECT_NEAR(r.rotation.j, 0.0, 1e-15);
    EXPECT_NEAR(r.rotation.k, 0.0, 1e-15);
    EXPECT_NEAR(r.rotation.w, 1.0, 1e-15);
    expect_near(r.translation, {0, 0, 0});
    EXPECT_EQ(Rigid::between_frames(Frame::xyz(), Frame::xyz()), Rigid::identity());
}

TEST(Rigid, BetweenFramesTakesTheBranchOfTheLargestDiagonalWhenTheTraceIsNotPositive) {
    // Half turns about the coordinate axes: trace -1, each picks the branch
    // of its own axis.
    struct Row {
        const char* name;
        Vector3 axis;
        Quaternion expected;
    };
    // A half turn has w = cos(pi / 2) = 0 and the axis itself as i, j, k. The largest diagonal
    // entry of its matrix belongs to the axis, for z the diagonal being (-1, -1, 1).
    const Row table[] = {
        {"about z", {0, 0, 1}, {0, 0, 1, 0}},
        {"about x", {1, 0, 0}, {1, 0, 0, 0}},
        {"about y", {0, 1, 0}, {0, 1, 0, 0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Frame turned = Frame::xyz().moved(Rigid::rotation_about({{0, 0, 0}, row.axis}, pi));
        const Rigid r = Rigid::between_frames(Frame::xyz(), turned);
        EXPECT_NEAR(r.rotation.i, row.expected.i, 1e-15);
        EXPECT_NEAR(r.rotation.j, row.expected.j, 1e-15);
        EXPECT_NEAR(r.rotation.k, row.expected.k, 1e-15);
        EXPECT_NEAR(r.rotation.w, row.expected.w, 1e-15);
    }
}

TEST(Rigid, BetweenFramesCarriesOriginAndAxesOntoTheTargetFrame) {
    const Frame from = Frame::from_xz({1, 2, 3}, Vector3{1, 1, 0}, Vector3{-1, 1, 1});
    std::vector<Frame> targets = {
        Frame::from_xz({-4, 0, 2}, Vector3{0, 0, 1}, Vector3{1, -1, 0}),
        Frame::from_xy({5, 5, 5}, Vector3{0.6, 0.8, 0}, Vector3{-0.8, 0.6, 0}),
    };
    // Half turns of `from` about slanted axes: the trace is -1, so the
    // diagonal branches must carry the general case too.
    for (const Vector3& axis : {Vector3{1, 2, 2} / 3.0, Vector3{-2, 1, 2} / 3.0, Vector3{2, -2, 1} / 3.0}) {
        // The turning line passes through (0, 1, 0) and not through the frame's origin, so the
        // origin moves as well and the translation is tested with the rotation.
        targets.push_back(from.moved(Rigid::rotation_about({{0, 1, 0}, axis}, pi)));
    }
    for (const Frame& to : targets) {
        const Rigid r = Rigid::between_frames(from, to);
        const Quaternion& q = r.rotation;
        // Only a unit quaternion is a pure rotation, so its length is checked apart from the
        // mapped axes.
        EXPECT_NEAR(q.i * q.i + q.j * q.j + q.k * q.k + q.w * q.w, 1.0, 1e-14);
        expect_near(r.apply(from.origin), to.origin);
        // Axes go through apply_vector because they are directions, which the translation must not
        // shift.
        expect_near(r.apply_vector(from.x_dir), to.x_dir);
        expect_near(r.apply_vector(from.y_dir), to.y_dir);
        expect_near(r.apply_vector(from.z_dir), to.z_dir);
    }
}

}  // namespace
}  // namespace vorel::geometry
