#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "support/float_order.h"
#include "tessellate/detail/flat_table.h"
#include "tessellate/detail/plane_mesh.h"
#include "tessellate/detail/point_bits.h"
#include "tessellate/least_cost_triangulation.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/strips.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

// The |area| (in the parameter plane) at or below which a slab that could
// not be clipped is taken for a sliver with no triangle to hold.
constexpr double least_failed_slab_area = 1e-9;

using geometry::Point2;
using geometry::Point3;

using detail::bits_of;

// A table that grew past this many slots gives its memory back when it is
// next reset rather than keeping it for every later polygon.
constexpr std::size_t kept_slots = std::size_t{1} << 16;
constexpr std::uint32_t no_vertex = std::numeric_limits<std::uint32_t>::max();
// How far past the tolerance an edge that fills a fan may stray: the
// refinement leaves edges that span a whole grid step, whose deviation is
// the tolerance itself up to rounding, and a fan's filling may join two.
constexpr double refill_slack = 2.0;
// How many tolerances the chord of a straight edge may lend a fan's
// filling: one that strays far (a straight edge across a curved chart)
// lends no licence to bridge. A curved edge's chord lends all its own
// straying, which its sampling, not the face's grid, fixes.
constexpr double chord_reach = 4.0;
// How far inside the boundary a crossing whose fan cannot be refilled is
// moved, as fractions of its distance to the nearest point of the fan's
// rim, the largest tried first: far enough that the sliver along the
// boundary is no rounding, near enough that the fan's triangles keep their
// shape.
constexpr std::array<double, 3> inset_fractions{0.1, 0.02, 0.004};

// How close a slab line may pass a point of the loops, in steps and at
// least ten times the cutter's tolerance (1e-9): the cutter takes a point
// within its tolerance for one on the line and moves it there, and a point
// of an edge's polyline so moved is no longer the point that the face on
// the edge's other side takes.
constexpr double line_clearance = 1e-6;
constexpr double least_line_clearance = 1e-8;
// Where the lines of a family may lie, in steps below the loops' least
// coordinate, the first whose lines pass every point clearly.
constexpr std::array<double, 5> line_offsets{0.5, 0.4375, 0.5625, 0.375, 0.625};

double coordinate(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }

// The families of slab lines of one polygon, outermost first: none, one,
// or one per direction. Each is laid over the whole polygon, so the lines
// that cut one slab are those that cut its neighbours.
using SlabPlan = std::vector<SlabCut>;

// The smallest coordinate `axis` over every point of the loops, NaN skipped.
double lowest(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis) {
    double low = std::numeric_limits<double>::infinity();
    for (const Point2& p : outer) low = support::min_ignoring_nan(low, coordinate(p, axis));
    for (const PlaneLoop& hole : holes) {
        for (const Point2& p : hole) low = support::min_ignoring_nan(low, coordinate(p, axis));
    }
    return low;
}

// Whether every point of the loop lies clear of the lines `origin` +
// k `width` along `axis`.
bool clears_lines(const PlaneLoop& loop, std::size_t axis, double origin, double width) {
    const double clearance = std::max(line_clearance * width, least_line_clearance);
    return std::ranges::none_of(loop, [&](const Point2& p) {
        const double c = coordinate(p, axis);
        return std::fabs(c - (origin + std::round((c - origin) / width) * width)) <= clearance;
    });
}

// Whether the points where the lines of `first` cross the loop's sides lie
// as clear of the lines `origin` + k `width` along the other axis as the
// loop's own points must. Cutting by `first` makes those crossings points
// of the slabs' loops. A line of the next family that passes one within
// the cutter's tolerance moves it onto itself where the face lies on one
// side of the loop's side and cuts a sliver a rounding wide off beside it
// where the face lies on the other, so the two copies of a bridge are cut
// at points a rounding apart; one that passes a little farther off may
// fail to cut. (A bridge that slants as the grid's diagonal passes a
// corner of the grid at every step.)
bool clears_crossings(const PlaneLoop& loop, const SlabCut& first, double origin, double width) {
    const std::size_t along = first.axis;
    const std::size_t axis = 1 - along;
    const double clearance = std::max(line_clearance * width, least_line_clearance);
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 p = loop[i];
        const Point2 q = loop[(i + 1) % n];
        const double a = coordinate(p, along);
        const double b = coordinate(q, along);
        if (!std::isfinite(a) || !std::isfinite(b) || a == b) continue;
        const double low = std::min(a, b);
        const double high = std::max(a, b);
        for (double k = std::ceil((low - first.origin) / first.width); k * first.width + first.origin < high;
             k += 1.0) {
            const double line = k * first.width + first.origin;
            if (!(line > low)) continue;
            const double t = (line - a) / (b - a);
            const double c = coordinate(p, axis) + t * (coordinate(q, axis) - coordinate(p, axis));
            if (std::fabs(c - (origin + std::round((c - origin) / width) * width)) <= clearance) return false;
        }
    }
    return true;
}

