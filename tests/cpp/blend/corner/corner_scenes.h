#pragma once

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <utility>
#include <vector>

#include "blend/blend_fixtures.h"
#include "builders/edges/operations.h"
#include "builders/revolve/edge_revolve.h"
#include "geometry/axis.h"
#include "geometry/dim3/ellipse.h"
#include "model/edit/model_edit.h"
#include "model/views/shape.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

// Wires and faces whose corners the corner blends are tried on.
namespace vorel::builders::blend::fixtures {

using Profile = model::views::Shape<model::views::ProfileTag>;

inline Profile polyline_profile(std::vector<Point3> points) { return modeling::polyline_with(points).value(); }

// `profile` continued by the edge `edge`, appended at its open end.
inline Profile continued(Profile profile, const model::views::Shape<model::views::EdgeTag>& edge) {
    return modeling::appended_with(std::move(profile), edge).value();
}

inline Profile continued_by_line(Profile profile, const Point3& a, const Point3& b) {
    return continued(std::move(profile), modeling::line_with(a, b).value());
}

// The right-angle corner (-10,0,0) -> (0,0,0) -> (0,10,0), both edges
// stored along the walk.
inline Model right_angle_wire() { return wire({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}}); }

// The same corner with its outgoing edge stored from (0,10,0) to the corner.
inline Model right_angle_wire_with_reversed_outgoing() {
    return continued_by_line(polyline_profile({{-10, 0, 0}, {0, 0, 0}}), {0, 10, 0}, {0, 0, 0}).model;
}

// A line from (-10,0,0) to the corner (0,0,0), then clockwise along the
// quarter circle of radius 5 about (5,0,0) up to (5,5,0): a left turn
// from a line into an arc that bends away.
inline Model line_into_arc_wire() {
    const auto arc = modeling::arc_with(Frame::from_xy({5, 0, 0}, {1, 0, 0}, {0, 1, 0}), 5.0, std::numbers::pi,
                                        std::numbers::pi / 2)
                         .value();
    return continued(polyline_profile({{-10, 0, 0}, {0, 0, 0}}), arc).model;
}

// A line from (4,0,0) to (2,0,0), then along the ellipse of radii 2 and 1
// about the origin up to (0,1,0).
inline Model line_into_ellipse_wire() {
    Model model;
    const auto edge = model.run_transaction([](model::edit::ModelEdit& edit) {
        return edges::add_edge_edit(edit, {2, 0, 0}, {0, 1, 0}, geometry::dim3::Ellipse{Frame::xyz(), 2.0, 1.0});
    });
    EXPECT_TRUE(edge.has_value());
    const model::views::Shape<model::views::EdgeTag> ellipse(std::move(model), *edge);
    return continued(polyline_profile({{4, 0, 0}, {2, 0, 0}}), ellipse).model;
}

// The quarter arc of radius 1 about the origin from (1,0,0) to (0,1,0),
// then a line from (0,1,0) to `end`.
inline Model arc_then_line_wire(const Point3& end) {
    const auto arc = modeling::arc_with(Frame::xyz(), 1.0, 0.0, std::numbers::pi / 2).value();
    return continued_by_line(modeling::edge_into_profile(arc).value(), {0, 1, 0}, end).model;
}

// The four-sided face that the line (1,0,0)-(1,0,2) sweeps by a quarter
// turn about the z axis: a piece of a cylinder with four corners.
inline Model cylinder_face() {
    auto line = modeling::line_with({1, 0, 0}, {1, 0, 2}).value();
    const auto revolved = line.model.run_transaction([&](model::edit::ModelEdit& edit) {
        return revolve::add_revolved_edge_edit(edit, line.key, geometry::Axis{{0, 0, 0}, {0, 0, 1}},
                                               std::numbers::pi / 2);
    });
    EXPECT_TRUE(revolved.has_value());
    return std::move(line.model);
}

}  // namespace vorel::builders::blend::fixtures
