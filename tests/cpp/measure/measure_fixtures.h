#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "model/model.h"
#include "topology/cell_attrs.h"
#include "topology/embedding/entity_owner.h"
#include "topology/face_attr.h"
#include "topology/gmap.h"

namespace vorel::measure::fixtures {

using geometry::Point3;
using geometry::Vector3;
using topology::Dart;
using topology::Dim;
using model::Model;

// The keys of one shell laid into a model by `add_shell`.
struct Shell {
    std::vector<topology::FaceKey> faces;
    std::vector<topology::EdgeKey> edges;
    topology::SheetKey sheet;
    // The first dart of each face: it runs from the face's first corner to
    // its second, and seeds the face.
    std::vector<Dart> seeds;
};

// The unit normal of a planar polygon by Newell's sum.
inline Vector3 polygon_normal(const std::vector<Point3>& corners) {
    Vector3 n{0, 0, 0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        n = n + Vector3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    // Scaled first so that huge polygons keep a finite length.
    const double largest = std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)});
    return (n / largest).normalized();
}

// Appends a closed shell of planar polygons to `model`: face f runs through
// points[faces[f][0]], points[faces[f][1]], ... and gets two darts per side
// (dart 2e at corner e, 2e + 1 at corner e + 1 of its first dart), sides
// with the same two corners sewn along alpha_2 corner to corner. Each face
// lies on the plane whose x axis runs along its first side and whose normal
// follows its corners counter-clockwise, so its loop runs counter-clockwise
// in (u, v) with line pcurves at its even darts. Registers every vertex,
// edge (a line from the first dart that meets it), face and the sheet.
inline Shell add_shell(Model& model, const std::vector<Point3>& points,
                       const std::vector<std::vector<std::size_t>>& faces) {
    auto& map = model.edit_topology();
    const std::size_t first_dart = map.dart_count();
    std::vector<std::size_t> corner_of;
    std::map<std::pair<std::size_t, std::size_t>, std::pair<Dart, Dart>> open_sides;
    Shell shell;
    std::vector<std::pair<Dart, geometry::dim3::Line>> edge_curves;
    for (const auto& corners : faces) {
        const std::size_t k = corners.size();
        const std::size_t first = map.dart_count();
        for (std::size_t i = 0; i < 2 * k; ++i) {
            (void)map.add_dart();
            corner_of.push_back(corners[((i + 1) / 2) % k]);
        }
        for (std::size_t e = 0; e < k; ++e) {
            map.link(Dim::Zero, Dart{first + 2 * e}, Dart{first + 2 * e + 1});
            map.link(Dim::One, Dart{first + 2 * e + 1}, Dart{first + (2 * e + 2) % (2 * k)});
            const std::size_t from = corners[e];
            const std::size_t to = corners[(e + 1) % k];
            Dart at_from{first + 2 * e};
            Dart at_to{first + 2 * e + 1};
            const bool flipped = from > to;
            if (flipped) std::swap(at_from, at_to);
            const auto side = std::minmax(from, to);
            const auto open = open_sides.find(side);
            if (open == open_sides.end()) {
                open_sides.emplace(side, std::pair{at_from, at_to});
                const auto& a = points[from];
                const auto& b = points[to];
                edge_curves.emplace_back(Dart{first + 2 * e}, geometry::dim3::Line{{a, (b - a).normalized()}, 1.0});
                continue;
            }
            map.link(Dim::Two, open->second.first, at_from);
            map.link(Dim::Two, open->second.second, at_to);
            open_sides.erase(open);
        }
        shell.seeds.push_back(Dart{first});
    }
    for (Dart dart : model.topology().cells(Dim::Zero)) {
        if (dart.value < first_dart) continue;
        (void)model.edit_vertices().insert({dart, points[corner_of[dart.value - first_dart]], {}});
    }
    for (const auto& [dart, line] : edge_curves) shell.edges.push_back(model.edit_edges().insert({dart, line, {}}));
    for (std::size_t f = 0; f < faces.size(); ++f) {
        std::vector<Point3> corners;
        for (std::size_t c : faces[f]) corners.push_back(points[c]);
        const auto frame = geometry::dim3::Frame::from_xz(corners[0], corners[1] - corners[0], polygon_normal(corners));
        const auto uv = [&](const Point3& p) {
            const Vector3 d = p - frame.origin;
            return geometry::Point2{geometry::dot(d, frame.x_dir), geometry::dot(d, frame.y_dir)};
        };
        topology::PcurveMap pcurves;
        for (std::size_t e = 0; e < corners.size(); ++e) {
            const auto a = uv(corners[e]);
            const auto b = uv(corners[(e + 1) % corners.size()]);
            pcurves.emplace(Dart{shell.seeds[f].value + 2 * e},
                            geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{a, b - a, 1.0}, {{0.0}, {1.0}}});
        }
        shell.faces.push_back(model.edit_faces().insert(
            topology::FaceAttr::with_pcurves(geometry::dim3::Plane{frame}, shell.seeds[f], {}, std::move(pcurves))));
    }
    shell.sheet = model.edit_sheets().insert({shell.seeds.front(), {}});
    return shell;
}

