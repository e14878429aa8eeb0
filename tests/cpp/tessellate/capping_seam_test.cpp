#include "tessellate/capping_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/sphere.h"
#include "tessellate/hole_images.h"
#include "tessellate/seam_bulge.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

// The chart wraps along u with this period; the pole row is v = 2.
constexpr double period = 4.0;
constexpr double pole = 2.0;

Point3 lifted(Point2 p) {
    const double angle = 2.0 * std::numbers::pi * p.x / period;
    return {std::cos(angle), std::sin(angle), p.y};
}

// Whether two sides of the loops meet anywhere but at a shared end.
bool loops_meet(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes) {
    std::vector<std::pair<Point2, Point2>> sides;
    const auto add = [&](const PlaneLoop& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) sides.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
    };
    add(outer);
    for (const PlaneLoop& hole : holes) add(hole);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t j = i + 1; j < sides.size(); ++j) {
            if (segments_intersect_strict(sides[i].first, sides[i].second, sides[j].first, sides[j].second)) {
                return true;
            }
        }
    }
    return false;
}

// A face around the pole: its boundary `chain` runs from A = (0, 0) to its
// copy E = (4, 0) a period over, and the loop closes through the pole row
// by the bridge E, (4, 2), (0, 2), A. Every chain point is pinned to its
// surface point and every chain step is a curved chord; `holes` are loops
// of pinned points and chords too.
struct CappingFixture {
    PlaneLoop outer;
    std::vector<PlaneLoop> holes;
    PinnedPoints pinned;
};

CappingFixture capping(const std::vector<Point2>& chain, const std::vector<PlaneLoop>& holes) {
    CappingFixture f;
    f.outer.push_back(chain.back());
    f.outer.push_back({period, pole});
    f.outer.push_back({0.0, pole});
    f.outer.insert(f.outer.end(), chain.begin(), chain.end() - 1);
    for (const Point2& p : chain) f.pinned.pin(p, lifted(p));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) f.pinned.pin_chord(chain[i], chain[i + 1], true);
    f.pinned.note_bridge(chain.back(), {period, pole});
    f.pinned.note_bridge({period, pole}, {0.0, pole});
    f.pinned.note_bridge({0.0, pole}, chain.front());
    for (const PlaneLoop& hole : holes) {
        for (std::size_t i = 0; i < hole.size(); ++i) {
            f.pinned.pin(hole[i], lifted(hole[i]));
            f.pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
        }
    }
    f.holes = holes;
    return f;
}

// Whether `p`, pinned to `point`, is a point of `before` moved by whole
// periods along u and pinned to the same surface point.
bool is_period_copy(Point2 p, const Point3& point, const PlaneLoop& before) {
    return std::ranges::any_of(before, [&](const Point2& q) {
        const double turns = (p.x - q.x) / period;
        return q.y == p.y && std::fabs(turns - std::round(turns)) < 1e-12 &&
               geometry::distance(point, lifted(q)) < 1e-12;
    });
}

// Ear clipping cuts `loop` into triangles, none turned the wrong way,
// that cover `area` together.
void expect_ear_clip_covers(const PlaneLoop& loop, double area) {
    const auto triangles = ear_clip(loop);
    ASSERT_TRUE(triangles.has_value());
    double covered = 0.0;
    for (const auto& t : *triangles) {
        const double piece = signed_area(PlaneLoop{loop[t[0]], loop[t[1]], loop[t[2]]});
        EXPECT_GE(piece, 0.0);
        covered += piece;
    }
    EXPECT_NEAR(covered, area, 1e-12);
}

// Each point of `after` is a point of `before` moved by whole periods along
// u and pinned to the same surface point, or unpinned on the pole row; each
// side between two pinned points is a chord, each other side a bridge.
void expect_copies_of(const CappingFixture& f, const PlaneLoop& after, const PlaneLoop& before) {
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Point2 p = after[i];
        const Point3* point = f.pinned.find(p);
        if (point == nullptr) {
            EXPECT_EQ(p.y, pole) << i;
        } else {
            EXPECT_TRUE(is_period_copy(p, *point, before)) << i << " (" << p.x << ", " << p.y << ")";
        }
        const Point2 q = after[(i + 1) % after.size()];
        const bool chord = f.pinned.find(p) != nullptr && f.pinned.find(q) != nullptr;
        EXPECT_TRUE(chord ? f.pinned.is_chord(p, q) : f.pinned.is_bridge(p, q)) << i;
    }
}

