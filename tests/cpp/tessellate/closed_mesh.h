#pragma once

// Checks of a solid's whole mesh as one surface, shared by the tessellation
// and Boolean tests: closed and oriented over the index buffer, free of
// crossing triangles, and close to the solid's own faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/model.h"
#include "model/views/shape.h"
#include "model/views/unwrapped_face_domain.h"
#include "tessellate/face.h"
#include "tessellate/grid.h"
#include "tessellate/keyed.h"

namespace vorel::tessellate::fixtures {

// The triangles of a record over its positions taken as points: positions
// with the same bits are one vertex, since faces bring their positions one
// run each and meet only where they share points exactly.
struct SharedMesh {
    std::vector<geometry::Point3> points;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    // The face of each triangle.
    std::vector<topology::FaceKey> faces;
};

inline SharedMesh shared_mesh(const Tessellation& record) {
    SharedMesh mesh;
    std::map<std::array<std::uint64_t, 3>, std::uint32_t> ids;
    std::vector<std::uint32_t> id_of(record.positions.size());
    for (std::size_t i = 0; i < record.positions.size(); ++i) {
        const geometry::Point3& p = record.positions[i];
        const std::array<std::uint64_t, 3> bits{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                                                std::bit_cast<std::uint64_t>(p.z)};
        const auto [at, added] = ids.emplace(bits, static_cast<std::uint32_t>(mesh.points.size()));
        if (added) mesh.points.push_back(p);
        id_of[i] = at->second;
    }
    for (const auto& range : record.faces) {
        for (std::uint64_t t = range.start; t + 2 < range.start + range.count; t += 3) {
            mesh.triangles.push_back(
                {id_of[record.indices[t]], id_of[record.indices[t + 1]], id_of[record.indices[t + 2]]});
            mesh.faces.push_back(range.key);
        }
    }
    return mesh;
}

// The directed edges that keep the mesh from being one closed, oriented
// surface: every edge a -> b must occur once and b -> a once. Each fault
// is told with its two points and both counts; empty for a closed mesh.
inline std::vector<std::string> open_edges(const SharedMesh& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const auto& t : mesh.triangles) {
        for (std::size_t e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    }
    std::vector<std::string> faults;
    for (const auto& [edge, uses] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        const int back = reverse == directed.end() ? 0 : reverse->second;
        if (uses == 1 && back == 1) continue;
        std::ostringstream text;
        const geometry::Point3& a = mesh.points[edge.first];
        const geometry::Point3& b = mesh.points[edge.second];
        text << "(" << a.x << ", " << a.y << ", " << a.z << ") -> (" << b.x << ", " << b.y << ", " << b.z << ") used "
             << uses << " times, reversed " << back << " times";
        faults.push_back(text.str());
    }
    return faults;
}

// The volume the mesh encloses (mm^3), by the divergence theorem over its
// triangles: positive for a closed mesh wound outwards.
inline double enclosed_volume(const SharedMesh& mesh) {
    double six_volume = 0.0;
    for (const auto& t : mesh.triangles) {
        const geometry::Point3& a = mesh.points[t[0]];
        const geometry::Point3& b = mesh.points[t[1]];
        const geometry::Point3& c = mesh.points[t[2]];
        six_volume += geometry::dot(geometry::Vector3{a.x, a.y, a.z}, geometry::cross(b - a, c - a));
    }
    return six_volume / 6.0;
}

// The area (mm^2) of the mesh's triangles.
inline double triangle_area(const SharedMesh& mesh) {
    double area = 0.0;
    for (const auto& t : mesh.triangles) {
        const geometry::Point3& a = mesh.points[t[0]];
        area += 0.5 * geometry::cross(mesh.points[t[1]] - a, mesh.points[t[2]] - a).length();
    }
    return area;
}

namespace detail {

// Whether the segment p q passes through the inside of triangle a b c,
// crossing its plane strictly between its ends and strictly inside its
// edges; `eps` (mm) keeps touching and grazing out.
inline bool segment_pierces(const geometry::Point3& p, const geometry::Point3& q, const geometry::Point3& a,
                            const geometry::Point3& b, const geometry::Point3& c, double eps) {
    const geometry::Vector3 normal = geometry::cross(b - a, c - a);
    const double length = normal.length();
    if (!(length > 0.0)) return false;
    const geometry::Vector3 unit = normal / length;
    const double dp = geometry::dot(p - a, unit);
    const double dq = geometry::dot(q - a, unit);
    if (!((dp > eps && dq < -eps) || (dp < -eps && dq > eps))) return false;
    const double s = dp / (dp - dq);
    const geometry::Point3 x = p + (q - p) * s;
    const auto side = [&](const geometry::Point3& from, const geometry::Point3& to) {
        return geometry::dot(geometry::cross(to - from, x - from), unit) / (to - from).length();
    };
    return side(a, b) > eps && side(b, c) > eps && side(c, a) > eps;
}

}  // namespace detail

// Pairs of triangles without a common corner that cut through each other
// (an edge of one through the inside of the other), testing every
// `stride`-th triangle against all others whose boxes meet its own.
inline std::vector<std::pair<std::size_t, std::size_t>> crossing_triangles(const SharedMesh& mesh, std::size_t stride,
                                                                           double eps) {
    const std::size_t n = mesh.triangles.size();
    std::vector<std::array<geometry::Point3, 2>> boxes(n);
    for (std::size_t t = 0; t < n; ++t) {
        geometry::Point3 lo = mesh.points[mesh.triangles[t][0]];
        geometry::Point3 hi = lo;
        for (std::uint32_t v : mesh.triangles[t]) {
            const geometry::Point3& p = mesh.points[v];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        boxes[t] = {lo, hi};
    }
    const auto boxes_meet = [&](std::size_t s, std::size_t t) {
        return boxes[s][0].x <= boxes[t][1].x && boxes[t][0].x <= boxes[s][1].x && boxes[s][0].y <= boxes[t][1].y &&
               boxes[t][0].y <= boxes[s][1].y && boxes[s][0].z <= boxes[t][1].z && boxes[t][0].z <= boxes[s][1].z;
    };
    const auto pierces = [&](std::size_t s, std::size_t t) {
        const auto& e = mesh.triangles[s];
        const auto& f = mesh.triangles[t];
        for (std::size_t k = 0; k < 3; ++k) {
            if (detail::segment_pierces(mesh.points[e[k]], mesh.points[e[(k + 1) % 3]], mesh.points[f[0]],
                                        mesh.points[f[1]], mesh.points[f[2]], eps)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::pair<std::size_t, std::size_t>> crossings;
    for (std::size_t s = 0; s < n; s += std::max<std::size_t>(stride, 1)) {
        for (std::size_t t = 0; t < n; ++t) {
            if (t == s || !boxes_meet(s, t)) continue;
            const auto& e = mesh.triangles[s];
            const auto& f = mesh.triangles[t];
            const bool common = std::ranges::any_of(e, [&](std::uint32_t v) { return std::ranges::count(f, v) > 0; });
            if (!common && (pierces(s, t) || pierces(t, s))) crossings.emplace_back(s, t);
        }
    }
    return crossings;
}

// The largest distance (mm) from a triangle's centroid to the surface of
// its face, the surface point found by inversion.
inline double largest_centroid_distance(const SharedMesh& mesh, const model::Model& model) {
    double largest = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const topology::FaceAttr* attr = model.faces().get(mesh.faces[t]);
        if (attr == nullptr) return INFINITY;
        geometry::Vector3 sum{0.0, 0.0, 0.0};
        for (std::uint32_t v : mesh.triangles[t]) {
            const geometry::Point3& p = mesh.points[v];
            sum = sum + geometry::Vector3{p.x, p.y, p.z};
        }
        const geometry::Point3 centroid{sum.x / 3.0, sum.y / 3.0, sum.z / 3.0};
        const auto uv = attr->surface.param_at(centroid);
        if (!uv) return INFINITY;
        largest = std::max(largest, geometry::distance(attr->surface.point_at(uv->x, uv->y), centroid));
    }
    return largest;
}

// The chordal tolerance (mm) that `settings` allow on the face: the sag of
// one grid step over its outer boundary (or its whole support domain when
// it has no enclosing loop), or of its boundary's chords where larger.
inline double face_sag_bound(const model::Model& model, topology::FaceKey key, const TessellationSettings& settings) {
    const model::views::Face face = model::views::face_of_shape(model, key);
    const geometry::dim3::Surface& surface = model.faces().get(key)->surface;
    PlaneLoop polygon;
    const auto domain = model::views::UnwrappedFaceDomain::of_face(face);
    if (domain && !domain->loops.empty() && !domain->loops.front().curves.empty()) {
        SegmentCounts counts(settings.segments_per_turn);
        polygon = boundary_polygon(face, domain->loops.front(), counts);
    } else {
        const auto bounds = surface.domain();
        polygon = {{bounds.u.start.value, bounds.v.start.value},
                   {bounds.u.end.value, bounds.v.start.value},
                   {bounds.u.end.value, bounds.v.end.value},
                   {bounds.u.start.value, bounds.v.end.value}};
    }
    double bound = grid_sag(surface, polygon, {settings.grid_u, settings.grid_v});
    // The chords of the edges' polylines, which the faces on both sides
    // share, may stray farther than one grid step does. A loop round a pole
    // reaches the pole by bridges, which are no chords: a side with an end
    // at a pole is not one.
    if (domain) {
        SegmentCounts counts(settings.segments_per_turn);
        for (const auto& loop : domain->loops) {
            const PlaneLoop points = boundary_polygon(face, loop, counts);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const geometry::Point2 p = points[i];
                const geometry::Point2 q = points[(i + 1) % points.size()];
                if (surface.is_degenerate_at(p.x, p.y) || surface.is_degenerate_at(q.x, q.y)) continue;
                const geometry::Point3 a = surface.point_at(p.x, p.y);
                const geometry::Point3 b = surface.point_at(q.x, q.y);
                const geometry::Point3 chord{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
                bound = std::max(bound,
                                 geometry::distance(chord, surface.point_at((p.x + q.x) * 0.5, (p.y + q.y) * 0.5)));
            }
        }
    }
    return bound;
}

// How far past the sag bound a triangle's centroid may lie: the centroid
// of a triangle lies deeper than the middles of its edges (by a third for
// an equilateral one), and the triangles along a boundary have the edge's
// own chord, whose sag may reach the bound, for a side.
inline constexpr double centroid_sag_factor = 2.0;

// The largest sag bound over the faces of the record.
inline double sag_bound(const model::Model& model, const Tessellation& record, const TessellationSettings& settings) {
    double bound = 0.0;
    for (const auto& range : record.faces) bound = std::max(bound, face_sag_bound(model, range.key, settings));
    return bound;
}

}  // namespace vorel::tessellate::fixtures