// The origin of a family of lines `width` apart along `axis`: half a step
// below the loops' least coordinate, or near that where a line would pass
// a point of the loops, or a crossing of the loops with the lines of the
// family cut before (`first`), too closely.
double line_origin(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis, double width,
                   const std::optional<SlabCut>& first) {
    const double low = lowest(outer, holes, axis);
    const auto clears = [&](const PlaneLoop& loop, double origin) {
        return clears_lines(loop, axis, origin, width) && (!first || clears_crossings(loop, *first, origin, width));
    };
    for (const double offset : line_offsets) {
        const double origin = low - offset * width;
        if (clears(outer, origin) &&
            std::ranges::all_of(holes, [&](const PlaneLoop& hole) { return clears(hole, origin); })) {
            return origin;
        }
    }
    return low - 0.5 * width;
}

// Slabs one grid step wide along a direction that spans more than one
// step and is not sliced yet, the direction of more steps first (v on a
// tie); each family's lines half a step off the polygon's least coordinate,
// or near that (`line_origin`), the second family's clear of the points
// where the first one's lines cross the loops.
SlabPlan plan_slabs(const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
                    GridCounts counts, Sliced sliced, std::optional<double> row_step) {
    UvSteps grid = grid_steps(surface, counts);
    if (row_step) grid.v = *row_step;
    const PlaneBounds b = bounds_of(outer);
    const double n_u = (b.max.x - b.min.x) / grid.u;
    const double n_v = (b.max.y - b.min.y) / grid.v;
    const bool may_u = !sliced.u && n_u > 1.0;
    const bool may_v = !sliced.v && n_v > 1.0;
    SlabPlan plan;
    const auto add = [&](std::size_t axis) {
        const double width = axis == 0 ? grid.u : grid.v;
        const auto cut_before = plan.empty() ? std::nullopt : std::optional<SlabCut>(plan.front());
        plan.push_back({axis, line_origin(outer, holes, axis, width, cut_before), width});
    };
    if (may_u && may_v) {
        const std::size_t first = n_v >= n_u ? 1 : 0;
        add(first);
        add(1 - first);
    } else if (may_u || may_v) {
        add(may_u ? 0 : 1);
    }
    return plan;
}

// Whether a line of `cut` lies strictly inside the loops' extent along its
// axis, farther than the cutter's tolerance from both ends.
bool crosses_any_line(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, const SlabCut& cut) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    const auto include = [&](const PlaneLoop& loop) {
        for (const Point2& p : loop) {
            low = support::min_ignoring_nan(low, coordinate(p, cut.axis));
            high = support::max_ignoring_nan(high, coordinate(p, cut.axis));
        }
    };
    include(outer);
    for (const PlaneLoop& hole : holes) include(hole);
    if (!(low <= high)) return false;
    const double first = std::floor((low - cut.origin) / cut.width) + 1.0;
    const double last = std::ceil((high - cut.origin) / cut.width) - 1.0;
    for (double k = first; k <= last && k <= first + 2.0; k += 1.0) {
        const double line = k * cut.width + cut.origin;
        if (line - low > 1e-9 && high - line > 1e-9) return true;
    }
    return last > first + 2.0;
}

using Triangle = std::array<std::uint32_t, 3>;

// A chord of the boundary by its end vertices; `curved` for one of a
// curved edge's polyline.
struct Chord {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool curved = false;
};

