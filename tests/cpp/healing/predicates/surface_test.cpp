/*
 * Checks how two surfaces are classified for merging: Identical, SameSupport or Different. A table
 * pairs planes, cylinders, spheres, cones and tori with the expected class, and a single loop
 * compares them under tolerances of 1e-9.
 */
#include "healing/predicates/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

namespace vorel::healing::predicates::surface {
namespace {

using geometry::dim3::Frame;
using geometry::dim3::Surface;

// Goes through Plane::create so that a frame can be given by its origin, x axis and normal alone.
Frame frame_at(geometry::Point3 origin, geometry::Vector3 x, geometry::Vector3 z) {
    return geometry::dim3::Plane::create(origin, x, z).frame;
}

TEST(SurfacesMatch, ComparesSupportsKindByKind) {
    const Frame world = Frame::xyz();
    const Frame shifted_in_plane = frame_at({3, 4, 0}, {1, 0, 0}, {0, 0, 1});
    const Frame flipped = frame_at({0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    const Frame lifted = frame_at({0, 0, 1}, {1, 0, 0}, {0, 0, 1});
    // The x axis turns by a quarter while z stays. A cylinder keeps its points but not its angular
    // parameter, which is why that row expects Different and not SameSupport.
    const Frame turned = frame_at({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Turned about x through the origin by `angle`: the angular tolerance
    // (1e-9) bounds the angle itself, not one minus its cosine.
    const auto tilted = [](double angle) {
        return frame_at({0, 0, 0}, {1, 0, 0}, {0, -std::sin(angle), std::cos(angle)});
    };
    struct Case {
        const char* name;
        Surface a;
        Surface b;
        SurfaceMatch match;
    };
    // SameSupport appears only for planes that are shifted or flipped, where the points agree but
    // the charts differ. Equal tori are expected to be Different, so faces on them do not count as
    // joinable even when the parameters agree.
    const Case cases[] = {
        {"same plane", geometry::dim3::Plane{world}, geometry::dim3::Plane{world}, SurfaceMatch::Identical},
        {"plane moved within itself", geometry::dim3::Plane{world}, geometry::dim3::Plane{shifted_in_plane},
         SurfaceMatch::SameSupport},
        {"plane facing the other way", geometry::dim3::Plane{world}, geometry::dim3::Plane{flipped},
         SurfaceMatch::SameSupport},
        {"parallel plane", geometry::dim3::Plane{world}, geometry::dim3::Plane{lifted}, SurfaceMatch::Different},
        {"plane tilted within the tolerance", geometry::dim3::Plane{world}, geometry::dim3::Plane{tilted(5e-10)},
         SurfaceMatch::Identical},
        {"plane tilted by 1e-5", geometry::dim3::Plane{world}, geometry::dim3::Plane{tilted(1e-5)},
         SurfaceMatch::Different},
        {"plane tilted by 1e-7", geometry::dim3::Plane{world}, geometry::dim3::Plane{tilted(1e-7)},
         SurfaceMatch::Different},
        {"cylinder tilted by 1e-5", geometry::dim3::Cylinder{world, 1.0}, geometry::dim3::Cylinder{tilted(1e-5), 1.0},
         SurfaceMatch::Different},
        {"plane and cylinder", geometry::dim3::Plane{world}, geometry::dim3::Cylinder{world, 1.0},
         SurfaceMatch::Different},
        {"same cylinder", geometry::dim3::Cylinder{world, 1.0}, geometry::dim3::Cylinder{world, 1.0},
         SurfaceMatch::Identical},
        {"cylinder turned about its axis", geometry::dim3::Cylinder{world, 1.0}, geometry::dim3::Cylinder{turned, 1.0},
         SurfaceMatch::Different},
        {"other radius", geometry::dim3::Sphere{world, 1.0}, geometry::dim3::Sphere{world, 1.1},
         SurfaceMatch::Different},
        {"same cone", geometry::dim3::Cone{world, 1.0, 0.5}, geometry::dim3::Cone{world, 1.0, 0.5},
         SurfaceMatch::Identical},
        {"other cone angle", geometry::dim3::Cone{world, 1.0, 0.5}, geometry::dim3::Cone{world, 1.0, 0.6},
         SurfaceMatch::Different},
        {"identical tori", geometry::dim3::Torus{world, 3.0, 1.0}, geometry::dim3::Torus{world, 3.0, 1.0},
         SurfaceMatch::Different},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Both tolerances have the same value, so this table cannot reveal a mix-up of the last
        // two arguments.
        EXPECT_EQ(surfaces_match(row.a, row.b, 1e-9, 1e-9), row.match);
    }
}

}  // namespace
}  // namespace vorel::healing::predicates::surface
