/*
 * Compares circle_segments, which may return a chord count for an arc of a circle, with
 * sampled_segments, which counts from the trimmed curve. An empty result leaves the arc to the
 * sampling, so the sweeps compare just the arcs that got a count and require that there were some.
 * The last two tests fix arcs that must be declined and arcs that must be counted.
 */
#include "tessellate/detail/turn_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"

namespace vorel::tessellate::detail {
namespace {

using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// `delta` is a signed span and not an end: the arc runs from a to a + delta, backwards when delta
// is negative.
struct Arc {
    std::string name;
    Circle circle;
    double a = 0.0;
    double delta = 0.0;
    std::size_t per_turn = 16;
};

Circle tilted_circle(double radius) {
    return {{Frame::from_xy({0.5, -2.0, 3.0}, Vector3{1.0, 2.0, -0.5}, Vector3{-2.0, 1.0, 0.0})}, radius};
}

// A circle on a frame taken as it was read: axes skewed by `skew` and not
// of unit length.
Circle skewed_circle(double skew, double stretch) {
    // The frame's fields are filled directly and not through from_xy, so the skew and stretch stay
    // as given.
    return {{Frame{{0.0, 0.0, 0.0}, {stretch, 0.0, 0.0}, {skew, 1.0, 0.0}, {0.0, 0.0, 1.0}}}, 1.0};
}

// The fast count, where there is one, must be the sampled count.
void expect_agrees(const Arc& arc, std::size_t& fast) {
    SCOPED_TRACE(arc.name);
    const auto counted = circle_segments(arc.circle, arc.a, arc.delta, arc.per_turn);
    // Declining is allowed here, so the caller has to check `fast` to know that anything was
    // compared.
    if (!counted) return;
    ++fast;
    // The sampled side sees the rounded sum a + delta. Near a border the direct count has to allow
    // for that or decline.
    const TrimmedCurve curve{arc.circle, {{arc.a}, {arc.a + arc.delta}}};
    EXPECT_EQ(*counted, sampled_segments(curve, arc.per_turn));
}

TEST(CircleTurnCount, AgreesWithTheSamplingAtAndNearCountBorders) {
    std::vector<Arc> arcs;
    const std::vector<Circle> circles{tilted_circle(1.0), tilted_circle(1e-3), tilted_circle(250.0),
                                      skewed_circle(1e-4, 1.0), skewed_circle(0.0, 1.0 + 1e-6)};
    for (std::size_t per_turn : {16u, 64u}) {
        // The angle of one chord: 2 pi / 16 = 0.393 at 16 per turn.
        const double share = 2.0 * pi / static_cast<double>(per_turn);
        for (std::size_t c = 0; c < circles.size(); ++c) {
            for (double a : {0.0, 1.3, -7.9, 100.0}) {
                for (std::size_t k = 1; k <= per_turn + 2; ++k) {
                    const double span = static_cast<double>(k) * share;
                    // A span of exactly k shares sits where the count steps from k to k + 1. The
                    // nudges are fractions of a share, from about rounding size up to 1e-6, so
                    // they probe both sides of that step.
                    for (double nudge : {0.0, 1e-13, -1e-13, 1e-10, -1e-10, 1e-9, -1e-9, 3e-9, -3e-9, 1e-6, -1e-6}) {
                        for (double sign : {1.0, -1.0}) {
                            arcs.push_back({"circle " + std::to_string(c) + " a " + std::to_string(a) + " k " +
                                                std::to_string(k) + " nudge " + std::to_string(nudge),
                                            circles[c], a, sign * (span + nudge * share), per_turn});
                        }
                    }
                }
            }
        }
    }
    std::size_t fast = 0;
    for (const Arc& arc : arcs) expect_agrees(arc, fast);
    // Agreement means something only where the fast count was taken.
    EXPECT_GT(fast, 0u);
}

TEST(CircleTurnCount, AgreesWithTheSamplingOnRandomArcs) {
    std::mt19937_64 random(90);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::size_t fast = 0;
    for (int k = 0; k < 3000; ++k) {
        const Vector3 x{unit(random), unit(random), unit(random)};
        const Vector3 other{unit(random), unit(random), unit(random)};
        // Short or nearly parallel vectors give no steady second axis, so fewer than 3000 arcs are
        // tried.
        if (geometry::cross(x, other).length() < 0.1 || x.length() < 0.1) continue;
        // (x × other) × x is the part of `other` at right angles to x, scaled by the squared
        // length of x, so the pair handed to from_xy is already perpendicular.
        const Vector3 y = geometry::cross(geometry::cross(x, other), x);
        const Circle circle{{Frame::from_xy({unit(random), unit(random), unit(random)}, x, y)},
                            std::exp(8.0 * unit(random))};
        const double a = 10.0 * unit(random);
        // Spans reach 7, a little more than a whole turn, in both directions.
        const double delta = 7.0 * unit(random);
        const std::size_t per_turn = k % 3 == 0 ? 64 : (k % 3 == 1 ? 16 : 5);
        expect_agrees({"random " + std::to_string(k), circle, a, delta, per_turn}, fast);
    }
    EXPECT_GT(fast, 0u);
}

TEST(CircleTurnCount, LeavesTheSamplingWhereItsBoundDoesNotHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Squaring 1e200 overflows and squaring 1e-200 gives zero. Near 1e15 doubles are 0.125 apart,
    // so adding a span of 1e-3 gives the start again. A zero radius or zero span leaves no turn to
    // count.
    const std::vector<Arc> arcs{
        {"span beyond the bound's reach", tilted_circle(1.0), 0.0, 100.0},
        {"zero radius", tilted_circle(0.0), 0.0, pi},
        {"NaN radius", tilted_circle(nan), 0.0, pi},
        {"NaN start", tilted_circle(1.0), nan, pi},
        {"huge radius", tilted_circle(1e200), 0.0, pi},
        {"radius that underflows its tangent", tilted_circle(1e-200), 0.0, pi},
        {"zero span", tilted_circle(1.0), 1.0, 0.0},
        {"far from orthonormal", skewed_circle(0.5, 1.0), 0.0, pi / 3.0},
        {"start so far out that samples coincide", tilted_circle(1.0), 1e15, 1e-3},
    };
    for (const Arc& arc : arcs) {
        SCOPED_TRACE(arc.name);
        EXPECT_FALSE(circle_segments(arc.circle, arc.a, arc.delta, arc.per_turn).has_value());
    }
}

TEST(CircleTurnCount, CountsWholeHalfAndQuarterCirclesWithoutSampling) {
    const std::vector<Arc> arcs{
        {"whole, 16 per turn", tilted_circle(1.0), 0.0, 2.0 * pi, 16},
        {"whole, 64 per turn", tilted_circle(1.0), 0.0, 2.0 * pi, 64},
        {"half backwards, 16 per turn", tilted_circle(3.0), pi, -pi, 16},
        {"quarter, 16 per turn", tilted_circle(0.5), -pi / 4.0, pi / 2.0, 16},
    };
    for (const Arc& arc : arcs) {
        SCOPED_TRACE(arc.name);
        const auto counted = circle_segments(arc.circle, arc.a, arc.delta, arc.per_turn);
        // Unlike in the sweeps, an empty result is a failure here.
        ASSERT_TRUE(counted.has_value());
        const TrimmedCurve curve{arc.circle, {{arc.a}, {arc.a + arc.delta}}};
        EXPECT_EQ(*counted, sampled_segments(curve, arc.per_turn));
    }
}

}  // namespace
}  // namespace vorel::tessellate::detail
