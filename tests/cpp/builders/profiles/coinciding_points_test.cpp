/*
 * Checks point_coincidences against a plain comparison of all pairs. For each point the result
 * holds how many points coincide with it, itself included, and the index of another one. The
 * random inputs place points just inside and just outside the tolerance at several coordinate
 * sizes, and the slow reference decides what is right.
 */
#include "builders/profiles/coinciding_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builders/profiles/profile_points.h"

namespace vorel::builders::profiles {
namespace {

using geometry::Point3;

// Every point compared with every other, counting to `limit`.
std::vector<PointCoincidence> all_pairs(const std::vector<Point3>& points, std::size_t limit) {
    std::vector<PointCoincidence> result;
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointCoincidence found;
        // Counting includes the point itself and stops at the limit. `other` is the lowest index
        // met before that.
        for (std::size_t j = 0; j < points.size() && found.count < limit; ++j) {
            if (!coincide(points[i], points[j])) continue;
            ++found.count;
            if (j != i && !found.other) found.other = j;
        }
        result.push_back(found);
    }
    return result;
}

// Pairs of points near `base`, one moved by less than the coincidence
// distance along each axis and one by a little more, so that the pairs
// straddle the grid lines at every scale of `base`.
std::vector<Point3> straddling_pairs(const Point3& base, std::mt19937& random) {
    // The largest move, 0.57e-9 on all three axes, is about 0.987e-9 long and so stays below 1e-9.
    std::uniform_real_distribution<double> near(-0.57e-9, 0.57e-9);
    std::uniform_real_distribution<double> far(1.01e-9, 3e-9);
    std::vector<Point3> points;
    for (int i = 0; i < 40; ++i) {
        // Successive base points lie about 1.3e-8 apart near the origin, so only points made from
        // the same `p` coincide there.
        const Point3 p{base.x + i * 1e-8, base.y - i * 7e-9, base.z + i * 5e-9};
        points.push_back(p);
        points.push_back({p.x + near(random), p.y + near(random), p.z + near(random)});
        if (i % 3 == 0) points.push_back({p.x + far(random), p.y, p.z});
    }
    // Shuffling keeps partners from standing side by side, so `other` has to be found by position
    // in space.
    std::ranges::shuffle(points, random);
    return points;
}

TEST(PointCoincidences, AgreeWithComparingEveryPair) {
    struct Case {
        const char* name;
        Point3 base;
    };
    const std::vector<Case> cases{
        {"near the origin", {0, 0, 0}},
        {"on grid lines", {4e-9, -8e-9, 12e-9}},
        {"at a metre", {1000, -1000, 250}},
        {"at a kilometre", {1e6, 3e6, -2e6}},
        {"where doubles are wider than the tolerance", {1e8, -3e8, 7e8}},
        {"beyond the grid's range", {1e300, -1e300, 5e299}},
    };
    for (const auto& row : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
            std::mt19937 random(seed);
            // At 1e300 the small offsets vanish in rounding and the points are all equal, which
            // makes the counts large.
            const auto points = straddling_pairs(row.base, random);
            // There are 40 * 2 + 14 = 94 points, so the limit 3 can cut the count short and 100
            // cannot.
            for (const std::size_t limit : {std::size_t{3}, std::size_t{100}}) {
                EXPECT_EQ(point_coincidences(points, limit), all_pairs(points, limit));
            }
        }
    }
}

TEST(PointCoincidences, StopsCountingAtTheLimitAndSkipsPointsThatAreNotNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Point3> points{{1, 1, 1}, {1, 1, 1}, {nan, 0, 0}, {1, 1, 1}, {1, 1, 1 + 5e-10}, {nan, 0, 0}};
    const auto found = point_coincidences(points, 3);
    EXPECT_EQ(found, all_pairs(points, 3));
    // Points 0, 1, 3 and 4 coincide, yet the count stops at 3.
    EXPECT_EQ(found[0].count, 3U);
    // A NaN coordinate does not compare equal even to itself, so the point is not counted and has
    // no other.
    EXPECT_EQ(found[2], PointCoincidence{});
}

}  // namespace
}  // namespace vorel::builders::profiles
