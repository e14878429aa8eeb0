#include "tessellate/capping_seam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "tessellate/hole_images.h"
#include "tessellate/seam_bulge.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// Two chart coordinates this close (relative to their size) are one.
constexpr double same_gap = 1e-9;
// New seams tried, nearest the pole row first; each try checks the whole
// polygon, so a loop that no seam clears costs a bounded amount.
constexpr std::size_t seams_tried = 8;
// Holes are laid out at most this many periods from the outer loop.
constexpr int images_checked = 2;
// A pole row moved off the pole by less than this (relative to the pole's
// coordinate) is left on it: the loop passes through the pole.
constexpr double least_lift = 1e-9;
// No moved pole row is cut into more pieces than this.
constexpr double most_row_pieces = 4096.0;
// Images of a seam, whole periods either way, checked against the loops:
// a chart laid out from one loop spans less than two periods.
constexpr int image_reach = 2;
// Band seams kept, the least slanted, of which the first few that cross
// nothing are tried.
constexpr std::size_t kept_seams = 65536;

double along(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }
double across(Point2 p, std::size_t axis) { return axis == 0 ? p.y : p.x; }
double along_of(geometry::Vector2 v, std::size_t axis) { return axis == 0 ? v.x : v.y; }
double across_of(geometry::Vector2 v, std::size_t axis) { return axis == 0 ? v.y : v.x; }

Point2 moved(Point2 p, std::size_t axis, double by) {
    return axis == 0 ? Point2{p.x + by, p.y} : Point2{p.x, p.y + by};
}

// The point at `along` and `across` coordinates.
Point2 at(std::size_t axis, double a, double b) { return axis == 0 ? Point2{a, b} : Point2{b, a}; }

bool is_same(double a, double b) { return std::fabs(a - b) <= same_gap * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Whether a point of a pole row's bridge belongs to no loop: it is pinned to
// no point, or only as the end of another loop's stretch through that pole
// (a hole whose section runs down the seam's meridian to the pole ends its
// stretch along the row at the bridge's corner, the same chart point).
bool is_unpinned_row_point(Point2 p, const PinnedPoints& pinned) {
    return pinned.find(p) == nullptr || pinned.find_collapsed(p) != nullptr;
}

}  // namespace

std::optional<Capping> find_capping(const PlaneLoop& loop, const PinnedPoints& pinned, std::size_t axis,
                                    double period) {
    const std::size_t n = loop.size();
    if (n < 6) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 e = loop[i];
        const Point2 b = loop[(i + 1) % n];
        const Point2 c = loop[(i + 2) % n];
        const Point2 a = loop[(i + 3) % n];
        const double shift = along(b, axis) - along(c, axis);
        if (!is_same(std::fabs(shift), period) || !is_same(across(b, axis), across(c, axis))) continue;
        if (!is_same(along(e, axis), along(b, axis)) || !is_same(along(a, axis), along(c, axis))) continue;
        if (!is_unpinned_row_point(b, pinned) || !is_unpinned_row_point(c, pinned) || !pinned.is_bridge(b, c)) {
            continue;
        }
        if (pinned.find(e) == nullptr || pinned.find(a) == nullptr) continue;
        return Capping{i, shift, across(b, axis)};
    }
    return std::nullopt;
}

namespace {

// The sides of the loops.
std::vector<std::array<Point2, 2>> sides_of(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes) {
    std::vector<std::array<Point2, 2>> sides;
    const auto add = [&](const PlaneLoop& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) sides.push_back({loop[i], loop[(i + 1) % loop.size()]});
    };
    add(outer);
    for (const PlaneLoop& hole : holes) add(hole);
    return sides;
}

// The sides of the chain from A to E and of the holes: what a new seam
// must not meet.
std::vector<std::array<Point2, 2>> boundary_sides(const std::vector<Point2>& chain,
                                                  const std::vector<PlaneLoop>& holes) {
    auto sides = sides_of({}, holes);
    for (std::size_t j = 0; j + 1 < chain.size(); ++j) sides.push_back({chain[j], chain[j + 1]});
    return sides;
}

