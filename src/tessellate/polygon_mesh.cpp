#include "tessellate/polygon_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "support/check.h"
#include "support/float_order.h"
#include "tessellate/detail/flat_table.h"
#include "tessellate/detail/plane_mesh.h"
#include "tessellate/detail/point_bits.h"
#include "tessellate/strips.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::Point3;

constexpr std::size_t base_passes = 6;
constexpr double max_extra_passes = 16.0;

using detail::bits_of;
using detail::FlatPointTable;

// A table that grew past this many slots gives its memory back when it is
// next reset rather than keeping it for every later polygon.
constexpr std::size_t kept_slots = std::size_t{1} << 16;

// A vertex of the refinement, by number.
using VertexId = std::uint32_t;
constexpr VertexId no_vertex = std::numeric_limits<VertexId>::max();

// A triangle of the refinement by its vertices, counter-clockwise.
using IdTriangle = std::array<VertexId, 3>;

// An undirected edge by its two vertex numbers, the smaller first.
std::uint64_t id_edge(VertexId a, VertexId b) {
    const VertexId low = std::min(a, b);
    const VertexId high = std::max(a, b);
    return (std::uint64_t{low} << 32) | high;
}

struct IdEdgeHash {
    std::size_t operator()(std::uint64_t key) const { return static_cast<std::size_t>(key); }
};

// Directed edges by their vertex numbers, the start in the high half.
using DirectedEdgeSet = detail::FlatSet<std::uint64_t, IdEdgeHash>;

// The refinement's record of an edge: its state (the face's own boundary,
// never split; tested and fine, which stays fine in every later pass, the
// test being pure; or split in the pass of that number) and, once split,
// the vertex at its middle.
struct EdgeRecord {
    std::uint32_t state = 0;
    VertexId middle = no_vertex;
};

constexpr std::uint32_t boundary_edge = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t fine_edge = boundary_edge - 1;

// The tables and buffers of one polygon's meshing, kept per thread so the
// many small polygons of a face reuse their memory; each use resets them.
struct MeshScratch {
    DirectedEdgeSet directed;
    FlatPointTable<VertexId> ids;
    std::vector<Point2> params;
    std::vector<Point3> points;
    std::vector<std::uint8_t> evaluated;
    detail::FlatTable<std::uint64_t, EdgeRecord, IdEdgeHash> edges;
    std::vector<IdTriangle> triangles;
    std::vector<IdTriangle> next;
    std::vector<VertexId> loop_ids;
    std::vector<std::array<VertexId, 2>> boundary;
    std::vector<std::array<VertexId, 3>> middles;
    std::vector<VertexId> output_index;
    std::vector<TriangleIndices> clipped;
    std::vector<PlaneTriangle> plane_triangles;
    // The buffers of a mesh given back, for the next one to fill.
    detail::PlaneMesh spare;
};

MeshScratch& mesh_scratch() {
    thread_local MeshScratch scratch;
    return scratch;
}

double coordinate(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }

Point2 middle_of(Point2 a, Point2 b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// The edges of the merged loop that are the face's own boundary: neither
// one copy of a bridge run both ways, nor a piece of a cut line, nor a
// bridge of the chart that `pinned` knows to run inside the surface. `ids`
// numbers the loop's points, equal numbers for points with equal bits; the
// edges by those numbers, in loop order.
void boundary_edges(const geometry::dim3::Surface& surface, const PlaneLoop& merged, const std::vector<VertexId>& ids,
                    const std::vector<SlabCut>& cuts, const PinnedPoints* pinned,
                    std::vector<std::array<VertexId, 2>>& boundary) {
    const std::size_t n = merged.size();
    const auto directed = [&](std::size_t from, std::size_t to) { return (std::uint64_t{ids[from]} << 32) | ids[to]; };
    DirectedEdgeSet& seen = mesh_scratch().directed;
    seen.reset(n, kept_slots);
    for (std::size_t i = 0; i < n; ++i) seen.insert(directed(i, (i + 1) % n));
    boundary.clear();
    boundary.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        if (seen.contains(directed(next, i)) || detail::lies_on_cut(merged[i], merged[next], cuts)) continue;
        if (pinned != nullptr && pinned->is_bridge(merged[i], merged[next])) continue;
        // A side that a slab line ends (at a point no polyline pins) may be
        // a piece of a bridge to a pole, which runs inside the surface as
        // the whole bridge does.
        if (pinned != nullptr && pinned->is_bridge_piece(merged[i], merged[next], surface) &&
            (pinned->find(merged[i]) == nullptr || pinned->find(merged[next]) == nullptr)) {
            continue;
        }
        boundary.push_back({ids[i], ids[next]});
    }
}

