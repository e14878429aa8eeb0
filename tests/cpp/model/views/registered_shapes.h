#pragma once

// Small models with every cell registered, built directly into a `Model`:
// a segment, a square face, a rectangle with a hole joined by a cut, a
// block shell, a cylinder band with its seam and a circle without vertices.
// Each names the darts the tests start from.

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/views/view_fixtures.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::model::views::fixtures {

using geometry::Point2;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

inline constexpr double full_turn = 2.0 * std::numbers::pi;

// The straight segment from a to b, over parameters [0, 1].
inline geometry::dim3::Line segment_line(const Point3& a, const Point3& b) {
    return {{a, (b - a).normalized()}, geometry::distance(a, b)};
}

// The chart segment from a to b over [0, 1]: a unit direction scaled by the
// length, so that feet and parameters of points are found as well.
inline geometry::dim2::TrimmedCurve2 chart_segment(Point2 a, Point2 b) {
    const geometry::Vector2 along = b - a;
    const double length = std::hypot(along.x, along.y);
    return {geometry::dim2::Line2{a, along / length, length}, {{0.0}, {1.0}}};
}

// One straight edge from a (darts 0) to b (dart 1), both ends registered.
struct Segment {
    Model model;
    EdgeKey edge;
    VertexKey start;
    VertexKey end;
};

inline Segment segment(const Point3& a, const Point3& b) {
    Segment segment{model_of(single_edge(false)), {}, {}, {}};
    segment.start = segment.model.edit_vertices().insert({Dart{0}, a, {}});
    segment.end = segment.model.edit_vertices().insert({Dart{1}, b, {}});
    segment.edge = segment.model.edit_edges().insert({Dart{0}, segment_line(a, b), {}});
    return segment;
}

// One circle edge whose darts 0 and 1 are paired by alpha_0 and alpha_1,
// with no vertex: the circle of `radius` about the origin in the xy plane.
struct VertexlessCircle {
    Model model;
    EdgeKey edge;
};

inline VertexlessCircle vertexless_circle(double radius) {
    VertexlessCircle circle_edge{model_of(single_edge(true)), {}};
    circle_edge.edge = circle_edge.model.edit_edges().insert({Dart{0}, circle(radius), {}});
    return circle_edge;
}

// The square map with its corners at `corners` (the corner of dart 2e is
// corners[e]), straight edges between them (edge e at dart 2e) and one face
// over `surface` seeded at dart 0 whose pcurve at dart 2e is `pcurves[e]`
// (none where absent).
class SquareFace {
public:
    SquareFace(geometry::dim3::Surface surface, const std::array<Point3, 4>& corners,
               const std::vector<std::optional<geometry::dim2::TrimmedCurve2>>& pcurves)
        : model(model_of(square_map())) {
        for (std::size_t e = 0; e < 4; ++e) {
            vertices.push_back(model.edit_vertices().insert({Dart{2 * e}, corners[e], {}}));
        }
        for (std::size_t e = 0; e < 4; ++e) {
            edges.push_back(
                model.edit_edges().insert({Dart{2 * e}, segment_line(corners[e], corners[(e + 1) % 4]), {}}));
        }
        topology::PcurveMap map;
        for (std::size_t e = 0; e < pcurves.size(); ++e) {
            if (pcurves[e]) map.emplace(Dart{2 * e}, *pcurves[e]);
        }
        key = model.edit_faces().insert(
            topology::FaceAttr::with_pcurves(std::move(surface), Dart{0}, {}, std::move(map)));
    }

    Model model;
    std::vector<VertexKey> vertices;
    std::vector<EdgeKey> edges;
    FaceKey key;
};

inline const std::array<Point2, 4> unit_corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// The chart segments of a polygon's sides, corner e to corner e + 1.
inline std::vector<std::optional<geometry::dim2::TrimmedCurve2>> square_pcurves(const std::array<Point2, 4>& corners) {
    std::vector<std::optional<geometry::dim2::TrimmedCurve2>> pcurves;
    for (std::size_t e = 0; e < 4; ++e) pcurves.push_back(chart_segment(corners[e], corners[(e + 1) % 4]));
    return pcurves;
}

// The unit square of the xy plane, counter-clockwise from the origin.
inline SquareFace planar_unit_square() {
    return {xy_plane(), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, square_pcurves(unit_corners)};
}

// The 4 x 3 rectangle of the xy plane with the square hole [1, 2] x [1, 2],
// on the map of `square_with_hole`: outer edges at darts 0, 2, 4, 6 running
// counter-clockwise from (0, 0), hole edges at darts 8, 10, 12, 14 running
// clockwise from (1, 1), and the bridge (darts 16 to 19) from (0, 0) to
// (1, 1) owned by the face as a cut and not registered as an edge. Every
// corner and every ring edge is registered, with the face's pcurves on the
// loop darts.
struct RectangleWithHole {
    Model model;
    std::vector<VertexKey> vertices;
    std::vector<EdgeKey> edges;
    FaceKey face;
};

inline RectangleWithHole rectangle_with_hole() {
    RectangleWithHole shape{model_of(square_with_hole()), {}, {}, {}};
    const std::array<Point2, 8> corners{{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {1, 1}, {1, 2}, {2, 2}, {2, 1}}};
    const auto at = [](Point2 p) { return Point3{p.x, p.y, 0.0}; };
    topology::PcurveMap pcurves;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t ring = k < 4 ? 0 : 4;
        const Point2 from = corners[k];
        const Point2 to = corners[ring + (k - ring + 1) % 4];
        shape.vertices.push_back(shape.model.edit_vertices().insert({Dart{2 * k}, at(from), {}}));
        shape.edges.push_back(shape.model.edit_edges().insert({Dart{2 * k}, segment_line(at(from), at(to)), {}}));
        pcurves.emplace(Dart{2 * k}, chart_segment(from, to));
    }
    shape.face = shape.model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(xy_plane(), Dart{0}, {Dart{8}}, std::move(pcurves)));
    shape.model.edit_embedding().cells[1].emplace(Dart{16}, topology::embedding::EntityOwner::face(shape.face));
    return shape;
}