// The slabs' meshes joined into one: vertices with equal parameter points
// (those on the lines between slabs) become one, and the vertices that
// slab lines put on the polygon's own boundary are listed.
class SlabJoin {
public:
    SlabJoin(const geometry::dim3::Surface& surface, double tolerance, const PlaneLoop& outer,
             const std::vector<PlaneLoop>& holes, const SlabPlan& plan, const PinnedPoints* pinned)
        : surface_(&surface), tolerance_(tolerance), plan_(&plan), pinned_(pinned) {
        std::size_t points = outer.size();
        for (const PlaneLoop& hole : holes) points += hole.size();
        originals_.reset(points, kept_slots);
        for (const Point2& p : outer) originals_.insert(bits_of(p));
        for (const PlaneLoop& hole : holes) {
            for (const Point2& p : hole) originals_.insert(bits_of(p));
        }
        joined_.reset(4 * points, kept_slots);
        mesh_.positions.reserve(4 * points);
        mesh_.normals.reserve(4 * points);
        params_.reserve(4 * points);
        original_.reserve(4 * points);
    }

    // Adds one slab's mesh, whose loops (as cut, with `cuts` applied so far)
    // were `outer` and `holes`.
    void add(detail::PlaneMesh&& slab, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
             const std::vector<SlabCut>& cuts) {
        std::vector<std::uint32_t>& index = scratch_index_;
        index.assign(slab.params.size(), no_vertex);
        for (std::size_t i = 0; i < slab.params.size(); ++i) {
            const auto [at, added] = joined_.try_emplace(bits_of(slab.params[i]), no_vertex);
            if (added) {
                *at = index_base(mesh_.positions.size(), 1);
                // Slabs come without normals: a vertex shared with a slab
                // before is lifted once.
                const Point2 p = slab.params[i];
                mesh_.positions.push_back(slab.mesh.positions[i]);
                mesh_.normals.push_back(surface_->normal_at(p.x, p.y));
                params_.push_back(p);
                original_.push_back(originals_.contains(bits_of(slab.params[i])) ? 1 : 0);
            }
            index[i] = *at;
        }
        // No reserve of the exact sum: each slab would then move every index
        // laid before it.
        for (std::uint32_t i : slab.mesh.indices) mesh_.indices.push_back(index[i]);
        detail::give_back(std::move(slab));
        note_crossings(outer, cuts);
        for (const PlaneLoop& hole : holes) note_crossings(hole, cuts);
    }

    // The joined mesh with every listed boundary vertex taken off the
    // boundary: taken out where its fan can be filled anew within the
    // tolerance, else moved just inside. None where a fan that the chord
    // would close neither fills anew nor has a point inside that sees its
    // whole rim: the crossing would stay on the boundary, off the edge's
    // polyline that the neighbouring face shares.
    [[nodiscard]] std::optional<FaceMesh> finish() &&;

private:
    // How far the middle of the segment between two vertices lies from the
    // surface (mm).
    [[nodiscard]] double deviation(std::uint32_t a, std::uint32_t b) const;
    // Whether the triangles that fill a fan in place of its centre keep
    // close to the surface: each edge but the fan's closing one (the
    // boundary chord, which the face shares with its neighbour) strays from
    // the surface at its middle by no more than the tolerance or that chord
    // does (up to `chord_reach` tolerances), give or take the slack.
    [[nodiscard]] bool refill_keeps_close(const std::vector<Triangle>& refilled, std::uint32_t first,
                                          std::uint32_t last, bool curved_chord);
    // Fills the fan's rim (`polygon` its points, `rim` its vertices) into
    // `refilled`: by ear clipping, or where that strays too far or fails, by
    // the triangulation whose worst diagonal strays least. False when
    // neither keeps close.
    [[nodiscard]] bool refill_fan(const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim, bool curved_chord,
                                  std::vector<Triangle>& refilled);
    // Fills the fan's rim into `refilled` by the triangulation whose worst
    // diagonal strays least, however far that is. False when the rim does
    // not triangulate.
    [[nodiscard]] bool refill_least_straying(const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim,
                                             std::vector<Triangle>& refilled) const;
    // Whether the rim's points at positions `i` and `j` (the rim closed by
    // its chord) cut off the one point between them where two chords of the
    // edges' polylines meet.
    [[nodiscard]] bool cuts_off_chord_corner(const std::vector<std::uint32_t>& rim, std::size_t i, std::size_t j) const;
    // Fills the fan of crossing `c` (`polygon` the points of its `rim`) from
    // a new vertex just inside the boundary instead of `c`: the fan's
    // triangles keep their rim and one sliver along the boundary chord
    // closes it, so each strays about as far as the fan did. False when no
    // point near `c` sees the whole rim.
    [[nodiscard]] bool inset_fan(std::uint32_t c, const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim,
                                 std::vector<Triangle>& refilled);