// The larger of two values, a NaN one passed over (NaN only when both
// are): std::fmax for values that are not zeros of opposite signs, without
// the library call it makes for every edge of every pass.
double larger_of(double a, double b) { return b > a || std::isnan(a) ? b : a; }

// The reach of an edge in support steps, the larger of its two parts (a
// NaN part skipped).
double reach_of(Point2 p, Point2 q, UvSteps steps) {
    return larger_of(std::fabs(q.x - p.x) / steps.u, std::fabs(q.y - p.y) / steps.v);
}

std::size_t pass_count(const std::vector<PlaneTriangle>& triangles, UvSteps steps) {
    double largest = 1.0;
    for (const PlaneTriangle& t : triangles) {
        for (std::size_t e = 0; e < 3; ++e) largest = larger_of(largest, reach_of(t[e], t[(e + 1) % 3], steps));
    }
    const double extra = std::min(max_extra_passes, std::fmax(0.0, std::ceil(std::log2(largest))));
    return base_passes + static_cast<std::size_t>(extra);
}

// Adds a piece of a split triangle unless two of its corners are one
// vertex. The middle of an edge is the vertex already at that point where
// there is one, and a flat triangle (an ear cut along a line of the chart,
// as between two slab lines placed alike on either side of a corner) may
// have its third corner there: its pieces at that corner enclose nothing,
// and the triangle across the edge, split at the same vertex, meets the
// rest alone.
void add_piece(const IdTriangle& piece, std::vector<IdTriangle>& out) {
    if (piece[0] == piece[1] || piece[1] == piece[2] || piece[2] == piece[0]) return;
    out.push_back(piece);
}

// The pieces of one triangle by the middles of its split edges (0: p0p1,
// 1: p1p2, 2: p2p0; `no_vertex` where the edge stays), each piece in the
// triangle's orientation.
void split_triangle(const IdTriangle& t, const std::array<VertexId, 3>& middle, std::vector<IdTriangle>& out) {
    const std::array<bool, 3> marked{middle[0] != no_vertex, middle[1] != no_vertex, middle[2] != no_vertex};
    const int count = int{marked[0]} + int{marked[1]} + int{marked[2]};
    if (count == 0) {
        out.push_back(t);
        return;
    }
    if (count == 3) {
        add_piece({t[0], middle[0], middle[2]}, out);
        add_piece({middle[0], t[1], middle[1]}, out);
        add_piece({middle[2], middle[1], t[2]}, out);
        add_piece({middle[0], middle[1], middle[2]}, out);
        return;
    }
    if (count == 1) {
        const std::size_t e = marked[0] ? 0 : (marked[1] ? 1 : 2);
        const VertexId a = t[e];
        const VertexId b = t[(e + 1) % 3];
        const VertexId c = t[(e + 2) % 3];
        const VertexId m = middle[e];
        add_piece({a, m, c}, out);
        add_piece({m, b, c}, out);
        return;
    }
    const std::size_t e = !marked[0] ? 0 : (!marked[1] ? 1 : 2);
    const VertexId a = t[e];
    const VertexId b = t[(e + 1) % 3];
    const VertexId x = t[(e + 2) % 3];
    const VertexId m1 = middle[(e + 1) % 3];
    const VertexId m2 = middle[(e + 2) % 3];
    add_piece({m1, x, m2}, out);
    add_piece({a, b, m1}, out);
    add_piece({a, m1, m2}, out);
}