// Rows: the chain swings back across the seam above A (as the loop of a
// ball's face cut by a block's faces does), a hole lies across the seam, or
// across its copy a period over (laid out apart from the outer loop, as the
// loops of a face are).
// The loops come out apart, and cover the same region of the surface: the
// outer loop's signed area is unchanged (moving a run by a period keeps its
// integral of v du, the seam's copies add none) and each hole is the same
// hole, moved into the outer loop.
TEST(CappingSeam, MovesTheSeamToWhereNothingCrossesIt) {
    struct Row {
        const char* name;
        std::vector<Point2> chain;
        std::vector<PlaneLoop> holes;
        bool laid_a_period_off = false;
    };
    const std::vector<Row> rows{
        {"chain swinging back past its seam",
         {{0.0, 0.0}, {0.6, 0.3}, {0.5, 0.8}, {-0.5, 1.0}, {-0.4, 1.4}, {0.8, 1.3}, {2.0, 1.0}, {3.0, 0.5}, {4.0, 0.0}},
         {}},
        {"hole across the seam",
         {{0.0, 0.0}, {1.0, 0.3}, {2.0, 0.5}, {3.0, 0.3}, {4.0, 0.0}},
         {{{-0.3, 1.6}, {-0.3, 1.8}, {0.3, 1.8}, {0.3, 1.6}}}},
        {"hole across the seam's copy a period over",
         {{0.0, 0.0}, {1.0, 0.3}, {2.0, 0.5}, {3.0, 0.3}, {4.0, 0.0}},
         {{{7.7, 1.6}, {7.7, 1.8}, {8.3, 1.8}, {8.3, 1.6}}},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f = capping(row.chain, row.holes);
        ASSERT_TRUE(row.laid_a_period_off || loops_meet(f.outer, f.holes));
        const PlaneLoop before = f.outer;
        const double area = signed_area(f.outer);
        ASSERT_TRUE(recut_capping_seam(f.outer, f.holes, f.pinned, 0, period));
        EXPECT_FALSE(loops_meet(f.outer, f.holes));
        EXPECT_NEAR(signed_area(f.outer), area, 1e-12);
        EXPECT_EQ(f.outer.size(), before.size());
        expect_copies_of(f, f.outer, before);
        ASSERT_EQ(f.holes.size(), row.holes.size());
        for (std::size_t h = 0; h < f.holes.size(); ++h) {
            EXPECT_NEAR(signed_area(f.holes[h]), signed_area(row.holes[h]), 1e-12);
            for (const Point2& p : f.holes[h]) EXPECT_TRUE(point_in_polygon(f.outer, p));
            expect_copies_of(f, f.holes[h], row.holes[h]);
        }
    }
}

TEST(CappingSeam, LeavesALoopThatNothingCrossesAsItIs) {
    CappingFixture f = capping({{0.0, 0.0}, {1.0, 0.3}, {2.0, 0.5}, {3.0, 0.3}, {4.0, 0.0}},
                               {{{1.3, 1.6}, {1.3, 1.8}, {1.7, 1.8}, {1.7, 1.6}}});
    const PlaneLoop outer = f.outer;
    const std::vector<PlaneLoop> holes = f.holes;
    EXPECT_FALSE(recut_capping_seam(f.outer, f.holes, f.pinned, 0, period));
    EXPECT_EQ(f.outer, outer);
    EXPECT_EQ(f.holes, holes);
}

// A hole through the pole: its side along the pole row from P = (x0, 2)
// to Q = (x1, 2) collapses into the pole, both ends pinned to it.
PlaneLoop pole_hole(double x0, double x1, CappingFixture& f) {
    const PlaneLoop hole{{x0, 1.5}, {x0, pole}, {x1, pole}, {x1, 1.5}};
    const Point3 top{0.0, 0.0, pole};
    f.pinned.pin(hole[0], lifted(hole[0]));
    f.pinned.pin(hole[3], lifted(hole[3]));
    f.pinned.pin(hole[1], top);
    f.pinned.pin(hole[2], top);
    f.pinned.note_collapsed(hole[1], hole[2], top);
    for (std::size_t i = 0; i < hole.size(); ++i) f.pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
    return hole;
}

// Rows: the hole's stretch lies between the capping bridge's ends, or
// across the bridge, which then moves to a chain point beside it; with a
// second hole elsewhere. The hole is spliced into the loop: one loop that
// crosses nothing, bounds the capped region less the hole (its ear-clipped
// triangles cover exactly that, each counter-clockwise), and runs along
// the pole row only over stretches that collapse into the pole.
TEST(CappingSeam, JoinsAHoleThroughTheCappedPoleIntoTheLoop) {
    struct Row {
        const char* name;
        double x0;
        double x1;
        bool second_hole = false;
    };
    const std::vector<Row> rows{
        {"stretch between the bridge's ends", 1.0, 2.0},
        {"stretch across the bridge", -0.5, 0.5},
        {"stretch across the bridge, another hole beside it", -0.5, 0.5, true},
    };
    const std::vector<Point2> chain{{0.0, 0.0}, {1.0, 0.3}, {2.0, 0.5}, {3.0, 0.3}, {4.0, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PlaneLoop second{{2.5, 1.0}, {2.5, 1.2}, {2.8, 1.2}, {2.8, 1.0}};
        CappingFixture f = capping(chain, row.second_hole ? std::vector<PlaneLoop>{second} : std::vector<PlaneLoop>{});
        f.holes.insert(f.holes.begin(), pole_hole(row.x0, row.x1, f));
        const double area = signed_area(f.outer) + signed_area(f.holes.front());
        ASSERT_TRUE(join_pole_hole(f.outer, f.holes, f.pinned, 0, period));
        ASSERT_EQ(f.holes.size(), row.second_hole ? 1U : 0U);
        EXPECT_FALSE(loops_meet(f.outer, f.holes));
        EXPECT_NEAR(signed_area(f.outer), area, 1e-12);
        expect_ear_clip_covers(f.outer, area);
        for (std::size_t i = 0; i < f.outer.size(); ++i) {
            const Point2 p = f.outer[i];
            const Point2 q = f.outer[(i + 1) % f.outer.size()];
            if (p.y != pole || q.y != pole) continue;
            const Point2 middle{(p.x + q.x) * 0.5, pole};
            EXPECT_NE(f.pinned.find_collapsed(middle), nullptr) << i;
        }
        for (const PlaneLoop& hole : f.holes) {
            EXPECT_NEAR(signed_area(hole), signed_area(second), 1e-12);
            for (const Point2& p : hole) EXPECT_TRUE(point_in_polygon(f.outer, p));
        }
    }
}

// A hole off the pole is no hole through the capped pole: nothing to join.
TEST(CappingSeam, LeavesAHoleOffTheCappedPoleApart) {
    CappingFixture f = capping({{0.0, 0.0}, {1.0, 0.3}, {2.0, 0.5}, {3.0, 0.3}, {4.0, 0.0}},
                               {{{1.3, 1.6}, {1.3, 1.8}, {1.7, 1.8}, {1.7, 1.6}}});
    const PlaneLoop outer = f.outer;
    const std::vector<PlaneLoop> holes = f.holes;
    EXPECT_FALSE(join_pole_hole(f.outer, f.holes, f.pinned, 0, period));
    EXPECT_EQ(f.outer, outer);
    EXPECT_EQ(f.holes, holes);
}

// A band between two loops has no bridge along a pole row: nothing to move.
TEST(CappingSeam, LeavesALoopWithoutAPoleBridgeAsItIs) {
    PinnedPoints pinned;
    PlaneLoop outer{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}};
    for (const Point2& p : outer) pinned.pin(p, lifted(p));
    std::vector<PlaneLoop> holes{{{-0.3, 1.0}, {-0.3, 1.2}, {0.3, 1.2}, {0.3, 1.0}}};
    const PlaneLoop kept = outer;
    EXPECT_FALSE(recut_capping_seam(outer, holes, pinned, 0, period));
    EXPECT_EQ(outer, kept);
}

// A band on the cylinder of radius 1 (u from 0 to 4 one turn, v from 0 to
// 2): the lower rim climbs to v = 1 at u = 3 and runs on past the bridge at
// u = 4 to u = 4.5 before coming down to its copy of A at (4, 0). The rims'
// bridges (4, 0)-(4, 2) and (0, 2)-(0, 0) are crossed; with a hole across
// the bridge too. After the recut nothing crosses, the loop still bounds
// the band less the bump: 8 - 1.375 in the chart, and its ear-clipped
// triangles cover exactly that, each counter-clockwise; the hole keeps its
// area and lies inside; every point is a copy of one before, pinned alike.
TEST(BandSeam, MovesTheBridgesToWhereNothingCrossesThem) {
    struct Row {
        const char* name;
        std::vector<PlaneLoop> holes;
        bool laid_a_period_off = false;
    };
    const std::vector<Row> rows{
        {"rim crossing the bridge", {}},
        {"rim and a hole crossing the bridge", {{{-0.3, 1.5}, {0.3, 1.5}, {0.3, 1.7}, {-0.3, 1.7}}}},
    };
    const std::vector<Point2> lower{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0},
                                    {3.0, 1.0}, {4.5, 1.0}, {4.5, 0.5}, {4.0, 0.0}};
    const std::vector<Point2> upper{{4.0, 2.0}, {3.0, 2.0}, {2.0, 2.0}, {1.0, 2.0}, {0.0, 2.0}};
    const double band_area = 8.0 - 1.375;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f;
        f.outer = lower;
        f.outer.insert(f.outer.end(), upper.begin(), upper.end());
        for (const auto* rim : {&lower, &upper}) {
            for (const Point2& p : *rim) f.pinned.pin(p, lifted(p));
            for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
        }
        f.pinned.note_bridge(lower.back(), upper.front());
        f.pinned.note_bridge(upper.back(), lower.front());
        for (const PlaneLoop& hole : row.holes) {
            for (std::size_t i = 0; i < hole.size(); ++i) {
                f.pinned.pin(hole[i], lifted(hole[i]));
                f.pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
            }
        }
        f.holes = row.holes;
        ASSERT_TRUE(loops_meet(f.outer, f.holes));
        ASSERT_NEAR(signed_area(f.outer), band_area, 1e-12);
        const PlaneLoop before = f.outer;
        ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, period));
        EXPECT_FALSE(loops_meet(f.outer, f.holes));
        EXPECT_NEAR(signed_area(f.outer), band_area, 1e-12);
        EXPECT_EQ(f.outer.size(), before.size());
        expect_ear_clip_covers(f.outer, band_area);
        for (std::size_t i = 0; i < f.outer.size(); ++i) {
            const Point2 p = f.outer[i];
            const Point3* point = f.pinned.find(p);
            ASSERT_NE(point, nullptr) << i;
            EXPECT_TRUE(is_period_copy(p, *point, before)) << i << " (" << p.x << ", " << p.y << ")";
            const Point2 q = f.outer[(i + 1) % f.outer.size()];
            EXPECT_TRUE(f.pinned.is_chord(p, q) || f.pinned.is_bridge(p, q)) << i;
        }
        ASSERT_EQ(f.holes.size(), row.holes.size());
        for (std::size_t h = 0; h < f.holes.size(); ++h) {
            EXPECT_NEAR(signed_area(f.holes[h]), signed_area(row.holes[h]), 1e-12);
            for (const Point2& p : f.holes[h]) EXPECT_TRUE(point_in_polygon(f.outer, p));
        }
    }
}

