/*
 * Decides whether a vertex touches another vertex, an edge or a face, and reports a touch as one
 * point contact and a miss as an empty list. The edge and face probes share a path: look the cells
 * up, project the vertex's point onto the curve or surface, compare distances, and only then test
 * the trimmed extent. The search for a grazed vertex instead walks the vertices of given edges
 * around a given point. A contact carries a vertex's own stored point, not its projection.
 */
#include "boolean/vertex_probes.h"

#include <algorithm>

#include "boolean/turns.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;

const Point3& vertex_point(const model::Model& model, topology::VertexKey key, const char* message) {
    const auto* vertex = model.vertices().get(key);
    VOREL_CHECK(vertex != nullptr, message);
    return vertex->point;
}

// Compares squares, so no root is taken. A distance equal to the tolerance counts as within, a NaN
// distance does not.
bool within(const Point3& a, const Point3& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

std::vector<Contact> point_contact(const Point3& point) { return {Contact::Point{point, false}}; }

}  // namespace

std::vector<Contact> probe_vertex_vertex(const model::Model& model, topology::VertexKey first,
                                         topology::VertexKey second, double linear_tolerance) {
    const Point3& p = vertex_point(model, first, "vertex should be in the model");
    const Point3& q = vertex_point(model, second, "vertex should be in the model");
    if (!within(p, q, linear_tolerance)) return {};
    // The first vertex's point stands for both, so swapping the arguments can move the contact by
    // up to the tolerance.
    return point_contact(p);
}

std::vector<Contact> probe_vertex_edge(const model::Model& model, topology::VertexKey vertex, topology::EdgeKey edge,
                                       double linear_tolerance) {
    const Point3& p = vertex_point(model, vertex, "vertex should be in the model");
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto& curve = attr->curve;
    double t = curve.parameter_at(p);
    if (!within(curve.point_at(t), p, linear_tolerance)) return {};
    // Only a vertex on the curve needs the edge's interval, read from its
    // record's dart.
    const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
    const double lo = interval.min();
    const double hi = interval.max();
    // An angle comes back in one fixed turn; the edge's interval may lie in
    // another, so the angle is moved to the turn of the interval's middle.
    if (curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        // For an interval from 6 to 7 and t = 0.5 the middle is 6.5, the gap rounds to one turn
        // and t becomes 6.78, inside; unmoved it would be rejected.
        t = nearest_turn_to(t, interval.start.value + 0.5 * (interval.end.value - interval.start.value));
    }
    if (lo - linear_tolerance <= t && t <= hi + linear_tolerance) return point_contact(p);
    return {};
}

std::expected<std::vector<Contact>, BooleanError> probe_vertex_face(const model::Model& model, TrimCache& trims,
                                                                    topology::VertexKey vertex, topology::FaceKey face,
                                                                    double linear_tolerance, double step_tolerance) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const Point3& p = vertex_point(model, vertex, "vertex should be in the model");
    const auto uv = attr->surface.param_at(p);
    // A point without surface parameters or off the surface is a plain miss, returned as an empty
    // success; only the trim lookup below returns an error.
    if (!uv || !within(attr->surface.point_at(uv->x, uv->y), p, linear_tolerance)) return std::vector<Contact>{};
    const auto domain = trims.get(model, face, step_tolerance);
    if (!domain) return std::unexpected(domain.error());
    if ((*domain)->classify(*uv).is<model::views::TrimClassification::Inside>()) return point_contact(p);
    return std::vector<Contact>{};
}

std::optional<Point3> grazed_vertex(std::span<const model::views::EdgeCore> edges, const Point3& point,
                                    double linear_tolerance, double contact_tolerance,
                                    const std::function<bool(const Point3&)>& accepts) {
    for (const auto& edge : edges) {
        for (const auto& vertex : edge.vertices()) {
            const Point3& v = vertex_point(edge.model(), vertex.key(), "vertex key should be in map");
            // Vertices that coincide with the point are skipped, which leaves a ring: with
            // tolerances 0.001 and 0.1 a vertex 0.01 away goes on to `accepts`, one 0.0005 away
            // does not. A contact tolerance no larger than the linear one leaves nothing to find.
            if (within(v, point, linear_tolerance)) continue;
            if (!within(v, point, contact_tolerance)) continue;
            if (accepts(v)) return v;
        }
    }
    return std::nullopt;
}

}  // namespace vorel::builders::boolean
