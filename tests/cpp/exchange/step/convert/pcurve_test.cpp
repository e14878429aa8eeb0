#include "exchange/step/convert/pcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vorel::exchange::step::convert {
namespace {

using geometry::Interval;
using geometry::Vector2;
using geometry::Vector3;
using geometry::dim2::Line2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Circle;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// s = 0, 1/16, ..., 1.
std::vector<double> samples() {
    std::vector<double> out;
    for (int i = 0; i <= 16; ++i) out.push_back(i / 16.0);
    return out;
}

TrimmedCurve arc(const Frame& frame, double radius, double from, double to) {
    return {Circle{Plane{frame}, radius}, Interval{{from}, {to}}};
}

// A sample on a pole takes the longitude of its regular neighbour, so the
// meridian inverts to one straight segment.
TEST(Invert, FillsCollapsedRowsFromTheNearestRegularSample) {
    const Sphere sphere{Frame::xyz(), 2.0};
    const double longitude = 0.7;
    const Vector3 across{std::cos(longitude), std::sin(longitude), 0.0};
    const TrimmedCurve meridian = arc(Frame{{0, 0, 0}, across, {0, 0, 1}, cross(across, Vector3{0, 0, 1})}, 2.0,
                                      -pi / 2, pi / 2);
    const auto uv = invert(sphere, meridian, samples());
    ASSERT_TRUE(uv.has_value());
    ASSERT_EQ(uv->size(), 17u);
    for (std::size_t k = 0; k < uv->size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR((*uv)[k].x, longitude, 1e-12);
        EXPECT_NEAR((*uv)[k].y, -pi / 2 + pi * k / 16.0, 1e-7);
    }
}

TEST(Invert, UnwrapsPeriodicCoordinates) {
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const Frame at_height{{0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Row {
        const char* name;
        TrimmedCurve edge;
        double first;
        double last;
    };
    const Row rows[] = {
        {"once around from the seam", arc(at_height, 2.0, 0.0, 2 * pi), 0.0, 2 * pi},
        {"backwards across the seam", arc(at_height, 2.0, 0.1, 6.2 - 2 * pi), 0.1, 6.2 - 2 * pi},
        {"twice around", arc(at_height, 2.0, 1.0, 1.0 + 4 * pi), 1.0, 1.0 + 4 * pi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto uv = invert(cylinder, row.edge, samples());
        ASSERT_TRUE(uv.has_value());
        const double step = (row.last - row.first) / 16.0;
        for (std::size_t k = 0; k < uv->size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR((*uv)[k].x, row.first + step * k, 1e-12);
            EXPECT_NEAR((*uv)[k].y, 1.5, 1e-12);
        }
    }
}

// A B-spline cylinder closes on itself at its u bounds without being
// periodic: an end sample on the seam joins the side its neighbours are on.
TEST(Invert, PutsClosingBoundsOnTheContinuousSide) {
    const auto nurbs = Cylinder{Frame::xyz(), 2.0}.to_nurbs_over(0.0, 2 * pi, 0.0, 3.0);
    ASSERT_TRUE(nurbs.has_value());
    const Surface surface = *nurbs;
    const auto [lo, hi] = nurbs->domain_u();
    const Frame at_height{{0, 0, 1.0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Row {
        const char* name;
        TrimmedCurve edge;
        std::size_t on_seam;
        double seam_u;
    };
    // Turning clockwise from angle 0: its point at t = 0 lies exactly on the
    // seam, where the inversion answers lo.
    const Frame clockwise{{0, 0, 1.0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    const Row rows[] = {
        {"ending on the seam from below", arc(clockwise, 2.0, 2 * pi - 5.5, 0.0), 16, hi},
        {"starting on the seam downwards", arc(clockwise, 2.0, 0.0, 0.8), 0, hi},
        {"ending on the seam", arc(at_height, 2.0, 5.5, 2 * pi), 16, hi},
        {"starting on the seam", arc(at_height, 2.0, 0.0, 0.8), 0, lo},
        {"backwards onto the seam", arc(at_height, 2.0, 0.8, 0.0), 16, lo},
        {"backwards from the seam", arc(at_height, 2.0, 2 * pi, 5.5), 0, hi},
        // Ends 1.6e-9 mm across the seam, within the parameter tolerance of
        // the far bound but farther than the bounds' coincidence from it.
        {"starting just across the seam", arc(at_height, 2.0, -8e-10, 0.8), 0, lo},
        {"ending just across the seam", arc(at_height, 2.0, 5.5, 2 * pi + 8e-10), 16, hi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto uv = invert(surface, row.edge, samples());
        ASSERT_TRUE(uv.has_value());
        EXPECT_NEAR((*uv)[row.on_seam].x, row.seam_u, 1e-9);
        // Every other sample is off the seam, so the sequence is monotonic.
        for (std::size_t k = 1; k < uv->size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_LT(std::abs((*uv)[k].x - (*uv)[k - 1].x), 1.0);
        }
    }
}

TEST(Deviation, MeasuresTheDistanceOfTheMappedPcurve) {
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const TrimmedCurve edge = arc(Frame{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 0.0, pi);
    const auto segment = [](double v0, double v1) {
        // From (0, v0) to (pi, v1) over s in [0, 1].
        const Vector2 d{pi, v1 - v0};
        const double length = std::hypot(d.x, d.y);
        return TrimmedCurve2{Line2{{0.0, v0}, d / length, length}, Interval{{0.0}, {1.0}}};
    };
    struct Row {
        const char* name;
        TrimmedCurve2 pcurve;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"exact", segment(1.0, 1.0), 0.0},
        {"lifted by 0.25", segment(1.25, 1.25), 0.25},
        {"tilted: largest at the end", segment(1.0, 1.5), 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(deviation(cylinder, edge, row.pcurve), row.expected, 1e-12);
    }
    // A pcurve that evaluates to NaN is rejected by every tolerance.
    const TrimmedCurve2 broken{Line2{{0.0, nan}, {1.0, 0.0}, pi}, Interval{{0.0}, {1.0}}};
    EXPECT_EQ(deviation(cylinder, edge, broken), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace vorel::exchange::step::convert
