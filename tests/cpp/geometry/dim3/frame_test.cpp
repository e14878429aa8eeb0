/*
 * Checks how a frame is built from two directions and how it moves. `try_from_xz` returns a
 * `FrameError` for bad input, while `from_xz` and `from_xy` raise an internal failure with the
 * same sentence. Plain vectors are checked and normalised on the way in, but a `UnitVector3` is
 * stored as it stands. The third axis is completed to make the frame right-handed: y = z cross x,
 * or z = x cross y.
 */
#include "geometry/dim3/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "geometry/rigid.h"
#include "support/check.h"

namespace vorel::geometry::dim3 {
namespace {

constexpr Point3 origin{1.0, 2.0, 3.0};
const double nan = std::numeric_limits<double>::quiet_NaN();

// The default tolerance is a few units of rounding for components near 1, so an error of 1e-12 in
// a direction already fails.
void expect_near(const Vector3& actual, const Vector3& expected, double tolerance = 1e-15) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The internal failure text of `build`, or "" when it does not fail.
template <class Build>
std::string failure_text(Build build) {
    // Only `InternalFailure` is turned into text. Another exception leaves the helper and fails
    // the test, so it cannot be mistaken for an expected message.
    try {
        (void)build();
    } catch (const support::InternalFailure& failure) {
        // The text is copied into the returned string before the exception object is destroyed.
        return failure.what();
    }
    return "";
}

TEST(FrameError, RendersItsSentencesAndNames) {
    EXPECT_EQ(FrameError{FrameError::Kind::Zero}.message(), "frame direction is zero");
    EXPECT_EQ(FrameError{FrameError::Kind::Parallel}.message(), "frame directions are parallel");
    EXPECT_EQ(FrameError{FrameError::Kind::NotPerpendicular}.message(), "frame directions are not perpendicular");
    EXPECT_EQ(FrameError{FrameError::Kind::NotPerpendicular}.debug(), "NotPerpendicular");
}

TEST(Frame, TryFromXzRejectsBadDirectionsInOrder) {
    struct Row {
        const char* name;
        Vector3 x;
        Vector3 z;
        FrameError::Kind kind;
    };
    // The rows fix the order of the checks: zero, then parallel, then not perpendicular. Two zero
    // vectors count as zero, and parallel ones are named as such although they are not
    // perpendicular either. A length of exactly 1e-9 is still zero. NaN is reported as zero too,
    // which a test of the form length <= 1e-9 would miss, since comparisons with NaN are false.
    const Row table[] = {
        {"short x", {1e-10, 0, 0}, {0, 0, 1}, FrameError::Kind::Zero},
        {"x at the zero threshold", {1e-9, 0, 0}, {0, 0, 1}, FrameError::Kind::Zero},
        {"zero z", {1, 0, 0}, {0, 0, 0}, FrameError::Kind::Zero},
        {"zero x before parallel", {0, 0, 0}, {0, 0, 0}, FrameError::Kind::Zero},
        {"NaN direction", {nan, 0, 0}, {0, 0, 1}, FrameError::Kind::Zero},
        {"parallel", {1, 0, 0}, {1, 1e-12, 0}, FrameError::Kind::Parallel},
        {"antiparallel", {1, 0, 0}, {-3, 0, 0}, FrameError::Kind::Parallel},
        {"not perpendicular", {1, 0, 0}, {1e-8, 0, 1}, FrameError::Kind::NotPerpendicular},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto frame = Frame::try_from_xz(origin, row.x, row.z);
        ASSERT_FALSE(frame.has_value());
        EXPECT_EQ(frame.error().kind, row.kind);
    }
}

TEST(Frame, TryFromXzNormalisesAndCompletesARightHandedFrame) {
    const auto frame = Frame::try_from_xz(origin, {2, 0, 0}, {0, 0, 3});
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->origin, origin);
    EXPECT_EQ(frame->x_dir, (Vector3{1, 0, 0}));
    // Completed as z cross x: (0, 0, 1) x (1, 0, 0) = (0, 1, 0). The lengths 2 and 3 of the inputs
    // leave no trace.
    EXPECT_EQ(frame->y_dir, (Vector3{0, 1, 0}));
    EXPECT_EQ(frame->z_dir, (Vector3{0, 0, 1}));

