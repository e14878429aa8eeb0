#pragma once

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "builders/builder_fixtures.h"
#include "builders/faces/circle.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "builders/scaffold.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "topology/edit/edit_event.h"
#include "topology/face_boundary.h"

// The wall of a cylinder, a band between two wrapping loops, and faces
// without boundary, for the tests of the splits of ring faces.
namespace vorel::builders::faces::fixtures {

// The wall of a unit cylinder of height 1 (u the angle from 0 to 2 pi, v the
// height), bounded by two wrapping loops of one circle each, joined by a
// seam the wall owns; committed.
struct Band {
    model::Model model;
    topology::FaceKey wall;
    topology::LoopDefinition bottom;
    topology::LoopDefinition top;
};

inline Band cylinder_wall() {
    model::Model model;
    const auto disc = model.run_transaction(
        [](model::edit::ModelEdit& edit) { return add_circle_edit(edit, geometry::dim3::Frame::xyz(), 1.0); });
    EXPECT_TRUE(disc.has_value());
    const auto cylinder = solids::add_extruded_face(model, *disc, {0, 0, 1});
    EXPECT_TRUE(cylinder.has_value());
    model::fixtures::expect_valid_with_cells(model.topology(), {2, 3, 3, 1});
    const auto wall = cylinder->laterals.at(0).face;
    const auto& loops = *model.faces().get(wall)->boundary.loop_list();
    const bool first_is_bottom = (*loop_boundary_edges(model, wall, loops[0].seed()))[0].uv.y == 0.0;
    return {std::move(model), wall, loops[first_is_bottom ? 0 : 1], loops[first_is_bottom ? 1 : 0]};
}

// The imprint on the wall from (u, v) = a to b: straight in (u, v), a
// straight 3D piece between the surface points.
inline FaceImprint wall_imprint(const geometry::dim3::Surface& surface, geometry::Point2 a, geometry::Point2 b) {
    return {segment3(surface.point_at(a.x, a.y), surface.point_at(b.x, b.y)), segment2(a, b)};
}

// The arc of the circle at `height` on the cylinder `surface` from the angle
// u0 to u1 (u1 < u0 runs it backwards): the 3D arc and the straight pcurve.
inline FaceImprint wall_circle(const geometry::dim3::Surface& surface, double height, double u0, double u1) {
    const auto* cylinder = surface.get_if<geometry::dim3::Cylinder>();
    EXPECT_NE(cylinder, nullptr);
    const auto& frame = cylinder->frame;
    const auto plane = geometry::dim3::Plane{
        geometry::dim3::Frame::from_xz(frame.origin + height * frame.z_dir, frame.x_dir, frame.z_dir)};
    return {{geometry::dim3::Circle{plane, cylinder->radius}, {{u0}, {u1}}}, segment2({u0, height}, {u1, height})};
}

// A face without boundary covering `surface`, alone in a committed model.
struct ClosedFace {
    model::Model model;
    topology::FaceKey face;
};

inline ClosedFace closed_face(const geometry::dim3::Surface& surface, std::array<std::size_t, 4> cells) {
    builders::fixtures::EditSession session;
    const auto cell = scaffold::add_closed_face_cell(session.edit(), surface);
    EXPECT_TRUE(cell.has_value());
    const auto face = session.edit().add_face_with_origin(topology::FaceAttr::closed(surface, cell->seed),
                                                          topology::edit::EditOrigin::fresh());
    cell->own(session.edit(), face);
    session.commit_and_expect_cells(cells);
    return {std::move(session.model()), face};
}

}  // namespace vorel::builders::faces::fixtures
