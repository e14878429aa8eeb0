#include "builders/faces/row_crossings.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::Vector2;

constexpr double pi = std::numbers::pi;

struct RowStep {
    std::string name;
    Point2 from;
    Point2 to;
    Point2 beside;
    bool counter_clockwise = true;
    Vector2 shift;
};

// On a sphere, whose poles are the rows v = -pi/2 and pi/2 of its chart, a
// step along a pole's row covers the angle of the region beside it at the
// pole: counter-clockwise round the region, towards decreasing u along the
// north row (the region below it) and increasing u along the south row;
// clockwise the other way, and by less than a turn. Steps between points
// that share no row stay.
TEST(StepAlongRowShift, RunsRoundTheRegionBesideThePole) {
    const double top = pi / 2;
    const RowStep rows[] = {
        {"half turn over the north pole", {2 * pi, top}, {pi, top}, {2 * pi, 1.0}, true, {0.0, 0.0}},
        {"half turn over the north pole clockwise", {2 * pi, top}, {pi, top}, {2 * pi, 1.0}, false, {2 * pi, 0.0}},
        {"half turn under the south pole", {pi, -top}, {2 * pi, -top}, {pi, -1.0}, true, {0.0, 0.0}},
        {"half turn under the south pole clockwise", {pi, -top}, {2 * pi, -top}, {pi, -1.0}, false, {-2 * pi, 0.0}},
        {"narrow wedge", {0.5, top}, {0.2, top}, {0.5, 1.0}, true, {0.0, 0.0}},
        {"wide wedge", {0.5, top}, {0.2, top}, {0.5, 1.0}, false, {2 * pi, 0.0}},
        {"far image", {0.0, top}, {7 * pi, top}, {0.0, 1.0}, true, {-8 * pi, 0.0}},
        {"same point of the row", {1.0, top}, {1.0, top}, {1.0, 1.0}, false, {0.0, 0.0}},
        {"off the rows", {1.0, 0.0}, {1.0 + 2 * pi, 0.0}, {1.0, 0.5}, true, {0.0, 0.0}},
        {"from one pole to the other", {1.0, top}, {4.0, -top}, {1.0, 0.0}, true, {0.0, 0.0}},
    };
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0};
    const auto poles = CollapsedRows::of(sphere);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector2 shift = step_along_row_shift(sphere, poles, row.from, row.to, row.beside, row.counter_clockwise);
        EXPECT_NEAR(shift.x, row.shift.x, 1e-12);
        EXPECT_NEAR(shift.y, row.shift.y, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
