#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/kind.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/vertex/context.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"

// Network vertices of small solids with their edge sections made here from
// the geometry of planes and circles (rolling balls between two planes, a
// torus about a circular edge), so that the treatments are checked against
// sections that do not come from the code under test.
namespace vorel::builders::blend::vertex::fixtures {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using geometry::dim3::Frame;
using model::Model;
using section::edge_section::EdgeSection;
using section::edge_section::SectionShape;

inline Curve line_through(const Point3& p, const Vector3& d) { return geometry::dim3::Line{{p, d / d.length()}, 1.0}; }

inline Vector3 outward_normal(const Model& model, topology::FaceKey face) {
    return model.face_unchecked(face).normal_at(0.0, 0.0);
}

// The section of a convex straight edge between two planar faces: rails on
// lines along the edge, a chamfer plane through the setback lines at
// `amount` from the edge, or a round's cylinder of radius `amount` touching
// both planes.
inline EdgeSection planar_section(const Model& model, const network::NetworkEdge& edge, BlendKind kind, double amount) {
    const auto& curve = edge.curve;
    const Point3 p0 = curve.curve.point_at(curve.interval.start.value);
    const Vector3 chord = curve.curve.point_at(curve.interval.end.value) - p0;
    const Vector3 d = chord / chord.length();
    const std::array<Vector3, 2> n{outward_normal(model, edge.faces[0].face),
                                   outward_normal(model, edge.faces[1].face)};
    if (kind == BlendKind::Bevel) {
        std::array<Point3, 2> setbacks;
        for (int s = 0; s < 2; ++s) {
            Vector3 inward = cross(n[s], d);
            inward = inward / inward.length();
            // Into a face of a convex edge is against the other face's normal.
            if (dot(inward, n[1 - s]) > 0.0) inward = -inward;
            setbacks[s] = p0 + amount * inward;
        }
        const Frame frame = Frame::from_xz(setbacks[0], d, cross(d, setbacks[1] - setbacks[0]));
        return EdgeSection{
            .rails = {line_through(setbacks[0], d), line_through(setbacks[1], d)},
            .shape = SectionShape::PlanarChamfer{frame},
            .surface = geometry::dim3::Plane{frame},
            .convex = true,
        };
    }
    const Point3 center = p0 - (amount / (1.0 + dot(n[0], n[1]))) * (n[0] + n[1]);
    const Frame frame = Frame::from_xz(center, -(n[0] + n[1]), d);
    return EdgeSection{
        .rails = {line_through(center + amount * n[0], d), line_through(center + amount * n[1], d)},
        .shape = SectionShape::PlanarRound{.origin = center, .direction = d, .radius = amount},
        .surface = geometry::dim3::Cylinder{frame, amount},
        .convex = true,
    };
}

// The round of radius r of a convex circular edge of radius R about `axis`
// through `center` between a plane square to the axis (the cap, whose
// outward normal is `axis`) and the cylinder wall: a torus of major radius
// R - r, its rails the circle of radius R - r on the cap and the circle of
// radius R on the wall r below the cap.
inline EdgeSection cap_ring_round(const Model& model, const network::NetworkEdge& edge, const Point3& center,
                                  const Vector3& axis, double big_radius, double r) {
    const auto& curve = edge.curve;
    const Point3 start = curve.curve.point_at(curve.interval.start.value);
    const Vector3 radial = (start - center) / (start - center).length();
    // The rails turn the edge's way.
    const Vector3 turning = cross(radial, curve.curve.derivative_at(curve.interval.start.value, 1) *
                                              (curve.interval.end.value - curve.interval.start.value));
    const Vector3 z = dot(turning, axis) > 0.0 ? axis : -axis;
    const auto circle = [&](const Point3& origin, double radius) -> Curve {
        return geometry::dim3::Circle{geometry::dim3::Plane{Frame::from_xz(origin, radial, z)}, radius};
    };
    const bool cap_first = model.faces().get(edge.faces[0].face)->surface.get_if<geometry::dim3::Plane>() != nullptr;
    const Curve on_cap = circle(center, big_radius - r);
    const Curve on_wall = circle(center - r * axis, big_radius);
    return EdgeSection{
        .rails = {cap_first ? on_cap : on_wall, cap_first ? on_wall : on_cap},
        .shape = SectionShape::Ring{.start = 0.0, .end = std::numbers::pi / 2, .chamfer = false, .amount = r},
        .surface = geometry::dim3::Torus{Frame::from_xz(center - r * axis, radial, z), big_radius - r, r},
        .convex = true,
    };
}

// One network vertex with the network and sections around it.
struct Corner {
    Model model;
    network::BlendNetwork network;
    std::vector<EdgeSection> sections;
    std::size_t vertex_index = 0;

