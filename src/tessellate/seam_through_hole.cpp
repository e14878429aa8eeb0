#include "tessellate/seam_through_hole.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "tessellate/hole_images.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// No straight piece is cut into more pieces than this, whatever the step.
constexpr double most_pieces = 4096.0;
// Corners tried per direction: the first of them that gives a simple
// polygon is taken.
constexpr std::size_t corner_tries = 8;
// How closely the polygon's area must match the period's less the holes'
// (relative to the period's area).
constexpr double area_match = 1e-9;
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
// Holes tried for a side's seam, the widest along the side's direction
// first: each try checks the whole polygon.
constexpr std::size_t holes_tried = 3;

double along(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }

struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

Extent extent_of(const PlaneLoop& loop, std::size_t axis) {
    Extent extent;
    for (const Point2& p : loop) {
        extent.low = std::min(extent.low, along(p, axis));
        extent.high = std::max(extent.high, along(p, axis));
    }
    return extent;
}

// The middle of a gap that lines across `axis` leave between the holes and
// their images, where one does; the widest such gap's.
std::optional<double> gap_middle(const std::vector<PlaneLoop>& holes, std::size_t axis, double period) {
    std::vector<Extent> extents;
    for (const PlaneLoop& hole : holes) {
        if (!hole.empty()) extents.push_back(extent_of(hole, axis));
    }
    std::optional<double> middle;
    double widest = 0.0;
    for (const Extent& from : extents) {
        // Just past this hole's high end: inside no extent moved by whole
        // periods? The gap then runs on to the nearest low end beyond.
        const double at = from.high + 1e-9 * period;
        double gap = std::numeric_limits<double>::infinity();
        for (const Extent& e : extents) {
            const double from_low = at - e.low - period * std::floor((at - e.low) / period);
            if (from_low <= e.high - e.low) {
                gap = -1.0;
                break;
            }
            gap = std::min(gap, period - from_low);
        }
        if (gap > widest) {
            widest = gap;
            middle = at + gap / 2.0;
        }
    }
    return middle;
}

// The corner's coordinate of try `i` along one direction: evenly through
// the period from `start`, and last the middle of the holes' gap where they
// leave one, which may be narrower than the tries' spacing.
std::optional<double> corner_at(std::size_t i, double start, double period, std::optional<double> gap) {
    if (i < corner_tries) return start + (static_cast<double>(i) + 0.5) / static_cast<double>(corner_tries) * period;
    if (!gap) return std::nullopt;
    return *gap + period * std::ceil((start - *gap) / period);
}

// A hole split at its extreme points along `axis`: the chain from the
// lowest to the highest point that, followed by the other chain back,
// turns counter-clockwise (`first`: the right one going up v, the lower
// one going along u), and the other chain, both from the lowest point on.
struct Split {
    std::vector<std::size_t> first;
    std::vector<std::size_t> second;
};

std::optional<Split> split_of(const PlaneLoop& hole, std::size_t axis) {
    const std::size_t n = hole.size();
    if (n < 3) return std::nullopt;
    std::size_t lo = 0;
    std::size_t hi = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (along(hole[i], axis) < along(hole[lo], axis)) lo = i;
        if (along(hole[i], axis) > along(hole[hi], axis)) hi = i;
    }
    if (lo == hi) return std::nullopt;
    Split split;
    for (std::size_t i = lo;; i = (i + 1) % n) {
        split.first.push_back(i);
        if (i == hi) break;
    }
    for (std::size_t i = lo;; i = (i + n - 1) % n) {
        split.second.push_back(i);
        if (i == hi) break;
    }
    PlaneLoop round;
    for (std::size_t i : split.first) round.push_back(hole[i]);
    for (std::size_t k = split.second.size() - 1; k-- > 1;) round.push_back(hole[split.second[k]]);
    if (!(signed_area(round) > 0.0)) std::swap(split.first, split.second);
    return split;
}