// A band from u = 0 to 4 between v = 0 and 2, bridged straight along v at
// both ends, and a hole laid out two periods on, across the image of the
// bridge at u = 4: a lens from (7.5, 1) to (8.5, 1), its two sides meeting
// at those points (as a drill of a bore's own radius meets the bore's
// wall). No image of the hole lies within the band's span, so it is not
// moved beside the band, and in the chart no side meets another; on the
// surface the hole lies across the seam. The bridges move to where the
// hole's image lies inside the band: no sides meet, the band keeps its area
// and the hole its shape, every point is a copy of one before by whole
// periods, pinned alike.
TEST(BandSeam, MovesTheBridgesAcrossWhichAHoleLaidAPeriodBeyondLies) {
    const std::vector<Point2> lower{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}};
    const std::vector<Point2> upper{{4.0, 2.0}, {3.0, 2.0}, {2.0, 2.0}, {1.0, 2.0}, {0.0, 2.0}};
    const PlaneLoop hole{{7.5, 1.0}, {7.8, 1.25}, {8.2, 1.25}, {8.5, 1.0}, {8.2, 0.75}, {7.8, 0.75}};
    CappingFixture f;
    f.outer = lower;
    f.outer.insert(f.outer.end(), upper.begin(), upper.end());
    for (const auto* loop : {&lower, &upper, &hole}) {
        for (const Point2& p : *loop) f.pinned.pin(p, lifted(p));
        for (std::size_t i = 0; i + 1 < loop->size(); ++i) f.pinned.pin_chord((*loop)[i], (*loop)[i + 1], true);
    }
    f.pinned.pin_chord(hole.back(), hole.front(), true);
    f.pinned.note_bridge(lower.back(), upper.front());
    f.pinned.note_bridge(upper.back(), lower.front());
    f.holes = {hole};
    ASSERT_FALSE(move_holes_beside_outer(f.outer, f.holes, f.pinned, 0, period));
    ASSERT_FALSE(loops_meet(f.outer, f.holes));
    const PlaneLoop before = f.outer;
    ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, period));
    EXPECT_FALSE(loops_meet(f.outer, f.holes));
    EXPECT_NEAR(signed_area(f.outer), 8.0, 1e-12);
    EXPECT_EQ(f.outer.size(), before.size());
    for (std::size_t i = 0; i < f.outer.size(); ++i) {
        const Point2 p = f.outer[i];
        const Point3* point = f.pinned.find(p);
        ASSERT_NE(point, nullptr) << i;
        EXPECT_TRUE(is_period_copy(p, *point, before)) << i << " (" << p.x << ", " << p.y << ")";
    }
    ASSERT_EQ(f.holes.size(), 1u);
    ASSERT_EQ(f.holes.front().size(), hole.size());
    EXPECT_NEAR(signed_area(f.holes.front()), signed_area(hole), 1e-12);
    for (const Point2& p : f.holes.front()) {
        EXPECT_TRUE(point_in_polygon(f.outer, p)) << "(" << p.x << ", " << p.y << ")";
        const Point3* point = f.pinned.find(p);
        ASSERT_NE(point, nullptr);
        EXPECT_TRUE(is_period_copy(p, *point, hole)) << "(" << p.x << ", " << p.y << ")";
    }
}

