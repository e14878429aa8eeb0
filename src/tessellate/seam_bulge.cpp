#include "tessellate/seam_bulge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/point3.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::cross;

// Passes over the loop; each folds one bulge.
constexpr int fold_passes = 4;
// Two chart points this close (relative to their size) are one point's
// copies a period apart.
constexpr double copy_gap = 1e-9;

double along(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }

Point2 moved(Point2 p, std::size_t axis, double by) {
    return axis == 0 ? Point2{p.x + by, p.y} : Point2{p.x, p.y + by};
}

bool is_near(Point2 p, Point2 q) {
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    return std::fabs(p.x - q.x) <= copy_gap * scale && std::fabs(p.y - q.y) <= copy_gap * scale;
}

// Whether the segment runs along a line of constant `axis` coordinate: its
// ends come from different pieces, so they may differ by a rounding.
bool is_along_seam(Point2 p, Point2 q, std::size_t axis) {
    const double a = along(p, axis);
    const double b = along(q, axis);
    return std::fabs(a - b) <= copy_gap * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Whether the segments cross at a point inside both.
bool cross_properly(Point2 a, Point2 b, Point2 c, Point2 d) {
    const double o1 = cross(b - a, c - a);
    const double o2 = cross(b - a, d - a);
    const double o3 = cross(d - c, a - c);
    const double o4 = cross(d - c, b - c);
    return ((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0));
}

// Whether segment i (from point i to the next) crosses any other segment
// of the loop.
bool is_crossed(const PlaneLoop& loop, std::size_t i) {
    const std::size_t n = loop.size();
    for (std::size_t j = 0; j < n; ++j) {
        if (j == i || (j + 1) % n == i || (i + 1) % n == j) continue;
        if (cross_properly(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n])) return true;
    }
    return false;
}

bool is_simple(const PlaneLoop& loop) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
        if (is_crossed(loop, i)) return false;
    }
    return true;
}

// Folds the bulge that comes before a crossed bridge from V = loop[i] to
// T = loop[i + 1]; none when there is none.
std::optional<PlaneLoop> fold_before(const PlaneLoop& loop, PinnedPoints& pinned, std::size_t i, std::size_t axis,
                                     double period) {
    const std::size_t n = loop.size();
    const Point2 v = loop[i];
    const Point2 t = loop[(i + 1) % n];
    // The bridge's other copy, run the other way: T + dP to V + dP.
    std::optional<std::size_t> copy;
    double shift = 0.0;
    for (const double d : {period, -period}) {
        for (std::size_t k = 0; k < n && !copy; ++k) {
            if (is_near(loop[k], moved(t, axis, d)) && is_near(loop[(k + 1) % n], moved(v, axis, d))) {
                copy = k;
                shift = d;
            }
        }
        if (copy) break;
    }
    if (!copy) return std::nullopt;
    // Past the seam: on the side of V away from its copy.
    const double seam = along(v, axis);
    const auto is_past = [&](Point2 p) { return shift * (along(p, axis) - seam) < 0.0; };
    std::size_t bulge = 0;
    while (bulge + 2 < n && is_past(loop[(i + n - 1 - bulge) % n])) ++bulge;
    if (bulge == 0 || bulge + 2 >= n) return std::nullopt;
    const std::size_t c = (i + n - 1 - bulge) % n;
    // The run c, bulge..., V moved to the other copy of the bridge.
    std::vector<Point2> run;
    for (std::size_t s = 0; s <= bulge + 1; ++s) run.push_back(loop[(c + s) % n]);
    std::vector<Point2> shifted;
    for (std::size_t s = 0; s + 1 < run.size(); ++s) shifted.push_back(moved(run[s], axis, shift));
    shifted.push_back(loop[(*copy + 1) % n]);
    for (std::size_t s = 0; s + 1 < run.size(); ++s) {
        if (const geometry::Point3* found = pinned.find(run[s])) {
            const geometry::Point3 point = *found;
            pinned.pin(shifted[s], point);
        }
    }
    for (std::size_t s = 0; s + 1 < run.size(); ++s) {
        if (pinned.is_chord(run[s], run[s + 1])) {
            pinned.pin_chord(shifted[s], shifted[s + 1], pinned.is_curved_chord(run[s], run[s + 1]));
        }
    }
    pinned.note_bridge(loop[c], t);
    pinned.note_bridge(loop[*copy], shifted.front());
    // From T round to c, the shifted run put between the copy's ends.
    PlaneLoop folded;
    folded.reserve(n);
    for (std::size_t s = (i + 1) % n;; s = (s + 1) % n) {
        if (s == (*copy + 1) % n) folded.insert(folded.end(), shifted.begin(), shifted.end() - 1);
        folded.push_back(loop[s]);
        if (s == c) break;
    }
    return folded;
}