// Whether the segment, or one of its images whole periods away, meets a
// side anywhere but at a shared end.
bool meets_any(Point2 p, Point2 q, const std::vector<std::array<Point2, 2>>& sides, std::size_t axis, double period) {
    for (int k = -image_reach; k <= image_reach; ++k) {
        const double by = period * static_cast<double>(k);
        const Point2 pk = moved(p, axis, by);
        const Point2 qk = moved(q, axis, by);
        for (const auto& side : sides) {
            if (segments_intersect_strict(pk, qk, side[0], side[1])) return true;
        }
    }
    return false;
}

// Whether two sides of the loops meet anywhere but at a shared end; with
// `by_length`, within a length of 1e-9 (see
// `segments_intersect_within_length`).
bool loops_meet(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, bool by_length) {
    const auto sides = sides_of(outer, holes);
    const auto meet = by_length ? segments_intersect_within_length : segments_intersect_strict;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t j = i + 1; j < sides.size(); ++j) {
            if (meet(sides[i][0], sides[i][1], sides[j][0], sides[j][1])) return true;
        }
    }
    return false;
}

// Whether one of the bridge's three sides meets a side of the loops, each
// hole taken at its images up to `images_checked` periods off: a hole laid
// out a period away from the outer loop still lies across the seam.
bool is_bridge_crossed(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, const Capping& capping,
                       std::size_t axis, double period) {
    const std::size_t n = outer.size();
    auto sides = sides_of(outer, {});
    for (const PlaneLoop& hole : holes) {
        for (int k = -images_checked; k <= images_checked; ++k) {
            const double by = static_cast<double>(k) * period;
            for (std::size_t i = 0; i < hole.size(); ++i) {
                sides.push_back({moved(hole[i], axis, by), moved(hole[(i + 1) % hole.size()], axis, by)});
            }
        }
    }
    for (std::size_t s = 0; s < 3; ++s) {
        const Point2 p = outer[(capping.last + s) % n];
        const Point2 q = outer[(capping.last + s + 1) % n];
        for (const auto& side : sides) {
            if (segments_intersect_strict(p, q, side[0], side[1])) return true;
        }
    }
    return false;
}

// Copies the pinned surface point of `from` to `to`.
void pin_copy(PinnedPoints& pinned, Point2 from, Point2 to) {
    if (const geometry::Point3* found = pinned.find(from)) {
        const geometry::Point3 point = *found;
        pinned.pin(to, point);
    }
}

// Copies the chord or bridge `a`-`b` to `c`-`d`.
void segment_copy(PinnedPoints& pinned, Point2 a, Point2 b, Point2 c, Point2 d) {
    if (pinned.is_chord(a, b)) pinned.pin_chord(c, d, pinned.is_curved_chord(a, b));
    if (pinned.is_bridge(a, b)) pinned.note_bridge(c, d);
}

// The loop's chain from A round to E.
std::vector<Point2> capping_chain(const PlaneLoop& outer, const Capping& capping) {
    const std::size_t n = outer.size();
    std::vector<Point2> chain;
    chain.reserve(n - 2);
    for (std::size_t j = 0; j + 2 < n; ++j) chain.push_back(outer[(capping.last + 3 + j) % n]);
    return chain;
}

// The chain's pinned inner points where a seam may start, the shortest way
// to the pole row first. Ties keep the chain's order, so the choice does
// not depend on the sort.
std::vector<std::size_t> capping_seams(const std::vector<Point2>& chain, const Capping& capping,
                                       const PinnedPoints& pinned, std::size_t axis) {
    std::vector<std::size_t> seams;
    for (std::size_t k = 1; k + 1 < chain.size(); ++k) {
        if (pinned.find(chain[k]) != nullptr) seams.push_back(k);
    }
    std::ranges::sort(seams, [&](std::size_t a, std::size_t b) {
        const double da = std::fabs(across(chain[a], axis) - capping.pole);
        const double db = std::fabs(across(chain[b], axis) - capping.pole);
        return da < db || (da == db && a < b);
    });
    return seams;
}

