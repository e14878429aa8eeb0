#include "tessellate/seam_through_hole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

constexpr double period = 2.0 * std::numbers::pi;

// Two bars, each narrower than a period along u, that together leave no
// gap along u (a period over, the second reaches past the first's start)
// but do along v; and a square beside them.
const PlaneLoop low_bar{{0.8, 0.8}, {5.5, 0.8}, {5.5, 1.6}, {0.8, 1.6}};
const PlaneLoop high_bar{{5.0, 3.1}, {7.5, 3.1}, {7.5, 3.9}, {5.0, 3.9}};
const PlaneLoop square{{1.9, 4.6}, {2.2, 4.6}, {2.2, 4.9}, {1.9, 4.9}};

Point3 lifted(Point2 p) { return {std::cos(p.x), std::sin(p.x), p.y}; }

// The images of `p` whole periods away (along v too when `period_v`).
std::vector<Point2> images_of(Point2 p, double period_v) {
    std::vector<Point2> images;
    for (int i = -3; i <= 3; ++i) {
        for (int j = -3; j <= 3; ++j) {
            if (period_v == 0.0 && j != 0) continue;
            images.push_back({p.x + period * i, p.y + period_v * j});
        }
    }
    return images;
}

// Every chart point of `samples` outside the holes has exactly one image
// in the drawn polygon (outside its holes), and a point in a hole none; no
// two sides meet but at their ends.
void expect_one_period(const SeamThroughHole& drawn, const std::vector<PlaneLoop>& holes,
                       const std::vector<Point2>& samples, double period_v) {
    for (const Point2& p : samples) {
        const auto images = images_of(p, period_v);
        const bool holed = std::ranges::any_of(holes, [&](const PlaneLoop& h) {
            return std::ranges::any_of(images, [&](const Point2& q) { return point_in_polygon(h, q); });
        });
        int inside = 0;
        for (const Point2& q : images) {
            const bool in_holes = std::ranges::any_of(drawn.holes,
                                                      [&](const PlaneLoop& h) { return point_in_polygon(h, q); });
            if (point_in_polygon(drawn.outer, q) && !in_holes) ++inside;
        }
        EXPECT_EQ(inside, holed ? 0 : 1) << p.x << ", " << p.y;
    }
    std::vector<PlaneLoop> loops{drawn.outer};
    loops.insert(loops.end(), drawn.holes.begin(), drawn.holes.end());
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
}

// Pins each hole point to its image on a cylinder of radius 1.
void pin_holes(PinnedPoints& pinned, const std::vector<PlaneLoop>& holes) {
    for (const PlaneLoop& hole : holes) {
        for (std::size_t i = 0; i < hole.size(); ++i) {
            pinned.pin(hole[i], lifted(hole[i]));
            pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
        }
    }
}

