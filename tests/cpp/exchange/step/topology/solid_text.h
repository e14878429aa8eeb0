#pragma once

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exchange/step/topology/step_builder.h"

namespace vorel::exchange::step::topology::testing {

// "(#a,#b,...)" of a list of names.
inline std::string refs_of(const std::vector<StepBuilder::Id>& ids) {
    std::string out = "(";
    for (const auto id : ids) out += (out.size() > 1 ? "," : "") + StepBuilder::r(id);
    return out + ")";
}

// The EDGE_CURVE on a line between corners p and q, written once per pair
// in `edges` and running from the lower index to the higher.
inline StepBuilder::Id line_edge_text(StepBuilder& text, const std::vector<std::array<double, 3>>& at,
                                      const std::vector<StepBuilder::Id>& corners,
                                      std::map<std::pair<int, int>, StepBuilder::Id>& edges, int p, int q) {
    const auto key = std::pair(std::min(p, q), std::max(p, q));
    if (const auto found = edges.find(key); found != edges.end()) return found->second;
    const auto& s = at[key.first];
    const auto& e = at[key.second];
    const double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const auto line = text.line(s[0], s[1], s[2], d[0] / length, d[1] / length, d[2] / length);
    return edges[key] = text.edge(corners[key.first], corners[key.second], line);
}

// An ADVANCED_FACE over `bounds` on the plane through p0 whose x axis runs
// to p1 and whose normal makes p0, p1, p2 counter-clockwise.
inline StepBuilder::Id planar_face_text(StepBuilder& text, const std::vector<StepBuilder::Id>& bounds,
                                        const std::array<double, 3>& p0, const std::array<double, 3>& p1,
                                        const std::array<double, 3>& p2) {
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double w[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const auto placement = text.add("AXIS2_PLACEMENT_3D(''," + StepBuilder::r(text.point(p0[0], p0[1], p0[2])) + "," +
                                    StepBuilder::r(text.direction(n[0] / nl, n[1] / nl, n[2] / nl)) + "," +
                                    StepBuilder::r(text.direction(u[0] / ul, u[1] / ul, u[2] / ul)) + ")");
    const auto plane = text.add("PLANE(''," + StepBuilder::r(placement) + ")");
    return text.add("ADVANCED_FACE(''," + refs_of(bounds) + "," + StepBuilder::r(plane) + ",.T.)");
}

// The instances of a hand-written box solid: its corners, its edges keyed
// by the corner pair (lower index first) and its faces.
struct BoxText {
    std::array<StepBuilder::Id, 8> corners{};
    std::map<std::pair<int, int>, StepBuilder::Id> edges;
    std::vector<StepBuilder::Id> faces;
    StepBuilder::Id shell;
};

// An axis-aligned box from (x, y, z) with sides (a, b, c): corner k has
// the bits x, y, z of k. Every face is planar, its loop counter-clockwise
// seen from outside, and the shell a CLOSED_SHELL of the six faces in the
// order -z, +z, -y, +y, -x, +x. `inward` turns every face to face inside
// (a void's shell written as it bounds the cavity).
inline BoxText box_text(StepBuilder& text, double x, double y, double z, double a, double b, double c,
                        bool inward = false) {
    using Id = StepBuilder::Id;
    BoxText box;
    std::array<std::array<double, 3>, 8> at{};
    for (int k = 0; k < 8; ++k) {
        at[k] = {x + ((k & 1) ? a : 0.0), y + ((k & 2) ? b : 0.0), z + ((k & 4) ? c : 0.0)};
        box.corners[k] = text.vertex(at[k][0], at[k][1], at[k][2]);
    }
    // Corner orders counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const std::vector<std::array<double, 3>> points(at.begin(), at.end());
    const std::vector<Id> corners(box.corners.begin(), box.corners.end());
    const auto edge = [&](int p, int q) { return line_edge_text(text, points, corners, box.edges, p, q); };
    for (const auto& quad : quads) {
        int order[4] = {quad[0], quad[1], quad[2], quad[3]};
        if (inward) std::swap(order[1], order[3]);
        std::vector<Id> oriented;
        for (int k = 0; k < 4; ++k) {
            const int p = order[k];
            const int q = order[(k + 1) % 4];
            oriented.push_back(text.oriented(edge(p, q), p < q));
        }
        const Id loop = text.add("EDGE_LOOP(''," + refs_of(oriented) + ")");
        const Id bound = text.bound(loop, true);
        box.faces.push_back(planar_face_text(text, {bound}, at[order[0]], at[order[1]], at[order[2]]));
    }
    box.shell = text.add("CLOSED_SHELL(''," + refs_of(box.faces) + ")");
    return box;
}

// A whole sphere of radius `radius` about (x, y, z): one face bounded by a
// VERTEX_LOOP only, in its own CLOSED_SHELL; answers the shell.
inline StepBuilder::Id sphere_shell_text(StepBuilder& text, double x, double y, double z, double radius,
                                         bool same_sense = true) {
    const auto placement = text.placement(x, y, z);
    const auto sphere = text.add("SPHERICAL_SURFACE(''," + StepBuilder::r(placement) + "," +
                                 StepBuilder::number(radius) + ")");
    const auto vertex = text.vertex(x, y, z + radius);
    const auto loop = text.add("VERTEX_LOOP(''," + StepBuilder::r(vertex) + ")");
    const auto bound = text.bound(loop, false);
    const auto face = text.add("ADVANCED_FACE(''," + refs_of({bound}) + "," + StepBuilder::r(sphere) + "," +
                               StepBuilder::flag(same_sense) + ")");
    return text.add("CLOSED_SHELL(''," + refs_of({face}) + ")");
}

// A polyhedral CLOSED_SHELL: `faces` lists each face's loops of corner
// indices, the outer loop first and counter-clockwise seen from outside,
// inner loops clockwise. Corners and edges are shared by index; each plane's
// frame starts at the outer loop's first corner with its x axis along the
// first side. Answers the shell.
inline StepBuilder::Id polyhedron_text(StepBuilder& text, const std::vector<std::array<double, 3>>& at,
                                       const std::vector<std::vector<std::vector<int>>>& faces) {
    using Id = StepBuilder::Id;
    std::vector<Id> corners;
    for (const auto& p : at) corners.push_back(text.vertex(p[0], p[1], p[2]));
    std::map<std::pair<int, int>, Id> edges;
    const auto edge = [&](int p, int q) { return line_edge_text(text, at, corners, edges, p, q); };
    std::vector<Id> face_ids;
    for (const auto& loops : faces) {
        std::vector<Id> bounds;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            const auto& loop = loops[l];
            std::vector<Id> oriented;
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const int p = loop[k];
                const int q = loop[(k + 1) % loop.size()];
                oriented.push_back(text.oriented(edge(p, q), p < q));
            }
            bounds.push_back(text.bound(text.add("EDGE_LOOP(''," + refs_of(oriented) + ")"), l == 0));
        }
        face_ids.push_back(planar_face_text(text, bounds, at[loops[0][0]], at[loops[0][1]], at[loops[0][2]]));
    }
    return text.add("CLOSED_SHELL(''," + refs_of(face_ids) + ")");
}

