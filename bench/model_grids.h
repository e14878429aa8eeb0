/*
 * Builds a benchmark model in two stages: the grid topology is put in place first, then its cells
 * are walked to insert the vertex, edge and face records.
 */
#pragma once

#include <cstddef>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "topology/quad_grid.h"

namespace vorel::bench {

// The m-by-m quad grid with one record per vertex, edge and face.
inline model::Model registered_grid(std::size_t m) {
    using namespace vorel::topology;
    model::Model model;
    model.edit_topology() = fixtures::quad_grid(m);
    const geometry::dim3::Plane plane{geometry::dim3::Frame::xyz()};
    const auto& map = model.topology();
    // Vertices get value-initialised data and edges all share one unit circle.
    for (Dart vertex : map.cells(Dim::Zero)) (void)model.edit_vertices().insert({vertex, {}, {}});
    for (Dart edge : map.cells(Dim::One)) {
        (void)model.edit_edges().insert({edge, geometry::dim3::Circle{plane, 1.0}, {}});
    }
    for (Dart face : map.cells(Dim::Two)) (void)model.edit_faces().insert(FaceAttr::closed(plane, face));
    return model;
}

}  // namespace vorel::bench