// The refinement's vertices, numbered by the exact bits of their
// parameters, each surface point evaluated on first need and kept: the
// refinement meets every vertex once per edge and pass, and evaluation is
// pure.
template <class Kind>
class Vertices {
public:
    Vertices(const Kind& kind, MeshScratch& scratch, std::size_t expected)
        : kind_(&kind),
          ids_(&scratch.ids),
          params_(&scratch.params),
          points_(&scratch.points),
          evaluated_(&scratch.evaluated) {
        ids_->reset(expected, kept_slots);
        params_->clear();
        points_->clear();
        evaluated_->clear();
    }

    [[nodiscard]] VertexId id_of(Point2 p) {
        const auto [id, added] = ids_->try_emplace(bits_of(p), no_vertex);
        if (added) {
            *id = index_base(params_->size(), 1);
            VOREL_CHECK(*id != no_vertex, "a refinement holds more vertices than 32-bit numbers reach");
            params_->push_back(p);
            points_->emplace_back();
            evaluated_->push_back(0);
        }
        return *id;
    }

    // The number of the vertex at `p`; `no_vertex` where there is none.
    [[nodiscard]] VertexId find(Point2 p) const {
        const VertexId* id = ids_->find(bits_of(p));
        return id != nullptr ? *id : no_vertex;
    }

    [[nodiscard]] Point2 param(VertexId id) const { return (*params_)[id]; }

    // Gives the vertex `point` in place of its own evaluation.
    void pin(VertexId id, const Point3& point) {
        (*points_)[id] = point;
        (*evaluated_)[id] = 1;
    }

    // Keeps the vertex's own evaluation, made before it was numbered.
    void keep(VertexId id, const Point3& evaluated) { pin(id, evaluated); }

    [[nodiscard]] Point3 point(VertexId id) {
        if ((*evaluated_)[id] == 0) {
            const Point2 p = (*params_)[id];
            (*points_)[id] = kind_->point_at(p.x, p.y);
            (*evaluated_)[id] = 1;
        }
        return (*points_)[id];
    }

    [[nodiscard]] std::size_t size() const { return params_->size(); }

    // Room for `more` vertices beyond those held.
    void reserve_more(std::size_t more) { ids_->reserve(ids_->size() + more); }

    [[nodiscard]] const Kind& kind() const { return *kind_; }

private:
    const Kind* kind_;
    FlatPointTable<VertexId>* ids_;
    std::vector<Point2>* params_;
    std::vector<Point3>* points_;
    std::vector<std::uint8_t>* evaluated_;
};

// Whether no edge of the triangles can be split: none on most supports.
template <class Kind>
bool never_splits(const Kind&, const std::vector<PlaneTriangle>&, UvSteps, double) {
    return false;
}

// A plane has no finite step, and maps the middle of an edge onto the
// middle of its chord: the deviation is the rounding of the two
// evaluations, a few units of 2^-52 of the largest |origin| + |u| + |v|
// (the axes being unit), far below any tolerance above 32 such units. A
// point that is not finite keeps the test.
bool never_splits(const geometry::dim3::Plane& plane, const std::vector<PlaneTriangle>& triangles, UvSteps steps,
                  double tolerance) {
    if (std::isfinite(steps.u) || std::isfinite(steps.v)) return false;
    const Point3& o = plane.frame.origin;
    double chart = 0.0;
    for (const PlaneTriangle& t : triangles) {
        for (const Point2& p : t) chart = std::max(chart, std::fabs(p.x) + std::fabs(p.y));
    }
    const double reach = std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z) + 2.0 * chart;
    return std::isfinite(reach) && tolerance > 32.0 * std::numeric_limits<double>::epsilon() * reach;
}

// An edge of the refinement by its two vertices.
using IdEdge = std::array<VertexId, 2>;