// The eight corners of the box [lo, hi]^3, corner x + 2y + 4z at the high
// end of each set bit.
inline std::vector<Point3> box_corners(double lo, double hi) {
    std::vector<Point3> points;
    for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo});
    return points;
}

// The six faces of a box over `box_corners`, counter-clockwise seen from
// outside, in the order x = lo, x = hi, y = lo, y = hi, z = lo, z = hi.
inline std::vector<std::vector<std::size_t>> box_faces() {
    return {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
}

// The same faces with the corner order of each face in `reversed` turned.
inline std::vector<std::vector<std::size_t>> box_faces_reversing(const std::vector<std::size_t>& reversed) {
    auto faces = box_faces();
    for (std::size_t f : reversed) std::ranges::reverse(faces[f]);
    return faces;
}

// A box shell [lo, hi]^3 alone in a fresh model.
struct Box {
    Model model;
    Shell shell;
};

inline Box box(double lo, double hi, const std::vector<std::size_t>& reversed = {}) {
    Box box;
    box.shell = add_shell(box.model, box_corners(lo, hi), box_faces_reversing(reversed));
    return box;
}

// A solid over a box [0, 2]^3 and, when present, a void [0.5, 1.5]^3
// whose faces point into the void, with the faces listed in each
// `reversed` turned the other way.
struct BoxSolid {
    Model model;
    Shell outer;
    std::optional<Shell> inner;
    topology::SolidKey solid;

    explicit BoxSolid(const std::vector<std::size_t>& reversed_outer,
                      std::optional<std::vector<std::size_t>> reversed_inner = std::nullopt) {
        outer = add_shell(model, box_corners(0.0, 2.0), box_faces_reversing(reversed_outer));
        std::optional<std::vector<Dart>> inner_darts;
        if (reversed_inner) {
            inner = add_shell(model, box_corners(0.5, 1.5), box_faces_reversing(*reversed_inner));
            inner_darts = std::vector<Dart>{inner->seeds[0]};
        }
        solid = model.edit_solids().insert(topology::SolidAttr{{}, outer.seeds[0], std::move(inner_darts)});
    }
};

// A face without boundary over `surface`, with its sheet, in a fresh
// model: a bigon of darts 0-1 and 2-3 folded onto itself along alpha_2, its
// one edge owned by the face, so that nothing of the face is frontier.
// Seeded at dart 0; dart 1 runs the other way.
struct ClosedFace {
    Model model;
    topology::FaceKey face;
    topology::SheetKey sheet;
};

inline ClosedFace closed_face(geometry::dim3::Surface surface) {
    ClosedFace closed;
    auto& map = closed.model.edit_topology();
    for (int i = 0; i < 4; ++i) (void)map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{1});
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::One, Dart{1}, Dart{2});
    map.link(Dim::One, Dart{3}, Dart{0});
    map.link(Dim::Two, Dart{0}, Dart{3});
    map.link(Dim::Two, Dart{1}, Dart{2});
    closed.face = closed.model.edit_faces().insert(topology::FaceAttr::closed(std::move(surface), Dart{0}));
    closed.model.edit_embedding().cells[1].emplace(Dart{0}, topology::embedding::EntityOwner::face(closed.face));
    closed.sheet = closed.model.edit_sheets().insert({Dart{0}, {}});
    return closed;
}

// A whole sphere face about `centre` as a `closed_face`.
inline ClosedFace sphere_face(const Point3& centre, double radius) {
    return closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::from_xz(centre, {1, 0, 0}, {0, 0, 1}), radius});
}