// A cylinder of radius `radius` and height `height` on the z axis, its
// side split into `bands` stacked faces: two discs bounded by one closed
// circle edge each, and per band a face whose loop runs its lower circle, up
// its own seam edge, back along its upper circle and down the seam again.
// Answers the shell.
inline StepBuilder::Id cylinder_shell_text(StepBuilder& text, double radius, double height, int bands = 1) {
    using Id = StepBuilder::Id;
    const auto frame = [&](double z, double nz) {
        return text.add("AXIS2_PLACEMENT_3D(''," + StepBuilder::r(text.point(0, 0, z)) + "," +
                        StepBuilder::r(text.direction(0, 0, nz)) + "," + StepBuilder::r(text.direction(1, 0, 0)) + ")");
    };
    std::vector<Id> vertices;
    std::vector<Id> circles;
    for (int k = 0; k <= bands; ++k) {
        const double z = height * k / bands;
        vertices.push_back(text.vertex(radius, 0, z));
        const Id circle = text.add("CIRCLE(''," + StepBuilder::r(frame(z, 1)) + "," + StepBuilder::number(radius) +
                                   ")");
        circles.push_back(text.edge(vertices.back(), vertices.back(), circle));
    }
    const auto face = [&](const std::vector<Id>& oriented, Id surface) {
        const Id bound = text.bound(text.add("EDGE_LOOP(''," + refs_of(oriented) + ")"), true);
        return text.add("ADVANCED_FACE(''," + refs_of({bound}) + "," + StepBuilder::r(surface) + ",.T.)");
    };
    std::vector<Id> faces{face({text.oriented(circles.front(), false)},
                               text.add("PLANE(''," + StepBuilder::r(frame(0, -1)) + ")")),
                          face({text.oriented(circles.back(), true)},
                               text.add("PLANE(''," + StepBuilder::r(frame(height, 1)) + ")"))};
    const Id cylinder = text.add("CYLINDRICAL_SURFACE(''," + StepBuilder::r(frame(0, 1)) + "," +
                                 StepBuilder::number(radius) + ")");
    for (int k = 0; k < bands; ++k) {
        const Id seam = text.edge(vertices[k], vertices[k + 1], text.line(radius, 0, height * k / bands, 0, 0, 1));
        faces.push_back(face({text.oriented(circles[k], true), text.oriented(seam, true),
                              text.oriented(circles[k + 1], false), text.oriented(seam, false)},
                             cylinder));
    }
    return text.add("CLOSED_SHELL(''," + refs_of(faces) + ")");
}

}  // namespace vorel::exchange::step::topology::testing