// A band from u = 0 to 4 between v = 0 and 2, bridged straight along v at
// both ends, and two holes that touch the upper rim each at one of its
// points, as the exit curves of a drill whose top line lies in the rim's
// plane touch the rim: a kite below (2, 2), and one below the bridge's
// corner (4, 2) laid across the bridge. The bridges move to where they
// cross neither hole, whatever hole point comes first (the touching one or
// another): no sides meet, the band keeps its area and the holes theirs,
// each hole's touching point is a point of the band's loop and its other
// points lie inside it.
TEST(BandSeam, MovesTheBridgesOffAHoleThatTouchesTheRimAtTheirCorner) {
    const std::vector<Point2> lower{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}};
    const std::vector<Point2> upper{{4.0, 2.0}, {3.0, 2.0}, {2.0, 2.0}, {1.0, 2.0}, {0.0, 2.0}};
    const auto kite_below = [](Point2 top) {
        return PlaneLoop{top, {top.x - 0.3, 1.5}, {top.x, 1.0}, {top.x + 0.3, 1.5}};
    };
    const PlaneLoop inside = kite_below({2.0, 2.0});
    const PlaneLoop across = kite_below({4.0, 2.0});
    const auto from = [](const PlaneLoop& hole, std::size_t first) {
        PlaneLoop turned(hole.begin() + static_cast<std::ptrdiff_t>(first), hole.end());
        turned.insert(turned.end(), hole.begin(), hole.begin() + static_cast<std::ptrdiff_t>(first));
        return turned;
    };
    for (const std::size_t first : {0u, 2u}) {
        SCOPED_TRACE(first == 0 ? "from the touching point" : "from the lowest point");
        const std::vector<PlaneLoop> holes{from(inside, first), from(across, first)};
        CappingFixture f;
        f.outer = lower;
        f.outer.insert(f.outer.end(), upper.begin(), upper.end());
        for (const auto* rim : {&lower, &upper}) {
            for (const Point2& p : *rim) f.pinned.pin(p, lifted(p));
            for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
        }
        for (const PlaneLoop& hole : holes) {
            for (std::size_t i = 0; i < hole.size(); ++i) {
                f.pinned.pin(hole[i], lifted(hole[i]));
                f.pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
            }
        }
        f.pinned.note_bridge(lower.back(), upper.front());
        f.pinned.note_bridge(upper.back(), lower.front());
        f.holes = holes;
        ASSERT_TRUE(loops_meet(f.outer, f.holes));
        const PlaneLoop before = f.outer;
        ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, period));
        EXPECT_FALSE(loops_meet(f.outer, f.holes));
        EXPECT_NEAR(signed_area(f.outer), 8.0, 1e-12);
        EXPECT_EQ(f.outer.size(), before.size());
        ASSERT_EQ(f.holes.size(), holes.size());
        for (std::size_t h = 0; h < f.holes.size(); ++h) {
            EXPECT_NEAR(signed_area(f.holes[h]), signed_area(holes[h]), 1e-12);
            for (const Point2& p : f.holes[h]) {
                const bool touching = p.y == 2.0;
                const bool on_outer = std::ranges::find(f.outer, p) != f.outer.end();
                EXPECT_EQ(on_outer, touching) << h << " (" << p.x << ", " << p.y << ")";
                if (!touching) {
                    EXPECT_TRUE(point_in_polygon(f.outer, p)) << h << " (" << p.x << ", " << p.y << ")";
                }
            }
        }
    }
}

// The loop cut at the two points where it passes `at`: the parts' signed
// areas, the part from the first pass first.
std::pair<double, double> pinched_areas(const PlaneLoop& loop, Point2 at) {
    std::vector<std::size_t> passes;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        if (loop[i] == at) passes.push_back(i);
    }
    if (passes.size() != 2) return {0.0, 0.0};
    const auto first = static_cast<std::ptrdiff_t>(passes[0]);
    const auto second = static_cast<std::ptrdiff_t>(passes[1]);
    PlaneLoop one(loop.begin() + first, loop.begin() + second);
    PlaneLoop other(loop.begin() + second, loop.end());
    other.insert(other.end(), loop.begin(), loop.begin() + first);
    return {signed_area(one), signed_area(other)};
}

// A band on the cylinder of radius 1 (u from 0 to 4 one turn) whose lower
// rim climbs to touch the upper rim at T = (4, 2) and runs on to (4.5,
// 1.8) before coming down to its copy of A at (4.5, 0), as the section of
// a slanted wall that touches a rod's rim: the bridge E-B up to the upper
// rim starts at T. No sides cross, but the loop crosses itself at T: cut
// there, the lobe beyond the bridge winds the other way. The bridges move
// to where the loop only touches itself at T, both parts winding the same
// way; the area is kept, every point is a copy of one before pinned alike,
// and no bridge leaves T.
TEST(BandSeam, MovesABridgeThatLeavesWhereTheRimsTouch) {
    const Point2 touch{4.0, 2.0};
    const std::vector<Point2> lower{{0.5, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 1.0}, touch, {4.5, 1.8}, {4.5, 0.0}};
    const std::vector<Point2> upper{touch, {3.0, 2.0}, {2.0, 2.0}, {1.0, 2.0}, {0.0, 2.0}};
    CappingFixture f;
    f.outer = lower;
    f.outer.insert(f.outer.end(), upper.begin(), upper.end());
    for (const auto* rim : {&lower, &upper}) {
        for (const Point2& p : *rim) f.pinned.pin(p, lifted(p));
        for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
    }
    f.pinned.note_bridge(lower.back(), upper.front());
    f.pinned.note_bridge(upper.back(), lower.front());
    ASSERT_FALSE(loops_meet(f.outer, f.holes));
    const double area = signed_area(f.outer);
    const auto [lobe, rest] = pinched_areas(f.outer, touch);
    ASSERT_LT(lobe * rest, 0.0);
    const PlaneLoop before = f.outer;
    ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, period));
    EXPECT_FALSE(loops_meet(f.outer, f.holes));
    EXPECT_NEAR(signed_area(f.outer), area, 1e-12);
    EXPECT_EQ(f.outer.size(), before.size());
    const auto [one, other] = pinched_areas(f.outer, touch);
    EXPECT_GT(one, 0.0);
    EXPECT_GT(other, 0.0);
    EXPECT_NEAR(one + other, area, 1e-12);
    for (std::size_t i = 0; i < f.outer.size(); ++i) {
        const Point2 p = f.outer[i];
        const Point3* point = f.pinned.find(p);
        ASSERT_NE(point, nullptr) << i;
        EXPECT_TRUE(is_period_copy(p, *point, before)) << i << " (" << p.x << ", " << p.y << ")";
        const Point2 q = f.outer[(i + 1) % f.outer.size()];
        const bool bridge = f.pinned.is_bridge(p, q) && !f.pinned.is_chord(p, q);
        EXPECT_TRUE(f.pinned.is_chord(p, q) || bridge) << i;
        if (bridge) {
            EXPECT_NE(p, touch) << i;
            EXPECT_NE(q, touch) << i;
        }
    }
}