// Refines the thread's scratch triangles, which `plane_triangles` gives by
// their parameters, in place. `boundary_of()` lists the edges never split;
// it is asked only when the refinement may split any. The triangles live
// in the thread's scratch until the next refinement.
template <class Kind, class BoundaryOf>
const std::vector<IdTriangle>& refine_on(Vertices<Kind>& vertices, const std::vector<PlaneTriangle>& plane_triangles,
                                         const BoundaryOf& boundary_of, UvSteps steps, double tolerance) {
    MeshScratch& scratch = mesh_scratch();
    std::vector<IdTriangle>& triangles = scratch.triangles;
    // The first pass would find nothing to split.
    if (never_splits(vertices.kind(), plane_triangles, steps, tolerance)) return triangles;
    const std::vector<IdEdge>& boundary = boundary_of();
    auto& edges = scratch.edges;
    edges.reset(triangles.size() * 3 + boundary.size(), kept_slots);
    for (const IdEdge& edge : boundary) edges.try_emplace(id_edge(edge[0], edge[1]), {boundary_edge, no_vertex});
    // Whether the edge strays from the surface at its middle: symmetric in
    // its ends, bit for bit, so either direction of an edge gives the same
    // answer. The middle is numbered (in `middle`) where it already was a
    // vertex, whose point may be pinned, or where the edge strays; most
    // edges keep close, and the evaluation of their middles is not kept.
    const auto strays = [&](VertexId a, VertexId b, VertexId& middle) {
        const Point2 p = vertices.param(a);
        const Point2 q = vertices.param(b);
        const Point3 pa = vertices.point(a);
        const Point3 pb = vertices.point(b);
        const Point2 m = middle_of(p, q);
        middle = vertices.find(m);
        const Point3 at_middle = middle != no_vertex ? vertices.point(middle) : vertices.kind().point_at(m.x, m.y);
        const Point3 chord{(pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, (pa.z + pb.z) / 2.0};
        const bool split = geometry::distance(chord, at_middle) > tolerance;
        if (split && middle == no_vertex) {
            middle = vertices.id_of(m);
            vertices.keep(middle, at_middle);
        }
        return split;
    };
    const std::size_t passes = pass_count(plane_triangles, steps);
    std::vector<IdTriangle>& next = scratch.next;
    // Per triangle, the middles of the edges this pass splits: an edge's
    // record is final from its first visit in the pass.
    std::vector<std::array<VertexId, 3>>& middles = scratch.middles;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        const auto this_pass = static_cast<std::uint32_t>(pass);
        bool any_split = false;
        middles.assign(triangles.size(), {no_vertex, no_vertex, no_vertex});
        // A pass meets at most three new edges and their middles per
        // triangle, and about half that: room for them up front spares the
        // tables growing step by step.
        edges.reserve(edges.size() + 2 * triangles.size());
        vertices.reserve_more(2 * triangles.size());
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const IdTriangle& t = triangles[i];
            for (std::size_t e = 0; e < 3; ++e) {
                const VertexId a = t[e];
                const VertexId b = t[(e + 1) % 3];
                const auto [record, added] = edges.try_emplace(id_edge(a, b), {fine_edge, no_vertex});
                if (!added && (record->state == boundary_edge || record->state == fine_edge)) continue;
                if (added || record->state != this_pass) {
                    const Point2 p = vertices.param(a);
                    const Point2 q = vertices.param(b);
                    VertexId middle = no_vertex;
                    const bool split = std::fabs(q.x - p.x) > steps.u || std::fabs(q.y - p.y) > steps.v ||
                                       strays(a, b, middle);
                    // Only the vertex table grew meanwhile: the record
                    // still stands where it was.
                    if (split && middle == no_vertex) middle = vertices.id_of(middle_of(p, q));
                    *record = split ? EdgeRecord{this_pass, middle} : EdgeRecord{fine_edge, no_vertex};
                    if (split) {
                        middles[i][e] = middle;
                        any_split = true;
                    }
                    continue;
                }
                middles[i][e] = record->middle;
                any_split = true;
            }
        }
        if (!any_split) break;
        next.clear();
        next.reserve(triangles.size() * 2);
        for (std::size_t i = 0; i < triangles.size(); ++i) split_triangle(triangles[i], middles[i], next);
        triangles.swap(next);
    }
    return triangles;
}