    // Lists the loop's points that a slab line put on the boundary (not a
    // point of the polygon as given, on a line of the plan, beside an edge
    // that lies on no line), each with its neighbour along that edge.
    void note_crossings(const PlaneLoop& loop, const std::vector<SlabCut>& cuts) {
        const std::size_t n = loop.size();
        if (n == 0) return;
        // Whether the side that ends at the point runs along a cut line: each
        // side is tested once, as the side after one point and before the
        // next.
        bool before = detail::lies_on_cut(loop[n - 1], loop[0], cuts);
        for (std::size_t i = 0; i < n; ++i) {
            const Point2 p = loop[i];
            // Most points of a slab's loop are corners of the grid, both of
            // whose sides run along cut lines: they are passed over before
            // any lookup.
            const std::array<Point2, 2> sides{loop[(i + n - 1) % n], loop[(i + 1) % n]};
            const std::array<bool, 2> along_cut{before, detail::lies_on_cut(p, sides[1], cuts)};
            before = along_cut[1];
            if ((along_cut[0] && along_cut[1]) || !detail::lies_on_cut(p, *plan_)) continue;
            const std::uint32_t* at = joined_.find(bits_of(p));
            if (at == nullptr || original_[*at] != 0) continue;
            for (std::size_t k = 0; k < 2; ++k) {
                if (along_cut[k]) continue;
                if (const std::uint32_t* next = joined_.find(bits_of(sides[k]))) links_.push_back({*at, *next});
            }
        }
    }

    // The neighbours of a crossing along the boundary, ascending, once
    // each: empty for a vertex that is no crossing.
    [[nodiscard]] std::span<const std::pair<std::uint32_t, std::uint32_t>> neighbours_of(std::uint32_t v) const {
        const auto low = std::lower_bound(links_.begin(), links_.end(), std::pair{v, std::uint32_t{0}});
        auto high = low;
        while (high != links_.end() && high->first == v) ++high;
        return {low, high};
    }

    // The point of the polygon as given that the boundary reaches from
    // crossing `from` through its neighbour `first` and any crossings after
    // it; none where the chain breaks off.
    [[nodiscard]] std::optional<std::uint32_t> given_end(std::uint32_t from, std::uint32_t first) const;
    // The chord of an edge's polyline that the crossing lies on (any
    // boundary segment when no polylines are pinned), the only boundary
    // that a neighbouring face shares and that must keep its ends alone;
    // none where it lies on no chord.
    [[nodiscard]] std::optional<Chord> chord_of(std::uint32_t crossing) const;

    const geometry::dim3::Surface* surface_;
    double tolerance_;
    const SlabPlan* plan_;
    const PinnedPoints* pinned_;
    detail::FlatPointSet originals_;
    detail::FlatPointTable<std::uint32_t> joined_;
    FaceMesh mesh_;
    std::vector<Point2> params_;
    // Per vertex, 1 where it is a point of the polygon as given.
    std::vector<std::uint8_t> original_;
    // (crossing, neighbour along the boundary) pairs, sorted and made
    // unique before they are read.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links_;
    std::vector<std::uint32_t> scratch_index_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scratch_edges_;
    std::vector<TriangleIndices> scratch_clipped_;
    // The edges `refill_keeps_close` measures in its current call and
    // measured in its last, with their deviations (vertices never move once
    // added, so a deviation once measured holds).
    struct Measured {
        std::uint32_t a;
        std::uint32_t b;
        double strays;
    };
    std::vector<Measured> measured_;
    std::vector<Measured> last_measured_;
};

std::optional<std::uint32_t> SlabJoin::given_end(std::uint32_t from, std::uint32_t first) const {
    std::uint32_t previous = from;
    std::uint32_t at = first;
    for (std::size_t step = 0; step <= links_.size(); ++step) {
        if (original_[at] != 0) return at;
        const auto sides = neighbours_of(at);
        const auto next = std::find_if(sides.begin(), sides.end(),
                                       [&](const auto& link) { return link.second != previous; });
        if (next == sides.end()) return std::nullopt;
        previous = at;
        at = next->second;
    }
    return std::nullopt;
}

