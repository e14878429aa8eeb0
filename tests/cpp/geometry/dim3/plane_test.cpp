/*
 * Checks a plane stored as a frame: evaluation as origin + u x_dir + v y_dir, its normal,
 * construction from two directions, rigid motion, and conversion of a parameter rectangle to a
 * NURBS patch. Values that should be copied or computed the same way are compared exactly; sums
 * that may round differently get a small tolerance.
 */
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
    // Brace initialisation stores the axes as given, so the z of length 2 reaches normal_at
    // unchanged.
    const Plane plane{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
    EXPECT_EQ(plane.normal_at(0, 0), (Vector3{0, 0, 2}));
}

TEST(Plane, CreateBuildsTheFrameFromXAndNormal) {
    // Inputs of length 2 and 5 come back as unit axes, and the missing axis is z cross x: (0, 0,
    // 1) x (1, 0, 0) = (0, 1, 0).
    const Plane plane = Plane::create({1, 2, 3}, {2, 0, 0}, {0, 0, 5});
    EXPECT_EQ(plane.frame, (Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(fixtures::failure_text([] { return Plane::create({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); }),
              "frame directions are parallel");
    // A zero vector also has a zero cross product with the normal, so the separate message shows
    // that length is tested before parallelism.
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

TEST(Plane, ToNurbsOverIsTheBilinearPatchOfItsCorners) {
    const Plane plane{fixtures::tilted_frame()};
    const Frame& f = plane.frame;
    const auto patch = plane.to_nurbs_over(0, 1, 0, 1);
    ASSERT_TRUE(patch.has_value());
    EXPECT_EQ(patch->degree_u(), 1u);
    EXPECT_EQ(patch->degree_v(), 1u);
    const auto& net = patch->control_points();
    ASSERT_EQ(net.nu(), 2u);
    ASSERT_EQ(net.nv(), 2u);
    // The net is stored with u running fastest: index 1 is the corner (u, v) = (1, 0) and index 2
    // is (0, 1).
    const Point3 corners[] = {f.origin, f.origin + f.x_dir, f.origin + f.y_dir, f.origin + f.x_dir + f.y_dir};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "corner " << k);
        expect_near(net.points()[k].cartesian(), corners[k], 1e-15);
        EXPECT_EQ(net.points()[k].w, 1.0);
    }
}

TEST(Plane, ToNurbsOverKeepsThePlaneParameters) {
    const Plane plane{fixtures::tilted_frame()};
    const auto patch = plane.to_nurbs_over(-1.5, 2.0, 0.5, 3.0);
    ASSERT_TRUE(patch.has_value());
    // Each range end is doubled, as a clamped degree 1 needs, and not rescaled to [0, 1]; the
    // patch therefore takes the same (u, v) as the plane.
    EXPECT_EQ(patch->knots_u(), *nurbs::KnotVector::create({-1.5, -1.5, 2.0, 2.0}));
    EXPECT_EQ(patch->knots_v(), *nurbs::KnotVector::create({0.5, 0.5, 3.0, 3.0}));
    for (const double u : {-1.5, -0.2, 1.1, 2.0}) {
        for (const double v : {0.5, 1.7, 3.0}) expect_near(patch->point_at(u, v), plane.point_at(u, v), 1e-14);
    }
}

TEST(Plane, ToNurbsOverRefusesBackwardRangesAndCollapsesEmptyOnes) {
    const Plane plane{fixtures::tilted_frame()};
    EXPECT_EQ(plane.to_nurbs_over(1, 0, 0, 1).error(), NurbsError::UnsortedKnots{});
    EXPECT_EQ(plane.to_nurbs_over(0, 1, 1, 0).error(), NurbsError::UnsortedKnots{});

    // Evaluation needs a domain of some width; the net shows the collapse.
    const auto segment = plane.to_nurbs_over(0, 2, 1, 1);
    ASSERT_TRUE(segment.has_value());
    const auto& net = segment->control_points();
    // With v from 1 to 1 the two control points at each u coincide, leaving a segment.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(net.at(i, 0), net.at(i, 1));
    expect_near(net.at(1, 0).cartesian(), plane.point_at(2, 1), 1e-15);
    const auto point = plane.to_nurbs_over(3, 3, 1, 1);
    ASSERT_TRUE(point.has_value());
    // Both ranges are empty here, so all control points fall on the plane point (3, 1).
    for (const auto& h : point->control_points().points()) expect_near(h.cartesian(), plane.point_at(3, 1), 1e-15);
}

}  // namespace
}  // namespace vorel::geometry::dim3
