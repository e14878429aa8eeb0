#pragma once

#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::model::views::fixtures {

using model::fixtures::model_of;
using model::fixtures::xy_plane;
using topology::Dart;
using topology::Dim;
using topology::GMap;

inline geometry::dim3::Circle circle(double radius) { return {xy_plane(), radius}; }
inline geometry::dim3::Line x_line() { return {{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0}; }

// A map of one edge: darts 0 and 1 paired by alpha_0, and also by alpha_1
// when `closed`, so that both ends share one 0-cell.
inline GMap single_edge(bool closed) {
    GMap map;
    map.add_dart();
    map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{1});
    if (closed) map.link(Dim::One, Dart{0}, Dart{1});
    return map;
}

// An open chain a - b - c: edge ab holds darts 0 (at a) and 1, edge bc
// darts 2 (at b) and 3; alpha_1 joins 1 and 2 at b.
inline GMap open_chain() {
    GMap map = single_edge(false);
    map.add_dart();
    map.add_dart();
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::One, Dart{1}, Dart{2});
    return map;
}

// Registers one edge per 1-cell (a circle of radius 1 at its smallest dart),
// one vertex per 0-cell at the origin, and one face per 2-cell seeded at its
// smallest dart, each kind in ascending dart order.
struct Registered {
    std::vector<topology::VertexKey> vertices;
    std::vector<topology::EdgeKey> edges;
    std::vector<topology::FaceKey> faces;
};

inline Registered register_every_cell(Model& model) {
    Registered keys;
    const auto& map = model.topology();
    const auto vertices = map.cells(Dim::Zero);
    const auto edges = map.cells(Dim::One);
    const auto faces = map.cells(Dim::Two);
    for (Dart dart : vertices) keys.vertices.push_back(model.edit_vertices().insert({dart, {}, {}}));
    for (Dart dart : edges) keys.edges.push_back(model.edit_edges().insert({dart, circle(1.0), {}}));
    for (Dart dart : faces) {
        keys.faces.push_back(model.edit_faces().insert(topology::FaceAttr::with_pcurves(xy_plane(), dart, {}, {})));
    }
    return keys;
}

// One four-sided 2-cell: edge e holds darts 2e and 2e + 1, alpha_1 joins
// 2e + 1 to 2e + 2 and 7 to 0, so the loop from dart 0 runs 0, 2, 4, 6.
inline GMap square_map() {
    GMap map;
    for (int i = 0; i < 8; ++i) map.add_dart();
    for (std::size_t e = 0; e < 4; ++e) {
        map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
        map.link(Dim::One, Dart{2 * e + 1}, Dart{(2 * e + 2) % 8});
    }
    return map;
}

// Joins a new ring of four edges to the 2-cell of `before` by a bridge
// inserted between `before` and its alpha_1 partner `after`. With r the
// first new dart: ring edge e holds darts r + 2e and r + 2e + 1, alpha_1
// joining r + 2e + 1 to r + 2e + 2; the bridge runs r + 8 -> r + 9 inwards
// (alpha_1: before - r + 8, r + 9 - r) and r + 10 -> r + 11 outwards
// (r + 7 - r + 10, r + 11 - after), its uses sewn along alpha_2 (r + 8
// with r + 11, r + 9 with r + 10). Returns r; r + 11 is where a further
// ring can be joined at the same corner. Nothing is registered.
inline std::size_t add_bridged_ring(GMap& map, Dart before) {
    const Dart after = map.alpha(1, before);
    const std::size_t ring = map.dart_count();
    for (int i = 0; i < 12; ++i) map.add_dart();
    for (std::size_t e = 0; e < 4; ++e) {
        map.link(Dim::Zero, Dart{ring + 2 * e}, Dart{ring + 2 * e + 1});
        if (e < 3) map.link(Dim::One, Dart{ring + 2 * e + 1}, Dart{ring + 2 * e + 2});
    }
    const std::size_t bridge = ring + 8;
    map.link(Dim::Zero, Dart{bridge}, Dart{bridge + 1});
    map.link(Dim::Zero, Dart{bridge + 2}, Dart{bridge + 3});
    map.unlink(Dim::One, before);
    map.link(Dim::One, before, Dart{bridge});
    map.link(Dim::One, Dart{bridge + 1}, Dart{ring});
    map.link(Dim::One, Dart{ring + 7}, Dart{bridge + 2});
    map.link(Dim::One, Dart{bridge + 3}, after);
    map.link(Dim::Two, Dart{bridge}, Dart{bridge + 3});
    map.link(Dim::Two, Dart{bridge + 1}, Dart{bridge + 2});
    return ring;
}

// A square with a square hole in one 2-cell. Outer edge e holds darts 2e and
// 2e + 1 (e = 0 to 3), inner edge e darts 8 + 2e and 9 + 2e; a bridge edge
// joins the outer corner of darts 7 and 0 to the inner corner of darts 15
// and 8, with the use 16 -> 17 inwards and 18 -> 19 outwards, sewn along
// alpha_2 (16 with 19, 17 with 18). Nothing is registered.
inline GMap square_with_hole() {
    GMap map = square_map();
    (void)add_bridged_ring(map, Dart{7});
    return map;
}

}  // namespace vorel::model::views::fixtures