std::optional<Chord> SlabJoin::chord_of(std::uint32_t crossing) const {
    const auto sides = neighbours_of(crossing);
    if (sides.size() != 2) return std::nullopt;
    const auto p = given_end(crossing, sides[0].second);
    const auto q = given_end(crossing, sides[1].second);
    if (!p || !q || *p == *q) return std::nullopt;
    if (pinned_ == nullptr) return Chord{*p, *q, false};
    // The curved chords are among the chords.
    if (!pinned_->is_chord(params_[*p], params_[*q])) return std::nullopt;
    return Chord{*p, *q, pinned_->is_curved_chord(params_[*p], params_[*q])};
}

// The triangles around vertex `c`, each turned to start at `c`, chained
// into the fan's rim: the corners after `c` from one boundary neighbour to
// the other. Empty when the triangles do not make one fan.
void fan_rim(std::uint32_t c, const std::vector<Triangle>& around, std::vector<std::uint32_t>& rim) {
    rim.clear();
    // Fans hold a handful of triangles: linear searches beat tables.
    const auto follows = [&](std::uint32_t v) {
        const Triangle* found = nullptr;
        for (const Triangle& t : around) {
            if (t[1] != v) continue;
            if (found != nullptr) return static_cast<const Triangle*>(nullptr);
            found = &t;
        }
        return found;
    };
    std::uint32_t start = no_vertex;
    for (const Triangle& t : around) {
        if (follows(t[1]) == nullptr) return;
        const bool ends_here = std::any_of(around.begin(), around.end(),
                                           [&](const Triangle& s) { return s[2] == t[1]; });
        if (!ends_here) {
            if (start != no_vertex) return;
            start = t[1];
        }
    }
    if (start == no_vertex || start == c) return;
    rim.push_back(start);
    for (std::size_t step = 0; step < around.size(); ++step) {
        const Triangle* next = follows(rim.back());
        if (next == nullptr) {
            rim.clear();
            return;
        }
        rim.push_back((*next)[2]);
    }
}