// A band on a cylinder's wall (period 2 pi along u) as a slanted cut lays
// it out: the bridges A-B and C-E run 2.58 rad along u, and the second rim
// ends at C a rounding off the image of B, so its last side crosses the
// image of the bridge A-B there by that rounding: the chart only touches
// its image and meshes whole. Asked to, the bridges move to a straight
// seam: the chart still does not overlap its image, no two sides meet,
// the signed area is kept and every point is a copy (whole periods) of a
// point before, pinned to the same surface point.
TEST(BandSeam, StraightensSlantedBridgesWhoseChartOverlapsItsImage) {
    constexpr double turn = 2.0 * std::numbers::pi;
    const auto on_wall = [](Point2 p) { return Point3{std::cos(p.x), std::sin(p.x), p.y}; };
    const Point2 a{-5.107843063722052, 2.9380752765606557};
    const Point2 b{-2.5283866817082536, 5.545553657582525};
    const Point2 c{3.754798625471332, 5.545553657582524};
    const Point2 e{1.1753422434575338, 2.9380752765606557};
    const std::vector<Point2> upper{b,
                                    {-1.0, 5.545553657582525},
                                    {0.5, 5.545553657582525},
                                    {2.0, 5.49},
                                    {2.9663, 5.3653},
                                    {3.6953312386372237, 5.525650933991457},
                                    c};
    const std::vector<Point2>
        lower{e, {0.5582, 2.7544}, {-0.6614, 2.6638}, {-1.6673, 2.8888}, {-3.4752, 3.3798}, {-4.4798, 3.1644}, a};
    CappingFixture f;
    f.outer = upper;
    f.outer.insert(f.outer.end(), lower.begin(), lower.end());
    for (const auto* rim : {&lower, &upper}) {
        for (const Point2& p : *rim) f.pinned.pin(p, on_wall(p));
        for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
    }
    f.pinned.note_bridge(a, b);
    f.pinned.note_bridge(c, e);
    ASSERT_FALSE(overlaps_own_image(f.outer, {}, 0, turn));
    ASSERT_FALSE(loops_meet(f.outer, {}));
    const PlaneLoop before = f.outer;
    ASSERT_TRUE(unwrap_band_seam(f.outer, f.holes, f.pinned, 0, turn));
    EXPECT_FALSE(overlaps_own_image(f.outer, {}, 0, turn));
    EXPECT_FALSE(loops_meet(f.outer, {}));
    EXPECT_NEAR(signed_area(f.outer), signed_area(before), 1e-12);
    EXPECT_EQ(f.outer.size(), before.size());
    for (std::size_t i = 0; i < f.outer.size(); ++i) {
        const Point2 p = f.outer[i];
        const Point3* point = f.pinned.find(p);
        ASSERT_NE(point, nullptr) << i;
        const bool copied = std::ranges::any_of(before, [&](const Point2& q) {
            const double turns = (p.x - q.x) / turn;
            return q.y == p.y && std::fabs(turns - std::round(turns)) < 1e-12 &&
                   geometry::distance(*point, on_wall(q)) < 1e-12;
        });
        EXPECT_TRUE(copied) << i << " (" << p.x << ", " << p.y << ")";
        const Point2 q = f.outer[(i + 1) % f.outer.size()];
        EXPECT_TRUE(f.pinned.is_chord(p, q) || f.pinned.is_bridge(p, q)) << i;
    }
}

// The band on a cylinder's wall between two sections that pass 1e-8 apart
// at u = pi / 2 (a cylinder a few 1e-9 off a block's edge): the lower rim
// runs a turn from A' to A, its highest points, and the upper one back
// through its lowest point B, 1e-8 above A, and the bridges from A to the
// upper rim's start and from its end to A' run half a turn along u, across
// the upper rim. Moved to a seam along v, the bridges cross nothing, and
// no sides meet though those beside the neck pass 1e-8 apart; the loop
// keeps its area and its ear-clipped triangles cover it. With 400 points
// each, the rims have more pairs than the seams kept.
TEST(BandSeam, MovesTheBridgesOfABandWithANeckAFewTolerancesWide) {
    constexpr double turn = 2.0 * std::numbers::pi;
    constexpr double half_neck = 5e-9;
    constexpr double depth = 0.33;
    constexpr std::size_t n = 400;
    const auto on_wall = [](Point2 p) { return Point3{std::cos(p.x), std::sin(p.x), p.y}; };
    const auto lower_at = [&](double u) {
        return Point2{u, 2.0 - half_neck - depth * (1.0 - std::cos(u - 0.5 * std::numbers::pi))};
    };
    const auto upper_at = [&](double u) {
        return Point2{u, 2.0 + half_neck + depth * (1.0 - std::cos(u - 0.5 * std::numbers::pi))};
    };
    std::vector<Point2> lower;
    std::vector<Point2> upper;
    for (std::size_t k = 0; k <= n; ++k) {
        const double step = turn * static_cast<double>(k) / static_cast<double>(n);
        lower.push_back(lower_at(-1.5 * std::numbers::pi + step));
        upper.push_back(upper_at(1.5 * std::numbers::pi - step));
    }
    CappingFixture f;
    f.outer.push_back(lower.back());
    f.outer.insert(f.outer.end(), upper.begin(), upper.end());
    f.outer.insert(f.outer.end(), lower.begin(), lower.end() - 1);
    for (const auto* rim : {&lower, &upper}) {
        for (const Point2& p : *rim) f.pinned.pin(p, on_wall(p));
        for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
    }
    f.pinned.note_bridge(lower.back(), upper.front());
    f.pinned.note_bridge(upper.back(), lower.front());
    ASSERT_TRUE(loops_meet(f.outer, {}));
    const double area = signed_area(f.outer);
    ASSERT_GT(area, 0.0);
    const std::size_t size = f.outer.size();
    ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, turn));
    // No two sides that do not follow each other cross or touch, by the
    // exact signs of their ends' sides (the sides beside the neck pass
    // within the area tolerance of `loops_meet` here).
    const auto side = [](Point2 a, Point2 b, Point2 c) { return cross(b - a, c - a); };
    const PlaneLoop& o = f.outer;
    const std::size_t m = o.size();
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 2; j < m && !(i == 0 && j + 1 == m); ++j) {
            const Point2 p1 = o[i], q1 = o[(i + 1) % m], p2 = o[j], q2 = o[(j + 1) % m];
            const bool apart = side(p1, q1, p2) * side(p1, q1, q2) > 0.0 || side(p2, q2, p1) * side(p2, q2, q1) > 0.0;
            ASSERT_TRUE(apart) << i << " " << j;
        }
    }
    EXPECT_NEAR(signed_area(f.outer), area, 1e-12);
    EXPECT_EQ(f.outer.size(), size);
    expect_ear_clip_covers(f.outer, area);
}

