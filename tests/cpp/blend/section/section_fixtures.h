#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/network/network.h"
#include "blend/section/crease.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/edit/model_edit.h"

// Creases of solid edges with exact answers: a box edge between two square
// planes, the inner edge of an L-shaped block where the solid turns
// concave, and the top circle of a cylinder between its cap and its wall.
namespace vorel::builders::blend::section::fixtures {

using geometry::Point3;
using model::Model;

// A model with one captured edge and its crease, which borrows from both.
struct CreaseCase {
    Model model;
    network::BlendNetwork network;
    crease::Crease crease;
};

inline std::unique_ptr<CreaseCase> crease_of(Model model, topology::EdgeKey edge) {
    auto result = std::make_unique<CreaseCase>(CreaseCase{std::move(model), {}, {}});
    auto network = network::capture(result->model, std::vector{edge}, {});
    EXPECT_TRUE(network.has_value());
    result->network = std::move(network).value();
    result->crease = crease::Crease::along(result->model, result->network.edges.front());
    return result;
}

// The edge of the box [0,1] x [0,2] x [0,3] along x at y = z = 0.
inline std::unique_ptr<CreaseCase> box_edge() {
    Model model = blend::fixtures::box();
    const auto edge = blend::fixtures::edge_between(model, {0, 0, 0}, {1, 0, 0});
    return crease_of(std::move(model), edge);
}

// The vertical edge at (1, 1) of an L-shaped block of height 2 over the
// outline (0,0) (2,0) (2,1) (1,1) (1,2) (0,2): the solid lies at x < 1 or
// y < 1 around it.
inline std::unique_ptr<CreaseCase> concave_edge() {
    const std::array<Point3, 6> outline{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 2}).has_value());
    const auto edge = blend::fixtures::edge_between(face.model, {1, 1, 0}, {1, 1, 2});
    return crease_of(std::move(face.model), edge);
}

// The top circle of the cylinder of radius `radius` about z from z = 0 to
// `height`.
inline std::unique_ptr<CreaseCase> cylinder_top(double radius, double height) {
    Model model = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), radius, height).value().model;
    topology::EdgeKey top;
    for (const auto& [key, edge] : model.edges()) {
        const auto* circle = edge.curve.get_if<geometry::dim3::Circle>();
        if (circle != nullptr && std::abs(circle->plane.frame.origin.z - height) < 1e-12) top = key;
    }
    return crease_of(std::move(model), top);
}

// The top edge of a quarter of a round column of radius 2 and height
// `height`: the quarter disc bounded by a rational quadratic arc about z
// from (2, 0) to (0, 2) and two radii, extruded along z. The wall on the
// arc is a ruled surface over the arc.
inline std::unique_ptr<CreaseCase> nurbs_quarter_top(double height) {
    namespace nurbs = geometry::dim3::nurbs;
    const std::vector<Point3> points{{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<double> weights{1.0, std::sqrt(0.5), 1.0};
    auto polygon = nurbs::ControlPolygon::from_cartesian(points, weights).value();
    auto arc = nurbs::NurbsCurve::create(2, std::move(polygon), nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value())
                   .value();
    Model edge_model;
    const auto key = edge_model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, builders::EdgeCreationError> {
            return builders::edges::add_edge_edit(edit, {2, 0, 0}, {0, 2, 0}, arc);
        });
    EXPECT_TRUE(key.has_value());
    const std::vector<model::views::Shape<model::views::EdgeTag>>
        edges{{std::move(edge_model), *key},
              modeling::line_with({0, 2, 0}, {0, 0, 0}).value(),
              modeling::line_with({0, 0, 0}, {2, 0, 0}).value()};
    const auto profile = modeling::profile_from_edges_with(edges).value();
    auto face = modeling::from_profile_with(profile).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, height}).has_value());
    topology::EdgeKey top;
    for (const auto& [edge_key, edge] : face.model.edges()) {
        const auto* curve = edge.curve.get_if<nurbs::NurbsCurve>();
        if (curve != nullptr && std::abs(curve->point_at(0.5).z - height) < 1e-12) top = edge_key;
    }
    return crease_of(std::move(face.model), top);
}

// The side of a crease whose surface is a plane, and the other one.
inline int plane_side(const crease::Crease& crease) {
    return crease.surfaces[0]->get_if<geometry::dim3::Plane>() != nullptr ? 0 : 1;
}

}  // namespace vorel::builders::blend::section::fixtures