// One vertex per distinct point that a triangle uses, lifted onto the
// surface into `mesh` (emptied first), with its normal or, where asked for,
// its parameter point in `params` instead. The vertices keep the order in
// which they were numbered, the loop's points first: the weld keeps the
// first of two points within its distance, and a refinement's middle may
// come that close to a loop point, whose pinned point the neighbouring
// face shares.
template <class Kind>
void lift_on(Vertices<Kind>& vertices, const std::vector<IdTriangle>& triangles, FaceMesh& mesh,
             std::vector<Point2>* params) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.indices.clear();
    if (params != nullptr) {
        params->clear();
        params->reserve(vertices.size());
    }
    std::vector<VertexId>& output_index = mesh_scratch().output_index;
    output_index.assign(vertices.size(), no_vertex);
    constexpr VertexId used = 0;
    for (const IdTriangle& t : triangles) {
        for (const VertexId id : t) output_index[id] = used;
    }
    mesh.positions.reserve(vertices.size());
    if (params == nullptr) mesh.normals.reserve(vertices.size());
    for (VertexId id = 0; id < vertices.size(); ++id) {
        if (output_index[id] == no_vertex) continue;
        output_index[id] = index_base(mesh.positions.size(), 1);
        const Point2 p = vertices.param(id);
        mesh.positions.push_back(vertices.point(id));
        if (params != nullptr) {
            params->push_back(p);
        } else {
            mesh.normals.push_back(vertices.kind().normal_at(p.x, p.y));
        }
    }
    mesh.indices.reserve(triangles.size() * 3);
    for (const IdTriangle& t : triangles) {
        for (const VertexId id : t) mesh.indices.push_back(output_index[id]);
    }
}

}  // namespace

std::vector<PlaneTriangle> refine_to_surface(std::vector<PlaneTriangle> triangles, const PlaneEdgeSet& boundary,
                                             const geometry::dim3::Surface& surface, double tolerance) {
    const UvSteps steps = support_steps(surface);
    const std::vector<PlaneEdgeKey> listed(boundary.begin(), boundary.end());
    return std::visit(
        [&](const auto& kind) {
            Vertices vertices(kind, mesh_scratch(), triangles.size() * 3);
            std::vector<IdTriangle>& first = mesh_scratch().triangles;
            first.clear();
            for (const PlaneTriangle& t : triangles) {
                first.push_back({vertices.id_of(t[0]), vertices.id_of(t[1]), vertices.id_of(t[2])});
            }
            std::vector<IdEdge> boundary_ids;
            const auto boundary_of = [&]() -> const std::vector<IdEdge>& {
                for (const PlaneEdgeKey& key : listed) {
                    boundary_ids.push_back(
                        {vertices.id_of({std::bit_cast<double>(key.bits[0]), std::bit_cast<double>(key.bits[1])}),
                         vertices.id_of({std::bit_cast<double>(key.bits[2]), std::bit_cast<double>(key.bits[3])})});
                }
                return boundary_ids;
            };
            const std::vector<IdTriangle>& refined = refine_on(vertices, triangles, boundary_of, steps, tolerance);
            std::vector<PlaneTriangle> out;
            out.reserve(refined.size());
            for (const IdTriangle& t : refined) {
                out.push_back({vertices.param(t[0]), vertices.param(t[1]), vertices.param(t[2])});
            }
            return out;
        },
        surface.value);
}

void PinnedPoints::pin(Point2 at, const Point3& point) { *points_.try_emplace(bits_of(at), point).first = point; }