// The loop closed through the pole at chain point k instead of A: the chain
// from k to E, then from A's successor to k a period over, then the bridge.
PlaneLoop recut_at(const std::vector<Point2>& chain, std::size_t k, const Capping& capping, PinnedPoints& pinned,
                   std::size_t axis) {
    const std::size_t m = chain.size();
    PlaneLoop loop(chain.begin() + static_cast<std::ptrdiff_t>(k), chain.end());
    Point2 previous = chain[m - 1];
    for (std::size_t j = 1; j <= k; ++j) {
        const Point2 copy = moved(chain[j], axis, capping.shift);
        pin_copy(pinned, chain[j], copy);
        segment_copy(pinned, chain[j - 1], chain[j], previous, copy);
        loop.push_back(copy);
        previous = copy;
    }
    const Point2 top_copy = at(axis, along(previous, axis), capping.pole);
    const Point2 top = at(axis, along(chain[k], axis), capping.pole);
    pinned.note_bridge(previous, top_copy);
    pinned.note_bridge(top_copy, top);
    pinned.note_bridge(top, chain[k]);
    loop.push_back(top_copy);
    loop.push_back(top);
    return loop;
}

// Whether `p`, or one of its images whole periods along `axis`, is a point
// of `loop` up to roundings.
bool is_loop_point_image(Point2 p, const PlaneLoop& loop, std::size_t axis, double period) {
    return std::ranges::any_of(loop, [&](Point2 q) {
        for (int k = -images_checked; k <= images_checked; ++k) {
            const Point2 image = moved(p, axis, period * static_cast<double>(k));
            if (is_same(image.x, q.x) && is_same(image.y, q.y)) return true;
        }
        return false;
    });
}

// The point of the hole that tells on which side of `outer` it lies: its
// first, unless an image of that is a point of `outer` (a hole that touches
// the outer loop at a vertex of both, as a drilled hole's exit curve that
// meets a rim at the one point where the rim's plane is tangent to the
// hole), which lies on both loops; then the hole's point farthest from it.
Point2 side_point(const PlaneLoop& outer, const PlaneLoop& hole, std::size_t axis, double period) {
    const Point2 first = hole.front();
    if (!is_loop_point_image(first, outer, axis, period)) return first;
    return *std::ranges::max_element(hole, {}, [&](Point2 p) { return distance_squared(p, first); });
}

// The hole moved by whole periods to lie inside `outer`; none when no image
// does.
std::optional<PlaneLoop> hole_inside(const PlaneLoop& outer, const PlaneLoop& hole, PinnedPoints& pinned,
                                     std::size_t axis, double period) {
    if (hole.empty()) return hole;
    const Point2 tested = side_point(outer, hole, axis, period);
    for (const int k : {0, 1, -1, 2, -2}) {
        const double by = period * static_cast<double>(k);
        if (!point_in_polygon(outer, moved(tested, axis, by))) continue;
        if (k == 0) return hole;
        return moved_hole(hole, pinned, axis, by);
    }
    return std::nullopt;
}

// Where a band's loop joins its two rims: the first rim runs from A to its
// copy E a period over, a bridge leads to B on the other rim, which runs
// back to its copy C a period the other way, and a bridge leads down to A.
// On a chart that wraps both ways, rims that wind round both ways (as a
// section winding once round a torus's axis and once round its tube) end
// a period across the axis as well.
struct Band {
    std::vector<Point2> first;   // A to E
    std::vector<Point2> second;  // B to C
    geometry::Vector2 shift;     // E minus A: +-period along the axis
};

std::optional<Band> find_band(const PlaneLoop& loop, const PinnedPoints& pinned, std::size_t axis, double period) {
    const std::size_t n = loop.size();
    std::vector<std::size_t> bridges;
    for (std::size_t i = 0; i < n; ++i) {
        if (pinned.is_bridge(loop[i], loop[(i + 1) % n])) bridges.push_back(i);
    }
    if (bridges.size() != 2) return std::nullopt;
    const auto run = [&](std::size_t from, std::size_t to) {
        std::vector<Point2> points;
        for (std::size_t i = (from + 1) % n;; i = (i + 1) % n) {
            points.push_back(loop[i]);
            if (i == to) break;
        }
        return points;
    };
    Band band{run(bridges[1], bridges[0]), run(bridges[0], bridges[1]), {}};
    if (band.first.size() < 3 || band.second.size() < 2) return std::nullopt;
    band.shift = band.first.back() - band.first.front();
    // The rims' ends are compared where they lie, relative to their
    // coordinates, not by their differences: each end is one vertex charted
    // by two edges' pcurves, apart by their fits at that place in the chart
    // (2.8e-9 along v where a plane's arc meets a fitted section 30 mm up a
    // rod's wall). Rims that end where they start across the axis end there
    // exactly.
    if (is_same(across(band.first.back(), axis), across(band.first.front(), axis)))
        band.shift = axis == 0 ? geometry::Vector2{band.shift.x, 0.0} : geometry::Vector2{0.0, band.shift.y};
    const Point2 second_end = band.second.back() + band.shift;
    if (!is_same(std::fabs(along_of(band.shift, axis)), period) || !is_same(band.second.front().x, second_end.x) ||
        !is_same(band.second.front().y, second_end.y)) {
        return std::nullopt;
    }
    return band;
}