// The solid cylinder of `radius` about the z axis between heights 0 and
// `height`, every face pointing out. The side (darts 0-7) runs the bottom
// circle 0 -> 1 (u from 0 to 2pi at v = 0), the seam up 4 -> 5, the top
// circle 2 -> 3 (u back to 0 at v = height) and the seam down 6 -> 7; the
// seam's uses are sewn to each other and owned by the side as a cut. The
// bottom cap (darts 8-9) and the top cap (10-11) each run their circle
// once, sewn along alpha_2 to the side's circle darts so that every face
// runs against its neighbours. Two vertices at (radius, 0, 0) and (radius,
// 0, height), the two circle edges, three faces and the sheet at dart 0.
struct CylinderSolid {
    Model model;
    std::vector<topology::FaceKey> faces;
    topology::SheetKey sheet;
};

inline CylinderSolid cylinder_solid(double radius, double height) {
    using geometry::dim2::TrimmedCurve2;
    constexpr double turn = 2.0 * std::numbers::pi;
    CylinderSolid cylinder;
    auto& model = cylinder.model;
    auto& map = model.edit_topology();
    for (int i = 0; i < 12; ++i) (void)map.add_dart();
    for (std::size_t e = 0; e < 6; ++e) map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
    for (auto [a, b] :
         std::array<std::pair<std::size_t, std::size_t>, 6>{{{1, 4}, {5, 2}, {3, 6}, {7, 0}, {9, 8}, {11, 10}}}) {
        map.link(Dim::One, Dart{a}, Dart{b});
    }
    for (auto [a, b] :
         std::array<std::pair<std::size_t, std::size_t>, 6>{{{4, 7}, {5, 6}, {0, 9}, {1, 8}, {2, 11}, {3, 10}}}) {
        map.link(Dim::Two, Dart{a}, Dart{b});
    }
    const auto frame_at = [](double z, const Vector3& normal) {
        return geometry::dim3::Frame::from_xz({0.0, 0.0, z}, {1.0, 0.0, 0.0}, normal);
    };
    (void)model.edit_vertices().insert({Dart{0}, {radius, 0.0, 0.0}, {}});
    (void)model.edit_vertices().insert({Dart{2}, {radius, 0.0, height}, {}});
    (void)model.edit_edges().insert({Dart{0}, geometry::dim3::Circle{{frame_at(0.0, {0, 0, 1})}, radius}, {}});
    (void)model.edit_edges().insert({Dart{3}, geometry::dim3::Circle{{frame_at(height, {0, 0, 1})}, radius}, {}});
    const auto line = [](geometry::Point2 a, geometry::Point2 b) {
        return TrimmedCurve2{geometry::dim2::Line2{a, b - a, 1.0}, {{0.0}, {1.0}}};
    };
    topology::PcurveMap side;
    side.emplace(Dart{0}, line({0.0, 0.0}, {turn, 0.0}));
    side.emplace(Dart{4}, line({turn, 0.0}, {turn, height}));
    side.emplace(Dart{2}, line({turn, height}, {0.0, height}));
    side.emplace(Dart{6}, line({0.0, height}, {0.0, 0.0}));
    cylinder.faces.push_back(model.edit_faces().insert(
        topology::FaceAttr::with_loops(geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), radius},
                                       {topology::LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::U),
                                        topology::LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::U)},
                                       std::move(side))));
    model.edit_embedding().cells[1].emplace(Dart{4}, topology::embedding::EntityOwner::face(cylinder.faces[0]));
    // Each cap's circle runs counter-clockwise in its own plane's chart.
    const TrimmedCurve2 rim{geometry::dim2::Circle2{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, radius}, {{0.0}, {turn}}};
    for (auto [seed, z, normal] :
         {std::tuple{Dart{8}, 0.0, Vector3{0, 0, -1}}, std::tuple{Dart{10}, height, Vector3{0, 0, 1}}}) {
        topology::PcurveMap cap;
        cap.emplace(seed, rim);
        cylinder.faces.push_back(model.edit_faces().insert(
            topology::FaceAttr::with_pcurves(geometry::dim3::Plane{frame_at(z, normal)}, seed, {}, std::move(cap))));
    }
    cylinder.sheet = model.edit_sheets().insert({Dart{0}, {}});
    return cylinder;
}

}  // namespace vorel::measure::fixtures
