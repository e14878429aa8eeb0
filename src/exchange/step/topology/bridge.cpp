#include "exchange/step/topology/bridge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

#include "geometry/nearest_on_segment.h"
#include "geometry/vector2.h"
#include "model/model.h"
#include "model/views/loop.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {

namespace {

using geometry::Point2;
using geometry::dim2::Axis2;
using model::views::UnwrappedFaceDomain;
using vorel::topology::Dart;

constexpr double tiny = 1e-9;
constexpr std::size_t sample_depth = 12;
// More copies of one boundary segment than this along one leg means the
// coordinates are too large or the period too small to tell a crossing.
constexpr std::int64_t max_copies = 64;
// A bridge that has to go round a hole's corner turns off at whole
// eighths of a period from its target.
constexpr int detour_eighths = 8;

// The shares of a hole's extent that the cut passing beside it keeps clear
// of it: a tenth first, halved down to this least.
constexpr double first_clearance = 0.1;
constexpr double least_clearance = 1e-3;

// A hole's corner within this (mm) of an end of the cut is that end: the
// written uncertainty.
constexpr double corner_gap = 1e-7;

const char* const blocked = "no bridge reaches a hole the cut runs across without crossing the face's boundary";

double wrap_of(Point2 p, Axis2 axis) { return axis == Axis2::U ? p.x : p.y; }
double cross_of(Point2 p, Axis2 axis) { return axis == Axis2::U ? p.y : p.x; }
Point2 with(Axis2 axis, double wrap, double cross) {
    return axis == Axis2::U ? Point2{wrap, cross} : Point2{cross, wrap};
}
double length(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Floats by their total order, NaN after everything.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

// A value rounded toward the nearest integer, saturated into int64 and NaN
// taken as 0.
std::int64_t saturated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

// The ends of a cut from one rim of a ring to the other, in its direction.
enum class CutEnd { Start, End };

struct Crossing {
    std::vector<Point2> corners;
    std::vector<Dart> darts;
    std::size_t hole = 0;
    std::size_t entry = 0;
    std::size_t exit = 0;
    // A hole with one corner has no two vertices to split it at: the cut
    // passes beside it instead, from the corner below it across to the one
    // above (`corners` then holds those two points), and the hole stays.
    bool passed_beside = false;
    // Such a hole whose corner is an end of the cut (a drilled hole's exit
    // curve that touches a rim at the vertex the cut runs to) is passed
    // beside up to near that rim, and the cut runs straight on into the
    // end from there.
    std::optional<CutEnd> touched_end;
};

// A hole's extent in the chart along the wrap and the cross direction.
struct HoleExtent {
    double wrap_low = std::numeric_limits<double>::infinity();
    double wrap_high = -std::numeric_limits<double>::infinity();
    double cross_low = std::numeric_limits<double>::infinity();
    double cross_high = -std::numeric_limits<double>::infinity();
};

// The cut's path beside a hole of one corner that it would run across at
// the wrap coordinate `copy`: from below the hole round its nearer end
// (its farther one when `far_end`) along the wrap direction to above it
// (upward) or the reverse, the share `clear` of the hole's extent clear of
// it each way (along the wrap, at most half the gap the hole leaves to its
// next copy a `period` on), moved by whole periods to beside the cut's own
// wrap coordinate `cut`. Where the hole's corner is the cut's end
// `touched_end`, the hole reaches the rim there and nothing lies beyond it:
// the path stops short of the rim inside the face, by `least_clearance` of
// the margin it keeps elsewhere, so that the straight way on into the
// corner comes in almost along the rim. A hole tangent to the rim there
// leaves only a cusp between them, and a way in at a slope s dips into the
// hole by about s^2 / 2 times its radius of curvature: about 1e-8 of its
// extent at a slope of 2e-4.
Crossing passing_beside(const HoleExtent& hole, std::size_t index, double copy, double cut, bool upward, Axis2 axis,
                        double period, double clear, bool far_end, std::optional<CutEnd> touched_end) {
    const double width = hole.wrap_high - hole.wrap_low;
    const double wrap_margin = std::min(clear * width, (period - width) / 2.0);
    const double cross_margin = clear * (hole.cross_high - hole.cross_low);
    const bool round_high = (hole.wrap_high - copy < copy - hole.wrap_low) != far_end;
    const double wrap = (round_high ? hole.wrap_high + wrap_margin : hole.wrap_low - wrap_margin) - (copy - cut);
    // The rim the hole touches lies above it where the cut runs upward to
    // it or downward from it.
    const bool touches_above = touched_end && (*touched_end == CutEnd::End) == upward;
    const bool touches_below = touched_end && !touches_above;
    const double rim_margin = least_clearance * cross_margin;
    const Point2 below = with(axis, wrap, touches_below ? hole.cross_low + rim_margin : hole.cross_low - cross_margin);
    const Point2 above = with(axis, wrap,
                              touches_above ? hole.cross_high - rim_margin : hole.cross_high + cross_margin);
    Crossing crossing;
    crossing.hole = index;
    crossing.corners = upward ? std::vector<Point2>{below, above} : std::vector<Point2>{above, below};
    crossing.entry = 0;
    crossing.exit = 1;
    crossing.passed_beside = true;
    crossing.touched_end = touched_end;
    return crossing;
}

struct Ring {
    Axis2 axis = Axis2::U;
};

// The wrap axis of a face bounded by exactly two wrapping loops and no
// outer or capping loop.
std::optional<Ring> ring_of(const model::views::Face& face) {
    std::size_t wrapping = 0;
    Axis2 axis = Axis2::U;
    for (const auto& loop : face.loops()) {
        const auto& kind = loop.kind();
        if (kind.is<model::views::LoopKind::Outer>() || kind.is<model::views::LoopKind::Capping>()) {
            return std::nullopt;
        }
        if (const auto* w = kind.get_if<model::views::LoopKind::Wrapping>()) {
            ++wrapping;
            axis = w->axis;
        }
    }
    if (wrapping != 2) return std::nullopt;
    return Ring{axis};
}

double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point the segments a-b and c-d share, when they meet: where they cross,
// or the middle of the stretch they overlap along.
std::optional<Point2> meeting_point(Point2 a, Point2 b, Point2 c, Point2 d) {
    const double d1 = cross(a, b, c);
    const double d2 = cross(a, b, d);
    const double d3 = cross(c, d, a);
    const double d4 = cross(c, d, b);
    if (d1 == 0.0 && d2 == 0.0) {
        // Collinear: the overlap of their projections on a-b.
        const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (!(ab > 0.0)) return std::nullopt;
        const auto along = [&](Point2 p) { return ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / ab; };
        const double lo = std::max(0.0, std::min(along(c), along(d)));
        const double hi = std::min(1.0, std::max(along(c), along(d)));
        if (lo > hi) return std::nullopt;
        const double t = (lo + hi) / 2.0;
        return Point2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    if (d1 * d2 > 0.0 || d3 * d4 > 0.0 || d3 == d4) return std::nullopt;
    const double t = d3 / (d3 - d4);
    return Point2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// A hit of the boundary on a leg, unless it lies at the bridge's own ends.
struct LegTest {
    const Leg* leg;
    Point2 start;
    Point2 end;
    Axis2 axis;
    double period;
    double tol;

    bool harmless(Point2 hit) const {
        const auto near = [&](Point2 end_point) {
            double dw = wrap_of(hit, axis) - wrap_of(end_point, axis);
            dw -= std::round(dw / period) * period;
            const double dc = cross_of(hit, axis) - cross_of(end_point, axis);
            return std::hypot(dw, dc) <= tol;
        };
        return near(start) || near(end);
    }

    // Whether the segment q0-q1, already moved to one copy, hits the leg
    // away from the bridge's ends.
    bool hits(Point2 q0, Point2 q1) const {
        if (std::abs(leg->to.x - leg->from.x) > tiny && std::abs(leg->to.y - leg->from.y) > tiny) {
            const auto at = meeting_point(leg->from, leg->to, q0, q1);
            return at && !harmless(*at);
        }
        const bool along_v = std::abs(leg->to.y - leg->from.y) >= std::abs(leg->to.x - leg->from.x);
        const auto running = [&](Point2 p) { return along_v ? p.y : p.x; };
        const auto fixed = [&](Point2 p) { return along_v ? p.x : p.y; };
        const auto point = [&](double r) {
            return along_v ? Point2{fixed(leg->from), r} : Point2{r, fixed(leg->from)};
        };
        const double lo = std::min(running(leg->from), running(leg->to));
        const double hi = std::max(running(leg->from), running(leg->to));
        const double d0 = fixed(q0) - fixed(leg->from);
        const double d1 = fixed(q1) - fixed(leg->from);
        if (std::abs(d0) <= tiny && std::abs(d1) <= tiny) {
            const double o_lo = std::max(lo, std::min(running(q0), running(q1)));
            const double o_hi = std::min(hi, std::max(running(q0), running(q1)));
            if (!(o_lo <= o_hi + tiny)) return false;
            double r = (o_lo + o_hi) / 2.0;
            if (!(o_hi - o_lo > tiny)) r = running(leg->to) < running(leg->from) ? o_hi : o_lo;
            return !harmless(point(r));
        }
        if (d0 * d1 > 0.0) return false;
        const double t = d0 / (d0 - d1);
        const double r = running(q0) + t * (running(q1) - running(q0));
        if (!(r >= lo - tiny && r <= hi + tiny)) return false;
        return !harmless(point(r));
    }
};

double tolerance_of(const UnwrappedFaceDomain& domain) {
    const double d = std::hypot(domain.max.x - domain.min.x, domain.max.y - domain.min.y);
    const double tol = std::isfinite(d) ? 1e-4 * std::max(d, 1.0) : 1e-4;
    return std::max(tol, tiny);
}

// Whether `meets` holds for a copy of the segment a-b, moved by whole
// periods along the wrap axis, that reaches the wrap range [lo, hi]; true
// too when the copies cannot be told (too many, or not finite).
template <class Meets>
bool any_copy(Point2 a, Point2 b, double lo, double hi, Axis2 axis, double period, const Meets& meets) {
    const double first = std::floor((lo - std::max(wrap_of(a, axis), wrap_of(b, axis))) / period);
    const double last = std::ceil((hi - std::min(wrap_of(a, axis), wrap_of(b, axis))) / period);
    if (!std::isfinite(first) || !std::isfinite(last)) return true;
    const std::int64_t k0 = saturated(first);
    const std::int64_t k1 = saturated(last);
    if (k1 >= k0 && k1 - k0 >= max_copies) return true;
    for (std::int64_t k = k0; k <= k1; ++k) {
        const double shift = static_cast<double>(k) * period;
        if (meets(with(axis, wrap_of(a, axis) + shift, cross_of(a, axis)),
                  with(axis, wrap_of(b, axis) + shift, cross_of(b, axis)))) {
            return true;
        }
    }
    return false;
}

// The chords of the adaptive samples of every piece of the domain, in its
// chart; chords with an end that is not finite are left out.
std::vector<std::pair<Point2, Point2>> boundary_segments(const UnwrappedFaceDomain& domain, double tol) {
    std::vector<std::pair<Point2, Point2>> segments;
    for (const auto& loop : domain.loops) {
        for (const auto& piece : loop.curves) {
            const auto samples = piece.pcurve.adaptive_samples(sample_depth, tol);
            for (std::size_t i = 1; i < samples.size(); ++i) {
                const Point2 a = samples[i - 1].point + piece.offset;
                const Point2 b = samples[i].point + piece.offset;
                const auto finite = [](Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
                if (!finite(a) || !finite(b)) continue;
                segments.emplace_back(a, b);
            }
        }
    }
    return segments;
}

// Whether any boundary segment of the domain, in any copy along the wrap
// direction, hits one of the bridges' legs away from that bridge's ends.
bool is_blocked(const UnwrappedFaceDomain& domain, const std::vector<std::vector<Leg>>& bridges, Axis2 axis,
                double period) {
    const double tol = tolerance_of(domain);
    const auto segments = boundary_segments(domain, tol);
    for (const auto& legs : bridges) {
        if (legs.empty()) continue;
        for (const Leg& leg : legs) {
            const LegTest test{&leg, legs.front().from, legs.back().to, axis, period, tol};
            const double leg_min = std::min(wrap_of(leg.from, axis), wrap_of(leg.to, axis));
            const double leg_max = std::max(wrap_of(leg.from, axis), wrap_of(leg.to, axis));
            for (const auto& [a, b] : segments) {
                const bool hit = any_copy(a, b, leg_min, leg_max, axis, period,
                                          [&](Point2 q0, Point2 q1) { return test.hits(q0, q1); });
                if (hit) return true;
            }
        }
    }
    return false;
}

// The leg of the cut beside a hole it passes.
Leg beside_leg(const Crossing& crossing) {
    return Leg{crossing.corners[crossing.entry], crossing.corners[crossing.exit]};
}

// The copy of `to` along the wrap direction nearest to `from`.
Point2 nearest_copy(Point2 from, Point2 to, Axis2 axis, double period) {
    const double k = std::round((wrap_of(to, axis) - wrap_of(from, axis)) / period);
    return with(axis, wrap_of(to, axis) - k * period, cross_of(to, axis));
}

// The straight leg between a path beside a hole and the end of the cut the
// hole touches, from the path's exit to the end or from the start to the
// path's entry; none for any other crossing.
std::optional<Leg> leg_into_touched_end(const Crossing& crossing, const SeamedEdge::Stretch& cut, Axis2 axis,
                                        double period) {
    if (!crossing.touched_end) return std::nullopt;
    if (*crossing.touched_end == CutEnd::End) {
        const Point2 exit = crossing.corners[crossing.exit];
        return Leg{exit, nearest_copy(exit, cut.to, axis, period)};
    }
    const Point2 entry = crossing.corners[crossing.entry];
    return Leg{cut.from, nearest_copy(cut.from, entry, axis, period)};
}

// The end of the cut `cut` that the hole's only corner `corner` is a copy
// of along the wrap direction, on the surface within `corner_gap`: the hole
// touches the rim at that vertex. None where it is neither.
std::optional<CutEnd> end_touched(const geometry::dim3::Surface& surface, Point2 corner, const SeamedEdge::Stretch& cut,
                                  Axis2 axis, double period) {
    const auto is_at = [&](Point2 end) {
        const Point2 copy = nearest_copy(end, corner, axis, period);
        return geometry::distance(surface.point_at(copy.x, copy.y), surface.point_at(end.x, end.y)) <= corner_gap;
    };
    if (is_at(cut.to)) return CutEnd::End;
    if (is_at(cut.from)) return CutEnd::Start;
    return std::nullopt;
}

// The cut's path beside a hole of one corner (see `passing_beside`) whose
// legs meet no boundary (with the way on into the end of the cut `s1` that
// the hole touches, `touched`): a tenth of the hole's extent clear of it,
// or less where that leaves the face (a rim or another hole closer than
// that), round the hole's nearer end, else round its farther one (a notch
// in the rim over the nearer end can reach below the hole's top there).
// When none clears, the nearer end's path at the least clearance, which
// the check of the whole cut then finds blocked.
Crossing clear_passing_beside(const UnwrappedFaceDomain& domain, const HoleExtent& hole, std::size_t index, double copy,
                              double cut, bool upward, Axis2 axis, double period, const SeamedEdge::Stretch& s1,
                              std::optional<CutEnd> touched) {
    const auto legs_beside = [&](const Crossing& beside) {
        std::vector<std::vector<Leg>> legs{{beside_leg(beside)}};
        if (const auto into = leg_into_touched_end(beside, s1, axis, period)) legs.push_back({*into});
        return legs;
    };
    Crossing nearer_least;
    for (const bool far_end : {false, true}) {
        for (double clear = first_clearance; clear >= least_clearance; clear /= 2.0) {
            Crossing beside = passing_beside(hole, index, copy, cut, upward, axis, period, clear, far_end, touched);
            if (!is_blocked(domain, legs_beside(beside), axis, period)) return beside;
            if (!far_end) nearer_least = std::move(beside);
        }
    }
    return nearer_least;
}

// The legs from `from` across to `level`, along the wrap direction there
// and across to `to`, those of 1e-9 or less left out.
std::vector<Leg> legs_at_level(Point2 from, Point2 to, double level, Axis2 axis) {
    const Point2 p1 = with(axis, wrap_of(from, axis), level);
    const Point2 p2 = with(axis, wrap_of(to, axis), level);
    std::vector<Leg> legs;
    for (const Leg leg : {Leg{from, p1}, Leg{p1, p2}, Leg{p2, to}}) {
        if (length(leg.from, leg.to) > tiny) legs.push_back(leg);
    }
    return legs;
}

// The rows halfway between neighbouring `levels` (sorted) that lie
// strictly between the levels `a` and `b`, these two counted as levels.
std::vector<double> rows_between(std::vector<double> levels, double a, double b) {
    levels.push_back(a);
    levels.push_back(b);
    std::ranges::sort(levels, total_less);
    std::vector<double> rows;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        const double row = (levels[i] + levels[i + 1]) / 2.0;
        if (row > std::min(a, b) && row < std::max(a, b)) rows.push_back(row);
    }
    return rows;
}

// The legs from `from` across to `first`, along the wrap direction to
// `wrap`, across to `second`, along to the wrap coordinate of `to` and
// across to `to`, those of 1e-9 or less left out.
std::vector<Leg> legs_round(Point2 from, Point2 to, double first, double wrap, double second, Axis2 axis) {
    std::vector<Leg> legs = legs_at_level(from, with(axis, wrap, first), first, axis);
    for (const Leg leg : legs_at_level(with(axis, wrap, first), to, second, axis)) legs.push_back(leg);
    return legs;
}

// A route through the face as a polyline of straight legs in any
// direction, for bridges that no way along parameter lines clears: the
// shortest one through points set just inside the boundary, beside each
// sample of a coarse polyline of every loop (off each chord and into each
// corner, at two distances scaled to the chords, so that narrow wedges at
// a vertex are entered), searched best first.
class Router {
public:
    Router(const UnwrappedFaceDomain& domain, Axis2 axis, double period)
        : axis_(axis), period_(period), segments_(boundary_segments(domain, tolerance_of(domain))) {
        const double extent = std::hypot(domain.max.x - domain.min.x, domain.max.y - domain.min.y);
        scale_ = std::isfinite(extent) ? std::max(extent, 1.0) : 1.0;
        for (const auto& loop : domain.loops) add_beside(loop.adaptive_polyline(node_depth, node_chord * scale_));
    }

    // The legs from `from` to `to`, or none when no route clears the
    // boundary.
    std::optional<std::vector<Leg>> route(Point2 from, Point2 to) const {
        const double lo = std::min(wrap_of(from, axis_), wrap_of(to, axis_)) - period_ / 2.0;
        const double hi = std::max(wrap_of(from, axis_), wrap_of(to, axis_)) + period_ / 2.0;
        std::vector<Point2> nodes{from, to};
        for (const Point2 p : beside_) {
            // Its copies along the wrap direction within half a period of
            // the ends' span.
            const double first = std::ceil((lo - wrap_of(p, axis_)) / period_);
            const double last = std::floor((hi - wrap_of(p, axis_)) / period_);
            if (!std::isfinite(first) || !std::isfinite(last) || last - first >= max_copies) continue;
            for (double k = first; k <= last; ++k) {
                const Point2 copy = with(axis_, wrap_of(p, axis_) + k * period_, cross_of(p, axis_));
                if (is_inside(copy) && is_off_boundary(copy)) nodes.push_back(copy);
            }
        }
        const std::vector<std::size_t> previous = searched(nodes);
        if (previous[1] == none) return std::nullopt;
        std::vector<Point2> path{to};
        for (std::size_t at = 1; at != 0;) {
            at = previous[at];
            path.push_back(nodes[at]);
        }
        std::ranges::reverse(path);
        std::vector<Leg> legs;
        for (std::size_t i = 1; i < path.size(); ++i) legs.push_back(Leg{path[i - 1], path[i]});
        return legs;
    }

private:
    static constexpr std::size_t node_depth = 8;
    static constexpr double node_chord = 1e-3;                       // of the chart's extent
    static constexpr std::array<double, 2> node_offsets{0.3, 0.05};  // of the shorter chord
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    void add_beside(const std::vector<Point2>& polyline) {
        const std::size_t n = polyline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point2 p = polyline[i];
            const geometry::Vector2 in = p - polyline[(i + n - 1) % n];
            const geometry::Vector2 out = polyline[(i + 1) % n] - p;
            const double shorter = std::min(in.length(), out.length());
            if (!(shorter > tiny) || !std::isfinite(shorter)) continue;
            const geometry::Vector2 a = in / in.length();
            const geometry::Vector2 b = out / out.length();
            const geometry::Vector2 corner = b - a;
            std::vector<geometry::Vector2> ways{{-a.y, a.x}, {-b.y, b.x}};
            if (corner.length() > tiny) ways.push_back(corner / corner.length());
            for (const double share : node_offsets) {
                for (const geometry::Vector2 way : ways) {
                    beside_.push_back(p + way * (share * shorter));
                    beside_.push_back(p + way * (-share * shorter));
                }
            }
        }
    }

    // Whether `p` lies inside the face: a ray from it toward increasing
    // cross coordinate meets the boundary an odd number of times.
    bool is_inside(Point2 p) const {
        const double w = wrap_of(p, axis_);
        std::size_t hits = 0;
        for (const auto& [a, b] : segments_) {
            any_copy(a, b, w, w, axis_, period_, [&](Point2 q0, Point2 q1) {
                const double w0 = wrap_of(q0, axis_);
                const double w1 = wrap_of(q1, axis_);
                if ((w0 <= w) == (w1 <= w)) return false;
                const double t = (w - w0) / (w1 - w0);
                if (cross_of(q0, axis_) + t * (cross_of(q1, axis_) - cross_of(q0, axis_)) > cross_of(p, axis_)) ++hits;
                return false;
            });
        }
        return hits % 2 == 1;
    }

    // Whether `p` lies farther than `near` from every boundary segment: a
    // point on the boundary (a corner that an offset lands on) could lead
    // a route through the boundary there.
    bool is_off_boundary(Point2 p) const {
        const double w = wrap_of(p, axis_);
        for (const auto& [a, b] : segments_) {
            const bool close = any_copy(a, b, w - near(), w + near(), axis_, period_, [&](Point2 q0, Point2 q1) {
                return length(geometry::nearest_on_segment(p, q0, q1), p) <= near();
            });
            if (close) return false;
        }
        return true;
    }

    // Closer than this in the chart (1e-7 of its extent) to the boundary is
    // on it.
    double near() const { return 1e-7 * scale_; }

    // Whether the straight leg from p to q meets no boundary segment away
    // from its ends; between two points of the boundary, whether its
    // middle lies inside as well.
    bool is_clear(Point2 p, Point2 q, bool both_on_boundary) const {
        const double gap = near();
        const double lo = std::min(wrap_of(p, axis_), wrap_of(q, axis_));
        const double hi = std::max(wrap_of(p, axis_), wrap_of(q, axis_));
        for (const auto& [a, b] : segments_) {
            const bool hit = any_copy(a, b, lo, hi, axis_, period_, [&](Point2 q0, Point2 q1) {
                const auto away = [&](Point2 at) { return length(at, p) > gap && length(at, q) > gap; };
                const auto at = meeting_point(p, q, q0, q1);
                if (at && away(*at)) return true;
                // A boundary point within `near` of the leg, as where the
                // two run along one line.
                for (const Point2 end : {q0, q1}) {
                    const Point2 foot = geometry::nearest_on_segment(end, p, q);
                    if (length(foot, end) <= gap && away(foot)) return true;
                }
                return false;
            });
            if (hit) return false;
        }
        return !both_on_boundary || is_inside(Point2{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0});
    }

    // Per node, the node before it on the shortest route from nodes[0]
    // found best first toward nodes[1]; `none` where none reaches it. Legs
    // are checked only as they come up best (a leg's length never falls
    // when it turns out blocked, so the first clear leg into a node that
    // comes up is its shortest way in): most legs between far nodes never
    // come up before the route is found.
    std::vector<std::size_t> searched(const std::vector<Point2>& nodes) const {
        const std::size_t n = nodes.size();
        std::vector<std::size_t> previous(n, none);
        std::vector<bool> settled(n, false);
        // A leg into `node` from `from`, its route's length up to `node`,
        // and that plus the straight way on to nodes[1].
        struct Candidate {
            double estimate;
            double reached;
            std::size_t node;
            std::size_t from;
            bool operator>(const Candidate& other) const { return estimate > other.estimate; }
        };
        std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> open;
        const auto settle = [&](std::size_t at, double reached) {
            settled[at] = true;
            for (std::size_t next = 1; next < n; ++next) {
                if (settled[next]) continue;
                const double via = reached + length(nodes[at], nodes[next]);
                open.push(Candidate{via + length(nodes[next], nodes[1]), via, next, at});
            }
        };
        settle(0, 0.0);
        while (!open.empty()) {
            const Candidate best = open.top();
            open.pop();
            if (settled[best.node]) continue;
            if (!is_clear(nodes[best.from], nodes[best.node], best.from == 0 && best.node == 1)) continue;
            previous[best.node] = best.from;
            if (best.node == 1) break;
            settle(best.node, best.reached);
        }
        return previous;
    }

    Axis2 axis_;
    double period_;
    double scale_ = 1.0;
    std::vector<std::pair<Point2, Point2>> segments_;
    std::vector<Point2> beside_;
};
}  // namespace

bool crosses_boundary(const UnwrappedFaceDomain& domain, Point2 from, Point2 to, Axis2 axis, double period) {
    const double tol = tolerance_of(domain);
    const double lo = std::min(wrap_of(from, axis), wrap_of(to, axis));
    const double hi = std::max(wrap_of(from, axis), wrap_of(to, axis));
    for (const auto& [a, b] : boundary_segments(domain, tol)) {
        const bool hit = any_copy(a, b, lo, hi, axis, period, [&](Point2 q0, Point2 q1) {
            const auto at = meeting_point(from, to, q0, q1);
            return at && length(*at, from) > tol && length(*at, to) > tol;
        });
        if (hit) return true;
    }
    return false;
}

std::optional<std::vector<Leg>> route_inside(const UnwrappedFaceDomain& domain, Point2 from, Point2 to, Axis2 axis,
                                             double period) {
    return Router(domain, axis, period).route(from, nearest_copy(from, to, axis, period));
}

std::vector<Leg> bridge(Point2 from, bool from_hole, Point2 to, Axis2 axis, double period) {
    const Point2 target = nearest_copy(from, to, axis, period);
    const double level = from_hole ? cross_of(from, axis) : cross_of(target, axis);
    return legs_at_level(from, target, level, axis);
}

std::vector<Leg> halfway_bridge(Point2 from, Point2 to, Axis2 axis, double period) {
    const Point2 target = nearest_copy(from, to, axis, period);
    const double level = (cross_of(from, axis) + cross_of(target, axis)) / 2.0;
    return legs_at_level(from, target, level, axis);
}

std::vector<SeamedEdge> half(const std::vector<Dart>& darts, std::size_t a, std::size_t b) {
    std::vector<SeamedEdge> out;
    if (darts.empty()) return out;
    for (std::size_t i = a % darts.size(); i != b % darts.size(); i = (i + 1) % darts.size()) {
        out.push_back(SeamedEdge{{}, SeamedEdge::Edge{darts[i]}});
    }
    return out;
}

std::expected<void, std::string> bridge_crossing_holes(const model::views::Face& face, SeamedFace& seamed) {
    if (!seamed.domain || seamed.bounds.empty()) return {};
    const std::optional<Ring> ring = ring_of(face);
    if (!ring) return {};
    const Axis2 axis = ring->axis;
    const UnwrappedFaceDomain& domain = *seamed.domain;
    const auto* attr = face.model().faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const geometry::dim3::Surface& surface = attr->surface;
    const std::size_t wrap_index = axis == Axis2::U ? 0 : 1;
    const auto& wrap_period = domain.periods[wrap_index];
    if (!wrap_period || domain.periods[1 - wrap_index]) return {};
    const double period = *wrap_period;

    std::vector<std::size_t> stretches;
    auto& outer = seamed.bounds[0].edges;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (outer[i].is<SeamedEdge::Stretch>()) stretches.push_back(i);
    }
    if (stretches.empty()) return {};
    const SeamedEdge::Stretch s1 = *outer[stretches[0]].get_if<SeamedEdge::Stretch>();
    const double c = wrap_of(s1.from, axis);
    const bool upward = cross_of(s1.to, axis) > cross_of(s1.from, axis);
    const double tol = tolerance_of(domain);

    std::vector<Crossing> crossings;
    // The levels of the holes' lowest and highest points, across the wrap.
    std::vector<double> levels;
    for (std::size_t k = 0; k < seamed.inner_darts.size(); ++k) {
        VOREL_CHECK(k + 1 < domain.loops.size() && k + 1 < seamed.bounds.size(), "an inner loop has an unwrapped loop");
        const auto& loop = domain.loops[k + 1];
        HoleExtent extent;
        for (const Point2 p : loop.adaptive_polyline(sample_depth, tol)) {
            const double w = wrap_of(p, axis);
            if (std::isnan(w) || std::isnan(cross_of(p, axis))) continue;
            extent.wrap_low = std::min(extent.wrap_low, w);
            extent.wrap_high = std::max(extent.wrap_high, w);
            extent.cross_low = std::min(extent.cross_low, cross_of(p, axis));
            extent.cross_high = std::max(extent.cross_high, cross_of(p, axis));
        }
        levels.push_back(extent.cross_low);
        levels.push_back(extent.cross_high);
        const double lo = extent.wrap_low;
        const double hi = extent.wrap_high;
        const double copy = c + std::ceil((lo - c) / period) * period;
        if (!(hi > copy)) continue;
        for (const SeamedEdge& element : seamed.bounds[k + 1].edges) {
            if (element.is<SeamedEdge::Stretch>()) {
                return std::unexpected(std::string("a hole the cut runs across is itself cut open"));
            }
        }
        Crossing crossing;
        crossing.hole = k + 1;
        crossing.darts = seamed.inner_darts[k];
        for (const auto& piece : loop.curves) crossing.corners.push_back(piece.chart_start());
        if (crossing.corners.empty()) return std::unexpected(std::string("a hole the cut runs across has no corner"));
        if (crossing.corners.size() == 1) {
            const auto touched = end_touched(surface, crossing.corners.front(), s1, axis, period);
            crossings.push_back(
                clear_passing_beside(domain, extent, k + 1, copy, c, upward, axis, period, s1, touched));
            continue;
        }
        std::size_t i_min = 0;
        std::size_t i_max = 0;
        for (std::size_t i = 1; i < crossing.corners.size(); ++i) {
            const double x = cross_of(crossing.corners[i], axis);
            if (total_less(x, cross_of(crossing.corners[i_min], axis))) i_min = i;
            if (!total_less(x, cross_of(crossing.corners[i_max], axis))) i_max = i;
        }
        crossing.entry = upward ? i_min : i_max;
        crossing.exit = upward ? i_max : i_min;
        crossings.push_back(std::move(crossing));
    }
    if (crossings.empty()) return {};
    if (stretches.size() != 2) {
        return std::unexpected(std::string("a ring whose cut runs across a hole is cut in more than two stretches"));
    }
    const SeamedEdge::Stretch s2 = *outer[stretches[1]].get_if<SeamedEdge::Stretch>();
    if (std::abs(cross_of(s2.from, axis) - cross_of(s1.to, axis)) > tiny) {
        return std::unexpected(std::string("a ring's two stretches of cut do not run between the same rims"));
    }
    std::stable_sort(crossings.begin(), crossings.end(), [&](const Crossing& a, const Crossing& b) {
        const double ea = cross_of(a.corners[a.entry], axis);
        const double eb = cross_of(b.corners[b.entry], axis);
        return upward ? total_less(ea, eb) : total_less(eb, ea);
    });

    // Each bridge along the level of its target, or from a hole along its
    // own; where that runs along the boundary (a hole whose lowest or
    // highest corners lie on a rim of the surface's rows), along the wrap
    // direction halfway between its ends; where that meets the boundary
    // too (another hole's corner at the level of the target's), along a row
    // halfway between two neighbouring levels of the holes' extents in
    // between; where the target lies straight across from a hole's corner
    // (the cut runs through it), round it along two such rows joined at an
    // eighth of a period or more from the target.
    const auto bridge_to = [&](Point2 from, bool from_hole, Point2 to) {
        const auto clear = [&](const std::vector<Leg>& legs) { return !is_blocked(domain, {legs}, axis, period); };
        std::vector<Leg> legs = bridge(from, from_hole, to, axis, period);
        if (clear(legs)) return legs;
        legs = halfway_bridge(from, to, axis, period);
        if (clear(legs)) return legs;
        const Point2 target = nearest_copy(from, to, axis, period);
        const std::vector<double> rows = rows_between(levels, cross_of(from, axis), cross_of(to, axis));
        for (const double row : rows) {
            if (clear(legs_at_level(from, target, row, axis))) return legs_at_level(from, target, row, axis);
        }
        for (int eighths = 1; eighths < detour_eighths; ++eighths) {
            const double wrap = wrap_of(target, axis) + period * static_cast<double>(eighths) / detour_eighths;
            for (const double first : rows) {
                for (const double second : rows) {
                    if (clear(legs_round(from, target, first, wrap, second, axis))) {
                        return legs_round(from, target, first, wrap, second, axis);
                    }
                }
            }
        }
        if (auto routed = route_inside(domain, from, to, axis, period)) return *routed;
        return legs;
    };
    // Into an end of the cut that a hole passed beside touches, straight
    // from beside the hole: only a way that comes in almost along the rim
    // keeps out of the hole there.
    const auto touching = [&](std::size_t i, CutEnd end) {
        return i < crossings.size() && crossings[i].touched_end == end;
    };
    const auto bridges_of = [&]() {
        std::vector<std::vector<Leg>> bridges;
        Point2 cursor = s1.from;
        bool at_hole = false;
        for (std::size_t i = 0; i < crossings.size(); ++i) {
            const Crossing& crossing = crossings[i];
            if (i == 0 && touching(0, CutEnd::Start)) {
                bridges.push_back({*leg_into_touched_end(crossing, s1, axis, period)});
            } else {
                bridges.push_back(bridge_to(cursor, at_hole, crossing.corners[crossing.entry]));
            }
            cursor = crossing.corners[crossing.exit];
            at_hole = true;
        }
        if (touching(crossings.size() - 1, CutEnd::End)) {
            bridges.push_back({*leg_into_touched_end(crossings.back(), s1, axis, period)});
        } else {
            bridges.push_back(bridge_to(cursor, at_hole, s1.to));
        }
        return bridges;
    };
    // The legs beside holes of one corner are checked with the bridges.
    const auto is_path_blocked = [&](std::vector<std::vector<Leg>> legs) {
        for (const Crossing& crossing : crossings) {
            if (crossing.passed_beside) legs.push_back({beside_leg(crossing)});
        }
        return is_blocked(domain, legs, axis, period);
    };
    std::vector<std::vector<Leg>> bridges = bridges_of();
    if (is_path_blocked(bridges)) {
        // A hole of one corner whose image spans more than a turn along the
        // wrap direction (where a torus's tube grazes a drilled bore) leaves
        // no way beside it along a row or a column, and its copies a turn
        // apart interleave: the cut then runs its whole way from rim to rim
        // through the gaps between them, and every hole keeps its own bound.
        auto routed = route_inside(domain, s1.from, s1.to, axis, period);
        if (!routed) return std::unexpected(std::string(blocked));
        bridges = {std::move(*routed)};
        crossings.clear();
    }

    // The cut's way back runs a turn on, where the rim between the two
    // stretches ends: a rim whose own corner lies elsewhere is then laid
    // once around.
    const geometry::Vector2 turn = s2.from - s1.to;
    const auto back_along = [&](Point2 from, Point2 to) {
        return SeamedEdge{{}, SeamedEdge::Stretch{from + turn, to + turn}};
    };
    std::vector<SeamedEdge> forward;
    std::vector<SeamedEdge> backward;
    const auto append = [](std::vector<SeamedEdge>& out, std::vector<SeamedEdge> more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    for (std::size_t i = 0; i < bridges.size(); ++i) {
        for (const Leg& leg : bridges[i]) forward.push_back(SeamedEdge{{}, SeamedEdge::Stretch{leg.from, leg.to}});
        if (i < crossings.size() && crossings[i].passed_beside) {
            const Leg leg = beside_leg(crossings[i]);
            forward.push_back(SeamedEdge{{}, SeamedEdge::Stretch{leg.from, leg.to}});
        } else if (i < crossings.size()) {
            append(forward, half(crossings[i].darts, crossings[i].entry, crossings[i].exit));
        }
    }
    for (std::size_t i = bridges.size(); i-- > 0;) {
        const auto& legs = bridges[i];
        for (auto leg = legs.rbegin(); leg != legs.rend(); ++leg) {
            backward.push_back(back_along(leg->to, leg->from));
        }
        if (i > 0 && crossings[i - 1].passed_beside) {
            const Leg leg = beside_leg(crossings[i - 1]);
            backward.push_back(back_along(leg.to, leg.from));
        } else if (i > 0) {
            append(backward, half(crossings[i - 1].darts, crossings[i - 1].exit, crossings[i - 1].entry));
        }
    }

    std::vector<SeamedEdge> rebuilt;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (i == stretches[0]) {
            append(rebuilt, forward);
        } else if (i == stretches[1]) {
            append(rebuilt, backward);
        } else {
            rebuilt.push_back(outer[i]);
        }
    }
    outer = std::move(rebuilt);
    std::vector<std::size_t> holes;
    for (const Crossing& crossing : crossings) {
        if (!crossing.passed_beside) holes.push_back(crossing.hole);
    }
    std::sort(holes.begin(), holes.end(), std::greater<>());
    for (const std::size_t hole : holes) seamed.bounds.erase(seamed.bounds.begin() + static_cast<std::ptrdiff_t>(hole));
    return {};
}

}  // namespace vorel::exchange::step::topology