// A bridge from the second rim's point `top` (an image `by` along the axis)
// down to the first rim's point `bottom`.
struct BandSeam {
    std::size_t bottom = 0;
    std::size_t top = 0;
    geometry::Vector2 by;
    double slant = 0.0;  // how far the bridge runs along the axis
};

// Seams from each inner point of the first rim to the nearest image of
// each second rim point, the least slanted first: at most `kept_seams` of
// them, since only the first few that cross nothing are tried, and rims of
// thousands of points (a face whose edges the mesher refined) make millions
// of pairs. Not only the straightest seam from each point: where holes leave
// no straight way up between the rims (their extents along the axis
// together span a period), a way through a gap that slants across the face
// may still cross nothing.
std::vector<BandSeam> band_seams(const Band& band, std::size_t axis) {
    const auto before = [](const BandSeam& a, const BandSeam& b) {
        return a.slant < b.slant ||
               (a.slant == b.slant && (a.bottom < b.bottom || (a.bottom == b.bottom && a.top < b.top)));
    };
    // The least slanted seams so far as a heap whose top is the most
    // slanted of them.
    std::vector<BandSeam> seams;
    for (std::size_t k = 1; k + 1 < band.first.size(); ++k) {
        for (std::size_t j = 0; j + 1 < band.second.size(); ++j) {
            BandSeam best{k, j, {}, std::numeric_limits<double>::infinity()};
            for (int turns = -image_reach; turns <= image_reach; ++turns) {
                const geometry::Vector2 by = band.shift * static_cast<double>(turns);
                const double slant = std::fabs(along(band.second[j] + by, axis) - along(band.first[k], axis));
                if (slant < best.slant) best = {k, j, by, slant};
            }
            if (seams.size() == kept_seams) {
                if (!before(best, seams.front())) continue;
                std::ranges::pop_heap(seams, before);
                seams.back() = best;
            } else {
                seams.push_back(best);
            }
            std::ranges::push_heap(seams, before);
        }
    }
    std::ranges::sort_heap(seams, before);
    return seams;
}

// Appends `points[from..to]` moved by `by`, copying their pins and the
// chords between them (the side onto the first one is the caller's).
void append_moved(PlaneLoop& loop, const std::vector<Point2>& points, std::size_t from, std::size_t to,
                  geometry::Vector2 by, PinnedPoints& pinned) {
    for (std::size_t j = from; j <= to; ++j) {
        const Point2 copy = points[j] + by;
        if (by.x != 0.0 || by.y != 0.0) {
            pin_copy(pinned, points[j], copy);
            if (j > from) segment_copy(pinned, points[j - 1], points[j], loop.back(), copy);
        }
        loop.push_back(copy);
    }
}

// The band's loop joined by the seam instead: the first rim from the seam's
// bottom point round to its copy, the bridge up, the second rim from the
// top point's copy round to the top point, the bridge down.
PlaneLoop recut_band_at(const Band& band, const BandSeam& seam, PinnedPoints& pinned) {
    const std::size_t m1 = band.first.size();
    const std::size_t m2 = band.second.size();
    PlaneLoop loop;
    loop.reserve(m1 + m2);
    append_moved(loop, band.first, seam.bottom, m1 - 1, {}, pinned);
    const std::size_t rim_end = loop.size();
    append_moved(loop, band.first, 1, seam.bottom, band.shift, pinned);
    segment_copy(pinned, band.first[0], band.first[1], loop[rim_end - 1], loop[rim_end]);
    const Point2 up_from = loop.back();
    append_moved(loop, band.second, seam.top, m2 - 1, seam.by + band.shift, pinned);
    pinned.note_bridge(up_from, band.second[seam.top] + (seam.by + band.shift));
    if (seam.top > 0) {
        const std::size_t turn = loop.size();
        append_moved(loop, band.second, 1, seam.top, seam.by, pinned);
        segment_copy(pinned, band.second[0], band.second[1], loop[turn - 1], loop[turn]);
    }
    pinned.note_bridge(loop.back(), band.first[seam.bottom]);
    return loop;
}