    // Just above the zero threshold and within the perpendicular tolerance.
    const auto slanted = Frame::try_from_xz(origin, {1.5e-9, 0, 0}, {5e-10, 0, 1});
    ASSERT_TRUE(slanted.has_value());
    expect_near(slanted->x_dir, {1, 0, 0});
    expect_near(cross(slanted->z_dir, slanted->x_dir), slanted->y_dir, 1e-9);
}

TEST(Frame, FromXyKeepsTheGivenYAndCompletesZ) {
    const Frame frame = Frame::from_xy(origin, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(frame.z_dir, (Vector3{0, 0, 1}));

    const Frame tilted = Frame::from_xy(origin, {0, 2, 0}, {0, 0, -4});
    EXPECT_EQ(tilted.x_dir, (Vector3{0, 1, 0}));
    EXPECT_EQ(tilted.y_dir, (Vector3{0, 0, -1}));
    // The order of the product matters: x cross y = (0, 1, 0) x (0, 0, -1) = (-1, 0, 0), and y
    // cross x would give the opposite side.
    EXPECT_EQ(tilted.z_dir, (Vector3{-1, 0, 0}));
}

TEST(Frame, FailuresOfTheUncheckedFormsAreInternalFailuresWithTheErrorText) {
    EXPECT_EQ(failure_text([] { return Frame::from_xy(origin, {1, 0, 0}, {1, 0, 0}); }),
              "frame directions are parallel");
    EXPECT_EQ(failure_text([] { return Frame::from_xy(origin, {0, 0, 0}, {1, 0, 0}); }), "frame direction is zero");
    EXPECT_EQ(failure_text([] { return Frame::from_xy(origin, {1, 0, 0}, {1, 1, 0}); }),
              "frame directions are not perpendicular");
    EXPECT_EQ(failure_text([] { return Frame::from_xz(origin, {1, 0, 0}, {0, 0, 0}); }), "frame direction is zero");
    // The overload with a unit x still checks the plain z against it; only the work on x is
    // skipped.
    EXPECT_EQ(failure_text(
                  [] { return Frame::from_xz(origin, UnitVector3::assume_unit({1, 0, 0}), Vector3{2, 0, 0}); }),
              "frame directions are parallel");
    // A valid pair gives the empty text, which shows that the helper does not report a failure by
    // itself.
    EXPECT_EQ(failure_text([] { return Frame::from_xz(origin, {1, 0, 0}, {0, 0, 1}); }), "");
}

TEST(Frame, UnitDirectionsAreUsedUnchanged) {
    // Slightly longer than 1: a unit direction is taken as promised.
    const Vector3 x{1.0 + 1e-12, 0, 0};
    const Vector3 z{0, 0, 1.0 + 1e-12};
    const Frame both = Frame::from_xz(origin, UnitVector3::assume_unit(x), UnitVector3::assume_unit(z));
    EXPECT_EQ(both.x_dir, x);
    EXPECT_EQ(both.z_dir, z);

    // In the mixed forms only the plain vector is normalised. The completed y is within 1e-15 of
    // unit length although x is too long by 1e-12, so it does not inherit the excess.
    const Frame unit_x = Frame::from_xz(origin, UnitVector3::assume_unit(x), Vector3{0, 0, -5});
    EXPECT_EQ(unit_x.x_dir, x);
    EXPECT_EQ(unit_x.z_dir, (Vector3{0, 0, -1}));
    expect_near(unit_x.y_dir, {0, -1, 0});

    const Frame unit_z = Frame::from_xz(origin, Vector3{0, 7, 0}, UnitVector3::assume_unit(z));
    EXPECT_EQ(unit_z.x_dir, (Vector3{0, 1, 0}));
    EXPECT_EQ(unit_z.z_dir, z);
    expect_near(unit_z.y_dir, {-1, 0, 0});

    const Frame unit_xy = Frame::from_xy(origin, UnitVector3::assume_unit(x), Vector3{0, -3, 0});
    EXPECT_EQ(unit_xy.x_dir, x);
    EXPECT_EQ(unit_xy.y_dir, (Vector3{0, -1, 0}));
    expect_near(unit_xy.z_dir, {0, 0, -1});
    EXPECT_EQ(failure_text([] { return Frame::from_xy(origin, UnitVector3::assume_unit({1, 0, 0}), Vector3{}); }),
              "frame direction is zero");
    // The second direction is only about 1e-3 radians off x, yet that is far enough from parallel
    // to be reported as not perpendicular.
    EXPECT_EQ(failure_text(
                  [] { return Frame::from_xy(origin, UnitVector3::assume_unit({1, 0, 0}), Vector3{1, 1e-3, 0}); }),
              "frame directions are not perpendicular");
}

TEST(Frame, MovedCarriesOriginAsPointAndAxesAsVectors) {
    const Rigid quarter_turn = Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, std::numbers::pi / 2);
    // The turn comes first and the shift second, so the origin ends at (10, 0, 0). In the other
    // order the turn would carry it on to (0, 10, 0).
    const Rigid motion = quarter_turn.compose(Rigid::translation_by({10, 0, 0}));
    const Frame moved = Frame::xyz().moved(motion);
    EXPECT_EQ(moved.origin, (Point3{10, 0, 0}));
    // The axes show the turn alone: x goes to y and y to -x, with nothing of the shift by 10.
    expect_near(moved.x_dir, {0, 1, 0});
    expect_near(moved.y_dir, {-1, 0, 0});
    expect_near(moved.z_dir, {0, 0, 1});
}

}  // namespace
}  // namespace vorel::geometry::dim3
