#include "tessellate/seam_bulge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

constexpr double period = 4.0;

// Whether two segments of the loop that share no end cross or touch.
bool crosses_itself(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segments_intersect_strict(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n])) return true;
        }
    }
    return false;
}

Point3 lifted(Point2 p) { return {std::cos(p.x * 2.0 * 3.141592653589793 / period), p.y, 0.0}; }

// A band of the chart [0, 4] x [0, 2] (u wraps with period 4) bounded by
// its bottom and top and by the two copies of a seam bridge; an edge runs
// from the bottom at u = 3 up and past the seam, back down to the seam's
// foot (4, 0). Every point but the bridges' is pinned, every step along
// the edge a chord.
struct SeamFixture {
    PlaneLoop loop;
    PinnedPoints pinned;
};

SeamFixture band_with_bulge(bool bulge_after_bridge) {
    SeamFixture f;
    f.loop = {{0, 2},     {0, 0},     {1, 0}, {2, 0}, {3, 0}, {3.2, 1.0}, {3.8, 1.2},
              {4.3, 1.0}, {4.2, 0.4}, {4, 0}, {4, 2}, {3, 2}, {2, 2},     {1, 2}};
    for (std::size_t i = 0; i < f.loop.size(); ++i) f.pinned.pin(f.loop[i], lifted(f.loop[i]));
    for (std::size_t i = 4; i < 9; ++i) f.pinned.pin_chord(f.loop[i], f.loop[i + 1], true);
    f.pinned.note_bridge({0, 2}, {0, 0});
    f.pinned.note_bridge({4, 0}, {4, 2});
    // Read backwards (and mirrored, to keep it counter-clockwise), the edge
    // leaves the seam's foot past the seam before it turns back.
    if (bulge_after_bridge) {
        SeamFixture mirrored;
        for (auto it = f.loop.rbegin(); it != f.loop.rend(); ++it) mirrored.loop.push_back({4.0 - it->x, it->y});
        for (std::size_t i = 0; i < mirrored.loop.size(); ++i) {
            mirrored.pinned.pin(mirrored.loop[i], lifted(mirrored.loop[i]));
        }
        for (std::size_t i = 0; i + 1 < mirrored.loop.size(); ++i) {
            mirrored.pinned.pin_chord(mirrored.loop[i], mirrored.loop[i + 1], true);
        }
        mirrored.pinned.note_bridge({4, 2}, {4, 0});
        mirrored.pinned.note_bridge({0, 0}, {0, 2});
        return mirrored;
    }
    return f;
}

TEST(SeamBulge, FoldsAnEdgeThatSwingsPastTheSeamOntoTheOtherCopy) {
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "bulge after the bridge" : "bulge before the bridge");
        SeamFixture f = band_with_bulge(after);
        const PlaneLoop before = f.loop;
        ASSERT_TRUE(crosses_itself(before));
        ASSERT_TRUE(fold_seam_bulges(f.loop, f.pinned, 0, period));
        EXPECT_FALSE(crosses_itself(f.loop));
        // The part past the seam counted against the band's area before;
        // moved a period over it is cut out of the band: the same area.
        EXPECT_NEAR(signed_area(f.loop), signed_area(before), 1e-12);
        EXPECT_GT(signed_area(f.loop), 0.0);
        // Every point is one of the loop's points or a copy a period away,
        // pinned to the same surface point as the point it copies.
        for (const Point2 p : f.loop) {
            const Point3* pin = f.pinned.find(p);
            if (pin == nullptr) continue;
            bool found = false;
            for (const Point2 q : before) {
                for (const double shift : {-period, 0.0, period}) {
                    if (p.x == q.x + shift && p.y == q.y) {
                        found = true;
                        EXPECT_EQ(*pin, lifted(q));
                    }
                }
            }
            EXPECT_TRUE(found) << p.x << " " << p.y;
        }
        // No point is left past the seam of the side it came from.
        for (const Point2 p : f.loop) EXPECT_TRUE(p.x > -1.0 && p.x < 5.0);
    }
}

// The seam's foot as the edge ends it lies a rounding off the bridge's own
// copy of it: the step along the seam is still taken for the bridge.
TEST(SeamBulge, FoldsWhereTheBridgeEndIsARoundingOff) {
    SeamFixture f = band_with_bulge(false);
    f.loop[9] = {std::nextafter(4.0, 5.0), 0.0};
    f.pinned.pin(f.loop[9], lifted(f.loop[9]));
    f.pinned.pin_chord(f.loop[8], f.loop[9], true);
    const PlaneLoop before = f.loop;
    ASSERT_TRUE(fold_seam_bulges(f.loop, f.pinned, 0, period));
    EXPECT_FALSE(crosses_itself(f.loop));
    EXPECT_NEAR(signed_area(f.loop), signed_area(before), 1e-12);
}

TEST(SeamBulge, LeavesALoopThatKeepsToItsBandAlone) {
    PlaneLoop loop{{0, 2}, {0, 0}, {2, 0}, {4, 0}, {4, 2}, {2, 2}};
    PinnedPoints pinned;
    pinned.note_bridge({0, 2}, {0, 0});
    pinned.note_bridge({4, 0}, {4, 2});
    const PlaneLoop before = loop;
    EXPECT_FALSE(fold_seam_bulges(loop, pinned, 0, period));
    EXPECT_EQ(loop, before);
}

// Charts of a band wider than its period 4 along u. The ring whose bottom
// loop swings past its seam under the start of its next edge covers each
// point of the band once; a plain rectangle 5 wide covers [0, 1] twice, and
// a hole whose image falls inside the outer loop overlaps it too.
TEST(SeamBulge, TellsWhetherAWideChartOverlapsItsImage) {
    struct Row {
        const char* name;
        PlaneLoop outer;
        std::vector<PlaneLoop> holes;
        bool overlaps;
    };
    const std::vector<Row> rows{
        {"ring swinging past its seam below its start",
         {{0.0, 1.0}, {2.0, 0.5}, {3.0, 0.0}, {4.5, 0.0}, {4.0, 1.0}, {4.0, 2.0}, {0.0, 2.0}},
         {},
         false},
        {"rectangle wider than a period", {{0.0, 0.0}, {5.0, 0.0}, {5.0, 2.0}, {0.0, 2.0}}, {}, true},
        {"ring whose swing crosses its own start",
         {{0.0, 1.0}, {2.0, 0.5}, {3.0, 0.0}, {4.5, 1.2}, {4.0, 1.0}, {4.0, 2.0}, {0.0, 2.0}},
         {},
         true},
        // The bridge's copy a period over ends a rounding left of the
        // loop's first point, which the loop's last side reaches from the
        // left: they touch there, nothing more.
        {"ring swinging past its seam, bridge copy a rounding off its start",
         {{0.5, 0.0},
          {0.5, 2.0},
          {std::nextafter(-3.5, -4.0), 2.0},
          {std::nextafter(-3.5, -4.0), 0.0},
          {-3.8, -0.5},
          {-3.9, -1.0},
          {-2.0, -1.2},
          {-0.5, -0.3},
          {-0.2, 0.02}},
         {},
         false},
        {"hole whose image lies inside",
         {{0.0, 0.0}, {4.6, 0.0}, {4.6, 3.0}, {0.0, 3.0}},
         {{{4.2, 1.0}, {4.2, 2.0}, {4.4, 2.0}, {4.4, 1.0}}},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(overlaps_own_image(row.outer, row.holes, 0, period), row.overlaps);
    }
}

}  // namespace
}  // namespace vorel::tessellate