// Whether the point is one of `points` or of their images `shift` either
// way, up to roundings: where the rims touch (a section that reaches the
// other rim at one point), each holds a copy of that point.
bool is_on_points(Point2 p, const std::vector<Point2>& points, geometry::Vector2 shift) {
    return std::ranges::any_of(points, [&](Point2 q) {
        for (const double k : {-1.0, 0.0, 1.0}) {
            const Point2 image = q + shift * k;
            if (is_same(p.x, image.x) && is_same(p.y, image.y)) return true;
        }
        return false;
    });
}

// Whether one of the band's bridges meets a side of the loops, each hole
// taken at its images up to `images_checked` periods off, or leaves a
// point where the rims touch: the loop passes there twice, and a bridge
// drawn from it may lead the loop across the other rim's copy of the point
// (the section then bulges past the bridge, laid on its wrong side). A
// hole wider along the axis than the band's rims reach past the bridges on
// either side has no image within the band's span, so it stays where it
// was laid, a period beyond the bridges, while an image of it lies across
// one.
bool is_band_bridge_crossed(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, const PinnedPoints& pinned,
                            const Band& band, std::size_t axis, double period) {
    const auto sides = sides_of(outer, holes);
    auto met = sides;
    for (const PlaneLoop& hole : holes) {
        for (int k = -images_checked; k <= images_checked; ++k) {
            if (k == 0) continue;
            const double by = static_cast<double>(k) * period;
            for (std::size_t i = 0; i < hole.size(); ++i) {
                met.push_back({moved(hole[i], axis, by), moved(hole[(i + 1) % hole.size()], axis, by)});
            }
        }
    }
    for (const auto& bridge : sides) {
        if (!pinned.is_bridge(bridge[0], bridge[1])) continue;
        for (const auto& side : met) {
            if (segments_intersect_strict(bridge[0], bridge[1], side[0], side[1])) return true;
        }
    }
    return is_on_points(band.first.front(), band.second, band.shift) ||
           is_on_points(band.first.back(), band.second, band.shift) ||
           is_on_points(band.second.front(), band.first, band.shift) ||
           is_on_points(band.second.back(), band.first, band.shift);
}

}  // namespace

namespace {

// `holes_inside`, the loops' sides met within a length with `by_length`.
std::optional<std::vector<PlaneLoop>> holes_inside_by(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
                                                      PinnedPoints& pinned, std::size_t axis, double period,
                                                      bool by_length) {
    std::vector<PlaneLoop> moved_holes;
    for (const PlaneLoop& hole : holes) {
        auto inside = hole_inside(outer, hole, pinned, axis, period);
        if (!inside) return std::nullopt;
        moved_holes.push_back(std::move(*inside));
    }
    if (loops_meet(outer, moved_holes, by_length)) return std::nullopt;
    return moved_holes;
}

}  // namespace

std::optional<std::vector<PlaneLoop>> holes_inside(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
                                                   PinnedPoints& pinned, std::size_t axis, double period) {
    return holes_inside_by(outer, holes, pinned, axis, period, false);
}

