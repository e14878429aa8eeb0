#include "builders/faces/island_orientation.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"

namespace vorel::builders::faces {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim2::Circle2;
using geometry::dim2::Ellipse2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Frame;

constexpr double pi = std::numbers::pi;

TrimmedCurve2 arc(geometry::dim2::Curve2 curve, double start, double end) {
    return {std::move(curve), Interval{{start}, {end}}};
}

// The short cut and the full sampling must agree on every kind of closed
// pcurve: a corner the samples reach, one they miss by a hair, an image of a
// corner by a period, either winding and axis handedness, several turns.
TEST(IslandOrientation, AgreesWithTheSamples) {
    const Frame frame = Frame::from_xy(Point3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0});
    const geometry::dim3::Surface plane = geometry::dim3::Plane{frame};
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{frame, 1.0};
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{frame, 1.0};
    const std::vector<BoundaryCorner> block = {{{-2, -2}, {}}, {{2, -2}, {}}, {{2, 2}, {}}, {{-2, 2}, {}}};
    const Circle2 unit{{0, 0}, {1, 0}, {0, 1}, 1.0};
    const Circle2 small{{0.5, 0.5}, {1, 0}, {0, 1}, 0.2};
    struct Row {
        std::string name;
        const geometry::dim3::Surface* surface;
        std::vector<BoundaryCorner> corners;
        TrimmedCurve2 pcurve;
        std::optional<double> expected;
    };
    const std::vector<Row> rows = {
        {"counter-clockwise circle", &plane, block, arc(unit, 0, 2 * pi), 1.0},
        {"clockwise circle", &plane, block, arc(unit, 2 * pi, 0), -1.0},
        {"left-handed axes", &plane, block, arc(Circle2{{0, 0}, {1, 0}, {0, -1}, 1.0}, 0, 2 * pi), -1.0},
        {"negative radius", &plane, block, arc(Circle2{{0, 0}, {1, 0}, {0, 1}, -1.0}, 0, 2 * pi), 1.0},
        {"ellipse twice around", &plane, block, arc(Ellipse2{{0, 0}, {0, 1}, {-1, 0}, 1.5, 0.5}, 0, 4 * pi), 1.0},
        {"corner on a sample", &plane, {{{1, 0}, {}}}, arc(unit, 0, 2 * pi), std::nullopt},
        {"corner at the box corner", &plane, {{{1, 1}, {}}}, arc(unit, 0, 2 * pi), 1.0},
        {"corner a period away", &cylinder, {{{0.7 + 2 * pi, 0.5}, {}}}, arc(small, 0, 2 * pi), std::nullopt},
        {"corner a period away, off the circle", &cylinder, {{{0.5 + 2 * pi, 0.5}, {}}}, arc(small, 0, 2 * pi), 1.0},
        {"too small to sample", &plane, block, arc(Circle2{{0, 0}, {1, 0}, {0, 1}, 1e-10}, 0, 2 * pi), std::nullopt},
        {"half a turn", &plane, block, arc(unit, 0, pi), 1.0},
        // A loop through a ball's pole runs on its parameters from the pole's
        // line v = -pi/2 back to it, far from u = 0: the piece it cuts off
        // beside the pole closes along that line, either way round.
        {"from a pole's line back to it", &sphere, block, arc(Circle2{{3, -pi / 2}, {1, 0}, {0, 1}, 0.5}, 0, pi), 1.0},
        {"from a pole's line back to it, reversed", &sphere, block,
         arc(Circle2{{3, -pi / 2}, {1, 0}, {0, 1}, 0.5}, pi, 0), -1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto sampled = sampled_island_orientation(*row.surface, row.corners, row.pcurve);
        EXPECT_EQ(sampled, row.expected);
        EXPECT_EQ(island_orientation(*row.surface, row.corners, row.pcurve), sampled);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