double SlabJoin::deviation(std::uint32_t a, std::uint32_t b) const {
    const Point2 p = params_[a];
    const Point2 q = params_[b];
    const Point3& pa = mesh_.positions[a];
    const Point3& pb = mesh_.positions[b];
    const Point3 chord{(pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, (pa.z + pb.z) / 2.0};
    return geometry::distance(chord, surface_->point_at((p.x + q.x) * 0.5, (p.y + q.y) * 0.5));
}

bool SlabJoin::refill_keeps_close(const std::vector<Triangle>& refilled, std::uint32_t first, std::uint32_t last,
                                  bool curved_chord) {
    // Each edge once: a diagonal is a side of two triangles, and the
    // deviation is symmetric in its ends. A fill holds a handful of edges,
    // which a linear search keeps apart faster than a sort; whether the fill
    // keeps close does not depend on their order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges = scratch_edges_;
    edges.clear();
    for (const Triangle& t : refilled) {
        for (std::size_t e = 0; e < 3; ++e) {
            const std::uint32_t a = t[e];
            const std::uint32_t b = t[(e + 1) % 3];
            if ((a == first && b == last) || (a == last && b == first)) continue;
            const std::pair<std::uint32_t, std::uint32_t> edge = std::minmax(a, b);
            if (std::ranges::find(edges, edge) == edges.end()) edges.push_back(edge);
        }
    }
    // The bound is at least `refill_slack` tolerances (the chord lends at
    // least one): the chord's own straying is measured only for an edge
    // that strays further.
    const double least_bound = refill_slack * tolerance_;
    std::optional<double> bound;
    // The fill of one crossing's fan is often the rim of the next one's:
    // the edges measured by the last call are looked up first.
    std::swap(measured_, last_measured_);
    measured_.clear();
    for (const auto& [a, b] : edges) {
        const auto known = std::ranges::find_if(last_measured_,
                                                [&](const Measured& m) { return m.a == a && m.b == b; });
        const double strays = known != last_measured_.end() ? known->strays : deviation(a, b);
        measured_.push_back({a, b, strays});
        if (strays <= least_bound) continue;
        if (!bound) {
            const double lent = std::max(tolerance_, deviation(first, last));
            bound = refill_slack * (curved_chord ? lent : std::min(lent, chord_reach * tolerance_));
        }
        if (!(strays <= *bound)) return false;
    }
    return true;
}

bool SlabJoin::cuts_off_chord_corner(const std::vector<std::uint32_t>& rim, std::size_t i, std::size_t j) const {
    const std::size_t n = rim.size();
    if (pinned_ == nullptr || n < 4) return false;
    // Positions round the rim, without a division (this runs for every
    // side of every triangle tried).
    const auto ahead = [n](std::size_t a, std::size_t k) { return a + k < n ? a + k : a + k - n; };
    std::size_t corner = 0;
    if (ahead(i, 2) == j) {
        corner = ahead(i, 1);
    } else if (ahead(j, 2) == i) {
        corner = ahead(j, 1);
    } else {
        return false;
    }
    // Chords join points of the polygon as given.
    const std::uint32_t before = rim[ahead(corner, n - 1)];
    const std::uint32_t after = rim[ahead(corner, 1)];
    if (original_[rim[corner]] == 0 || original_[before] == 0 || original_[after] == 0) return false;
    const Point2 at = params_[rim[corner]];
    return pinned_->is_chord(params_[before], at) && pinned_->is_chord(at, params_[after]);
}

bool SlabJoin::refill_fan(const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim, bool curved_chord,
                          std::vector<Triangle>& refilled) {
    // A triangle of three points of the edges' polylines, two of its sides
    // chords, may be laid by the face across the edge too (where the edge
    // bends outwards in both charts): the pair would use its third side
    // twice each way. Such ears are left to the other triangulations.
    const auto take = [&](const std::vector<TriangleIndices>& triangles) {
        refilled.clear();
        for (const TriangleIndices& t : triangles) {
            for (std::size_t e = 0; e < 3; ++e) {
                if (cuts_off_chord_corner(rim, t[e], t[(e + 1) % 3])) return false;
            }
            refilled.push_back({rim[t[0]], rim[t[1]], rim[t[2]]});
        }
        return refill_keeps_close(refilled, rim.front(), rim.back(), curved_chord);
    };
    if (ear_clip_into(polygon, scratch_clipped_) && take(scratch_clipped_)) return true;
    // Ear clipping cuts the first ear it finds, which on a long thin rim
    // (beside a curved edge's chord) may be a diagonal across the whole fan.
    return refill_least_straying(polygon, rim, refilled) &&
           refill_keeps_close(refilled, rim.front(), rim.back(), curved_chord);
}

bool SlabJoin::refill_least_straying(const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim,
                                     std::vector<Triangle>& refilled) const {
    const auto least = least_cost_triangulation(polygon, [&](std::size_t i, std::size_t j) {
        if (cuts_off_chord_corner(rim, i, j)) return std::numeric_limits<double>::infinity();
        return deviation(rim[i], rim[j]);
    });
    if (!least) return false;
    refilled.clear();
    for (const TriangleIndices& t : *least) refilled.push_back({rim[t[0]], rim[t[1]], rim[t[2]]});
    return true;
}

bool SlabJoin::inset_fan(std::uint32_t c, const PlaneLoop& polygon, const std::vector<std::uint32_t>& rim,
                         std::vector<Triangle>& refilled) {
    const Point2 at = params_[c];
    const Point2 first = polygon.front();
    const Point2 last = polygon.back();
    // Inside lies left of the boundary from the rim's last point back to
    // its first, as the fan's triangles turn counter-clockwise.
    const geometry::Vector2 along = first - last;
    const double length = std::hypot(along.x, along.y);
    double nearest = std::numeric_limits<double>::infinity();
    for (const Point2& p : polygon) nearest = std::min(nearest, std::hypot(p.x - at.x, p.y - at.y));
    if (!(length > 0.0) || !(nearest > 0.0)) return false;
    const geometry::Vector2 inward{-along.y / length, along.x / length};
    const auto sees_rim = [&](Point2 q) {
        if (!(geometry::cross(first - q, last - q) < 0.0)) return false;
        for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
            if (!(geometry::cross(polygon[i] - q, polygon[i + 1] - q) > 0.0)) return false;
        }
        return true;
    };
    for (const double fraction : inset_fractions) {
        const Point2 q = at + inward * (fraction * nearest);
        if (!sees_rim(q)) continue;
        const std::uint32_t inset = index_base(mesh_.positions.size(), 1);
        mesh_.positions.push_back(surface_->point_at(q.x, q.y));
        mesh_.normals.push_back(surface_->normal_at(q.x, q.y));
        params_.push_back(q);
        original_.push_back(0);
        refilled.clear();
        for (std::size_t i = 0; i + 1 < rim.size(); ++i) refilled.push_back({inset, rim[i], rim[i + 1]});
        refilled.push_back({inset, rim.back(), rim.front()});
        return true;
    }
    return false;
}