// A closed shell of polygons given by their corner indices, each
// counter-clockwise seen from outside. Polygon k takes 2n consecutive darts
// from its first: dart 2e at corner e and 2e + 1 at corner e + 1, alpha_1
// joining 2e + 1 to 2e + 2 around the polygon; each side is sewn along
// alpha_2 to the side of the polygon that runs it the other way, dart to
// dart at the same corner.
inline GMap closed_shell(const std::vector<std::vector<std::size_t>>& polygons) {
    GMap map;
    std::map<std::pair<std::size_t, std::size_t>, std::pair<Dart, Dart>> open_sides;
    for (const auto& corners : polygons) {
        const std::size_t n = corners.size();
        const std::size_t first = map.dart_count();
        for (std::size_t i = 0; i < 2 * n; ++i) map.add_dart();
        for (std::size_t e = 0; e < n; ++e) {
            const Dart at_from{first + 2 * e};
            const Dart at_to{first + 2 * e + 1};
            map.link(Dim::Zero, at_from, at_to);
            map.link(Dim::One, at_to, Dart{first + (2 * e + 2) % (2 * n)});
            const std::size_t from = corners[e];
            const std::size_t to = corners[(e + 1) % n];
            const auto partner = open_sides.find({to, from});
            if (partner == open_sides.end()) {
                open_sides.emplace(std::pair{from, to}, std::pair{at_from, at_to});
                continue;
            }
            // The partner runs to -> from: its first dart is at `to`.
            map.link(Dim::Two, at_from, partner->second.second);
            map.link(Dim::Two, at_to, partner->second.first);
            open_sides.erase(partner);
        }
    }
    return map;
}

// The outer shell of the box [0, x] x [0, y] x [0, z]: six quads (darts 8k
// to 8k + 7 for face k: bottom, top, front, back, left, right), each
// counter-clockwise seen from outside and seeded at dart 8k on a plane
// whose normal points out, with its pcurves in that plane's frame; twelve
// straight edges, eight corners and one sheet at dart 0. Corner i lies at
// (x * bit 0, y * bit 1, z * bit 2) of i.
struct BlockShell {
    Model model;
    std::vector<VertexKey> vertices;
    std::vector<EdgeKey> edges;
    std::vector<FaceKey> faces;
    topology::SheetKey sheet;
};

