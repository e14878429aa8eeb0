#pragma once

// Supports shared by the tessellation tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::tessellate::fixtures {

// The flat bilinear patch S(u, v) = (u, v, 0) over [0, nu] x [0, nv] with a
// knot at every whole number: its support step and its grid step are 1 both
// ways, so slab cuts show in the positions directly.
inline geometry::dim3::nurbs::NurbsSurface unit_knot_patch(std::size_t nu, std::size_t nv) {
    namespace nurbs = geometry::dim3::nurbs;
    const auto knots = [](std::size_t spans) {
        std::vector<double> k{0.0};
        for (std::size_t i = 0; i <= spans; ++i) k.push_back(static_cast<double>(i));
        k.push_back(static_cast<double>(spans));
        return k;
    };
    std::vector<geometry::Point3> points;
    for (std::size_t j = 0; j <= nv; ++j) {
        for (std::size_t i = 0; i <= nu; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    }
    const std::vector<double> weights(points.size(), 1.0);
    return nurbs::NurbsSurface::create(1, 1, nurbs::ControlNet::from_cartesian(points, weights, nu + 1, nv + 1).value(),
                                       nurbs::KnotVector::create(knots(nu)).value(),
                                       nurbs::KnotVector::create(knots(nv)).value())
        .value();
}

// A face without loops on `surface`: one triangle of a closed tetrahedron
// whose three edges the face owns.
struct ClosedFace {
    model::Model model;
    topology::FaceKey key;
};

inline ClosedFace closed_face(geometry::dim3::Surface surface) {
    ClosedFace face{model::fixtures::model_of(model::fixtures::tetrahedron()), {}};
    face.key = face.model.edit_faces().insert(topology::FaceAttr::closed(std::move(surface), topology::Dart{0}));
    for (std::size_t dart : {0u, 2u, 4u}) {
        face.model.edit_embedding().cells[1].emplace(topology::Dart{dart},
                                                     topology::embedding::EntityOwner::face(face.key));
    }
    return face;
}

// The rectangle [u0, u1] x [v0, v1], counter-clockwise from (u0, v0).
inline PlaneLoop box(double u0, double v0, double u1, double v1) { return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}; }

// The area (mm^2) of the mesh's triangles in space.
inline double mesh_area(const FaceMesh& mesh) {
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const geometry::Point3& a = mesh.positions[mesh.indices[t]];
        const geometry::Point3& b = mesh.positions[mesh.indices[t + 1]];
        const geometry::Point3& c = mesh.positions[mesh.indices[t + 2]];
        area += 0.5 * geometry::cross(b - a, c - a).length();
    }
    return area;
}

// How often each undirected edge (smaller index first) is used.
using EdgeUses = std::map<std::pair<std::uint32_t, std::uint32_t>, int>;

inline EdgeUses edge_uses(const FaceMesh& mesh) {
    EdgeUses uses;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (std::size_t e = 0; e < 3; ++e) {
            const std::uint32_t a = mesh.indices[t + e];
            const std::uint32_t b = mesh.indices[t + (e + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    return uses;
}

// Each triangle turns counter-clockwise about the sum of its corners'
// normals.
inline void expect_wound_with_normals(const FaceMesh& mesh) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const geometry::Point3& a = mesh.positions[mesh.indices[t]];
        const geometry::Point3& b = mesh.positions[mesh.indices[t + 1]];
        const geometry::Point3& c = mesh.positions[mesh.indices[t + 2]];
        const geometry::Vector3 n = mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] +
                                    mesh.normals[mesh.indices[t + 2]];
        ASSERT_GT(geometry::dot(geometry::cross(b - a, c - a), n), 0.0) << "triangle " << t / 3;
    }
}

}  // namespace vorel::tessellate::fixtures