std::optional<FaceMesh> SlabJoin::finish() && {
    std::sort(links_.begin(), links_.end());
    links_.erase(std::unique(links_.begin(), links_.end()), links_.end());
    std::vector<std::uint32_t> crossings;
    std::vector<Chord> chords;
    for (std::size_t i = 0; i < links_.size(); ++i) {
        const std::uint32_t crossing = links_[i].first;
        if (i != 0 && links_[i - 1].first == crossing) continue;
        if (const auto chord = chord_of(crossing)) {
            crossings.push_back(crossing);
            chords.push_back(*chord);
        }
    }
    if (crossings.empty()) return std::move(mesh_);
    std::vector<Triangle> triangles;
    triangles.reserve(mesh_.indices.size() / 3);
    for (std::size_t t = 0; t + 2 < mesh_.indices.size(); t += 3) {
        triangles.push_back({mesh_.indices[t], mesh_.indices[t + 1], mesh_.indices[t + 2]});
    }
    std::vector<std::uint8_t> alive(triangles.size(), 1);
    // The triangles around each crossing, by the crossing's place in the
    // list; the lists keep their memory from one join to the next.
    thread_local std::vector<std::vector<std::size_t>> fans;
    if (fans.size() < crossings.size()) fans.resize(crossings.size());
    for (std::size_t i = 0; i < crossings.size(); ++i) fans[i].clear();
    std::vector<std::uint32_t> place(mesh_.positions.size(), no_vertex);
    for (std::size_t i = 0; i < crossings.size(); ++i) place[crossings[i]] = static_cast<std::uint32_t>(i);
    const auto note_fans = [&](std::size_t t) {
        for (std::uint32_t corner : triangles[t]) {
            if (place[corner] != no_vertex) fans[place[corner]].push_back(t);
        }
    };
    for (std::size_t t = 0; t < triangles.size(); ++t) note_fans(t);
    std::vector<Triangle> around;
    std::vector<std::size_t> used;
    std::vector<std::uint32_t> rim;
    PlaneLoop polygon;
    std::vector<Triangle> refilled;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const std::uint32_t c = crossings[i];
        around.clear();
        used.clear();
        for (std::size_t t : fans[i]) {
            if (alive[t] == 0) continue;
            // Turned to start at `c`, one of its corners.
            const Triangle& at = triangles[t];
            const std::size_t k = at[0] == c ? 0 : (at[1] == c ? 1 : 2);
            around.push_back({at[k], at[(k + 1) % 3], at[(k + 2) % 3]});
            used.push_back(t);
        }
        fan_rim(c, around, rim);
        if (rim.empty()) continue;
        polygon.clear();
        for (std::uint32_t v : rim) polygon.push_back(params_[v]);
        const Chord& chord = chords[i];
        if (polygon.size() >= 3 && !refill_fan(polygon, rim, chord.curved, refilled)) {
            // The fan's rim ends close it along the chord only where they
            // keep to the chord as closely as its ends do. A straight edge
            // drawn across a curved chart has no such chord; one that lies
            // in the surface has (a side of a square along the twisted end
            // of a lofted column, which refills within no tolerance).
            const double chord_strays = deviation(chord.first, chord.last);
            if ((!chord.curved && !(chord_strays <= tolerance_)) ||
                !(deviation(rim.front(), rim.back()) <= refill_slack * std::max(tolerance_, chord_strays))) {
                continue;
            }
            // A crossing left on the boundary opens the mesh there, which is
            // worse than a diagonal that strays.
            if (!inset_fan(c, polygon, rim, refilled) && !refill_least_straying(polygon, rim, refilled)) {
                return std::nullopt;
            }
            place.resize(mesh_.positions.size(), no_vertex);
        }
        if (polygon.size() < 3) refilled.clear();
        for (std::size_t t : used) alive[t] = 0;
        for (const Triangle& t : refilled) {
            triangles.push_back(t);
            alive.push_back(1);
            note_fans(triangles.size() - 1);
        }
    }
    // The vertices taken out are dropped with the triangles; the others
    // keep their order.
    std::vector<std::uint32_t> kept(mesh_.positions.size(), no_vertex);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (alive[t] == 0) continue;
        for (std::uint32_t v : triangles[t]) kept[v] = 0;
    }
    FaceMesh out;
    const auto kept_count = static_cast<std::size_t>(std::ranges::count(kept, 0U));
    out.positions.reserve(kept_count);
    out.normals.reserve(kept_count);
    for (std::size_t v = 0; v < kept.size(); ++v) {
        if (kept[v] == no_vertex) continue;
        kept[v] = index_base(out.positions.size(), 1);
        out.positions.push_back(mesh_.positions[v]);
        out.normals.push_back(mesh_.normals[v]);
    }
    out.indices.reserve(3 * triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (alive[t] == 0) continue;
        for (std::uint32_t v : triangles[t]) out.indices.push_back(kept[v]);
    }
    return out;
}

