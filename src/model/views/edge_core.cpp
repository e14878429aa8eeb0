/*
 * Answers questions about one edge from a dart on it: its kind, its stretch of curve and the cells
 * around it. Parameters are first worked out along the edge record's own dart by `stored_stretch`,
 * then swapped if the view's dart runs the other way, so views from both ends agree on the
 * stretch. The neighbour lists instead start their walk at the view's dart.
 */
#include "model/views/edge_core.h"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "geometry/angle.h"
#include "geometry/tolerance.h"
#include "model/incident_cells.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using geometry::Point3;
using geometry::dim3::Circle;
using geometry::dim3::Curve;
using geometry::dim3::Ellipse;
using topology::Dart;
using topology::Dim;

const topology::EdgeAttr& edge_record(const Model& model, topology::EdgeKey key) {
    const auto* record = model.edges().get(key);
    VOREL_CHECK(record != nullptr, "edge key should be in map");
    return *record;
}

Point3 vertex_point(const Model& model, topology::VertexKey key) {
    const auto* vertex = model.vertices().get(key);
    VOREL_CHECK(vertex != nullptr, "vertex key should be in map");
    return vertex->point;
}

// The stretch of `curve` from the end of the stored dart `stored` to the
// other end, in the stored direction.
std::pair<double, double> stored_stretch(const Model& model, Dart stored, const Curve& curve) {
    const auto first = vertex_at(model, stored);
    const auto second = vertex_at(model, model.topology().alpha(0, stored));
    // One missing end vertex is enough to fall back to the whole domain, since a stretch needs two
    // points to invert.
    if (!first || !second) return curve.domain();
    const bool conic = curve.is<Circle>() || curve.is<Ellipse>();
    const Point3 p0 = vertex_point(model, *first);
    const Point3 p1 = vertex_point(model, *second);
    // A curve that closes at its one vertex (a closed NURBS curve) is used
    // whole; conics are handled below by the full turn.
    if (*first == *second && !conic && closes_around(curve, p0)) return curve.domain();
    const double t0 = curve.parameter_at(p0);
    const double t1 = curve.parameter_at(p1);
    if (!conic) return {t0, t1};
    // Conic angles run forward by less than a turn from the first end, or by
    // exactly one turn when both ends are one point.
    double span = geometry::full_turn;
    // Ends within tolerance would otherwise give a span near zero or near a turn, depending on
    // rounding.
    if (geometry::distance_squared(p0, p1) > geometry::tolerance::squared_length) {
        // `fmod` keeps the sign of its dividend, hence the correction: from t0 = 6 to t1 = 1 it
        // gives -5, which becomes about 1.283, and the stretch runs from 6 to about 7.283, across
        // the seam.
        span = std::fmod(t1 - t0, geometry::full_turn);
        if (span < 0.0) span += geometry::full_turn;
    }
    return {t0, t0 + span};
}

}  // namespace

bool closes_around(const Curve& curve, const Point3& p) {
    if (curve.closes_at(p)) return true;
    const auto [start, end] = curve.domain();
    // An unbounded curve has no end points to compare; the negated comparison also turns away an
    // empty domain.
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) return false;
    if (geometry::distance_squared(curve.point_at(start), curve.point_at(end)) > geometry::tolerance::squared_length) {
        return false;
    }
    const double t = curve.parameter_at(p);
    // The smaller distance counts, so `p` may invert onto either end; the tolerance scales with
    // the length of the domain. A parameter outside the domain gives a negative distance and
    // passes too.
    return std::fmin(t - start, end - t) <= geometry::tolerance::parameter * (end - start);
}

Edge EdgeCore::classify() const {
    const auto start = vertex_at(*model_, dart_);
    if (start) {
        const auto end = vertex_at(*model_, model_->topology().alpha(0, dart_));
        if (end && *end != *start) return Edge{{}, BoundedEdge(*this)};
        return Edge{{}, Edge::ClosedAtVertex{*this}};
    }
    return Edge{{}, Edge::Vertexless{*this}};
}

geometry::Interval EdgeCore::parameter_interval() const {
    const auto& record = edge_record(*model_, key_);
    // Measuring from the view's dart would pick the other arc of a conic: a quarter turn from 0 to
    // pi/2, taken from its far end, would come out as the remaining three quarters.
    const auto [start, end] = stored_stretch(*model_, record.dart, record.curve);
    const auto opposite = model_->cell_orientation_from_seed(record.dart, dart_, Dim::One);
    VOREL_CHECK(opposite.has_value(), "edge orientation requires dart to belong to edge");
    // A stored stretch of 2 to 5 reads as 5 to 2 here, so the start may exceed the end.
    if (*opposite) return {{end}, {start}};
    return {{start}, {end}};
}

geometry::dim3::TrimmedCurve EdgeCore::trimmed_curve() const {
    const auto& record = edge_record(*model_, key_);
    return {record.curve, parameter_interval()};
}

std::vector<Vertex> EdgeCore::vertices() const {
    std::vector<Vertex> vertices;
    for (const auto& [key, dart] : edge_vertices(*model_, dart_)) vertices.emplace_back(*model_, key, dart);
    return vertices;
}

std::vector<Face> EdgeCore::faces() const {
    std::vector<Face> faces;
    std::unordered_set<topology::FaceKey> listed;
    for (const auto& [key, dart] : edge_faces(*model_, dart_)) {
        // The walk can meet one face key at several darts; the first dart met decides the
        // orientation of the view returned.
        if (!listed.insert(key).second) continue;
        const auto face = Face::from_dart(*model_, dart);
        VOREL_CHECK(face.has_value(), "registered face key must produce a face view");
        faces.push_back(*face);
    }
    return faces;
}

std::vector<Sheet> EdgeCore::sheets() const {
    std::vector<Sheet> sheets;
    for (const auto& [key, dart] : edge_sheets(*model_, dart_)) sheets.emplace_back(*model_, key, dart);
    return sheets;
}

}  // namespace vorel::model::views
