#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"
#include "geometry/point3.h"
#include "model/incident_cells.h"
#include "model/model.h"

// How far apart neighbouring NURBS wall faces lie along their common edges.
namespace vorel::builders::fixtures {

// The greatest distance from 41 points along each edge between two NURBS
// faces to the nearest points of those faces' surfaces, and the count of
// such edges.
inline std::pair<double, std::size_t> widest_gap_along_wall_edges(const model::Model& model) {
    double widest = 0.0;
    std::size_t shared = 0;
    for (const auto& [key, attr] : model.edges()) {
        const auto faces = model::edge_faces(model, attr.dart);
        std::vector<const geometry::dim3::nurbs::NurbsSurface*> walls;
        for (const auto& face : faces) {
            const auto* surface = model.faces().get(face.key)->surface.get_if<geometry::dim3::nurbs::NurbsSurface>();
            if (surface != nullptr) walls.push_back(surface);
        }
        if (faces.size() != 2 || walls.size() != 2) continue;
        ++shared;
        const auto [lo, hi] = attr.curve.domain();
        constexpr int samples = 40;
        for (int k = 0; k <= samples; ++k) {
            const geometry::Point3 p = attr.curve.point_at(lo + (hi - lo) * k / samples);
            for (const auto* wall : walls) {
                const auto uv = wall->closest_parameter(p);
                widest = std::max(widest, distance(p, wall->point_at(uv.x, uv.y)));
            }
        }
    }
    return {widest, shared};
}

}  // namespace vorel::builders::fixtures
