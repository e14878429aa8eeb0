#include "tessellate/hole_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tessellate/plane_loop.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// A loop that wraps once spans a period, up to this share of it in
// roundings.
constexpr double period_slack = 1e-9;

double along(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }

Point2 moved(Point2 p, std::size_t axis, double by) {
    return axis == 0 ? Point2{p.x + by, p.y} : Point2{p.x, p.y + by};
}

// The least and greatest coordinate of the loop along `axis`.
std::array<double, 2> extent_of(const PlaneLoop& loop, std::size_t axis) {
    std::array<double, 2> extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Point2& p : loop) {
        extent[0] = std::min(extent[0], along(p, axis));
        extent[1] = std::max(extent[1], along(p, axis));
    }
    return extent;
}

}  // namespace

PlaneLoop moved_hole(const PlaneLoop& hole, PinnedPoints& pinned, std::size_t axis, double by) {
    PlaneLoop image;
    image.reserve(hole.size());
    for (const Point2& p : hole) image.push_back(moved(p, axis, by));
    for (std::size_t i = 0; i < hole.size(); ++i) {
        if (const geometry::Point3* found = pinned.find(hole[i])) {
            const geometry::Point3 point = *found;
            pinned.pin(image[i], point);
        }
        const std::size_t next = (i + 1) % hole.size();
        if (pinned.is_chord(hole[i], hole[next])) {
            pinned.pin_chord(image[i], image[next], pinned.is_curved_chord(hole[i], hole[next]));
        }
        if (pinned.is_bridge(hole[i], hole[next])) pinned.note_bridge(image[i], image[next]);
        // A stretch along a pole's row stays that pole on the image: a loop
        // that caps the pole is joined to the hole there.
        if (const geometry::Point3* pole = pinned.has_collapsed() ? pinned.collapsed_stretch(hole[i], hole[next])
                                                                  : nullptr) {
            const geometry::Point3 point = *pole;
            pinned.note_collapsed(image[i], image[next], point);
        }
    }
    return image;
}

bool move_holes_beside_outer(const PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                             std::size_t axis, double period) {
    if (!(period > 0.0) || outer.empty()) return false;
    const auto [lo, hi] = extent_of(outer, axis);
    // A loop that spans one period (a band, or a loop round a pole, up to
    // the roundings of its copied ends) covers its span; one that spans
    // more (a band whose bridges slant, or whose rims start apart) does not
    // cover it all: an image must lie inside it.
    const bool wraps = hi - lo > period * (1.0 + period_slack);
    const auto inside_outer = [&](const PlaneLoop& hole, double by) {
        return std::ranges::all_of(hole, [&](Point2 p) { return point_in_polygon(outer, moved(p, axis, by)); });
    };
    const auto reaches_into_outer = [&](const PlaneLoop& hole) {
        return std::ranges::any_of(hole, [&](Point2 p) { return point_in_polygon(outer, p); });
    };
    bool moved_any = false;
    for (PlaneLoop& hole : holes) {
        if (hole.empty()) continue;
        const auto [a, b] = extent_of(hole, axis);
        if (a >= lo && b <= hi) {
            // Within a wider span a hole may still lie wholly beyond a
            // slanting bridge, outside the loop: it moves to the image a
            // period over that lies inside the loop, where one does.
            if (!wraps || reaches_into_outer(hole)) continue;
            for (const double by : {-period, period}) {
                if (!inside_outer(hole, by)) continue;
                hole = moved_hole(hole, pinned, axis, by);
                moved_any = true;
                break;
            }
            continue;
        }
        // The image whose middle lies nearest the outer loop's middle is
        // the only one that can lie within a span of a period; within a
        // wider span it must also lie inside the loop.
        const double by = period * std::round(((lo + hi) - (a + b)) / (2.0 * period));
        if (by == 0.0 || !(a + by >= lo && b + by <= hi)) continue;
        if (wraps && !inside_outer(hole, by) && reaches_into_outer(hole)) continue;
        hole = moved_hole(hole, pinned, axis, by);
        moved_any = true;
    }
    return moved_any;
}

}  // namespace vorel::tessellate
