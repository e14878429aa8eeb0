/*
 * Answers a vertex treatment's questions about the edges and faces around one vertex, and turns
 * geometry it cannot use into refusals that carry the reason. Network edges are read by index
 * through network_edge and section, while unblended edges and faces are looked up in the model by
 * key. Directions are made to leave the vertex, which end_of settles for network edges and
 * nearness settles in straight. land computes where a rail meets a straight edge; on_edge tests a
 * point already found against an edge that may be curved.
 */
#include "blend/vertex/context.h"

#include <cmath>
#include <numbers>

#include "blend/section/lines.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/line.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::blend {

namespace {

using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;

// Points on curves (sqrt(1e-9) mm).
constexpr double position_tolerance = 3.1622776601683795e-05;
constexpr double length_tolerance = 1e-9;
constexpr double two_pi = 2.0 * std::numbers::pi;

constexpr std::string_view face_missing = "a blend's face is missing from the ring around its end";
constexpr std::string_view not_straight = "an edge around it is not straight";
constexpr std::string_view not_planar = "a face around it is not planar";
constexpr std::string_view rail_misses = "a rail does not meet the edge beside it";
constexpr std::string_view rail_runs_off = "a rail runs off the edge beside it";

// Returned by value, since the views the curve is read from are temporaries that end with this
// call.
TrimmedCurve edge_curve(const model::Model& model, topology::EdgeKey key) {
    const auto* record = model.edges().get(key);
    VOREL_CHECK(record != nullptr, "edge should be in the model");
    return model::views::EdgeCore(model, key, record->dart).classify().core().trimmed_curve();
}

// The parameter of a conic moved by whole turns next to `middle`; other
// curves' parameters as they are.
double unwrapped_near(const TrimmedCurve& curve, double t, double middle) {
    const bool turns = curve.curve.get_if<geometry::dim3::Circle>() != nullptr ||
                       curve.curve.get_if<geometry::dim3::Ellipse>() != nullptr;
    if (!turns) return t;
    // Adds the whole number of turns that brings t closest to the middle: for an arc on [5, 7]
    // with middle 6, t = 0.5 is 0.875 of a turn short, which rounds to one turn and gives about
    // 6.78, inside the arc.
    return t + two_pi * std::round((middle - t) / two_pi);
}

}  // namespace

const network::NetworkEdge& VertexContext::network_edge(std::size_t edge) const {
    VOREL_CHECK(edge < network.edges.size(), "a network edge index should be in the network");
    return network.edges[edge];
}

const EdgeSection& VertexContext::section(std::size_t edge) const {
    // Checked apart from the network's count, because sections is a separate span whose length
    // nothing here ties to it.
    VOREL_CHECK(edge < sections.size(), "a network edge index should have a section");
    return sections[edge];
}

// Differentiates at whichever end of the interval lies at the vertex, and flips the sign at the
// curve's end, where the direction of travel arrives instead of leaving. Only the sign of the
// interval's width matters, as its size is lost when the vector is made unit.
Vector3 VertexContext::tangent_leaving(std::size_t edge) const {
    const TrimmedCurve& curve = network_edge(edge).curve;
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    // The interval's width turns a reversed piece the right way.
    const Vector3 tangent = end_of(edge) ? -(t1 - t0) * curve.curve.derivative_at(t1, 1)
                                         : (t1 - t0) * curve.curve.derivative_at(t0, 1);
    return tangent / tangent.length();
}

// Uses just the two end points, so on a curved edge it can differ from tangent_leaving. The points
// must be distinct, since a zero chord has no direction.
Vector3 VertexContext::leaving(std::size_t edge) const {
    const TrimmedCurve& curve = network_edge(edge).curve;
    const Vector3 chord = curve.curve.point_at(curve.interval.end.value) -
                          curve.curve.point_at(curve.interval.start.value);
    const Vector3 unit = chord / chord.length();
    return end_of(edge) ? -unit : unit;
}

// Compares with the first end only, so the edge has to touch this vertex for the answer to mean
// anything. An edge with this vertex at both ends counts as starting here.
bool VertexContext::end_of(std::size_t edge) const {
    const auto& ends = network_edge(edge).ends;
    return ends.has_value() && ends->first != vertex_index;
}

std::expected<int, BlendError> VertexContext::side_on(std::size_t edge, topology::FaceKey face) const {
    const auto& faces = network_edge(edge).faces;
    // Side 0 wins if both sides name the same face.
    if (faces[0].face == face) return 0;
    if (faces[1].face == face) return 1;
    return std::unexpected(BlendError::InconsistentSurgery{face_missing});
}