void PinnedPoints::forget_bridge(Point2 a, Point2 b) {
    const PlaneEdgeKey key = edge_key(a, b);
    if (!bridges_.contains(key)) return;
    std::erase_if(bridge_ends_, [&](const std::array<Point2, 2>& ends) { return edge_key(ends[0], ends[1]) == key; });
    // The table keeps no erasure: it is laid again from the ends kept.
    bridges_.clear();
    for (const auto& [from, to] : bridge_ends_) bridges_.insert(edge_key(from, to));
}

bool PinnedPoints::is_bridge_piece(Point2 a, Point2 b, const geometry::dim3::Surface& surface) const {
    // Within roundings of the segment's length: a slab line's crossing
    // lies on the segment up to its last bits.
    constexpr double roundings = 1e-12;
    const auto on_segment = [](Point2 p, Point2 q, Point2 x) {
        const Point2 d{q.x - p.x, q.y - p.y};
        const double length_squared = d.x * d.x + d.y * d.y;
        if (!(length_squared > 0.0)) return false;
        const Point2 r{x.x - p.x, x.y - p.y};
        const double along = (r.x * d.x + r.y * d.y) / length_squared;
        const double across = r.x * d.y - r.y * d.x;
        return along >= -roundings && along <= 1.0 + roundings && std::fabs(across) <= roundings * length_squared;
    };
    // Only a bridge to a pole: a bridge across a seam runs twice, a period
    // apart, and the pieces of its two copies, each split in its own slab,
    // need not meet.
    const auto at_pole = [&](Point2 p) { return surface.is_degenerate_at(p.x, p.y); };
    return std::ranges::any_of(bridge_ends_, [&](const std::array<Point2, 2>& ends) {
        return on_segment(ends[0], ends[1], a) && on_segment(ends[0], ends[1], b) &&
               (at_pole(ends[0]) || at_pole(ends[1]));
    });
}

const Point3* PinnedPoints::find_collapsed(Point2 at) const {
    const auto between = [](double x, double a, double b) { return std::min(a, b) <= x && x <= std::max(a, b); };
    for (const Collapsed& stretch : collapsed_) {
        if (between(at.x, stretch.a.x, stretch.b.x) && between(at.y, stretch.a.y, stretch.b.y)) {
            return &stretch.point;
        }
    }
    return nullptr;
}

const Point3* PinnedPoints::collapsed_stretch(Point2 a, Point2 b) const {
    for (const Collapsed& stretch : collapsed_) {
        if ((stretch.a == a && stretch.b == b) || (stretch.a == b && stretch.b == a)) return &stretch.point;
    }
    return nullptr;
}

