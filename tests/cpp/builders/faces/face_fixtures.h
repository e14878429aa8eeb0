#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/polygon.h"
#include "builders/faces/support.h"
#include "model/views/cell_lookup.h"

namespace vorel::builders::faces::fixtures {

using builders::fixtures::EditSession;
using geometry::Point3;
using topology::Dart;
using topology::Dim;

// The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0), counter-clockwise
// about +z.
inline std::vector<Point3> unit_square() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; }

// The face on a polygon through `corners`, built in `session`.
inline topology::FaceKey polygon_face(EditSession& session, const std::vector<Point3>& corners) {
    const auto profile = add_polygon_edit(session.edit(), corners);
    EXPECT_TRUE(profile.has_value());
    const auto face = add_face_edit(session.edit(), *profile);
    EXPECT_TRUE(face.has_value()) << face.error().display();
    return *face;
}

// A committed model holding the face `face`.
struct CommittedFace {
    model::Model model;
    topology::FaceKey face;
};

// The square (0, 0, 0) to (side, side, 0), counter-clockwise about +z (u = x,
// v = y), committed.
inline CommittedFace square_face(double side) {
    EditSession session;
    const auto face = polygon_face(session, {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}});
    session.commit_and_expect_cells({4, 4, 1, 1});
    return {std::move(session.model()), face};
}

// The vertex of the face's boundary corner at `uv`, if any.
inline std::optional<topology::VertexKey> corner_vertex_at(const model::Model& model, topology::FaceKey face,
                                                           geometry::Point2 uv) {
    const auto corners = face_boundary_edges(model, face);
    EXPECT_TRUE(corners.has_value());
    if (!corners) return std::nullopt;
    for (const auto& corner : *corners) {
        if (geometry::distance(corner.uv, uv) < 1e-12) return corner.vertex;
    }
    return std::nullopt;
}

// Two unit squares side by side, sewn along x = 1 with one edge and two
// vertices there, committed.
struct SewnSquares {
    model::Model model;
    topology::FaceKey left;
    topology::FaceKey right;
    // The darts at (1, 0) on the shared side: the left face's, the right one's.
    topology::Dart left_dart;
    topology::Dart right_dart;
    topology::EdgeKey edge;
};

// The dart of `face` that runs from the point a to the point b.
inline std::optional<Dart> dart_from_to(const model::Model& model, topology::FaceKey face, Point3 a, Point3 b) {
    for (const Dart dart : face_edge_darts(model, face)) {
        for (const Dart d : {dart, model.topology().alpha(Dim::Zero, dart)}) {
            const auto p = model.point_at_dart(d);
            const auto q = model.point_at_dart(model.topology().alpha(Dim::Zero, d));
            if (p && q && distance(*p, a) < 1e-12 && distance(*q, b) < 1e-12) return d;
        }
    }
    return std::nullopt;
}

inline SewnSquares sewn_squares() {
    EditSession session;
    auto& edit = session.edit();
    const auto left = polygon_face(session, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const auto right = polygon_face(session, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    const auto& model = session.model();
    const auto a = dart_from_to(model, left, {1, 0, 0}, {1, 1, 0});
    const auto b = dart_from_to(model, right, {1, 0, 0}, {1, 1, 0});
    EXPECT_TRUE(a && b);
    const auto va = *model::views::vertex_at(model, *a);
    const auto vb = *model::views::vertex_at(model, *b);
    const auto wa = *model::views::vertex_at(model, model.topology().alpha(Dim::Zero, *a));
    const auto wb = *model::views::vertex_at(model, model.topology().alpha(Dim::Zero, *b));
    const auto ea = *model::views::edge_at(model, *a);
    const auto eb = *model::views::edge_at(model, *b);
    EXPECT_TRUE(edit.sew(Dim::Two, *a, *b).has_value());
    edit.merge_vertices_into(va, vb);
    edit.merge_vertices_into(wa, wb);
    edit.merge_edges_into(ea, eb);
    session.commit_and_expect_cells({6, 7, 2, 1});
    return {std::move(session.model()), left, right, *a, *b, ea};
}

}  // namespace vorel::builders::faces::fixtures