std::optional<PoleSide> lift_pole_row(const geometry::dim3::Surface& surface, PlaneLoop& outer,
                                      const std::vector<PlaneLoop>& holes, PinnedPoints& pinned, double period,
                                      GridCounts counts) {
    constexpr std::size_t axis = 0;
    const auto capping = find_capping(outer, pinned, axis, period);
    if (!capping) return std::nullopt;
    const std::size_t n = outer.size();
    const std::size_t top = (capping->last + 1) % n;
    const std::size_t top_copy = (capping->last + 2) % n;
    const Point2 e = outer[capping->last];
    const Point2 b = outer[top];
    const Point2 c = outer[top_copy];
    const Point2 a = outer[(capping->last + 3) % n];
    const double pole = capping->pole;
    if (!surface.is_degenerate_at(b.x, pole)) return std::nullopt;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        if (i != top && i != top_copy) nearest = std::min(nearest, std::fabs(outer[i].y - pole));
    }
    for (const PlaneLoop& hole : holes) {
        for (const Point2& p : hole) nearest = std::min(nearest, std::fabs(p.y - pole));
    }
    // The fan's sides stray from the surface as a row step does: a loop
    // near the pole is meshed to the finer step of its own reach (as
    // `grid_sag` takes it), and so must its fan be.
    double farthest = 0.0;
    for (const Point2& p : outer) farthest = std::max(farthest, std::fabs(p.y - pole));
    const geometry::dim3::SurfaceDomain domain = surface.domain();
    const double rows = static_cast<double>(std::max<std::size_t>(counts.v, 1));
    const double row_step = std::min(domain.v.end.value - domain.v.start.value, farthest) / rows;
    const double lift = std::min(row_step, 0.5 * nearest);
    const double u_step = grid_steps(surface, counts).u;
    if (!(lift > least_lift * std::max(1.0, std::fabs(pole))) || !std::isfinite(lift) || !(u_step > 0.0) ||
        !std::isfinite(u_step)) {
        return std::nullopt;
    }
    const double row = a.y > pole ? pole + lift : pole - lift;
    const double count = std::min(std::ceil(std::fabs(c.x - b.x) / u_step), most_row_pieces);
    const auto pieces = static_cast<std::size_t>(std::max(count, 1.0));
    PlaneLoop side;
    side.reserve(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k) {
        const double u = k == pieces ? c.x : b.x + (c.x - b.x) * static_cast<double>(k) / static_cast<double>(pieces);
        side.push_back({u, row});
        pinned.pin(side.back(), surface.point_at(u, row));
        if (k > 0) pinned.pin_chord(side[k - 1], side[k], true);
    }
    pinned.note_bridge(e, side.front());
    pinned.note_bridge(side.back(), a);
    // The row's two points give way to the moved row's, in the loop's order.
    PlaneLoop lifted;
    lifted.reserve(n + pieces - 1);
    for (std::size_t s = 0; s < n; ++s) {
        const std::size_t i = (capping->last + 1 + s) % n;
        if (i == top) {
            lifted.insert(lifted.end(), side.begin(), side.end());
        } else if (i != top_copy) {
            lifted.push_back(outer[i]);
        }
    }
    outer = std::move(lifted);
    return PoleSide{row, pole};
}

bool recut_capping_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                        double period) {
    if (!(period > 0.0)) return false;
    const auto capping = find_capping(outer, pinned, axis, period);
    if (!capping || !is_bridge_crossed(outer, holes, *capping, axis, period)) return false;
    const std::vector<Point2> chain = capping_chain(outer, *capping);
    const auto sides = boundary_sides(chain, holes);
    std::size_t tried = 0;
    for (const std::size_t k : capping_seams(chain, *capping, pinned, axis)) {
        if (tried == seams_tried) break;
        const Point2 top = at(axis, along(chain[k], axis), capping->pole);
        if (meets_any(chain[k], top, sides, axis, period)) continue;
        ++tried;
        PlaneLoop recut = recut_at(chain, k, *capping, pinned, axis);
        auto moved_holes = holes_inside(recut, holes, pinned, axis, period);
        if (!moved_holes) continue;
        outer = std::move(recut);
        holes = std::move(*moved_holes);
        return true;
    }
    return false;
}

