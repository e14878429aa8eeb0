#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "tessellate/detail/flat_table.h"
#include "tessellate/detail/point_bits.h"
#include "tessellate/face_mesh.h"
#include "tessellate/grid.h"
#include "tessellate/plane_loop.h"
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate {

// One family of cut lines already applied to a polygon: coordinate `axis`
// (0 for u, 1 for v) equal to origin + k width.
struct SlabCut {
    std::size_t axis = 0;
    double origin = 0.0;
    double width = 1.0;
};

// Which directions a polygon has already been sliced along.
struct Sliced {
    bool u = false;
    bool v = false;
};

// A triangle of the parameter plane, counter-clockwise.
using PlaneTriangle = std::array<geometry::Point2, 3>;

// An undirected edge keyed by the exact bits of its end points, the end
// with the smaller bit pattern (u, then v) first.
struct PlaneEdgeKey {
    std::array<std::uint64_t, 4> bits;

    // Word by word, without a call to memcmp: tables of edges compare keys
    // on every probe.
    friend bool operator==(const PlaneEdgeKey& a, const PlaneEdgeKey& b) {
        return ((a.bits[0] ^ b.bits[0]) | (a.bits[1] ^ b.bits[1]) | (a.bits[2] ^ b.bits[2]) |
                (a.bits[3] ^ b.bits[3])) == 0;
    }
};

struct PlaneEdgeKeyHash {
    [[nodiscard]] std::size_t operator()(const PlaneEdgeKey& key) const {
        std::size_t h = 0x84222325cbf29ce4ULL;
        for (std::uint64_t word : key.bits) h = (h ^ std::hash<std::uint64_t>{}(word)) * 0x100000001b3ULL;
        return h;
    }
};

using PlaneEdgeSet = std::unordered_set<PlaneEdgeKey, PlaneEdgeKeyHash>;

[[nodiscard]] inline PlaneEdgeKey edge_key(geometry::Point2 a, geometry::Point2 b) {
    const detail::PointBits first = detail::bits_of(a);
    const detail::PointBits second = detail::bits_of(b);
    if (second[0] < first[0] || (second[0] == first[0] && second[1] < first[1])) {
        return {{second[0], second[1], first[0], first[1]}};
    }
    return {{first[0], first[1], second[0], second[1]}};
}

// Surface points that boundary points of a polygon take in place of their
// own evaluation, found by the exact bits of the parameter point: the
// points of the edges' polylines, which the faces on both sides of an edge
// share bit for bit so that their meshes meet. With them the chords of those
// polylines, the only boundary segments that a neighbouring face shares,
// and the bridges between the polylines that run inside the surface (along
// a chart's seam or a pole), which refinement may split like inner edges.
class PinnedPoints {
public:
    PinnedPoints() = default;
    // Without `keeps_segments`, chords and bridges are not recorded: on a
    // support that is never cut into slabs nor refined (a plane) nothing
    // asks for them.
    explicit PinnedPoints(bool keeps_segments) : keeps_segments_(keeps_segments) {}

    void pin(geometry::Point2 at, const geometry::Point3& point);
    // A chord of a curved edge's polyline strays from the surface as far
    // as the edge's own sampling lets it, which a face's grid may not.
    void pin_chord(geometry::Point2 a, geometry::Point2 b, bool curved = false) {
        if (!keeps_segments_) return;
        const PlaneEdgeKey key = edge_key(a, b);
        chords_.insert(key);
        if (curved) curved_chords_.insert(key);
    }
    void note_bridge(geometry::Point2 a, geometry::Point2 b) {
        if (!keeps_segments_) return;
        bridges_.insert(edge_key(a, b));
        bridge_ends_.push_back({a, b});
    }
    // Takes back the bridge from `a` to `b` (either way round), noted for a
    // layout that no longer runs along it: a real side of a loop laid
    // later on the same chart points is no bridge.
    void forget_bridge(geometry::Point2 a, geometry::Point2 b);
    [[nodiscard]] const geometry::Point3* find(geometry::Point2 at) const { return points_.find(detail::bits_of(at)); }
    // The tables are often empty (no bridges, no curved edges): the key is
    // made only where there is something to look up.
    [[nodiscard]] bool is_chord(geometry::Point2 a, geometry::Point2 b) const {
        return !chords_.empty() && chords_.contains(edge_key(a, b));
    }
    [[nodiscard]] bool is_curved_chord(geometry::Point2 a, geometry::Point2 b) const {
        return !curved_chords_.empty() && curved_chords_.contains(edge_key(a, b));
    }
    [[nodiscard]] bool is_bridge(geometry::Point2 a, geometry::Point2 b) const {
        return !bridges_.empty() && bridges_.contains(edge_key(a, b));
    }
    // Whether a b is a piece of a bridge to a pole of `surface`, as slab
    // lines cut it: both ends on one such bridge's segment, up to roundings.
    [[nodiscard]] bool is_bridge_piece(geometry::Point2 a, geometry::Point2 b,
                                       const geometry::dim3::Surface& surface) const;
    [[nodiscard]] bool empty() const { return points_.empty(); }
    // Notes the stretch of a boundary from `a` to `b` along a row of the
    // chart (up to roundings), two points pinned to one model point `point` where the support
    // collapses the row into it (a pole that the loop passes through):
    // every chart point on the stretch is that point.
    void note_collapsed(geometry::Point2 a, geometry::Point2 b, const geometry::Point3& point) {
        collapsed_.push_back({a, b, point});
    }
    // The model point of a chart point within the box of a collapsed
    // stretch (the stretch itself when it runs along the row, a sliver a
    // rounding wide about it otherwise); null elsewhere.
    [[nodiscard]] const geometry::Point3* find_collapsed(geometry::Point2 at) const;
    [[nodiscard]] bool has_collapsed() const { return !collapsed_.empty(); }
    // The model point of the stretch noted collapsed from `a` to `b` (either
    // way round); null where none was noted so.
    [[nodiscard]] const geometry::Point3* collapsed_stretch(geometry::Point2 a, geometry::Point2 b) const;

private:
    struct Collapsed {
        geometry::Point2 a;
        geometry::Point2 b;
        geometry::Point3 point;
    };
    bool keeps_segments_ = true;
    // Flat tables: a face pins every boundary point, and nodes allocated
    // per entry would cost more than the lookups.
    detail::FlatSet<PlaneEdgeKey, PlaneEdgeKeyHash> chords_;
    detail::FlatSet<PlaneEdgeKey, PlaneEdgeKeyHash> curved_chords_;
    detail::FlatSet<PlaneEdgeKey, PlaneEdgeKeyHash> bridges_;
    // The bridges' ends, for the pieces the slab lines cut them into.
    std::vector<std::array<geometry::Point2, 2>> bridge_ends_;
    detail::FlatPointTable<geometry::Point3> points_;
    std::vector<Collapsed> collapsed_;
};

// The triangles split at edge midpoints until no edge outside `boundary`
// spans more than a support step or strays from the surface by more than
// `tolerance` (mm) at its middle, in at most 22 passes. A shared edge is
// split for both of its triangles at the same midpoint, so no crack opens.
[[nodiscard]] std::vector<PlaneTriangle> refine_to_surface(std::vector<PlaneTriangle> triangles,
                                                           const PlaneEdgeSet& boundary,
                                                           const geometry::dim3::Surface& surface, double tolerance);

// The polygon with holes triangulated by ear clipping, refined against the
// surface (its own boundary edges never split) and lifted onto it with
// normals; turned over unless `keep_orientation`. `cuts` are the cut lines
// already applied, whose edges may be split. Loop points found in `pinned`
// take the pinned surface points. Errors: EmptyBoundary for an outer loop
// below 3 points or with |area| <= 1e-9, NotSimplePolygon when the loops do
// not merge or clip.
[[nodiscard]] std::expected<FaceMesh, TessellateError> clipped_polygon_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, bool keep_orientation, const std::vector<SlabCut>& cuts, const PinnedPoints* pinned = nullptr);

// As `clipped_polygon_mesh`, after cutting a polygon wider than one grid
// step into slabs one step wide, at most once along u and once along v (the
// direction of more steps first, v on a tie). Both families of lines are
// laid out once over the whole polygon, so that neighbouring slabs share
// every vertex of the line between them; the slabs' meshes are joined at
// those vertices, and a vertex that a line put on the polygon's own
// boundary is taken out again (its fan triangulated anew), so the boundary
// keeps exactly the points it came with. `row_step`, where given, is the
// slab width along v in place of the grid's (a ball's chart, which sets
// none). `lines_over`, where given, is the loop whose points lay the lines
// out in place of `outer`: a loop meshed in parts (cut where it touches
// itself) lays them once over the whole, so that the parts' boundaries that
// are one seen from the surface (the two copies of a bridge) are cut at the
// same points. A failed slab cut is NotSimplePolygon.
[[nodiscard]] std::expected<FaceMesh, TessellateError> slabbed_polygon_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, bool keep_orientation, GridCounts counts, Sliced sliced, const std::vector<SlabCut>& cuts,
    const PinnedPoints* pinned = nullptr, std::optional<double> row_step = std::nullopt,
    const PlaneLoop* lines_over = nullptr);

}  // namespace vorel::tessellate