// The sides of the loops that reach into [lo, hi] along `axis`, moved by
// `by` along it.
std::vector<std::array<Point2, 2>> sides_within(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
                                                std::size_t axis, double lo, double hi, double by) {
    std::vector<std::array<Point2, 2>> sides;
    const auto add = [&](const PlaneLoop& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point2 p = loop[i];
            const Point2 q = loop[(i + 1) % loop.size()];
            if (std::max(along(p, axis), along(q, axis)) < lo || std::min(along(p, axis), along(q, axis)) > hi) {
                continue;
            }
            sides.push_back({moved(p, axis, by), moved(q, axis, by)});
        }
    };
    add(outer);
    for (const PlaneLoop& hole : holes) add(hole);
    return sides;
}

bool shares_end(const std::array<Point2, 2>& a, const std::array<Point2, 2>& b) {
    return is_near(a[0], b[0]) || is_near(a[0], b[1]) || is_near(a[1], b[0]) || is_near(a[1], b[1]);
}

bool is_near_any(Point2 p, const std::vector<std::array<Point2, 2>>& sides) {
    return std::ranges::any_of(sides, [&](const auto& side) { return is_near(p, side[0]) || is_near(p, side[1]); });
}

}  // namespace

bool overlaps_own_image(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis, double period) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const Point2& p : outer) {
        lo = std::min(lo, along(p, axis));
        hi = std::max(hi, along(p, axis));
    }
    if (!(period > 0.0) || !(lo <= hi)) return true;
    // Only the band where the polygon and its image both reach can hold an
    // overlap.
    const double slack = copy_gap * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    const auto own = sides_within(outer, holes, axis, lo + period - slack, hi + slack, 0.0);
    const auto image = sides_within(outer, holes, axis, lo - slack, hi - period + slack, period);
    for (const auto& a : own) {
        for (const auto& b : image) {
            // Sides that share an end (a point and a copy of one a period
            // over, a rounding apart) only touch there: a proper crossing
            // between them is that rounding.
            if (cross_properly(a[0], a[1], b[0], b[1]) && !shares_end(a, b)) return true;
        }
    }
    for (const auto& b : image) {
        if (is_near_any(b[0], own)) continue;
        bool inside = point_in_polygon(outer, b[0]);
        for (const PlaneLoop& hole : holes) inside = inside && !point_in_polygon(hole, b[0]);
        if (inside) return true;
    }
    return false;
}

bool fold_seam_bulges(PlaneLoop& loop, PinnedPoints& pinned, std::size_t axis, double period) {
    if (loop.size() < 4 || !(period > 0.0)) return false;
    PlaneLoop work = loop;
    bool changed = false;
    for (int pass = 0; pass < fold_passes; ++pass) {
        bool folded = false;
        // A bulge after a bridge is one before it, the loop read backwards.
        for (int way = 0; way < 2 && !folded; ++way) {
            if (way == 1) std::reverse(work.begin(), work.end());
            const std::size_t n = work.size();
            for (std::size_t i = 0; i < n && !folded; ++i) {
                const Point2 a = work[i];
                const Point2 b = work[(i + 1) % n];
                // A bridge whose end was merged with a piece's end (a
                // rounding apart) keeps the other bits in the bridge list:
                // any step along the seam that is no chord of an edge is one.
                // A bridge that slants across the seam (to a closed edge
                // turned onto its polyline) is one as noted.
                const bool is_bridge = is_along_seam(a, b, axis) ? pinned.is_bridge(a, b) || !pinned.is_chord(a, b)
                                                                 : pinned.is_bridge(a, b);
                if (!is_bridge || !is_crossed(work, i)) continue;
                if (auto done = fold_before(work, pinned, i, axis, period)) {
                    work = std::move(*done);
                    folded = true;
                }
            }
            if (way == 1) std::reverse(work.begin(), work.end());
        }
        if (!folded) break;
        changed = true;
    }
    if (!changed || !is_simple(work)) return false;
    loop = std::move(work);
    return true;
}

}  // namespace vorel::tessellate