// A band on a chart that wraps both ways (period 4 along u and along v, as
// a torus's) between two rims that wind once round each way: each rim's
// copy of its start lies (4, -4) on. The lower rim bulges past the bridge
// E-B at u = 4, which it crosses. After the recut nothing crosses, the
// chart keeps the band's area and its ear-clipped triangles cover exactly
// that, each counter-clockwise; every point is a copy of one before moved
// by whole rim shifts and pinned to the same surface point; no bridge runs
// a period across the axis.
TEST(BandSeam, MovesTheBridgesOfABandWindingBothWays) {
    constexpr double quarter = std::numbers::pi / 2.0;
    const auto on_torus = [](Point2 p) {
        const double ring = 3.0 + std::cos(quarter * p.y);
        return Point3{ring * std::cos(quarter * p.x), ring * std::sin(quarter * p.x), std::sin(quarter * p.y)};
    };
    const geometry::Vector2 shift{period, -period};
    const std::vector<Point2> lower{{0.0, 0.0},  {1.0, -1.0}, {2.0, -2.0}, {3.0, -3.0},
                                    {3.0, -2.8}, {4.5, -2.8}, {4.5, -3.8}, {4.0, -4.0}};
    const std::vector<Point2> upper{{4.0, -2.0}, {3.0, -1.0}, {2.0, 0.0}, {1.0, 1.0}, {0.0, 2.0}};
    CappingFixture f;
    f.outer = lower;
    f.outer.insert(f.outer.end(), upper.begin(), upper.end());
    for (const auto* rim : {&lower, &upper}) {
        for (const Point2& p : *rim) f.pinned.pin(p, on_torus(p));
        for (std::size_t i = 0; i + 1 < rim->size(); ++i) f.pinned.pin_chord((*rim)[i], (*rim)[i + 1], true);
    }
    f.pinned.note_bridge(lower.back(), upper.front());
    f.pinned.note_bridge(upper.back(), lower.front());
    ASSERT_TRUE(loops_meet(f.outer, {}));
    const PlaneLoop before = f.outer;
    const double band_area = signed_area(before);
    ASSERT_GT(band_area, 0.0);
    ASSERT_TRUE(recut_band_seam(f.outer, f.holes, f.pinned, 0, period));
    EXPECT_FALSE(loops_meet(f.outer, {}));
    EXPECT_NEAR(signed_area(f.outer), band_area, 1e-12);
    EXPECT_EQ(f.outer.size(), before.size());
    expect_ear_clip_covers(f.outer, band_area);
    for (std::size_t i = 0; i < f.outer.size(); ++i) {
        const Point2 p = f.outer[i];
        const Point3* point = f.pinned.find(p);
        ASSERT_NE(point, nullptr) << i;
        const bool copied = std::ranges::any_of(before, [&](const Point2& q) {
            const double turns = std::round((p.x - q.x) / period);
            const Point2 image = q + shift * turns;
            return std::fabs(image.x - p.x) < 1e-12 && std::fabs(image.y - p.y) < 1e-12 &&
                   geometry::distance(*point, on_torus(q)) < 1e-12;
        });
        EXPECT_TRUE(copied) << i << " (" << p.x << ", " << p.y << ")";
        const Point2 q = f.outer[(i + 1) % f.outer.size()];
        EXPECT_TRUE(f.pinned.is_chord(p, q) || f.pinned.is_bridge(p, q)) << i;
        if (f.pinned.is_bridge(p, q)) {
            EXPECT_LT(std::fabs(q.y - p.y), period) << i;
        }
    }
}

// The band of a cylinder's wall (radius r along x, v = x + offset) between
// a rim A..E a turn round and a section's loop B..C round it, joined by the
// bridges E to B and C to A. The section's loop closes at a vertex that its
// first and last edges' pcurves chart a little apart, and its bridge slants
// far along v. A slab line at u and its image a period over then cut the
// two bridges at points farther apart on the wall than the weld joins. Laid
// as images a period apart, the bridges are cut at one point of the wall by
// both lines; every point keeps its surface point, every side stays a chord
// or a bridge, the area stays.
TEST(BandSeam, LaysTheBridgesOfABandAsImagesAPeriodApart) {
    constexpr double turn = 2.0 * std::numbers::pi;
    struct Row {
        std::string name;
        double radius;
        double offset;
        std::vector<Point2> rim;      // A and the points after it; E is A a turn over
        double winds;                 // E minus A in turns
        std::vector<Point2> section;  // B to C
        double moved;                 // how far a point may move in the chart
    };
    const std::vector<Row> rows{
        // A pipe's bore, its rim at x = 3 and a section's loop round it at
        // x = 0.2, as the common part of a pipe tee and a sleeve lays it
        // out: the section's ends lie 1.2e-10 along u and 1.7e-10 along v
        // apart, its bridge to the rim slanting 30 to 1 along v.
        {"pipe tee and sleeve",
         0.7,
         3.0,
         {{-3.3379421942076388, 6.0}, {-1.5, 6.0}, {0.0, 6.0}, {1.5, 6.0}},
         1.0,
         {{2.8518409520379904, 3.1999999998274409},
          {1.5, 3.25},
          {0.0, 3.4},
          {-1.5, 3.3},
          {-3.0, 3.21},
          {-3.4313443550258405, 3.2000000000000002}},
         1e-9},
        // A rod's wall through a drilled torus, between its way in and the
        // plane of a half space across its way out, 30 mm up the wall: the
        // plane's arc and the fitted section chart their vertex 1.1e-9
        // along u and 2.8e-9 along v apart, more than a gap of 1e-9 across
        // the axis however far up the wall.
        {"rod through a torus and a plane",
         0.39177085793446714,
         25.719108467603753,
         {{7.7640058432297767, 21.309590196048958},
          {6.0777771607317321, 21.745192451090201},
          {4.5284579755966066, 21.312974172247724},
          {3.0139235413377832, 20.86386210412217}},
         -1.0,
         {{3.9569849185922834, 30.376856928117768},
          {5.0900148439119004, 29.886525399174754},
          {6.0739499942752557, 29.693063589807828},
          {7.295421797048359, 29.936912848694593},
          {8.3607790621640188, 30.376856930891883},
          {10.240170226856291, 30.37685693089189}},
         4e-9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto on_wall = [&](Point2 p) {
            return Point3{p.y - row.offset, row.radius * std::cos(p.x), row.radius * std::sin(p.x)};
        };
        std::vector<Point2> rim = row.rim;
        const Point2 a = rim.front();
        rim.push_back(a + geometry::Vector2{row.winds * turn, 0.0});
        const Point2 b = row.section.front();
        const Point2 c = row.section.back();
        CappingFixture f;
        f.outer = rim;
        f.outer.insert(f.outer.end(), row.section.begin(), row.section.end());
        const auto pin_chain = [&](const std::vector<Point2>& chain) {
            for (const Point2& p : chain) f.pinned.pin(p, on_wall(p));
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) f.pinned.pin_chord(chain[i], chain[i + 1], true);
        };
        pin_chain(rim);
        pin_chain(row.section);
        f.pinned.pin(rim.back(), on_wall(a));
        f.pinned.pin(b, on_wall(c));
        f.pinned.note_bridge(rim.back(), b);
        f.pinned.note_bridge(c, a);
        // Where the vertical line at u meets the bridge from p to q, on the
        // wall.
        const auto cut_at = [&](Point2 p, Point2 q, double u) {
            return on_wall({u, p.y + (u - p.x) / (q.x - p.x) * (q.y - p.y)});
        };
        // The largest distance between the points where the lines at u and
        // a turn back cut the bridge from E to B and its image from C to A.
        const auto widest_gap = [&](const PlaneLoop& loop) {
            const std::size_t n = loop.size();
            const Point2 e = loop[rim.size() - 1];
            const Point2 start = loop[rim.size()];
            const double back = row.winds * turn;
            double gap = 0.0;
            for (int k = 1; k < 8; ++k) {
                const double u = start.x + (e.x - start.x) * k / 8.0;
                gap = std::max(gap, geometry::distance(cut_at(e, start, u), cut_at(loop[n - 1], loop[0], u - back)));
            }
            return gap;
        };
        const PlaneLoop before = f.outer;
        ASSERT_GT(widest_gap(before), 1e-9);
        ASSERT_TRUE(align_band_bridges(f.outer, f.pinned, 0, turn));
        EXPECT_LT(widest_gap(f.outer), 1e-13);
        EXPECT_EQ(f.outer.size(), before.size());
        // Two points move, each by at most `moved`, between neighbours a
        // chart's extent apart at most.
        EXPECT_NEAR(signed_area(f.outer), signed_area(before), 2.0 * row.moved * 2.0 * turn);
        for (std::size_t i = 0; i < f.outer.size(); ++i) {
            const Point2 p = f.outer[i];
            const Point3* point = f.pinned.find(p);
            ASSERT_NE(point, nullptr) << i;
            EXPECT_EQ(*f.pinned.find(before[i]), *point) << i;
            EXPECT_LT(geometry::distance(p, before[i]), row.moved) << i;
            const Point2 q = f.outer[(i + 1) % f.outer.size()];
            EXPECT_NE(f.pinned.is_chord(p, q), f.pinned.is_bridge(p, q)) << i;
        }
        // Laid so, they stay.
        EXPECT_FALSE(align_band_bridges(f.outer, f.pinned, 0, turn));
    }
}