    [[nodiscard]] const network::NetworkVertex& vertex() const { return network.vertices[vertex_index]; }
    [[nodiscard]] blend::VertexContext context() const {
        return {model, network, sections, network.vertices[vertex_index], vertex_index};
    }
    // The vertex's ring rotated so that slot `first` comes first.
    [[nodiscard]] std::vector<network::RingSlot> ring_from(std::size_t first) const {
        return network::NetworkVertex::ring_from(vertex().ring, first);
    }
    // The ring rotated so that its first marked slot comes first.
    [[nodiscard]] std::vector<network::RingSlot> ring_from_marked() const {
        const auto& ring = vertex().ring;
        const auto marked = std::ranges::find_if(ring, [](const auto& slot) { return slot.edge.has_value(); });
        return ring_from(static_cast<std::size_t>(marked - ring.begin()));
    }
    // The ring rotated so that two marked slots in a row come first.
    [[nodiscard]] std::vector<network::RingSlot> ring_from_marked_pair() const {
        const auto& ring = vertex().ring;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            if (ring[k].edge && ring[(k + 1) % ring.size()].edge) return ring_from(k);
        }
        ADD_FAILURE() << "no two marked slots in a row";
        return ring;
    }
};

// The network of `edges` of `model`, treated at the vertex at `at`, with no
// sections yet.
inline std::unique_ptr<Corner> corner_of(Model model, const std::vector<topology::EdgeKey>& edges, const Point3& at) {
    auto corner = std::make_unique<Corner>();
    corner->model = std::move(model);
    auto network = network::capture(corner->model, builders::blend::fixtures::sorted(edges), {});
    EXPECT_TRUE(network.has_value());
    corner->network = std::move(network).value();
    const auto key = builders::blend::fixtures::vertex_at(corner->model, at);
    const auto found = std::ranges::find(corner->network.vertices, key, &network::NetworkVertex::key);
    EXPECT_NE(found, corner->network.vertices.end());
    corner->vertex_index = static_cast<std::size_t>(found - corner->network.vertices.begin());
    return corner;
}

// A corner of a box, every selected edge with its planar section.
inline std::unique_ptr<Corner> box_corner(Model model, const std::vector<std::pair<Point3, Point3>>& selected,
                                          const Point3& at, BlendKind kind, double amount) {
    std::vector<topology::EdgeKey> edges;
    for (const auto& [a, b] : selected) edges.push_back(builders::blend::fixtures::edge_between(model, a, b));
    auto corner = corner_of(std::move(model), edges, at);
    for (const auto& edge : corner->network.edges) {
        corner->sections.push_back(planar_section(corner->model, edge, kind, amount));
    }
    return corner;
}

// The same with every section solved by the edge-section stage.
inline std::unique_ptr<Corner> solved_corner(Model model, const std::vector<std::pair<Point3, Point3>>& selected,
                                             const Point3& at, BlendKind kind, double amount) {
    std::vector<topology::EdgeKey> edges;
    for (const auto& [a, b] : selected) edges.push_back(builders::blend::fixtures::edge_between(model, a, b));
    auto corner = corner_of(std::move(model), edges, at);
    for (const auto& edge : corner->network.edges) {
        auto section = section::edge_section::solve_section(corner->model, edge, kind, amount);
        EXPECT_TRUE(section.has_value()) << section.error().display();
        corner->sections.push_back(std::move(section).value());
    }
    return corner;
}

inline Model block(double x, double y, double z) {
    return modeling::block_at_with(Frame::xyz(), x, y, z).value().model;
}

}  // namespace vorel::builders::blend::vertex::fixtures
