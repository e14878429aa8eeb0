#include "geometry/dim3/intersections/analytic/sphere_torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double major = 2.5;
constexpr double minor = 0.5;

const Rigid placed = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                         .compose(Rigid::translation_by({3, -4, 5}));

// In the torus's own frame (axis z): the sphere's centre, its radius, and
// the point where it touches the torus, if it does.
struct Row {
    const char* name;
    Point3 centre;
    double radius;
    std::optional<Point3> touching;
    bool empty;
};

// Balls touching the tube from outside it (over its top circle, at a slant
// from the outer equator, from the hole) and from inside it, balls apart
// from it or around it, and placements left to marching.
TEST(SphereTorus, TouchesAtTheNearestPointOrMissesOrLeavesItAlone) {
    const double slant = std::sqrt(0.5);
    const Row rows[] = {
        {"above the top circle", {0, 2.5, 0.8}, 0.3, Point3{0, 2.5, 0.5}, false},
        {"slanted off the outer equator",
         {2.5 + 0.9 * slant, 0, 0.9 * slant},
         0.4,
         Point3{2.5 + 0.5 * slant, 0, 0.5 * slant},
         false},
        {"in the hole", {1.2, 0, 0}, 0.8, Point3{2.0, 0, 0}, false},
        {"inside the tube, under its top", {-2.5, 0, 0.2}, 0.3, Point3{-2.5, 0, 0.5}, false},
        {"within the tolerance", {0, -2.5, -0.8 - 1e-10}, 0.3, Point3{0, -2.5, -0.5}, false},
        {"clear above", {0, 2.5, 0.9}, 0.3, std::nullopt, true},
        {"round the whole torus", {0, 0, 0}, 3.5, std::nullopt, true},
        {"across the tube", {0, 2.5, 0.7}, 0.3, std::nullopt, false},
        {"centred on the axis", {0, 0, 1}, std::hypot(2.5, 1.0) - 0.5, std::nullopt, false},
        {"centred on the tube's centre circle", {2.5, 0, 0}, 0.5, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Torus torus = Torus{Frame::xyz(), major, minor}.moved(placed);
        const Sphere sphere{Frame::xyz().moved(Rigid::translation_by(row.centre - Point3{0, 0, 0})).moved(placed),
                            row.radius};
        for (const bool sphere_first : {true, false}) {
            SCOPED_TRACE(sphere_first ? "sphere first" : "torus first");
            const auto answer = sphere_first ? intersect_analytic_surfaces(Surface{sphere}, Surface{torus}, {})
                                             : intersect_analytic_surfaces(Surface{torus}, Surface{sphere}, {});
            ASSERT_TRUE(answer.has_value());
            if (row.touching) {
                ASSERT_TRUE(answer->has_value());
                const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
                ASSERT_NE(point, nullptr);
                EXPECT_LT(distance(point->point, placed.apply(*row.touching)), 1e-9);
            } else if (row.empty) {
                ASSERT_TRUE(answer->has_value());
                EXPECT_TRUE((*answer)->is<AnalyticSurfaceIntersection::Empty>());
            } else {
                EXPECT_FALSE(answer->has_value());
            }
        }
    }
}

TEST(SphereTorus, RejectsInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    const auto answer = sphere_torus(Sphere{Frame::xyz(), 1.0}, Torus{Frame::xyz(), major, minor}, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