namespace {

// The first point of the hole's one stretch along the pole row at `pole`
// (points apart in the chart that the support collapses into the pole);
// none where it has no such stretch or several.
std::optional<std::size_t> pole_row_stretch(const PlaneLoop& hole, const PinnedPoints& pinned, std::size_t axis,
                                            double pole) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < hole.size(); ++i) {
        const Point2 p = hole[i];
        const Point2 q = hole[(i + 1) % hole.size()];
        if (p == q || !is_same(across(p, axis), pole) || !is_same(across(q, axis), pole)) continue;
        if (pinned.find(p) == nullptr || pinned.find_collapsed(p) == nullptr || pinned.find_collapsed(q) == nullptr) {
            continue;
        }
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

// The recut loop (ending with the bridge's pole row points T' and T) with
// the hole's chain spliced in between them where an image of the hole's
// pole stretch P-Q lies on the row between T' and T, Q nearer T': T', Q,
// the hole round to P, T. The row's stretches T'-Q and P-T collapse into
// the pole. None where no image lies so.
std::optional<PlaneLoop> joined_at_pole(PlaneLoop recut, const PlaneLoop& hole, std::size_t stretch,
                                        PinnedPoints& pinned, std::size_t axis, double period) {
    const Point2 top = recut.back();
    const Point2 top_copy = recut[recut.size() - 2];
    const std::size_t n = hole.size();
    for (const int k : {0, 1, -1, 2, -2}) {
        const double by = period * static_cast<double>(k);
        const double p = along(hole[stretch], axis) + by;
        const double q = along(hole[(stretch + 1) % n], axis) + by;
        const double from = along(top_copy, axis);
        const double to = along(top, axis);
        // Strictly between, in the order T', Q, P, T.
        if (!((from < q && q < p && p < to) || (from > q && q > p && p > to))) continue;
        const PlaneLoop image = by == 0.0 ? hole : moved_hole(hole, pinned, axis, by);
        const geometry::Point3 pole = *pinned.find(image[stretch]);
        recut.pop_back();
        for (std::size_t j = 1; j <= n; ++j) recut.push_back(image[(stretch + j) % n]);
        recut.push_back(top);
        pinned.pin(top_copy, pole);
        pinned.pin(top, pole);
        pinned.note_collapsed(top_copy, image[(stretch + 1) % n], pole);
        pinned.note_collapsed(image[stretch], top, pole);
        return recut;
    }
    return std::nullopt;
}

}  // namespace

bool join_pole_hole(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                    double period) {
    if (!(period > 0.0)) return false;
    const auto capping = find_capping(outer, pinned, axis, period);
    if (!capping) return false;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const auto stretch = pole_row_stretch(holes[h], pinned, axis, capping->pole);
        if (!stretch) continue;
        const std::vector<Point2> chain = capping_chain(outer, *capping);
        std::vector<PlaneLoop> others = holes;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(h));
        const auto sides = boundary_sides(chain, holes);
        std::vector<std::size_t> seams{0};
        std::ranges::copy(capping_seams(chain, *capping, pinned, axis), std::back_inserter(seams));
        std::size_t tried = 0;
        for (const std::size_t k : seams) {
            if (tried == seams_tried) break;
            const Point2 top = at(axis, along(chain[k], axis), capping->pole);
            if (meets_any(chain[k], top, sides, axis, period)) continue;
            ++tried;
            auto joined = joined_at_pole(recut_at(chain, k, *capping, pinned, axis), holes[h], *stretch, pinned, axis,
                                         period);
            if (!joined) continue;
            auto moved_others = holes_inside(*joined, others, pinned, axis, period);
            if (!moved_others) continue;
            outer = std::move(*joined);
            holes = std::move(*moved_others);
            return true;
        }
        return false;
    }
    return false;
}

namespace {

// The band's loop joined instead by the least slanted seam that crosses
// nothing and gives loops that meet nowhere and, when `unwrapped`, do not
// overlap their own image a period over; none when no seam of the first
// few does.
bool recut_band(const Band& band, PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                std::size_t axis, double period, bool unwrapped) {
    std::vector<std::array<Point2, 2>> sides = sides_of({}, holes);
    for (const auto* rim : {&band.first, &band.second}) {
        for (std::size_t j = 0; j + 1 < rim->size(); ++j) sides.push_back({(*rim)[j], (*rim)[j + 1]});
    }
    std::size_t tried = 0;
    for (const BandSeam& seam : band_seams(band, axis)) {
        if (tried == seams_tried) break;
        const Point2 top = band.second[seam.top] + seam.by;
        if (meets_any(band.first[seam.bottom], top, sides, axis, period)) continue;
        // A seam from where the rims touch runs from that point to itself
        // or leads the loop across the other rim there.
        if (is_on_points(band.first[seam.bottom], band.second, band.shift) ||
            is_on_points(band.second[seam.top], band.first, band.shift)) {
            continue;
        }
        ++tried;
        PlaneLoop recut = recut_band_at(band, seam, pinned);
        // Within a length: the sides beside a neck a few 1e-9 wide (where
        // the sections that bound a band nearly touch) lie apart.
        auto moved_holes = holes_inside_by(recut, holes, pinned, axis, period, true);
        if (!moved_holes) continue;
        if (unwrapped && overlaps_own_image(recut, *moved_holes, axis, period)) continue;
        outer = std::move(recut);
        holes = std::move(*moved_holes);
        return true;
    }
    return false;
}

}  // namespace

