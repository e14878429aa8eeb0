#include "boolean/copies.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <vector>

#include "boolean/solid_domain.h"
#include "geometry/dim3/surface.h"
#include "geometry/interval.h"
#include "geometry/point3.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::Vector3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// Points read along each edge: the ends and seven between, so that the
// extent of a face's boundary along a direction is found to within the sag
// of an eighth of an arc.
constexpr int edge_steps = 8;

struct EdgeShape {
    std::vector<VertexKey> ends;
    std::vector<Point3> points;
    Point3 middle;
};

EdgeShape edge_shape(const model::Model& model, EdgeKey key) {
    const auto* attr = model.edges().get(key);
    VOREL_CHECK(attr != nullptr, "edge should be in the model");
    const model::views::EdgeCore core(model, key, attr->dart);
    EdgeShape shape;
    for (const auto& vertex : core.vertices()) shape.ends.push_back(vertex.key());
    std::ranges::sort(shape.ends);
    const auto trimmed = core.trimmed_curve();
    const auto at = [&](double fraction) {
        return trimmed.curve.point_at(trimmed.interval.at(geometry::NormalizedParam{fraction}).value);
    };
    for (int k = 0; k <= edge_steps; ++k) shape.points.push_back(at(static_cast<double>(k) / edge_steps));
    shape.middle = at(0.5);
    return shape;
}

// The distance from `p` to the line through `origin` along the unit `axis`.
double off_line(const Point3& p, const Point3& origin, const Vector3& axis) {
    const Vector3 d = p - origin;
    return (d - geometry::dot(d, axis) * axis).length();
}

// How far the support of the copy's face strays from the original's over
// the face, read at `points` of the copy face's boundary; infinity for
// supports of different kinds, kinds not compared, or planes facing apart.
// A plane is judged by the distance of those points; a cylinder by its
// axis over the points' extent along it (the axes part most at an end of
// it), plus the radii's difference; a sphere by centres and radii; a torus
// by how far its tube's centre circle moves, plus the radii's differences.
double support_gap(const geometry::dim3::Surface& original, const geometry::dim3::Surface& copy,
                   const std::vector<Point3>& points) {
    namespace d3 = geometry::dim3;
    constexpr double apart = std::numeric_limits<double>::infinity();
    if (const auto* a = original.get_if<d3::Plane>()) {
        const auto* b = copy.get_if<d3::Plane>();
        if (b == nullptr || geometry::dot(a->frame.z_dir, b->frame.z_dir) <= 0.0) return apart;
        double gap = 0.0;
        for (const Point3& p : points)
            gap = std::max(gap, std::abs(geometry::dot(a->frame.z_dir, p - a->frame.origin)));
        return gap;
    }
    if (const auto* a = original.get_if<d3::Cylinder>()) {
        const auto* b = copy.get_if<d3::Cylinder>();
        if (b == nullptr || points.empty()) return apart;
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const Point3& p : points) {
            const double s = geometry::dot(b->frame.z_dir, p - b->frame.origin);
            low = std::min(low, s);
            high = std::max(high, s);
        }
        const auto axis_gap = [&](double s) {
            return off_line(b->frame.origin + s * b->frame.z_dir, a->frame.origin, a->frame.z_dir);
        };
        return std::max(axis_gap(low), axis_gap(high)) + std::abs(a->radius - b->radius);
    }
    if (const auto* a = original.get_if<d3::Sphere>()) {
        const auto* b = copy.get_if<d3::Sphere>();
        if (b == nullptr) return apart;
        return (a->frame.origin - b->frame.origin).length() + std::abs(a->radius - b->radius);
    }
    if (const auto* a = original.get_if<d3::Torus>()) {
        const auto* b = copy.get_if<d3::Torus>();
        if (b == nullptr) return apart;
        // The tube's centre circle moves by the centres' gap and by its
        // radius times the sine of the axes' angle, either way round.
        const double tilt = geometry::cross(a->frame.z_dir, b->frame.z_dir).length();
        return (a->frame.origin - b->frame.origin).length() + std::max(a->major_radius, b->major_radius) * tilt +
               std::abs(a->major_radius - b->major_radius) + std::abs(a->minor_radius - b->minor_radius);
    }
    return apart;
}

// The index in `candidates` of the one item that `matches`, none when no
// item or more than one does.
template <class Item, class Matches>
std::optional<std::size_t> only_match(const std::vector<Item>& candidates, Matches matches) {
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (!matches(candidates[k])) continue;
        if (found) return std::nullopt;
        found = k;
    }
    return found;
}

// Whether no two keys of `lineage` go to the same cell.
template <class Key>
bool is_one_to_one(const std::unordered_map<Key, std::vector<Key>>& lineage) {
    std::vector<Key> images;
    images.reserve(lineage.size());
    for (const auto& [key, image] : lineage) images.push_back(image.front());
    std::ranges::sort(images);
    return std::ranges::adjacent_find(images) == images.end();
}

