#include "boolean/reach_boxes.h"

#include <algorithm>
#include <array>

#include "boolean/candidate_pairs.h"
#include "geometry/dim3/curve.h"
#include "model/views/edge_core.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;

// The box of a conic's whole curve from its NURBS control points, which
// hold it as their weights are positive; none otherwise.
std::optional<Bounds> whole_curve_bounds(const geometry::dim3::Curve& curve, double pad) {
    const auto nurbs = curve.to_nurbs();
    if (!nurbs) return std::nullopt;
    std::vector<Point3> points;
    points.reserve(nurbs->control_points().size());
    for (const auto& h : nurbs->control_points()) {
        if (!(h.w > 0.0)) return std::nullopt;
        points.push_back({h.x / h.w, h.y / h.w, h.z / h.w});
    }
    return Bounds::from_points(points, pad);
}

// The box of an edge's curve over its interval widened by `widening`
// (parameter units) at both ends, grown by `pad`: the segment's two ends for
// a line, the whole curve for a circle or an ellipse, none for other
// curves.
std::optional<Bounds> edge_reach(const model::Model& model, topology::EdgeKey edge, double widening, double pad) {
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto& curve = attr->curve;
    if (curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        return whole_curve_bounds(curve, pad);
    }
    const auto* line = curve.get_if<geometry::dim3::Line>();
    if (line == nullptr) return std::nullopt;
    const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
    const std::array<Point3, 2> ends{line->point_at(interval.min() - widening),
                                     line->point_at(interval.max() + widening)};
    return Bounds::from_points(ends, pad);
}

}  // namespace

ReachBoxes reach_boxes(const model::Model& model, const OperandCells& cells, const ProbeReach& reach,
                       FaceBoxes& face_boxes) {
    const double linear = reach.linear_tolerance;
    ReachBoxes boxes;
    boxes.vertices.reserve(cells.vertices.size());
    for (const auto key : cells.vertices) {
        const auto* vertex = model.vertices().get(key);
        VOREL_CHECK(vertex != nullptr, "vertex should be in the model");
        const std::array<Point3, 1> point{vertex->point};
        boxes.vertices.push_back(Bounds::from_points(point, linear));
    }
    // A vertex-edge probe takes parameters up to the linear tolerance past
    // the interval and points within it of the curve. An edge-edge probe
    // takes points within the linear tolerance of the curve whose foot lies
    // at most that far (along a line or a circle) past the interval's ends,
    // and contact stretches on both intervals; hits move onto vertices
    // within the contact tolerance only where those pass the same test.
    const double edge_pad = 2.0 * linear + reach.contact_tolerance;
    boxes.edges_against_vertices.reserve(cells.edges.size());
    boxes.edges_against_edges.reserve(cells.edges.size());
    for (const auto key : cells.edges) {
        boxes.edges_against_vertices.push_back(edge_reach(model, key, linear, linear));
        boxes.edges_against_edges.push_back(edge_reach(model, key, 0.0, edge_pad));
    }
    boxes.faces.reserve(cells.faces.size());
    for (const auto key : cells.faces) boxes.faces.push_back(face_boxes.of(key));
    return boxes;
}

}  // namespace vorel::builders::boolean
