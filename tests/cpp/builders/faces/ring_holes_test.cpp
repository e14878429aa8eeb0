#include "builders/faces/ring_holes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "builders/faces/imprint_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/torus.h"
#include "topology/face_attr.h"

namespace vorel::builders::faces {
namespace {

using fixtures::segment2;
using fixtures::segment3;
using geometry::Point2;
using geometry::dim2::Axis2;

constexpr double pi = std::numbers::pi;
constexpr double tau = 2.0 * pi;

// A chain once around a torus along u, slanted across it: from (0, 1) up to
// (pi, 1 + pi rise) and back down to (2 pi, 1), two straight links.
constexpr double rise = 0.2;

// The level in v of the slanted chain where it passes `u` (any image).
double slanted_level(double u) {
    const double turn = u - tau * std::floor(u / tau);
    return 1.0 + rise * (turn <= pi ? turn : tau - turn);
}

FaceImprint torus_imprint(const geometry::dim3::Surface& surface, Point2 a, Point2 b) {
    return {segment3(surface.point_at(a.x, a.y), surface.point_at(b.x, b.y)), segment2(a, b)};
}

TEST(RingHoles, OffsetFromAChainSlantedAcrossItsAxisIsReadWhereTheChainPasses) {
    const geometry::dim3::Surface surface = geometry::dim3::Torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};
    const auto attr = topology::FaceAttr::closed(surface, topology::Dart{});
    const Point2 top{pi, slanted_level(pi)};
    WrappingChain chain{{{torus_imprint(surface, {0.0, 1.0}, top), 0, {0.0, 1.0}},
                         {torus_imprint(surface, top, {tau, 1.0}), 1, {0.0, 1.0}}},
                        Axis2::U};
    // Each link is read at 32 samples, pi / 32 apart in u: the points lie
    // half way between two samples, where a sample's level is rise pi / 64
    // (about 0.01) off the chain's, ten times the points' offsets.
    struct Row {
        const char* name;
        double u;
        double offset;
    };
    const double between = pi / 64.0;
    const Row rows[] = {
        {"above the rising link", 11.0 * between, 1e-3},
        {"below the rising link", 11.0 * between, -1e-3},
        {"above the falling link", pi + 21.0 * between, 1e-3},
        {"below the falling link", pi + 21.0 * between, -1e-3},
        {"below the chain a turn along", tau + 5.0 * between, -1e-3},
        {"above the chain before its start", -between, 1e-3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 point{row.u, slanted_level(row.u) + row.offset};
        EXPECT_NEAR(offset_from_chain(attr, point, chain), row.offset, 1e-12);
    }
}

// A chain once around a cylinder along u that winds back on itself: up to
// u = 4, back to u = 2 and on round to 2 pi, rising in v all the way, three
// straight links. Between u = 2 and u = 4 it passes each place three times;
// a point there lies above the chain where one or three passes lie below it,
// and its offset is read from the nearest pass on the chain's other side.
TEST(RingHoles, OffsetFromAChainThatWindsBackCountsThePassesBelow) {
    const geometry::dim3::Surface surface = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0};
    const auto attr = topology::FaceAttr::closed(surface, topology::Dart{});
    const std::array<Point2, 4> corners = {Point2{0.0, 1.0}, Point2{4.0, 1.5}, Point2{2.0, 2.5}, Point2{tau, 3.0}};
    WrappingChain chain{{}, Axis2::U};
    for (std::size_t k = 0; k < 3; ++k) {
        chain.links.push_back({torus_imprint(surface, corners[k], corners[k + 1]), k, {0.0, 1.0}});
    }
    // The level in v of link k where it passes `u`.
    const auto level = [&](std::size_t k, double u) {
        const Point2 a = corners[k];
        const Point2 b = corners[k + 1];
        return a.y + (u - a.x) / (b.x - a.x) * (b.y - a.y);
    };
    struct Row {
        const char* name;
        double u;
        double v;
        double offset;
    };
    const double u = 3.1;
    const double w = 5.0;
    const Row rows[] = {
        {"below all three passes", u, 1.2, 1.2 - level(0, u)},
        {"above the first pass", u, 1.7, 1.7 - level(0, u)},
        {"just above the first pass", u, level(0, u) + 1e-3, 1e-3},
        {"just below the pass back", u, level(1, u) - 1e-3, level(1, u) - level(0, u) - 1e-3},
        {"just above the pass back", u, level(1, u) + 1e-3, 1e-3 - (level(2, u) - level(1, u))},
        {"just below the last pass", u, level(2, u) - 1e-3, -1e-3},
        {"above all three passes", u, 2.9, 2.9 - level(2, u)},
        {"below where it passes once", w, 2.6, 2.6 - level(2, w)},
        {"above where it passes once", w, 2.95, 2.95 - level(2, w)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(offset_from_chain(attr, {row.u, row.v}, chain), row.offset, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