// Cuts the loops along family `level` of the plan and meshes each slab on
// to the next family, or clips it once every family is applied. `cuts`, the
// families applied so far, has the family of each level pushed for the
// levels below and taken off again.
std::expected<void, TessellateError> mesh_slabs(const geometry::dim3::Surface& surface, const PlaneLoop& outer,
                                                const std::vector<PlaneLoop>& holes, double tolerance,
                                                const SlabPlan& plan, std::size_t level, std::vector<SlabCut>& cuts,
                                                const PinnedPoints* pinned, SlabJoin& join) {
    if (level == plan.size()) {
        // A slab line that passes a corner closely cuts off a sliver, which
        // still holds the crossing points its neighbours share. One too thin
        // to clip (its points a rounding apart, which the weld joins) or
        // without any area holds no triangle.
        const double area = outer.size() < 3 ? 0.0 : std::fabs(signed_area(outer));
        if (!(area > 0.0)) return {};
        auto slab = detail::clipped_plane_mesh(surface, outer, holes, tolerance, cuts, pinned, true, false);
        if (!slab && area <= least_failed_slab_area) return {};
        if (!slab) return std::unexpected(slab.error());
        join.add(std::move(*slab), outer, holes, cuts);
        return {};
    }
    const SlabCut& cut = plan[level];
    cuts.push_back(cut);
    const auto deeper = [&]() -> std::expected<void, TessellateError> {
        if (!crosses_any_line(outer, holes, cut)) {
            return mesh_slabs(surface, outer, holes, tolerance, plan, level + 1, cuts, pinned, join);
        }
        strips::Face face = strips::Face::create(outer, holes, cut.axis, cut.width, false);
        const strips::Cutter cutter{std::move(face), cut.axis, cut.origin, cut.width, 1e-9, false};
        const auto pieces = cutter.run();
        if (!pieces) return std::unexpected(TessellateError::NotSimplePolygon);
        for (const strips::Strip& strip : *pieces) {
            auto done = mesh_slabs(surface, strip.outer, strip.holes, tolerance, plan, level + 1, cuts, pinned, join);
            if (!done) return done;
        }
        return {};
    }();
    cuts.pop_back();
    return deeper;
}

}  // namespace

std::expected<FaceMesh, TessellateError> slabbed_polygon_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, bool keep_orientation, GridCounts counts, Sliced sliced, const std::vector<SlabCut>& cuts,
    const PinnedPoints* pinned, std::optional<double> row_step, const PlaneLoop* lines_over) {
    const SlabPlan plan = plan_slabs(surface, lines_over != nullptr ? *lines_over : outer, holes, counts, sliced,
                                     row_step);
    if (plan.empty()) return clipped_polygon_mesh(surface, outer, holes, tolerance, keep_orientation, cuts, pinned);
    SlabJoin join(surface, tolerance, outer, holes, plan, pinned);
    std::vector<SlabCut> applied;
    applied.reserve(cuts.size() + plan.size());
    applied.assign(cuts.begin(), cuts.end());
    auto done = mesh_slabs(surface, outer, holes, tolerance, plan, 0, applied, pinned, join);
    if (!done) return std::unexpected(done.error());
    // The slabs may be slivers; the face as a whole may not.
    if (!detail::encloses_area(outer)) {
        return std::unexpected(TessellateError::EmptyBoundary);
    }
    std::optional<FaceMesh> mesh = std::move(join).finish();
    // A crossing whose fan cannot be filled anew stays on the boundary and
    // opens the mesh there: the polygon is meshed whole instead, its
    // triangles refined against the surface with its boundary left as it is.
    if (!mesh) return clipped_polygon_mesh(surface, outer, holes, tolerance, keep_orientation, cuts, pinned);
    if (!keep_orientation) turn_over(*mesh);
    return std::move(*mesh);
}

}  // namespace vorel::tessellate