std::expected<StraightEdge, BlendError> VertexContext::straight(topology::EdgeKey edge) const {
    const TrimmedCurve curve = edge_curve(model, edge);
    if (!section::lines::is_straight(curve)) {
        return std::unexpected(BlendError::UnsupportedVertex{vertex.key, not_straight});
    }
    const Point3 a = curve.curve.point_at(curve.interval.start.value);
    const Point3 b = curve.curve.point_at(curve.interval.end.value);
    // The trimmed curve may run either way, so the end nearer the vertex is taken as the start; a
    // tie keeps the curve's own direction.
    const Vector3 direction = geometry::distance(a, vertex.point) <= geometry::distance(b, vertex.point) ? b - a
                                                                                                         : a - b;
    const double length = direction.length();
    return StraightEdge{.direction = direction / length, .length = length};
}

std::expected<geometry::dim3::Plane, BlendError> VertexContext::plane(topology::FaceKey face) const {
    const auto* record = model.faces().get(face);
    VOREL_CHECK(record != nullptr, "face key should be in map");
    const auto* plane = record->surface.get_if<geometry::dim3::Plane>();
    if (plane == nullptr) return std::unexpected(BlendError::UnsupportedVertex{vertex.key, not_planar});
    return *plane;
}

std::expected<Point3, BlendError> VertexContext::land(std::size_t edge, int side, topology::EdgeKey beside) const {
    const auto along = straight(beside);
    if (!along) return std::unexpected(along.error());
    const Vector3 d = along->direction;
    const EdgeSection& blend = section(edge);
    const BlendError misses = BlendError::UnsupportedVertex{vertex.key, rail_misses};
    Point3 p;
    if (const auto* wall = blend.shape.get_if<section::edge_section::SectionShape::WallChamfer>()) {
        // The rail is the edge's curve moved by the offset, so it passes
        // the vertex moved by it.
        p = vertex.point + wall->offsets[side];
        // What is left of the offset without its part along d is the gap between the point and the
        // edge's line: with d = (1, 0, 0), an offset of (2, 0, 1) leaves 1 and is refused. The
        // negated comparison refuses NaN as well.
        const Vector3 offset = p - vertex.point;
        if (!((offset - dot(offset, d) * d).length() <= position_tolerance)) return std::unexpected(misses);
    } else {
        const auto* rail = blend.rails[side].get_if<geometry::dim3::Line>();
        if (rail == nullptr) return std::unexpected(misses);
        // Both are taken as unbounded lines, so they may meet behind the vertex or beyond the
        // edge; the range check below catches that.
        const auto meeting = section::lines::line_line(rail->axis.origin, rail->axis.direction, vertex.point, d);
        if (!meeting) return std::unexpected(misses);
        p = *meeting;
    }
    // Signed distance from the vertex along the edge: on an edge 10 mm long, 4 passes, while -1, 0
    // and 10 are refused.
    const double s = dot(p - vertex.point, d);
    if (!(s > position_tolerance && s < along->length - position_tolerance)) {
        return std::unexpected(BlendError::VertexMisfit{vertex.key, rail_runs_off});
    }
    return p;
}

std::expected<void, BlendError> VertexContext::on_edge(topology::EdgeKey beside, const Point3& point) const {
    const TrimmedCurve curve = edge_curve(model, beside);
    // Measured against the untrimmed curve, so a point past the edge's ends can pass here and is
    // left to the parameter check below.
    if (!(geometry::distance(curve.curve.project(point), point) <= position_tolerance)) {
        return std::unexpected(BlendError::UnsupportedVertex{vertex.key, rail_misses});
    }
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    const double middle = t0 + 0.5 * (t1 - t0);
    const double t = unwrapped_near(curve, curve.curve.parameter_at(point), middle);
    // The fraction of the way from start to end, which also holds for an interval that runs
    // downwards: t0 = 6, t1 = 2 and t = 3 give 0.75. A zero width would divide by zero, so it
    // counts as lying at the start.
    const double u = t1 == t0 ? 0.0 : (t - t0) / (t1 - t0);
    const double speed = curve.curve.derivative_at(middle, 1).length();
    const double margin = speed > length_tolerance ? position_tolerance / speed : position_tolerance;
    if (!(u > margin && u < 1.0 - margin)) {
        return std::unexpected(BlendError::VertexMisfit{vertex.key, rail_runs_off});
    }
    return {};
}

}  // namespace vorel::builders::blend::vertex::blend
