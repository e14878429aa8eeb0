/*
 * Checks how a planar face is made from a profile already in the model. The first test builds the
 * unit square and compares the face's boundary, pcurves and normal with the profile it came from.
 * The second hands over an open and a slightly bent profile and expects an error that tells the
 * reason, with no face added.
 */
#include "builders/faces/face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/profiles/polyline.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"

namespace vorel::builders::faces {
namespace {

using fixtures::EditSession;
using fixtures::unit_square;
using geometry::Point3;
using geometry::Vector3;
using model::edit::EditOrigin;
using topology::Dart;

TEST(AddFaceEdit, BuildsThePlanarFaceOfAClosedProfile) {
    EditSession session;
    const auto profile = add_polygon_edit(session.edit(), unit_square());
    ASSERT_TRUE(profile.has_value());
    const auto face = add_face_edit(session.edit(), *profile);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(session.origin_of(*face), EditOrigin::from_many({*profile}));
    const auto& model = session.model();
    const auto& attr = *model.faces().get(*face);
    // Dart 0 is the first dart of the session and belongs to the square's profile, so the face
    // must reuse the profile's darts as its outer loop.
    EXPECT_EQ(attr.boundary, topology::FaceBoundary::loops({topology::LoopDefinition::outer(Dart{0})}));
    const auto* plane = attr.surface.get_if<geometry::dim3::Plane>();
    ASSERT_NE(plane, nullptr);
    // One pcurve per edge use of the profile, in the plane's coordinates.
    const auto edges = model::views::Profile(model, Dart{0}).edges();
    ASSERT_EQ(attr.pcurves.size(), edges.size());
    for (const auto& edge : edges) {
        const auto& pcurve = attr.pcurves.at(edge.core().dart());
        // The start of a pcurve, put through the plane, must land on the vertex where the edge
        // starts. This catches a pcurve that runs backwards or uses the axes of another plane.
        const auto start = model.vertices().get(edge.core().vertices().front().key())->point;
        const auto at = pcurve.point_at(0.0);
        EXPECT_NEAR(distance(plane->point_at(at.x, at.y), start), 0.0, 1e-12);
    }
    // The square runs counter-clockwise about +z, whichever way the support
    // plane faces.
    EXPECT_EQ(std::abs(plane->frame.z_dir.z), 1.0);
    EXPECT_EQ(model::views::Face(model, *face, false).normal_at(0, 0), (Vector3{0, 0, 1}));
    session.commit_and_expect_cells({4, 4, 1, 1});
}

TEST(AddFaceEdit, RefusesOpenAndNonPlanarProfiles) {
    {
        EditSession session;
        const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        const auto profile = profiles::add_polyline_edit(session.edit(), points);
        ASSERT_TRUE(profile.has_value());
        // Counted after the polyline is added, so an equal count later shows that the refusal came
        // before the face builder made any edit.
        const auto events = session.event_count();
        const auto face = add_face_edit(session.edit(), *profile);
        ASSERT_FALSE(face.has_value());
        EXPECT_EQ(face.error(), FaceCreationError(FaceCreationError::OpenProfile{Dart{0}}));
        EXPECT_EQ(session.event_count(), events);
    }
    {
        EditSession session;
        // The third corner is lifted by 1e-6. The polygon builder accepts this, but it is already
        // too much for a planar face.
        const std::vector<Point3> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-6}, {0, 1, 0}};
        const auto profile = add_polygon_edit(session.edit(), corners);
        ASSERT_TRUE(profile.has_value());
        const auto face = add_face_edit(session.edit(), *profile);
        ASSERT_FALSE(face.has_value());
        const auto* refused = face.error().get_if<FaceCreationError::NonPlanarProfile>();
        ASSERT_NE(refused, nullptr);
        // Either a corner or an edge curve may be the first thing found off the plane, so both
        // errors are accepted.
        EXPECT_TRUE(std::holds_alternative<topology::planar::NonPlanarPoint>(refused->error.value) ||
                    std::holds_alternative<topology::planar::NonPlanarCurve>(refused->error.value));
        // The reason is passed on unchanged from the profile's own search for a support plane.
        EXPECT_EQ(refused->error, model::views::Profile(session.model(), Dart{0}).support_plane().error());
        EXPECT_TRUE(session.model().faces().empty());
    }
}

}  // namespace
}  // namespace vorel::builders::faces