TEST(SeamThroughHole, DrawsOnePeriodThroughAHoleWhereEveryStraightSeamMeetsOne) {
    struct Row {
        std::string name;
        std::vector<PlaneLoop> holes;
    };
    const std::vector<Row> rows{
        {"two bars", {low_bar, high_bar}},
        {"two bars and a square", {high_bar, square, low_bar}},
        // The holes of a torus face between the two sides of a thin block
        // that cuts the tube off on either side (every fourth point of a
        // Boolean's face): they leave no gap either way.
        {"two ovals",
         {{{2.32, 1.57},  {2.47, 0.98},  {2.67, 0.65},  {2.86, 0.41},  {3.06, 0.21}, {3.25, 0.06}, {3.45, -0.06},
           {3.65, -0.13}, {3.85, -0.15}, {4.04, -0.13}, {4.24, -0.07}, {4.44, 0.04}, {4.63, 0.19}, {4.83, 0.38},
           {5.02, 0.62},  {5.22, 0.93},  {5.39, 1.46},  {5.23, 2.08},  {4.94, 2.38}, {4.61, 2.59}, {4.27, 2.71},
           {3.92, 2.77},  {3.57, 2.74},  {3.23, 2.64},  {2.90, 2.47},  {2.59, 2.21}, {2.34, 1.77}},
          {{0.09, 7.07},  {-0.14, 6.88}, {-0.36, 6.66}, {-0.58, 6.42}, {-0.79, 6.17}, {-1.01, 5.91}, {-1.23, 5.65},
           {-1.45, 5.37}, {-1.69, 5.08}, {-1.94, 4.74}, {-1.89, 4.16}, {-1.56, 3.84}, {-1.19, 3.56}, {-0.81, 3.30},
           {-0.42, 3.05}, {-0.03, 2.84}, {0.36, 2.68},  {0.74, 2.62},  {1.13, 2.70},  {1.52, 2.87},  {1.91, 3.09},
           {2.30, 3.34},  {2.68, 3.60},  {3.04, 3.88},  {3.37, 4.21},  {3.34, 4.79},  {3.09, 5.12},  {2.85, 5.41},
           {2.63, 5.69},  {2.41, 5.95},  {2.19, 6.21},  {1.98, 6.45},  {1.76, 6.69},  {1.54, 6.90},  {1.31, 7.09},
           {1.07, 7.24},  {0.82, 7.31},  {0.57, 7.31},  {0.33, 7.22}}}},
        // The holes of a torus face in a slab tilted off the torus's axis,
        // each plane of it cutting a cap off one side of the tube (every
        // fifth point of a Boolean's face): over half a period across both
        // ways, laid out so that no corner reaches both the side's hole and
        // the bottom's: the bottom runs through the second hole's image a
        // period down.
        {"two caps",
         {{{6.90, 7.85}, {6.67, 7.25}, {6.43, 6.79}, {6.19, 6.39}, {5.95, 6.03}, {5.70, 5.71}, {5.43, 5.45},
           {5.14, 5.27}, {4.83, 5.20}, {4.52, 5.29}, {4.23, 5.48}, {3.96, 5.76}, {3.71, 6.08}, {3.48, 6.45},
           {3.24, 6.86}, {3.00, 7.33}, {2.78, 7.97}, {3.01, 8.67}, {3.54, 9.11}, {4.17, 9.43}, {4.83, 9.58},
           {5.50, 9.44}, {6.13, 9.13}, {6.66, 8.70}, {6.92, 8.01}},
          {{0.51, 6.28}, {0.75, 6.62},  {1.01, 6.91},  {1.28, 7.12},  {1.58, 7.24}, {1.88, 7.23},
           {2.17, 7.10}, {2.45, 6.87},  {2.70, 6.58},  {2.94, 6.23},  {3.18, 5.84}, {3.42, 5.38},
           {3.64, 4.77}, {3.51, 4.02},  {3.02, 3.56},  {2.40, 3.24},  {1.73, 3.10}, {1.06, 3.23},
           {0.44, 3.54}, {-0.07, 3.99}, {-0.24, 4.73}, {-0.02, 5.35}, {0.22, 5.81}, {0.46, 6.21}}}},
        // A slanted band taller than a period along v but narrower than one
        // along u (a section that winds round a torus's tube and on): the
        // bottom runs along its upper side, the top along its image's lower
        // side a period up.
        {"a band a period tall", {{{1.0, -1.0}, {3.0, 6.5}, {3.0, 7.5}, {1.0, 0.0}}}},
        // A diamond that leaves gaps both ways, the one along v 0.1 wide,
        // narrower than the spacing of the corners tried.
        {"a narrow gap", {{{1.0, 3.05}, {2.75, -0.04}, {4.5, 3.05}, {2.75, 6.14}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PinnedPoints pinned;
        pin_holes(pinned, row.holes);
        const auto drawn = seam_through_hole(row.holes, pinned, period, period, {0.5, 0.5}, true);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_GT(signed_area(drawn->outer), 0.0);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0.0, period);
        std::vector<Point2> samples;
        for (int k = 0; k < 400; ++k) samples.push_back({coordinate(random), coordinate(random)});
        expect_one_period(*drawn, row.holes, samples, period);
        std::vector<PlaneLoop> loops{drawn->outer};
        loops.insert(loops.end(), drawn->holes.begin(), drawn->holes.end());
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

// A ball's chart between rows short of its poles: a wide bar and a small
// square above it that overlap along u by 0.05, so that no seam straight up
// clears both; the sides run through one of them.
TEST(SeamThroughHole, DrawsAPeriodBetweenRowsThroughAHoleWhereNoSeamUpIsClear) {
    const double v_low = -1.3;
    const double v_high = 1.3;
    const std::vector<PlaneLoop> holes{{{0.3, -0.6}, {6.0, -0.6}, {6.0, 0.6}, {0.3, 0.6}},
                                       {{-0.3, 0.8}, {0.35, 0.8}, {0.35, 1.0}, {-0.3, 1.0}}};
    for (const bool counter_clockwise : {true, false}) {
        SCOPED_TRACE(counter_clockwise ? "counter-clockwise" : "clockwise");
        PinnedPoints pinned;
        pin_holes(pinned, holes);
        const auto drawn = seam_through_hole_between_rows(holes, pinned, period, v_low, v_high, {0.5, 0.5},
                                                          counter_clockwise);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(signed_area(drawn->outer) > 0.0, counter_clockwise);
        // The rows bound it: no point lies beyond them.
        for (const Point2& p : drawn->outer) EXPECT_TRUE(p.y >= v_low && p.y <= v_high) << p.y;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> u(0.0, period);
        std::uniform_real_distribution<double> v(v_low + 1e-6, v_high - 1e-6);
        std::vector<Point2> samples;
        for (int k = 0; k < 400; ++k) samples.push_back({u(random), v(random)});
        SeamThroughHole counted = *drawn;
        if (!counter_clockwise) std::ranges::reverse(counted.outer);
        expect_one_period(counted, holes, samples, 0.0);
    }
    // A bar a period wide leaves no side to run through it.
    PinnedPoints pinned;
    EXPECT_FALSE(seam_through_hole_between_rows({{{0.0, 0.0}, {7.0, 0.0}, {7.0, 1.0}, {0.0, 1.0}}}, pinned, period,
                                                v_low, v_high, {0.5, 0.5}, true)
                     .has_value());
}

TEST(SeamThroughHole, RefusesAHoleAPeriodWide) {
    PinnedPoints pinned;
    const std::vector<PlaneLoop> holes{{{0.0, 0.0}, {7.0, 0.0}, {7.0, 1.0}, {0.0, 1.0}}};
    EXPECT_FALSE(seam_through_hole(holes, pinned, period, period, {0.5, 0.5}, true).has_value());
}

}  // namespace
}  // namespace vorel::tessellate