// The points strictly between `from` and `to`, evenly, each piece no
// longer than a step along either direction.
std::vector<Point2> between(Point2 from, Point2 to, UvSteps steps) {
    const double n = std::ceil(std::max(std::fabs(to.x - from.x) / steps.u, std::fabs(to.y - from.y) / steps.v));
    const std::size_t count = n >= 1.0 && std::isfinite(n) ? static_cast<std::size_t>(std::min(n, most_pieces)) : 1;
    std::vector<Point2> points;
    for (std::size_t k = 1; k < count; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(count);
        points.push_back({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    return points;
}

Point2 shifted(Point2 p, double du, double dv) { return {p.x + du, p.y + dv}; }

void append(PlaneLoop& loop, const std::vector<Point2>& points, double du, double dv, bool reversed) {
    if (reversed) {
        for (std::size_t k = points.size(); k-- > 0;) loop.push_back(shifted(points[k], du, dv));
    } else {
        for (const Point2& p : points) loop.push_back(shifted(p, du, dv));
    }
}

void append_chain(PlaneLoop& loop, const PlaneLoop& hole, const std::vector<std::size_t>& chain, bool reversed) {
    if (reversed) {
        for (std::size_t k = chain.size(); k-- > 0;) loop.push_back(hole[chain[k]]);
    } else {
        for (std::size_t i : chain) loop.push_back(hole[i]);
    }
}

struct Periods {
    double u;
    double v;
};

// Whether the segment meets a side of a hole, or of an image of one up to
// two periods away either way (a ball's hole may be wider than a period),
// anywhere but at a shared end: a straight piece of the polygon's boundary
// that does leaves it no simple polygon holding every hole once.
bool meets_holes(Point2 p, Point2 q, const std::vector<PlaneLoop>& holes, Periods period) {
    for (const int i : {-2, -1, 0, 1, 2}) {
        for (const int j : {-2, -1, 0, 1, 2}) {
            const double du = period.u * static_cast<double>(i);
            const double dv = period.v * static_cast<double>(j);
            for (const PlaneLoop& hole : holes) {
                for (std::size_t k = 0; k < hole.size(); ++k) {
                    if (segments_intersect_strict(p, q, shifted(hole[k], du, dv),
                                                  shifted(hole[(k + 1) % hole.size()], du, dv))) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The straight pieces' ends of the polygon with corner `x`: from X to the
// side hole's lowest point (or X's copy above) and from its highest point
// to X's copy above; from X to the bottom hole's leftmost point (or X's
// copy a period over) and from its rightmost point to that copy.
std::array<std::array<Point2, 2>, 4> straight_pieces(Point2 x, const std::vector<PlaneLoop>& holes,
                                                     const std::optional<Split>& side, std::size_t side_hole,
                                                     const std::optional<Split>& bottom, std::size_t bottom_hole,
                                                     Periods period) {
    const Point2 x_up = shifted(x, 0.0, period.v);
    const Point2 x_right = shifted(x, period.u, 0.0);
    std::array<std::array<Point2, 2>, 4> pieces{};
    if (side) {
        pieces[0] = {x, holes[side_hole][side->first.front()]};
        pieces[1] = {holes[side_hole][side->first.back()], x_up};
    } else {
        pieces[0] = {x, x_up};
        pieces[1] = {x, x_up};
    }
    if (bottom) {
        pieces[2] = {x, holes[bottom_hole][bottom->first.front()]};
        pieces[3] = {holes[bottom_hole][bottom->first.back()], x_right};
    } else {
        pieces[2] = {x, x_right};
        pieces[3] = {x, x_right};
    }
    return pieces;
}

// The polygon with corner `x`, its side along v through hole `side_hole`
// and its bottom through `bottom_hole` (`none`: straight); none where it is
// not simple, lacks the period's area or leaves another hole outside.
std::optional<SeamThroughHole> drawn_at(Point2 x, const std::vector<PlaneLoop>& holes, std::size_t side_hole,
                                        std::size_t bottom_hole, PinnedPoints& pinned, Periods period, UvSteps steps) {
    const Point2 x_up = shifted(x, 0.0, period.v);
    const Point2 x_right = shifted(x, period.u, 0.0);
    const Point2 x_far = shifted(x, period.u, period.v);
    std::optional<Split> side;
    std::optional<Split> bottom;
    if (side_hole != none) {
        side = split_of(holes[side_hole], 1);
        if (!side) return std::nullopt;
    }
    if (bottom_hole != none) {
        bottom = split_of(holes[bottom_hole], 0);
        if (!bottom) return std::nullopt;
    }
    for (const auto& piece : straight_pieces(x, holes, side, side_hole, bottom, bottom_hole, period)) {
        if (meets_holes(piece[0], piece[1], holes, period)) return std::nullopt;
    }
    SeamThroughHole out;
    PlaneLoop& outer = out.outer;
    double cut_area = 0.0;
    // The side along v: pieces from X to the hole's lowest point and from
    // its highest point to X's copy above.
    std::vector<Point2> side_low;
    std::vector<Point2> side_high;
    PlaneLoop side_image;
    if (side) {
        const PlaneLoop& hole = holes[side_hole];
        side_low = between(x, hole[side->first.front()], steps);
        side_high = between(hole[side->first.back()], x_up, steps);
        side_image = moved_hole(hole, pinned, 0, period.u);
        cut_area += std::fabs(signed_area(hole));
    } else {
        side_low = between(x, x_up, steps);
    }
    std::vector<Point2> bottom_low;
    std::vector<Point2> bottom_high;
    PlaneLoop bottom_image;
    if (bottom) {
        const PlaneLoop& hole = holes[bottom_hole];
        bottom_low = between(x, hole[bottom->first.front()], steps);
        bottom_high = between(hole[bottom->first.back()], x_right, steps);
        bottom_image = moved_hole(hole, pinned, 1, period.v);
        cut_area += std::fabs(signed_area(hole));
    } else {
        bottom_low = between(x, x_right, steps);
    }
    // Bottom, rightwards: the hole's upper chain keeps the hole below.
    outer.push_back(x);
    append(outer, bottom_low, 0.0, 0.0, false);
    if (bottom) append_chain(outer, holes[bottom_hole], bottom->second, false);
    append(outer, bottom_high, 0.0, 0.0, false);
    // Right side, upwards: the copy a period over, along the hole's left
    // chain.
    outer.push_back(x_right);
    append(outer, side_low, period.u, 0.0, false);
    if (side) append_chain(outer, side_image, side->second, false);
    append(outer, side_high, period.u, 0.0, false);
    // Top, leftwards: the copy a period up, along the hole's lower chain.
    outer.push_back(x_far);
    append(outer, bottom_high, 0.0, period.v, true);
    if (bottom) append_chain(outer, bottom_image, bottom->first, true);
    append(outer, bottom_low, 0.0, period.v, true);
    // Left side, downwards, along the hole's right chain.
    outer.push_back(x_up);
    append(outer, side_high, 0.0, 0.0, true);
    if (side) append_chain(outer, holes[side_hole], side->first, true);
    append(outer, side_low, 0.0, 0.0, true);
    const double whole = period.u * period.v;
    if (!(std::fabs(signed_area(outer) - (whole - cut_area)) <= area_match * whole)) return std::nullopt;
    for (std::size_t k = 0; k < holes.size(); ++k) {
        if (k == side_hole || k == bottom_hole || holes[k].empty()) continue;
        bool placed = false;
        for (const int i : {0, -1, 1}) {
            for (const int j : {0, -1, 1}) {
                const double du = period.u * static_cast<double>(i);
                const double dv = period.v * static_cast<double>(j);
                const bool inside = std::ranges::all_of(holes[k], [&](const Point2& p) {
                    return point_in_polygon(outer, shifted(p, du, dv));
                });
                if (!inside || placed) continue;
                PlaneLoop moved = du == 0.0 ? holes[k] : moved_hole(holes[k], pinned, 0, du);
                if (dv != 0.0) moved = moved_hole(moved, pinned, 1, dv);
                out.holes.push_back(std::move(moved));
                placed = true;
            }
        }
        if (!placed) return std::nullopt;
    }
    std::vector<std::array<Point2, 2>> sides;
    const auto add_sides = [&](const PlaneLoop& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) sides.push_back({loop[i], loop[(i + 1) % loop.size()]});
    };
    add_sides(outer);
    for (const PlaneLoop& other : out.holes) add_sides(other);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t j = i + 1; j < sides.size(); ++j) {
            if (segments_intersect_strict(sides[i][0], sides[i][1], sides[j][0], sides[j][1])) return std::nullopt;
        }
    }
    const std::size_t m = outer.size();
    for (std::size_t i = 0; i < m; ++i) {
        const Point2 p = outer[i];
        const Point2 q = outer[(i + 1) % m];
        if (pinned.find(p) == nullptr || pinned.find(q) == nullptr) pinned.note_bridge(p, q);
    }
    return out;
}

// The polygon `drawn_at` the first corner that gives one, its side through
// `side_hole` and its bottom through `bottom_hole`: corners past the holes'
// low ends first, then before them (a straight piece from a corner past a
// hole to its low end runs back beside it, which a hole a period or more
// tall along the other direction leaves no room for), each evenly through
// the period and last at the holes' gap along a direction where they
// leave one.
std::optional<SeamThroughHole> drawn_at_some_corner(const std::vector<PlaneLoop>& holes, std::size_t side_hole,
                                                    std::size_t bottom_hole, PinnedPoints& pinned, Periods period,
                                                    UvSteps steps, std::optional<double> gap_u,
                                                    std::optional<double> gap_v) {
    double u0 = std::numeric_limits<double>::infinity();
    double v0 = std::numeric_limits<double>::infinity();
    for (const PlaneLoop& hole : holes) {
        if (hole.empty()) continue;
        u0 = std::min(u0, extent_of(hole, 0).low);
        v0 = std::min(v0, extent_of(hole, 1).low);
    }
    for (const Point2 start :
         {Point2{u0, v0}, Point2{u0 - period.u, v0}, Point2{u0, v0 - period.v}, Point2{u0 - period.u, v0 - period.v}}) {
        for (std::size_t i = 0; i <= corner_tries; ++i) {
            for (std::size_t j = 0; j <= corner_tries; ++j) {
                const auto u = corner_at(i, start.x, period.u, gap_u);
                const auto v = corner_at(j, start.y, period.v, gap_v);
                if (!u || !v) continue;
                if (auto found = drawn_at({*u, *v}, holes, side_hole, bottom_hole, pinned, period, steps)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

// The holes that a side along v may run through, the widest along u
// first; none past a hole two periods wide. On a ball's chart a hole may
// reach over more than a period where it winds round the axis at two
// heights; the polygon's checks then find whether its chains still bound
// one period.
std::optional<std::vector<std::size_t>> side_candidates(const std::vector<PlaneLoop>& holes, double period_u) {
    std::vector<std::size_t> candidates;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        if (holes[h].empty()) continue;
        if (!(extent_of(holes[h], 0).high - extent_of(holes[h], 0).low < 2.0 * period_u)) return std::nullopt;
        candidates.push_back(h);
    }
    const auto width = [&](std::size_t h) { return extent_of(holes[h], 0).high - extent_of(holes[h], 0).low; };
    std::ranges::stable_sort(candidates, [&](std::size_t a, std::size_t b) { return width(a) > width(b); });
    if (candidates.size() > holes_tried) candidates.resize(holes_tried);
    return candidates;
}

}  // namespace

std::optional<SeamThroughHole> seam_through_hole_between_rows(const std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                                                              double period_u, double v_low, double v_high,
                                                              UvSteps steps, bool counter_clockwise) {
    if (!(period_u > 0.0) || !(v_low < v_high) || !(steps.u > 0.0) || !(steps.v > 0.0)) return std::nullopt;
    const auto sides = side_candidates(holes, period_u);
    if (!sides || sides->empty()) return std::nullopt;
    double u0 = std::numeric_limits<double>::infinity();
    for (const PlaneLoop& hole : holes) {
        if (!hole.empty()) u0 = std::min(u0, extent_of(hole, 0).low);
    }
    for (const std::size_t side : *sides) {
        for (std::size_t i = 0; i < corner_tries; ++i) {
            const double fu = (static_cast<double>(i) + 0.5) / static_cast<double>(corner_tries);
            auto found = drawn_at({u0 + fu * period_u, v_low}, holes, side, none, pinned, {period_u, v_high - v_low},
                                  steps);
            if (!found) continue;
            if (!counter_clockwise) std::ranges::reverse(found->outer);
            return found;
        }
    }
    return std::nullopt;
}

std::optional<SeamThroughHole> seam_through_hole(const std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                                                 double period_u, double period_v, UvSteps steps,
                                                 bool counter_clockwise) {
    if (!(period_u > 0.0) || !(period_v > 0.0) || !(steps.u > 0.0) || !(steps.v > 0.0)) return std::nullopt;
    std::vector<std::size_t> side_holes;
    std::vector<std::size_t> bottom_holes;
    // A hole a period or more tall (a loop on a torus that winds round the
    // tube and back) still lets the bottom run along its upper chain, the
    // top along its image's lower chain a period up, where it is narrower
    // than a period along u; likewise a hole a period or more wide for the
    // side. The polygon's checks tell whether the chains leave it simple.
    for (std::size_t h = 0; h < holes.size(); ++h) {
        if (holes[h].empty()) continue;
        const bool narrow = extent_of(holes[h], 0).high - extent_of(holes[h], 0).low < period_u;
        const bool low = extent_of(holes[h], 1).high - extent_of(holes[h], 1).low < period_v;
        if (!narrow && !low) return std::nullopt;
        if (low) side_holes.push_back(h);
        if (narrow) bottom_holes.push_back(h);
    }
    if (side_holes.empty() && bottom_holes.empty()) return std::nullopt;
    // The widest holes along each direction are those a seam runs through.
    const auto keep_widest = [&](std::vector<std::size_t>& candidates, std::size_t axis) {
        const auto width = [&](std::size_t h) {
            return extent_of(holes[h], axis).high - extent_of(holes[h], axis).low;
        };
        std::ranges::stable_sort(candidates, [&](std::size_t a, std::size_t b) { return width(a) > width(b); });
        if (candidates.size() > holes_tried) candidates.resize(holes_tried);
    };
    keep_widest(side_holes, 0);
    keep_widest(bottom_holes, 1);
    const std::optional<double> gap_u = gap_middle(holes, 0, period_u);
    const std::optional<double> gap_v = gap_middle(holes, 1, period_v);
    if (gap_u) side_holes = {none};
    if (gap_v) bottom_holes = {none};
    for (const std::size_t side : side_holes) {
        for (const std::size_t bottom : bottom_holes) {
            if (side == bottom && side != none) continue;
            auto found = drawn_at_some_corner(holes, side, bottom, pinned, {period_u, period_v}, steps, gap_u, gap_v);
            if (!found) continue;
            if (!counter_clockwise) std::ranges::reverse(found->outer);
            return found;
        }
    }
    // The side's hole and the bottom's as laid out may leave no corner that
    // reaches both (two holes each more than half a period across both
    // ways, the bottom's chains beyond the side's hole from every corner
    // below it): the bottom's hole is then taken a period away along either
    // direction or both, which leaves the face as it was.
    for (const std::size_t side : side_holes) {
        for (const std::size_t bottom : bottom_holes) {
            if (side == none || bottom == none || side == bottom) continue;
            for (const int i : {-1, 0, 1}) {
                for (const int j : {-1, 0, 1}) {
                    if (i == 0 && j == 0) continue;
                    std::vector<PlaneLoop> images = holes;
                    images[bottom] = moved_hole(moved_hole(holes[bottom], pinned, 0, period_u * i), pinned, 1,
                                                period_v * j);
                    auto found = drawn_at_some_corner(images, side, bottom, pinned, {period_u, period_v}, steps, gap_u,
                                                      gap_v);
                    if (!found) continue;
                    if (!counter_clockwise) std::ranges::reverse(found->outer);
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace vorel::tessellate
