/*
 * Revolves profiles, faces and edges about an axis through the binding calls and checks results,
 * refusals and the state of the input. The first test works one level lower, on an open
 * transaction, because the origin of the new sheet can be read just from the recorded events. The
 * others pass shared handles, whose models are copied before the work starts. Expected numbers
 * follow from simple shapes in the xz plane turned about a vertical axis.
 */
#include "binding_common/revolve_calls.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <vector>

#include "geometry/point3.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "topology/edit/edit_event.h"

namespace vorel::binding_common::modeling {
namespace {

using geometry::Point3;
using topology::edit::CreatedEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

constexpr double pi = std::numbers::pi;

// The z axis through the origin: a point first, then the direction.
geometry::Axis z_axis() { return {{0, 0, 0}, {0, 0, 1}}; }

SharedProfile profile_handle(std::vector<Point3> points) {
    auto shape = vorel::modeling::polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    // Read while the shape still has its model; the next line moves the model away.
    const auto dart = shape->model.profiles().get(shape->key)->dart;
    return {SharedModel::make(std::move(shape->model)), shape->key, dart};
}

TEST(RevolveProfile, RegistersTheSheetWithTheCopiedProfileAsOrigin) {
    // Two segments in the plane y = 0, at distance 1 to 2 from the axis, so the profile is planar
    // and clear of the axis.
    auto shape = vorel::modeling::polyline_with(std::vector<Point3>{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    ASSERT_TRUE(shape.has_value());
    auto& model = shape->model;
    const auto dart = model.profiles().get(shape->key)->dart;
    // The transaction has to be open before the edit, because the events examined below are
    // collected in it.
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto sheet = add_revolved_profile_sheet_edit(edit, shape->key, dart, z_axis(), pi / 2.0);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    std::vector<EditOrigin> origins;
    // Events are read before the commit at the end, while the transaction is still the active one.
    for (const auto& event : model.active_transaction()->events) {
        const auto* created = event.get_if<CreatedEvent>();
        // Faces and other cells are created too, so only the event for the sheet's own key counts.
        if (created != nullptr && created->key == EditKey(*sheet)) origins.push_back(created->origin);
    }
    // Comparing the whole list also requires that the sheet was created exactly once, with the
    // profile as its origin.
    EXPECT_EQ(origins, (std::vector<EditOrigin>{EditOrigin::from(EditKey(shape->key))}));
    EXPECT_TRUE(model.commit_active_transaction().has_value());
}

TEST(RevolveProfile, RefusesAProfileOffAnyPlaneOnAModelItLeavesAlone) {
    // The first three points lie in z = 0 and the fourth is at z = 1, so no single plane holds all
    // four.
    const auto handle = profile_handle({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
    const auto faces_before = handle.model->faces().size();
    const auto result = revolve_profile(handle, z_axis(), 1.0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "The provided profile is not planar");
    EXPECT_EQ(handle.model->faces().size(), faces_before);

    const auto planar = revolve_profile(profile_handle({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}}), z_axis(), pi / 2.0);
    ASSERT_TRUE(planar.has_value()) << planar.error().display();
    EXPECT_EQ(planar->model.sheets().size(), 1u);
    // The copy of the profile and the two faces made from it, nothing else.
    EXPECT_EQ(planar->model.profiles().size(), 3u);
    // Two segments give one face each, hence 2 faces in the single sheet.
    EXPECT_EQ(planar->model.faces().size(), 2u);
}

TEST(RevolveFace, TurnsACopyOfTheFaceIntoASolid) {
    // A unit square in the plane y = 0, with x from 1 to 2. Turned about the z axis, it sweeps a
    // ring of inner radius 1, outer radius 2 and height 1.
    auto square = vorel::modeling::polygon_with(std::vector<Point3>{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    ASSERT_TRUE(square.has_value());
    // The seed dart comes from the face record, so it has to be taken before the model is moved in
    // the next line.
    const auto seed = square->model.faces().get(square->key)->seed();
    const SharedFace handle{SharedModel::make(std::move(square->model)), square->key, seed};
    // A quarter turn leaves two end faces, whereas a full turn closes on itself, so both forms of
    // result are covered.
    for (const double angle : {pi / 2.0, 2.0 * pi}) {
        SCOPED_TRACE(angle);
        const auto solid = revolve_face(handle, z_axis(), angle);
        ASSERT_TRUE(solid.has_value()) << solid.error().display();
        const auto volume =
            measure::solid_volume_properties(solid->model,
                                             model::views::Solid(solid->model, solid->key,
                                                                 solid->model.solids().get(solid->key)->outer_shell));
        ASSERT_TRUE(volume.has_value());
        // The ring's volume is angle / 2 * (2 * 2 - 1 * 1) * 1, or 3 * angle / 2. That is about
        // 2.356 for the quarter turn and 9.425 for the full one.
        EXPECT_NEAR(volume->amount, 3.0 * angle / 2.0, 1e-9);
        // The handle is used again in the next round, so its model must still hold just the one
        // face.
        EXPECT_EQ(handle.model->faces().size(), 1u);
    }
    // A stale handle is reported before the angle is looked at.
    const SharedFace stale{handle.model, {handle.key.index, handle.key.version + 1}, handle.dart};
    // The angle is invalid as well, so an ExploreError shows that the handle was checked first.
    const auto refused = revolve_face(stale, z_axis(), std::numeric_limits<double>::quiet_NaN());
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is<ExploreError>());
}

TEST(RevolveEdge, RollsBackARefusalOnTheCopy) {
    // The segment starts at the origin, which lies on the z axis, so the first revolve would
    // shrink that end to a point.
    auto line = vorel::modeling::line_with({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(line.has_value());
    const auto dart = line->model.edges().get(line->key)->dart;
    const SharedEdge handle{SharedModel::make(std::move(line->model)), line->key, dart};
    const auto refused = revolve_edge(handle, z_axis(), 1.0);
    ASSERT_FALSE(refused.has_value());
    // The work is done on a copy, yet the message names the key of the caller's edge.
    EXPECT_EQ(refused.error().display(),
              "Edge " + line->key.debug() + " touches the revolution axis; apex faces are not supported yet");
    // The same handle with the axis moved to x = -1. The edge now lies at distance 1 to 2 from it,
    // so the revolve succeeds.
    const auto face = revolve_edge(handle, {{-1, 0, 0}, {0, 0, 1}}, pi);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    EXPECT_EQ(face->model.faces().size(), 1u);
}

}  // namespace
}  // namespace vorel::binding_common::modeling
