#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "model/model_json.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"

// Small models for the blend tests: a box, a free square face, wires, and a
// slot whose straight edge continues into a tangent arc, with look-ups of
// their cells by position.
namespace vorel::builders::blend::fixtures {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::Model;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

inline bool same_point(const Point3& a, const Point3& b) {
    return std::abs(a.x - b.x) < 1e-12 && std::abs(a.y - b.y) < 1e-12 && std::abs(a.z - b.z) < 1e-12;
}

inline VertexKey vertex_at(const Model& model, const Point3& p) {
    for (const auto& [key, vertex] : model.vertices()) {
        if (same_point(vertex.point, p)) return key;
    }
    ADD_FAILURE() << "no vertex at the point";
    return {};
}

// The bounded edge between the vertices at `a` and `b`, either way.
inline EdgeKey edge_between(const Model& model, const Point3& a, const Point3& b) {
    const VertexKey va = vertex_at(model, a);
    const VertexKey vb = vertex_at(model, b);
    for (const auto& [key, edge] : model.edges()) {
        const auto classified = model::views::EdgeCore(model, key, edge.dart).classify();
        const auto* bounded = classified.bounded();
        if (bounded == nullptr) continue;
        const auto [start, end] = bounded->vertices();
        if ((start.key() == va && end.key() == vb) || (start.key() == vb && end.key() == va)) return key;
    }
    ADD_FAILURE() << "no edge between the points";
    return {};
}

// The face all of whose vertices satisfy `on`.
template <class Predicate>
FaceKey face_where(const Model& model, Predicate on) {
    for (const auto& [key, face] : model.faces()) {
        const auto vertices = model.face_unchecked(key).vertices();
        if (!vertices.empty() &&
            std::ranges::all_of(vertices, [&](const auto& v) { return on(model.vertices().get(v.key())->point); })) {
            return key;
        }
    }
    ADD_FAILURE() << "no such face";
    return {};
}

inline std::vector<EdgeKey> sorted(std::vector<EdgeKey> keys) {
    std::ranges::sort(keys);
    return keys;
}

inline std::string serialized(const Model& model) {
    auto text = model::serialize_model(model);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

inline Model box() { return modeling::block_at_with(Frame::xyz(), 1, 2, 3).value().model; }

inline Model square_face() {
    const std::array<Point3, 4> points{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    return modeling::polygon_with(points).value().model;
}

inline Model wire(std::vector<Point3> points) { return modeling::polyline_with(points).value().model; }

// A closed profile in z = 0 whose straight edge (0,0)-(2,0) continues into
// a quarter arc about (2,1) and on into the straight edge (3,1)-(3,3), then
// back by two square corners: three edges that continue each other.
inline model::views::Shape<model::views::ProfileTag> slot_profile() {
    const std::array<Point3, 2> start{{{0, 0, 0}, {2, 0, 0}}};
    auto profile = modeling::polyline_with(start).value();
    const auto arc =
        modeling::arc_with(Frame::from_xy({2, 1, 0}, {1, 0, 0}, {0, 1, 0}), 1.0, -std::numbers::pi / 2, 0.0).value();
    profile = modeling::appended_with(std::move(profile), arc).value();
    for (const auto& [a, b] : std::array<std::pair<Point3, Point3>, 3>{
             {{{3, 1, 0}, {3, 3, 0}}, {{3, 3, 0}, {0, 3, 0}}, {{0, 3, 0}, {0, 0, 0}}}}) {
        profile = modeling::appended_with(std::move(profile), modeling::line_with(a, b).value()).value();
    }
    return profile;
}

inline Model slot_face() { return modeling::from_profile_with(slot_profile()).value().model; }

inline Model slot_solid() {
    auto face = modeling::from_profile_with(slot_profile()).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, Vector3{0, 0, 1}).has_value());
    return std::move(face.model);
}

}  // namespace vorel::builders::blend::fixtures
