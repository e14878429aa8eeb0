#include "geometry/dim3/surface_speed.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3 {
namespace {

constexpr double pi = std::numbers::pi;

// Each speed is the surface's own: a plane moves by its parameters, a
// sphere of radius r by r along a meridian (and less along a parallel), a
// cylinder by its radius round the axis and by 1 along it, a torus (R, r)
// by R + r on its outer equator.
TEST(LengthInParameters, DividesByTheSurfacesLargestSpeedOverTheRectangle) {
    struct Row {
        std::string name;
        Surface surface;
        Point2 min;
        Point2 max;
        double expected;
    };
    const Frame world = Frame::xyz();
    const std::vector<Row> rows{
        {"plane", Plane{world}, {-3, -3}, {5, 2}, 1e-6},
        {"sphere of radius 1e6", Sphere{world, 1e6}, {0, -1}, {2, 1}, 1e-12},
        {"cylinder of radius 5", Cylinder{world, 5.0}, {0, 0}, {pi, 10}, 1e-6 / 5.0},
        {"thin cylinder: its height speed wins", Cylinder{world, 0.25}, {0, 0}, {pi, 10}, 1e-6},
        {"torus across its outer equator", Torus{world, 3.0, 1.0}, {0, -1}, {1, 1}, 1e-6 / 4.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(length_in_parameters(row.surface, row.min, row.max, 1e-6), row.expected, 1e-14 * row.expected);
    }
}

// A surface that does not move over the rectangle leaves the length as it
// is rather than dividing by zero.
TEST(LengthInParameters, KeepsTheLengthWhereTheSurfaceDoesNotMove) {
    EXPECT_EQ(length_in_parameters(Sphere{Frame::xyz(), 0.0}, {0, 0}, {1, 1}, 1e-6), 1e-6);
}

}  // namespace
}  // namespace vorel::geometry::dim3