namespace detail {

namespace {

// The line of the cut nearest to coordinate `a`.
double nearest_line(const SlabCut& cut, double a) {
    return cut.origin + cut.width * std::round((a - cut.origin) / cut.width);
}

}  // namespace

bool lies_on_cut(Point2 p, const std::vector<SlabCut>& cuts) {
    for (const SlabCut& cut : cuts) {
        VOREL_CHECK(cut.axis == 0 || cut.axis == 1, "slab cut axis must be 0 or 1");
        const double a = coordinate(p, cut.axis);
        if (a == nearest_line(cut, a)) return true;
    }
    return false;
}

bool lies_on_cut(Point2 p, Point2 q, const std::vector<SlabCut>& cuts) {
    for (const SlabCut& cut : cuts) {
        VOREL_CHECK(cut.axis == 0 || cut.axis == 1, "slab cut axis must be 0 or 1");
        const double a = coordinate(p, cut.axis);
        // A segment across the lines lies on none: only one along them
        // needs its nearest line.
        if (a != coordinate(q, cut.axis)) continue;
        if (a == nearest_line(cut, a)) return true;
    }
    return false;
}

bool encloses_area(const PlaneLoop& loop) {
    if (loop.size() < 3) return false;
    Point2 lo = loop.front();
    Point2 hi = loop.front();
    for (const Point2& p : loop) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    const double extent_squared = (hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y);
    const double area = std::fabs(signed_area(loop));
    return area > least_face_area || area > least_face_area_share * extent_squared;
}

std::expected<PlaneMesh, TessellateError> clipped_plane_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, const std::vector<SlabCut>& cuts, const PinnedPoints* pinned, bool with_params, bool whole_face) {
    const bool empty = whole_face ? !encloses_area(outer) : outer.size() < 3 || !(std::fabs(signed_area(outer)) > 0.0);
    if (empty) {
        return std::unexpected(TessellateError::EmptyBoundary);
    }
    const auto merged = build_simple_polygon(surface, outer, holes, pinned);
    if (!merged) return std::unexpected(TessellateError::NotSimplePolygon);
    const std::vector<TriangleIndices>& clipped = mesh_scratch().clipped;
    if (!ear_clip_into(*merged, mesh_scratch().clipped)) return std::unexpected(TessellateError::NotSimplePolygon);
    std::vector<PlaneTriangle>& triangles = mesh_scratch().plane_triangles;
    triangles.clear();
    for (const TriangleIndices& t : clipped) triangles.push_back({(*merged)[t[0]], (*merged)[t[1]], (*merged)[t[2]]});
    const UvSteps steps = support_steps(surface);
    PlaneMesh out = std::exchange(mesh_scratch().spare, {});
    out.params.clear();
    std::visit(
        [&](const auto& kind) {
            MeshScratch& scratch = mesh_scratch();
            Vertices vertices(kind, scratch, triangles.size() * 3);
            // The loop's points numbered once; the triangles and the
            // boundary refer to them by position.
            std::vector<VertexId>& ids = scratch.loop_ids;
            ids.clear();
            for (const Point2& p : *merged) ids.push_back(vertices.id_of(p));
            if (pinned != nullptr && !pinned->empty()) {
                for (std::size_t i = 0; i < merged->size(); ++i) {
                    if (const Point3* point = pinned->find((*merged)[i])) vertices.pin(ids[i], *point);
                }
            }
            std::vector<IdTriangle>& first = scratch.triangles;
            first.clear();
            for (const TriangleIndices& t : clipped) first.push_back({ids[t[0]], ids[t[1]], ids[t[2]]});
            // The face's own edges, listed only for a refinement that may
            // split.
            const auto boundary_of = [&]() -> const std::vector<IdEdge>& {
                boundary_edges(surface, *merged, ids, cuts, pinned, scratch.boundary);
                return scratch.boundary;
            };
            const std::vector<IdTriangle>& refined = refine_on(vertices, triangles, boundary_of, steps, tolerance);
            // The surface's own evaluation of a collapsed row comes within a
            // rounding of the pinned point, which the weld would merge with
            // whichever it meets first.
            if (pinned != nullptr && pinned->has_collapsed()) {
                for (VertexId v = 0; v < vertices.size(); ++v) {
                    if (const Point3* point = pinned->find_collapsed(vertices.param(v))) vertices.pin(v, *point);
                }
            }
            lift_on(vertices, refined, out.mesh, with_params ? &out.params : nullptr);
        },
        surface.value);
    return out;
}

void give_back(PlaneMesh&& used) {
    // A mesh that grew large keeps its memory to itself.
    if (used.mesh.indices.capacity() > kept_slots) return;
    mesh_scratch().spare = std::move(used);
}

}  // namespace detail

std::expected<FaceMesh, TessellateError> clipped_polygon_mesh(const geometry::dim3::Surface& surface,
                                                              const PlaneLoop& outer,
                                                              const std::vector<PlaneLoop>& holes, double tolerance,
                                                              bool keep_orientation, const std::vector<SlabCut>& cuts,
                                                              const PinnedPoints* pinned) {
    auto plane = detail::clipped_plane_mesh(surface, outer, holes, tolerance, cuts, pinned, false);
    if (!plane) return std::unexpected(plane.error());
    if (!keep_orientation) turn_over(plane->mesh);
    return std::move(plane->mesh);
}

}  // namespace vorel::tessellate
