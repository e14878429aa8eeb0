#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/gmap_fixtures.h"

namespace vorel::model::fixtures {

using topology::Dart;
using topology::Dim;
using topology::GMap;
using topology::fixtures::expect_valid_with_cells;

inline geometry::dim3::Plane xy_plane() { return geometry::dim3::Plane{geometry::dim3::Frame::xyz()}; }

// A model over `map` with nothing registered.
inline Model model_of(GMap map) {
    Model model;
    model.edit_topology() = std::move(map);
    return model;
}

// Adds one closed polygon (`polygon`) per corner list to `map`, side k of a
// polygon running from its corner k to corner k + 1. Sides that two
// polygons share (the same pair of corner numbers) are sewn along alpha_2,
// corner to corner; a side met a third time stays free.
inline GMap polyhedron(const std::vector<std::vector<int>>& faces, GMap map = {}) {
    std::map<std::pair<int, int>, std::pair<Dart, Dart>> open_sides;
    for (const auto& corners : faces) {
        const std::size_t first = map.dart_count();
        const std::size_t n = corners.size();
        map = topology::fixtures::polygon(n, std::move(map));
        for (std::size_t side = 0; side < n; ++side) {
            const int from = corners[side];
            const int to = corners[(side + 1) % n];
            Dart at_from{first + 2 * side};
            Dart at_to{first + 2 * side + 1};
            if (from > to) std::swap(at_from, at_to);
            const auto key = std::minmax(from, to);
            const auto open = open_sides.find(key);
            if (open == open_sides.end()) {
                open_sides.emplace(key, std::pair{at_from, at_to});
                continue;
            }
            map.link(Dim::Two, open->second.first, at_from);
            map.link(Dim::Two, open->second.second, at_to);
            open_sides.erase(open);
        }
    }
    return map;
}

// The boundary of a tetrahedron: four triangles of six darts (face k holds
// darts 6k to 6k + 5 as in the triangle fixture), each edge sewn along
// alpha_2 to the same edge of the face beyond it. One closed shell of four
// vertices, six edges, four faces and one volume, added to `map`.
inline GMap tetrahedron(GMap map = {}) {
    return polyhedron({{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}, std::move(map));
}

// A solid's volume with a void, as one 3-cell of forty darts. The outer
// shell (darts 0-11) and the void's shell (12-23) are each a pillow of two
// triangles (darts 0-5 and 6-11 of the shell) sewn along their second and
// third edges; along its first edge each pillow is slit open and the slit is
// sewn to a quad cut face instead, side A (darts 24-31) to the first
// triangle, side B (32-39, joined to side A dart for dart along alpha_3) to
// the second. The quad's side 0 (A: 24-25) lies on the outer shell, its side
// 2 (A: 28-29) on the void; its sides 1 and 3 fold side A onto side B along
// alpha_2. Six vertices, eight edges, five faces (the cut face is one),
// one volume.
inline GMap solid_with_void_joined_by_cut() {
    using topology::fixtures::polygon;
    using topology::fixtures::triangle;
    GMap map;
    for (int shell = 0; shell < 2; ++shell) {
        const std::size_t first = map.dart_count();
        map = triangle(triangle(std::move(map)));
        for (std::size_t k = 2; k < 6; ++k) map.link(Dim::Two, Dart{first + k}, Dart{first + 6 + k});
    }
    map = polygon(4, polygon(4, std::move(map)));
    const auto a = [](std::size_t k) { return Dart{24 + k}; };
    const auto b = [](std::size_t k) { return Dart{32 + k}; };
    for (std::size_t k = 0; k < 8; ++k) map.link(Dim::Three, a(k), b(k));
    for (std::size_t k : {2, 3, 6, 7}) map.link(Dim::Two, a(k), b(k));
    for (std::size_t k = 0; k < 2; ++k) {
        map.link(Dim::Two, a(k), Dart{k});
        map.link(Dim::Two, b(k), Dart{6 + k});
        map.link(Dim::Two, a(4 + k), Dart{12 + k});
        map.link(Dim::Two, b(4 + k), Dart{18 + k});
    }
    return map;
}

// The boundary of a block: six quadrilaterals of eight darts (face k holds
// darts 8k to 8k + 7), one closed shell of 8 vertices, 12 edges, 6 faces.
// Corners 0-3 are the bottom, 4-7 the top, each counter-clockwise.
inline GMap block(GMap map = {}) {
    return polyhedron({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
                      std::move(map));
}

// What `registered_model` registers: vertices, edges and a profile on every
// wire; with Faces also a face on every 2-cell; with Solids also a sheet and
// a solid on every 3-cell.
enum class Registration { Wires, Faces, Solids };

// Registers, inside one committed transaction on a model over `map`, a
// vertex on every 0-cell (at x = its smallest dart), an edge on every 1-cell
// (a circle of radius 1 + its smallest dart), a profile at the smallest dart
// of every 2-cell and, as `what` asks, a face there (outer loop at that
// dart) and a sheet and a solid on every 3-cell. Every record then carries
// its datum, as in any committed model.
inline Model registered_model(GMap map, Registration what) {
    Model model = model_of(std::move(map));
    const auto registered = model.run_transaction(
        [&](edit::ModelEdit& changes) -> std::expected<void, edit::ModelEditError> {
            using topology::edit::EditOrigin;
            const auto& cells = changes.model().topology();
            const auto x = [](Dart dart) { return static_cast<double>(dart.value); };
            for (Dart dart : cells.cells(Dim::Zero)) {
                (void)changes.add_vertex_with_origin({dart, {x(dart), 0.0, 0.0}, {}}, EditOrigin::fresh());
            }
            for (Dart dart : cells.cells(Dim::One)) {
                (void)changes.add_edge_with_origin({dart, geometry::dim3::Circle{xy_plane(), 1.0 + x(dart)}, {}},
                                                   EditOrigin::fresh());
            }
            for (Dart dart : cells.cells(Dim::Two)) {
                (void)changes.add_profile_with_origin(dart, EditOrigin::fresh());
                if (what == Registration::Wires) continue;
                (void)changes.add_face_with_origin(topology::FaceAttr::with_pcurves(xy_plane(), dart, {}, {}),
                                                   EditOrigin::fresh());
            }
            if (what != Registration::Solids) return {};
            for (Dart dart : cells.cells(Dim::Three)) {
                (void)changes.add_sheet_with_origin(dart, EditOrigin::fresh());
                (void)changes.add_solid_with_origin({{}, dart, std::nullopt}, EditOrigin::fresh());
            }
            return {};
        });
    EXPECT_TRUE(registered.has_value()) << registered.error().debug();
    return model;
}

}  // namespace vorel::model::fixtures
