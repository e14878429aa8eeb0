#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "boolean/graph.h"
#include "geometry/axis.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/surface.h"
#include "model/model.h"

// Fixtures of the intersection network tests: cells found by a point on
// them, straight pieces of curve, and
// a compact text form of a network for comparing whole networks, one line
// per event, span and region, numbers to six significant digits, cells by
// the names a test gives them.
namespace vorel::builders::boolean::testing {

// The straight piece from a to b over [0, 1].
inline geometry::dim3::TrimmedCurve segment(const geometry::Point3& a, const geometry::Point3& b) {
    return {geometry::dim3::Line{geometry::Axis::from_points(a, b), geometry::distance(a, b)}, {{0.0}, {1.0}}};
}

// The first edge of `edges` whose curve passes within 1e-12 of `p`.
inline topology::EdgeKey edge_through(const model::Model& model, const std::vector<topology::EdgeKey>& edges,
                                      const geometry::Point3& p) {
    for (const auto edge : edges) {
        if (geometry::distance(model.edges().get(edge)->curve.project(p), p) <= 1e-12) return edge;
    }
    ADD_FAILURE() << "no edge through the point";
    return {};
}

// The first vertex of `vertices` within 1e-12 of `p`.
inline topology::VertexKey vertex_at(const model::Model& model, const std::vector<topology::VertexKey>& vertices,
                                     const geometry::Point3& p) {
    for (const auto vertex : vertices) {
        if (geometry::distance(model.vertices().get(vertex)->point, p) <= 1e-12) return vertex;
    }
    ADD_FAILURE() << "no vertex at the point";
    return {};
}

// The first face of `faces` whose surface passes within 1e-12 of `p`.
inline topology::FaceKey face_through(const model::Model& model, const std::vector<topology::FaceKey>& faces,
                                      const geometry::Point3& p) {
    for (const auto face : faces) {
        const auto& surface = model.faces().get(face)->surface;
        const auto uv = surface.param_at(p);
        if (uv && geometry::distance(surface.point_at(uv->x, uv->y), p) <= 1e-12) return face;
    }
    ADD_FAILURE() << "no face through the point";
    return {};
}

// The straight pcurve from a to b over [0, 1].
inline geometry::dim2::TrimmedCurve2 straight_pcurve(const geometry::Point2& a, const geometry::Point2& b) {
    return {geometry::dim2::Line2{a, (b - a).normalized(), geometry::distance(a, b)}, {{0.0}, {1.0}}};
}

// Names of cells; a cell without a name is written by its key.
using CellNames = std::vector<std::pair<BooleanCell, std::string>>;

inline std::string number_text(double value) {
    if (std::fabs(value) < 5e-13) value = 0.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

inline std::string cell_text(const BooleanCell& cell, const CellNames& names) {
    for (const auto& [named, name] : names) {
        if (named == cell) return name;
    }
    return cell.debug();
}

template <class Key>
std::string key_text(Key key, const CellNames& names) {
    return cell_text(BooleanCell::of(key), names);
}

// "a@0.5" on an edge, "f@(0.5,1)" on a face, "v" at a vertex; a second-side
// use is marked with a leading "'".
inline std::string event_use_text(const IntersectionEventUse& use, const CellNames& names) {
    std::string text = (use.side ? "'" : "") + cell_text(use.cell, names);
    if (const auto* edge = use.location.get_if<EventLocation::Edge>()) return text + "@" + number_text(edge->t);
    if (const auto* face = use.location.get_if<EventLocation::Face>()) {
        return text + "@(" + number_text(face->u) + "," + number_text(face->v) + ")";
    }
    return text;
}

// "a[0,2]" along an edge, "f(0,0)>(2,0)" along a face: the pcurve's ends.
inline std::string span_use_text(const IntersectionSpanUse& use, const CellNames& names) {
    std::string text = use.side() ? "'" : "";
    if (const auto* edge = use.get_if<IntersectionSpanUse::Edge>()) {
        return text + key_text(edge->edge, names) + "[" + number_text(edge->range.first) + "," +
               number_text(edge->range.second) + "]";
    }
    const auto& face = *use.get_if<IntersectionSpanUse::Face>();
    const auto a = face.pcurve.point_at(0.0);
    const auto b = face.pcurve.point_at(1.0);
    return text + key_text(face.face, names) + "(" + number_text(a.x) + "," + number_text(a.y) + ")>(" +
           number_text(b.x) + "," + number_text(b.y) + ")";
}

inline const char* source_text(SpanSource source) {
    switch (source) {
        case SpanSource::Imprint: return "imprint";
        case SpanSource::TangentialImprint: return "tangential";
        case SpanSource::EdgeCurve: return "edge-curve";
    }
    return "?";
}

// Lines "e0 (x,y,z) [tangential] | uses", "s0 e0-e1 source | uses" and
// "r0 f/g [same] | s0 s1~" (~ for a reversed boundary entry).
inline std::string dump(const std::vector<IntersectionEvent>& events, const std::vector<IntersectionSpan>& spans,
                        const std::vector<CoincidentRegion>& regions, const CellNames& names) {
    std::string text;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        text += "e" + std::to_string(i) + " (" + number_text(e.point.x) + "," + number_text(e.point.y) + "," +
                number_text(e.point.z) + ")" + (e.tangential ? " tangential" : "") + " |";
        for (const auto& use : e.uses) text += " " + event_use_text(use, names);
        text += "\n";
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& s = spans[i];
        text += "s" + std::to_string(i) + " e" + std::to_string(s.start) + "-e" + std::to_string(s.end) + " " +
                source_text(s.source) + " |";
        for (const auto& use : s.uses) text += " " + span_use_text(use, names);
        text += "\n";
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const auto& r = regions[i];
        text += "r" + std::to_string(i) + " " + key_text(r.first_face, names) + "/" + key_text(r.second_face, names) +
                (r.same_orientation ? " same" : "") + " |";
        for (const auto& [span, reversed] : r.boundary) {
            text += " s" + std::to_string(span.index) + (reversed ? "~" : "");
        }
        text += "\n";
    }
    return text;
}

inline std::string dump(const IntersectionNetwork& network, const CellNames& names = {}) {
    return dump(network.events, network.spans, network.regions, names);
}

inline std::string dump(const IntersectionNetworkBuilder& builder, const CellNames& names = {}) {
    return dump(builder.events, builder.spans, builder.regions, names);
}

}  // namespace vorel::builders::boolean::testing