inline const std::vector<std::vector<std::size_t>>& block_quads() {
    static const std::vector<std::vector<std::size_t>> quads{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return quads;
}

inline BlockShell block_shell(double x = 1.0, double y = 1.0, double z = 1.0) {
    BlockShell block{model_of(closed_shell(block_quads())), {}, {}, {}, {}};
    const auto corner = [&](std::size_t i) {
        return Point3{(i & 1) != 0 ? x : 0.0, (i & 2) != 0 ? y : 0.0, (i & 4) != 0 ? z : 0.0};
    };
    // The corner of each dart: face k's dart 8k + 2e + s sits at corner
    // e + s of its quad.
    const auto corner_of = [&](Dart dart) {
        const auto& quad = block_quads()[dart.value / 8];
        const std::size_t local = dart.value % 8;
        return corner(quad[(local / 2 + local % 2) % 4]);
    };
    const auto& map = block.model.topology();
    const auto vertex_darts = map.cells(Dim::Zero);
    const auto edge_darts = map.cells(Dim::One);
    for (Dart dart : vertex_darts) {
        block.vertices.push_back(block.model.edit_vertices().insert({dart, corner_of(dart), {}}));
    }
    for (Dart dart : edge_darts) {
        const Dart other = block.model.topology().alpha(0, dart);
        block.edges.push_back(
            block.model.edit_edges().insert({dart, segment_line(corner_of(dart), corner_of(other)), {}}));
    }
    for (std::size_t k = 0; k < 6; ++k) {
        const auto& quad = block_quads()[k];
        const Point3 o = corner(quad[0]);
        const geometry::Vector3 along = corner(quad[1]) - o;
        const geometry::Vector3 normal = geometry::cross(along, corner(quad[2]) - corner(quad[1]));
        const auto plane = geometry::dim3::Plane::create(o, along, normal);
        const auto chart = [&](const Point3& p) {
            const geometry::Vector3 d = p - o;
            return Point2{geometry::dot(d, plane.frame.x_dir), geometry::dot(d, plane.frame.y_dir)};
        };
        topology::PcurveMap pcurves;
        for (std::size_t e = 0; e < 4; ++e) {
            pcurves.emplace(Dart{8 * k + 2 * e},
                            chart_segment(chart(corner(quad[e])), chart(corner(quad[(e + 1) % 4]))));
        }
        block.faces.push_back(block.model.edit_faces().insert(
            topology::FaceAttr::with_pcurves(plane, Dart{8 * k}, {}, std::move(pcurves))));
    }
    block.sheet = block.model.edit_sheets().insert({Dart{0}, {}});
    return block;
}

// The side of the cylinder of `radius` about the z axis between heights 0
// and `height`, as one face with two wrapping loops and a seam it owns.
// Darts: the bottom circle 0 -> 1 (u from 0 to 2 pi at v = 0), the seam up
// 4 -> 5 (at u = 2 pi), the top circle 2 -> 3 (u from 2 pi back to 0 at
// v = height) and the seam down 6 -> 7 (at u = 0); alpha_1 joins 1-4, 5-2,
// 3-6 and 7-0, and the seam's two uses are sewn along alpha_2 (4 with 7, 5
// with 6). The bottom vertex (at dart 0) is (radius, 0, 0), the top one
// (at dart 2) (radius, 0, height); the top circle's record is stored at
// dart 3 so that its curve runs the way the face runs it. The seam is owned
// by the face as a cut (a record at dart 4) and registered as no edge.
struct CylinderBand {
    Model model;
    VertexKey bottom_vertex;
    VertexKey top_vertex;
    EdgeKey bottom;
    EdgeKey top;
    FaceKey face;
};

inline GMap cylinder_band_map() {
    GMap map;
    for (int i = 0; i < 8; ++i) map.add_dart();
    for (std::size_t e = 0; e < 4; ++e) map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
    map.link(Dim::One, Dart{1}, Dart{4});
    map.link(Dim::One, Dart{5}, Dart{2});
    map.link(Dim::One, Dart{3}, Dart{6});
    map.link(Dim::One, Dart{7}, Dart{0});
    map.link(Dim::Two, Dart{4}, Dart{7});
    map.link(Dim::Two, Dart{5}, Dart{6});
    return map;
}

inline CylinderBand cylinder_band(double radius, double height) {
    CylinderBand band{model_of(cylinder_band_map()), {}, {}, {}, {}, {}};
    const geometry::dim3::Frame frame = geometry::dim3::Frame::xyz();
    band.bottom_vertex = band.model.edit_vertices().insert({Dart{0}, {radius, 0.0, 0.0}, {}});
    band.top_vertex = band.model.edit_vertices().insert({Dart{2}, {radius, 0.0, height}, {}});
    const auto plane_at = [&](double z) {
        return geometry::dim3::Plane::create({0.0, 0.0, z}, frame.x_dir, frame.z_dir);
    };
    band.bottom = band.model.edit_edges().insert({Dart{0}, geometry::dim3::Circle{plane_at(0.0), radius}, {}});
    band.top = band.model.edit_edges().insert({Dart{3}, geometry::dim3::Circle{plane_at(height), radius}, {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({0.0, 0.0}, {full_turn, 0.0}));
    pcurves.emplace(Dart{4}, chart_segment({full_turn, 0.0}, {full_turn, height}));
    pcurves.emplace(Dart{2}, chart_segment({full_turn, height}, {0.0, height}));
    pcurves.emplace(Dart{6}, chart_segment({0.0, height}, {0.0, 0.0}));
    band.face = band.model.edit_faces().insert(
        topology::FaceAttr::with_loops(geometry::dim3::Cylinder{frame, radius},
                                       {topology::LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::U),
                                        topology::LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::U)},
                                       std::move(pcurves)));
    band.model.edit_embedding().cells[1].emplace(Dart{4}, topology::embedding::EntityOwner::face(band.face));
    return band;
}

}  // namespace vorel::model::views::fixtures