// A cap of the unit ball round its upper pole: the chain runs from
// A = (0, 1.2) to its copy a full turn over, dipping to v = `dip` at
// u = 3, and the loop closes through the pole row v = pi / 2.
CappingFixture ball_cap(double dip) {
    const double turn = 2.0 * std::numbers::pi;
    const double top = std::numbers::pi / 2.0;
    const std::vector<Point2> chain{{0.0, 1.2}, {1.5, 1.2}, {3.0, dip}, {4.5, 1.2}, {turn, 1.2}};
    const geometry::dim3::Sphere ball{geometry::dim3::Frame::xyz(), 1.0};
    CappingFixture f;
    f.outer.push_back(chain.back());
    f.outer.push_back({turn, top});
    f.outer.push_back({0.0, top});
    f.outer.insert(f.outer.end(), chain.begin(), chain.end() - 1);
    for (const Point2& p : chain) f.pinned.pin(p, ball.point_at(p.x, p.y));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) f.pinned.pin_chord(chain[i], chain[i + 1], true);
    f.pinned.note_bridge(chain.back(), {turn, top});
    f.pinned.note_bridge({turn, top}, {0.0, top});
    f.pinned.note_bridge({0.0, top}, chain.front());
    return f;
}

// A cap of a ball of radius 7.47 round its upper pole whose chain closes a
// turn (`sign` the way it winds) plus `gap` from A = (0, 0.52): its ends
// are the first and last edges' pcurve ends at one vertex, pinned to that
// vertex's one point, and the loop closes by the bridge up from E, along
// the pole row and down to A.
CappingFixture gapped_ball_cap(double sign, double gap) {
    const double turn = 2.0 * std::numbers::pi;
    const double top = std::numbers::pi / 2.0;
    const geometry::dim3::Sphere ball{geometry::dim3::Frame::xyz(), 7.47};
    const std::vector<Point2> chain{{0.0, 0.52},
                                    {sign * 1.5, 0.3},
                                    {sign * 3.0, -0.15},
                                    {sign * 4.5, 0.3},
                                    {sign * turn + gap, 0.52}};
    CappingFixture f;
    f.outer.push_back(chain.back());
    f.outer.push_back({chain.back().x, top});
    f.outer.push_back({0.0, top});
    f.outer.insert(f.outer.end(), chain.begin(), chain.end() - 1);
    for (const Point2& p : chain) f.pinned.pin(p, ball.point_at(p.x, p.y));
    f.pinned.pin(chain.back(), ball.point_at(0.0, 0.52));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) f.pinned.pin_chord(chain[i], chain[i + 1], true);
    f.pinned.note_bridge(chain.back(), f.outer[1]);
    f.pinned.note_bridge(f.outer[1], f.outer[2]);
    f.pinned.note_bridge(f.outer[2], chain.front());
    return f;
}

