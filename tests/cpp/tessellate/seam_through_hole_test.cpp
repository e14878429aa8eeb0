#include "tessellate/seam_through_hole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

constexpr double period = 4.0;

// Two bars, each narrower than a period along u, that together leave no
// gap along u (a period over, the second reaches past the first's start)
// but do along v; and a square beside them.
const PlaneLoop low_bar{{0.5, 0.5}, {3.5, 0.5}, {3.5, 1.0}, {0.5, 1.0}};
const PlaneLoop high_bar{{3.2, 2.0}, {4.8, 2.0}, {4.8, 2.5}, {3.2, 2.5}};
const PlaneLoop square{{1.2, 2.9}, {1.4, 2.9}, {1.4, 3.1}, {1.2, 3.1}};

Point3 lifted(Point2 p) { return {std::cos(p.x), std::sin(p.x), p.y}; }

// Whether `p` or an image of it whole periods away lies in the hole.
bool in_hole(const PlaneLoop& hole, Point2 p) {
    for (int i = -3; i <= 3; ++i) {
        for (int j = -3; j <= 3; ++j) {
            if (point_in_polygon(hole, {p.x + period * i, p.y + period * j})) return true;
        }
    }
    return false;
}

TEST(SeamThroughHole, DrawsOnePeriodThroughAHoleWhereEveryStraightSeamMeetsOne) {
    struct Row {
        std::string name;
        std::vector<PlaneLoop> holes;
    };
    const std::vector<Row> rows{
        {"two bars", {low_bar, high_bar}},
        {"two bars and a square", {high_bar, square, low_bar}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PinnedPoints pinned;
        for (const PlaneLoop& hole : row.holes) {
            for (std::size_t i = 0; i < hole.size(); ++i) {
                pinned.pin(hole[i], lifted(hole[i]));
                pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
            }
        }
        const auto drawn = seam_through_hole(row.holes, pinned, period, period, {0.5, 0.5}, true);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_GT(signed_area(drawn->outer), 0.0);
        // Every chart point outside the holes has exactly one image in the
        // polygon (outside its holes), and a point in a hole none.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0.0, period);
        for (int s = 0; s < 400; ++s) {
            const Point2 p{coordinate(random), coordinate(random)};
            const bool holed = std::ranges::any_of(row.holes, [&](const PlaneLoop& h) { return in_hole(h, p); });
            int images = 0;
            for (int i = -3; i <= 3; ++i) {
                for (int j = -3; j <= 3; ++j) {
                    const Point2 q{p.x + period * i, p.y + period * j};
                    const bool in_holes = std::ranges::any_of(drawn->holes, [&](const PlaneLoop& h) {
                        return point_in_polygon(h, q);
                    });
                    if (point_in_polygon(drawn->outer, q) && !in_holes) ++images;
                }
            }
            EXPECT_EQ(images, holed ? 0 : 1) << p.x << ", " << p.y;
        }
        // No two sides meet but at their ends.
        std::vector<PlaneLoop> loops{drawn->outer};
        loops.insert(loops.end(), drawn->holes.begin(), drawn->holes.end());
        for (std::size_t a = 0; a < loops.size(); ++a) {
            for (std::size_t b = a; b < loops.size(); ++b) {
                for (std::size_t i = 0; i < loops[a].size(); ++i) {
                    for (std::size_t j = a == b ? i + 1 : 0; j < loops[b].size(); ++j) {
                        EXPECT_FALSE(segments_intersect_strict(loops[a][i], loops[a][(i + 1) % loops[a].size()],
                                                               loops[b][j], loops[b][(j + 1) % loops[b].size()]));
                    }
                }
            }
        }
        // Every hole point is kept, moved by whole periods, with its pin.
        for (const PlaneLoop& hole : row.holes) {
            for (const Point2& p : hole) {
                const bool kept = std::ranges::any_of(loops, [&](const PlaneLoop& loop) {
                    return std::ranges::any_of(loop, [&](const Point2& q) {
                        const Point3* pin = pinned.find(q);
                        const double du = (q.x - p.x) / period;
                        const double dv = (q.y - p.y) / period;
                        return pin != nullptr && std::fabs(du - std::round(du)) < 1e-12 &&
                               std::fabs(dv - std::round(dv)) < 1e-12 && geometry::distance(*pin, lifted(p)) < 1e-12;
                    });
                });
                EXPECT_TRUE(kept) << p.x << ", " << p.y;
            }
        }
    }
}

TEST(SeamThroughHole, RefusesAHoleAPeriodWide) {
    PinnedPoints pinned;
    const std::vector<PlaneLoop> holes{{{0.0, 0.0}, {4.5, 0.0}, {4.5, 1.0}, {0.0, 1.0}}};
    EXPECT_FALSE(seam_through_hole(holes, pinned, period, period, {0.5, 0.5}, true).has_value());
}

}  // namespace
}  // namespace vorel::tessellate