// The edges of `face`, sorted.
std::vector<EdgeKey> face_edges(const model::Model& model, FaceKey face) {
    std::vector<EdgeKey> edges;
    for (const auto& edge : model::views::Face(model, face, false).edges()) edges.push_back(edge.core().key());
    std::ranges::sort(edges);
    edges.erase(std::ranges::unique(edges).begin(), edges.end());
    return edges;
}

// Whether the face `copy` lies on `original` past their common edges: a
// face of a sphere or a torus and the rest of that closed surface have the
// same edges (a pocket's cap and a boss's cap of one ball on one circle),
// so a point inside the copy must lie inside the original.
bool holds_a_point_of(const model::Model& model, FaceKey original, FaceKey copy, double tolerance) {
    const auto& surface = model.faces().get(original)->surface;
    double radius = 0.0;
    if (const auto* sphere = surface.get_if<geometry::dim3::Sphere>()) radius = sphere->radius;
    if (const auto* torus = surface.get_if<geometry::dim3::Torus>()) radius = torus->minor_radius;
    if (!(radius > 0.0)) return true;
    const double chart_tolerance = tolerance / radius;
    const auto probe = SolidDomain::probe(model, copy, chart_tolerance, 100.0 * tolerance);
    if (!probe) return false;
    const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(original), chart_tolerance);
    const auto uv = surface.param_at(probe->point);
    return domain && uv && domain->classify(*uv).is<model::views::TrimClassification::Inside>();
}

}  // namespace

std::optional<BooleanLineage> copy_lineage(const model::Model& model, const OperandCells& original,
                                           const OperandCells& copy, double tolerance) {
    if (original.vertices.size() != copy.vertices.size() || original.edges.size() != copy.edges.size() ||
        original.faces.size() != copy.faces.size()) {
        return std::nullopt;
    }
    BooleanLineage lineage;
    std::unordered_map<VertexKey, VertexKey> vertex_of;
    for (const VertexKey key : copy.vertices) {
        const Point3 p = model.vertices().get(key)->point;
        const auto found = only_match(original.vertices, [&](VertexKey other) {
            return (model.vertices().get(other)->point - p).length() <= tolerance;
        });
        if (!found) return std::nullopt;
        lineage.vertices.emplace(key, std::vector{original.vertices[*found]});
        vertex_of.emplace(key, original.vertices[*found]);
    }

    std::vector<EdgeShape> original_edges;
    original_edges.reserve(original.edges.size());
    for (const EdgeKey key : original.edges) original_edges.push_back(edge_shape(model, key));
    std::unordered_map<EdgeKey, EdgeKey> edge_of;
    std::unordered_map<EdgeKey, std::vector<Point3>> edge_points;
    for (const EdgeKey key : copy.edges) {
        auto shape = edge_shape(model, key);
        std::vector<VertexKey> ends;
        for (const VertexKey end : shape.ends) ends.push_back(vertex_of.at(end));
        std::ranges::sort(ends);
        const auto found = only_match(original_edges, [&](const EdgeShape& other) {
            return other.ends == ends && (other.middle - shape.middle).length() <= tolerance;
        });
        if (!found) return std::nullopt;
        edge_of.emplace(key, original.edges[*found]);
        edge_points.emplace(key, std::move(shape.points));
    }

    std::vector<std::vector<EdgeKey>> original_faces;
    original_faces.reserve(original.faces.size());
    for (const FaceKey key : original.faces) original_faces.push_back(face_edges(model, key));
    for (const FaceKey key : copy.faces) {
        std::vector<EdgeKey> edges;
        std::vector<Point3> points;
        for (const EdgeKey edge : face_edges(model, key)) {
            edges.push_back(edge_of.at(edge));
            const auto& along = edge_points.at(edge);
            points.insert(points.end(), along.begin(), along.end());
        }
        std::ranges::sort(edges);
        const auto& support = model.faces().get(key)->surface;
        std::optional<std::size_t> found;
        for (std::size_t k = 0; k < original_faces.size() && !found; ++k) {
            if (original_faces[k] != edges) continue;
            if (support_gap(model.faces().get(original.faces[k])->surface, support, points) <= tolerance &&
                holds_a_point_of(model, original.faces[k], key, tolerance)) {
                found = k;
            }
        }
        if (!found) return std::nullopt;
        lineage.faces.emplace(key, std::vector{original.faces[*found]});
    }
    for (const auto& [key, matched] : edge_of) lineage.edges.emplace(key, std::vector{matched});
    const bool one_to_one = is_one_to_one(lineage.vertices) && is_one_to_one(lineage.edges) &&
                            is_one_to_one(lineage.faces);
    if (!one_to_one) return std::nullopt;
    return lineage;
}

}  // namespace vorel::builders::boolean