TEST(CappingSeam, LaysTheBridgesSidesAWholeTurnApart) {
    const double turn = 2.0 * std::numbers::pi;
    const geometry::dim3::Sphere ball{geometry::dim3::Frame::xyz(), 7.47};
    struct Row {
        std::string name;
        double sign;
        double gap;
    };
    // The gap of a drilled hole's pcurves closing on a ball, either way,
    // and a loop winding the other way round the pole.
    const std::vector<Row> rows{{"a turn and a bit", 1.0, 2.4e-10},
                                {"a bit short of a turn", 1.0, -2.4e-10},
                                {"winding back", -1.0, 2.4e-10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f = gapped_ball_cap(row.sign, row.gap);
        // The largest distance between the surface points where rows of v
        // (as the slab lines lie) cut the bridge's side up from E and its
        // side down to A.
        const auto widest_gap = [&](const PlaneLoop& loop) {
            const Point2 e = loop[0];
            const Point2 a = loop[3];
            double widest = 0.0;
            for (int k = 0; k < 8; ++k) {
                const double v = e.y + (std::numbers::pi / 2.0 - e.y) * k / 8.0;
                widest = std::max(widest, geometry::distance(ball.point_at(e.x, v), ball.point_at(a.x, v)));
            }
            return widest;
        };
        const PlaneLoop before = f.outer;
        ASSERT_GT(widest_gap(before), 1e-9);
        ASSERT_TRUE(align_capping_bridge(f.outer, f.pinned, 0, turn));
        EXPECT_LT(widest_gap(f.outer), 1e-13);
        EXPECT_EQ(f.outer[0].x, f.outer[3].x + row.sign * turn);
        EXPECT_EQ(f.outer[1].x, f.outer[0].x);
        ASSERT_EQ(f.outer.size(), before.size());
        EXPECT_NEAR(signed_area(f.outer), signed_area(before), 1e-8);
        for (std::size_t i = 0; i < f.outer.size(); ++i) {
            const Point2 p = f.outer[i];
            EXPECT_LT(geometry::distance(p, before[i]), 1e-9) << i;
            const Point3* point = f.pinned.find(p);
            if (i == 1 || i == 2) {
                EXPECT_EQ(point, nullptr) << i;
            } else {
                ASSERT_NE(point, nullptr) << i;
                EXPECT_EQ(*point, *f.pinned.find(before[i])) << i;
            }
            const Point2 q = f.outer[(i + 1) % f.outer.size()];
            EXPECT_EQ(f.pinned.is_bridge(p, q), i < 3) << i;
            EXPECT_EQ(f.pinned.is_chord(p, q), i >= 3) << i;
        }
        // The moved loop still reads as a capping, and laid so it stays.
        EXPECT_TRUE(find_capping(f.outer, f.pinned, 0, turn).has_value());
        EXPECT_FALSE(align_capping_bridge(f.outer, f.pinned, 0, turn));
    }
}

TEST(CappingSeam, LeavesABridgeItCannotLayAsImages) {
    const double turn = 2.0 * std::numbers::pi;
    const double top = std::numbers::pi / 2.0;
    const Point3 pole{0.0, 0.0, 7.47};
    struct Row {
        std::string name;
        void (*change)(CappingFixture&, Point3);
    };
    const std::vector<Row> rows{
        // A hole's section down the seam's meridian ends its stretch along
        // the pole row at the bridge's corner: that end is the curve's own.
        {"a row end is a curve's point",
         [](CappingFixture& f, Point3 at) {
             f.pinned.pin(f.outer[2], at);
             f.pinned.note_collapsed(f.outer[2], {-1.0, std::numbers::pi / 2.0}, at);
         }},
        // The chain ends on the seam but not level with its start: its end
        // is no copy of A.
        {"the chain ends off A's level",
         [](CappingFixture& f, Point3) {
             const geometry::dim3::Sphere ball{geometry::dim3::Frame::xyz(), 7.47};
             const Point2 end{f.outer[0].x, 0.6};
             f.pinned.pin(end, ball.point_at(end.x, end.y));
             f.pinned.pin_chord(f.outer.back(), end, true);
             f.pinned.note_bridge(end, f.outer[1]);
             f.outer[0] = end;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f = gapped_ball_cap(1.0, 2.4e-10);
        row.change(f, pole);
        ASSERT_TRUE(find_capping(f.outer, f.pinned, 0, turn).has_value());
        ASSERT_EQ(f.outer[1].y, top);
        const PlaneLoop before = f.outer;
        EXPECT_FALSE(align_capping_bridge(f.outer, f.pinned, 0, turn));
        EXPECT_EQ(f.outer, before);
    }
}

TEST(PoleRow, MovesACapsPoleRowOffThePoleTowardsTheLoop) {
    const double turn = 2.0 * std::numbers::pi;
    const double top = std::numbers::pi / 2.0;
    const geometry::dim3::Surface ball{geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0}};
    const GridCounts counts{64, 32};
    struct Row {
        std::string name;
        double dip;
        double lift;  // expected distance of the moved row from the pole
    };
    // The loop's own row step is a 32nd of its reach from the pole (at
    // most pi / 32 on the ball, whose rows the grid counts over pi): its
    // mesh keeps to that step's sag, and so must the fan. A loop nearer
    // than two such rows keeps the moved row halfway.
    const std::vector<Row> rows{{"a row off", 1.2, (top - 1.2) / 32.0},
                                {"reaching past the equator", -1.2, (top + 1.2) / 32.0},
                                {"close by", top - 0.01, 0.005}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f = ball_cap(row.dip);
        const PlaneLoop before = f.outer;
        const auto side = lift_pole_row(ball, f.outer, f.holes, f.pinned, turn, counts);
        ASSERT_TRUE(side.has_value());
        EXPECT_EQ(side->pole, top);
        EXPECT_NEAR(side->row, top - row.lift, 1e-15);
        EXPECT_FALSE(loops_meet(f.outer, {}));
        EXPECT_GT(signed_area(f.outer) * signed_area(before), 0.0);
        // The chain stays; the two pole points give way to the moved row,
        // a grid step (a 64th of a turn) between its points, each the
        // surface's point there, pinned, joined by curved chords, and
        // bridged to the chain's ends.
        std::vector<Point2> moved;
        for (const Point2& p : f.outer) {
            EXPECT_NE(p.y, top);
            if (p.y == side->row) moved.push_back(p);
        }
        ASSERT_EQ(moved.size(), 65u);
        EXPECT_EQ(f.outer.size(), before.size() - 2 + moved.size());
        for (std::size_t k = 0; k < moved.size(); ++k) {
            EXPECT_NEAR(moved[k].x, turn * (1.0 - static_cast<double>(k) / 64.0), 1e-12);
            ASSERT_NE(f.pinned.find(moved[k]), nullptr);
            EXPECT_EQ(*f.pinned.find(moved[k]), ball.point_at(moved[k].x, moved[k].y));
            if (k > 0) {
                EXPECT_TRUE(f.pinned.is_curved_chord(moved[k - 1], moved[k]));
            }
        }
        EXPECT_TRUE(f.pinned.is_bridge({turn, 1.2}, moved.front()));
        EXPECT_TRUE(f.pinned.is_bridge(moved.back(), {0.0, 1.2}));
    }
}

TEST(PoleRow, LeavesALoopThroughThePoleOrOffAPoleAsItIs) {
    const double turn = 2.0 * std::numbers::pi;
    const GridCounts counts{64, 32};
    struct Row {
        std::string name;
        geometry::dim3::Surface surface;
        double dip;
    };
    const std::vector<Row> rows{
        {"the loop reaches the pole", geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0},
         std::numbers::pi / 2.0},
        {"the row is no pole", geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0}, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CappingFixture f = ball_cap(row.dip);
        const PlaneLoop before = f.outer;
        EXPECT_FALSE(lift_pole_row(row.surface, f.outer, f.holes, f.pinned, turn, counts).has_value());
        EXPECT_EQ(f.outer, before);
    }
}

}  // namespace
}  // namespace vorel::tessellate