bool recut_band_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                     double period) {
    if (!(period > 0.0)) return false;
    const auto band = find_band(outer, pinned, axis, period);
    if (!band || !is_band_bridge_crossed(outer, holes, pinned, *band, axis, period)) return false;
    return recut_band(*band, outer, holes, pinned, axis, period, false);
}

bool unwrap_band_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                      double period) {
    if (!(period > 0.0)) return false;
    const auto band = find_band(outer, pinned, axis, period);
    return band && recut_band(*band, outer, holes, pinned, axis, period, true);
}

bool align_band_bridges(PlaneLoop& outer, PinnedPoints& pinned, std::size_t axis, double period) {
    if (!(period > 0.0) || !find_band(outer, pinned, axis, period)) return false;
    const std::size_t n = outer.size();
    std::vector<std::size_t> bridges;
    for (std::size_t i = 0; i < n; ++i) {
        if (pinned.is_bridge(outer[i], outer[(i + 1) % n])) bridges.push_back(i);
    }
    // The bridges E to B and C to A, as `find_band` reads them; E and B move
    // to A and C a whole period over (and across, as far as the rims wind
    // round the other way).
    const std::size_t e = bridges[0];
    const std::size_t b = (bridges[0] + 1) % n;
    const Point2 c = outer[bridges[1]];
    const Point2 a = outer[(bridges[1] + 1) % n];
    // Bridges straight across the axis are cut only by the lines along it,
    // at points as near each other as their ends lie: they stay as laid.
    if (is_same(along(outer[e], axis), along(outer[b], axis)) && is_same(along(c, axis), along(a, axis))) return false;
    const geometry::Vector2 closing = outer[e] - a;
    const double turn = std::copysign(period, along_of(closing, axis));
    const double lean = is_same(across(outer[e], axis), across(a, axis)) ? 0.0 : across_of(closing, axis);
    const geometry::Vector2 shift = axis == 0 ? geometry::Vector2{turn, lean} : geometry::Vector2{lean, turn};
    const Point2 new_e = a + shift;
    const Point2 new_b = c + shift;
    if (new_e == outer[e] && new_b == outer[b]) return false;
    const Point2 before = outer[(e + n - 1) % n];
    const Point2 after = outer[(b + 1) % n];
    pin_copy(pinned, outer[e], new_e);
    pin_copy(pinned, outer[b], new_b);
    segment_copy(pinned, before, outer[e], before, new_e);
    segment_copy(pinned, outer[b], after, new_b, after);
    pinned.forget_bridge(outer[e], outer[b]);
    pinned.note_bridge(new_e, new_b);
    outer[e] = new_e;
    outer[b] = new_b;
    return true;
}

bool align_capping_bridge(PlaneLoop& outer, PinnedPoints& pinned, std::size_t axis, double period) {
    if (!(period > 0.0)) return false;
    const auto capping = find_capping(outer, pinned, axis, period);
    if (!capping) return false;
    const std::size_t n = outer.size();
    const std::size_t e = capping->last;
    const std::size_t b = (e + 1) % n;
    const Point2 c = outer[(e + 2) % n];
    const Point2 a = outer[(e + 3) % n];
    // A row end pinned to a curve's point carries that curve's collapsed
    // stretch, which a moved copy would not.
    if (pinned.find(outer[b]) != nullptr || pinned.find(c) != nullptr) return false;
    // E is A's copy only where it lies level with A: a chain that ends
    // elsewhere on the seam is not closed up by moving its end.
    if (!is_same(across(outer[e], axis), across(a, axis))) return false;
    const double turn = std::copysign(period, capping->shift);
    const Point2 new_e = moved(a, axis, turn);
    const Point2 new_b = moved(c, axis, turn);
    if (new_e == outer[e] && new_b == outer[b]) return false;
    const Point2 before = outer[(e + n - 1) % n];
    pin_copy(pinned, outer[e], new_e);
    segment_copy(pinned, before, outer[e], before, new_e);
    pinned.forget_bridge(outer[e], outer[b]);
    pinned.forget_bridge(outer[b], c);
    pinned.note_bridge(new_e, new_b);
    pinned.note_bridge(new_b, c);
    outer[e] = new_e;
    outer[b] = new_b;
    return true;
}

}  // namespace vorel::tessellate
