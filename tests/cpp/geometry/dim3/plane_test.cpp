#include "geometry/dim3/plane.h"

#include <gtest/gtest.h>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using fixtures::expect_near;

TEST(Plane, EvaluatesAlongItsFrameAxes) {
    const Plane plane{fixtures::tilted_frame()};
    const Frame& f = plane.frame;
    expect_near(plane.point_at(2, -3), f.origin + 2.0 * f.x_dir - 3.0 * f.y_dir, 1e-15);
    const auto d = plane.point_and_derivative_at(2, -3);
    EXPECT_EQ(d.point, plane.point_at(2, -3));
    EXPECT_EQ(d.d_u, f.x_dir);
    EXPECT_EQ(d.d_v, f.y_dir);
    EXPECT_EQ(plane.normal_at(7, 8), f.z_dir);
}

TEST(Plane, NormalIsTheStoredZWithoutRenormalising) {
    const Plane plane{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
    EXPECT_EQ(plane.normal_at(0, 0), (Vector3{0, 0, 2}));
}

TEST(Plane, CreateBuildsTheFrameFromXAndNormal) {
    const Plane plane = Plane::create({1, 2, 3}, {2, 0, 0}, {0, 0, 5});
    EXPECT_EQ(plane.frame, (Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(fixtures::failure_text([] { return Plane::create({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); }),
              "frame directions are parallel");
    EXPECT_EQ(fixtures::failure_text([] { return Plane::create({0, 0, 0}, {0, 0, 0}, {0, 0, 1}); }),
              "frame direction is zero");
}

TEST(Plane, MovedCarriesItsFrame) {
    const Plane plane{fixtures::tilted_frame()};
    const Rigid motion = Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, 0.5).compose(Rigid::translation_by({1, 1, 1}));
    const Plane moved = plane.moved(motion);
    EXPECT_EQ(moved.frame, plane.frame.moved(motion));
    expect_near(moved.point_at(1.5, 2.5), motion.apply(plane.point_at(1.5, 2.5)), 1e-14);
    EXPECT_EQ(Plane{plane}.moved(Rigid::identity()), plane);
}

}  // namespace
}  // namespace vorel::geometry::dim3
