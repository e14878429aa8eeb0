/*
 * Checks the builder that makes a planar ring face from a frame, an outer radius and an inner
 * radius. The face's darts form one closed cycle in which a bridge joins the two circles, while
 * its boundary is recorded as two loops seeded at dart 6 (outer) and dart 2 (inner). The tests
 * look up edges, profiles and pcurves through these two darts, so they depend on the order in
 * which the builder makes its darts. Geometry is then checked in 3D, in the plane's parameters and
 * by the measured area; bad radii must be refused before a dart exists.
 */
#include "builders/faces/annulus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "builders/builder_fixtures.h"
#include "geometry/dim3/plane.h"
#include "measure/integrate/face_integrals.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Placement {
    const char* name;
    Frame frame;
};

// Two of the frames are moved and turned away from the world axes, so a builder that ignored the
// frame's origin or directions would pass on the first one alone.
std::vector<Placement> placements() {
    return {{"world xy", Frame::xyz()},
            {"raised, turned", geometry::dim3::Plane::create({0, 0, 5}, {0, 1, 0}, {0, 0, 1}).frame},
            {"tilted", Frame::from_xz({1, -2, 3}, {1, 0, 1}, {-1, 0.5, 1})}};
}

// Twice the signed area of the pcurve's samples: its sense in the plane.
double sampled_turn(const geometry::dim2::TrimmedCurve2& pcurve) {
    double twice = 0.0;
    constexpr int samples = 16;
    // The last segment ends at k + 1 = 16, which is parameter 1.0, so the samples run once round
    // the closed curve.
    for (int k = 0; k < samples; ++k) {
        const auto p = pcurve.point_at(static_cast<double>(k) / samples);
        const auto q = pcurve.point_at(static_cast<double>(k + 1) / samples);
        // Each term is the cross product of neighbouring samples. For a counter-clockwise circle
        // of radius 2 about the origin the sum is 16 * 4 * sin(22.5 degrees), about 24.5, near
        // twice the disc's area of 25.1; walked clockwise it is negative.
        twice += p.x * q.y - q.x * p.y;
    }
    return twice;
}

// Checks that the edge's circle lies in the frame's plane about its origin
// with `radius` and turns about z with the sign of `sense`.
void expect_circle_in_plane(const topology::EdgeAttr& edge, const Frame& frame, double radius, double sense) {
    const double quarter = std::numbers::pi / 2;
    for (int k = 0; k < 4; ++k) {
        // The samples lie a quarter turn apart, at 0.3 and about 1.87, 3.44 and 5.01, so they
        // cover the whole circle and avoid its quarter points.
        const double t = k * quarter + 0.3;
        const Vector3 offset = edge.curve.point_at(t) - frame.origin;
        EXPECT_NEAR(geometry::dot(offset, frame.z_dir), 0.0, 1e-12);
        EXPECT_NEAR(offset.length(), radius, 1e-12);
        const Vector3 tangent = edge.curve.derivative_at(t, 1);
        // Offset cross tangent points along z on a counter-clockwise circle: (r, 0, 0) and (0, r,
        // 0) give r * r along z. A sense of -1 turns the test round for a clockwise one.
        EXPECT_GT(sense * geometry::dot(geometry::cross(offset, tangent), frame.z_dir), 0.0);
    }
}

TEST(AddAnnulusEdit, LaysOutTheRingOnEightDarts) {
    EditSession session;
    const auto face = add_annulus_edit(session.edit(), Frame::xyz(), 2.0, 1.0);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const auto& map = session.map();
    struct Link {
        Dim dim;
        unsigned a;
        unsigned b;
    };
    // Taking alpha_0 and alpha_1 in turn visits all eight darts: 0-1 is the bridge, 2-3 the inner
    // circle, 4-5 the bridge back and 6-7 the outer circle. The alpha_2 links 0-5 and 1-4 sew the
    // two sides of the bridge together. A row with a equal to b states that the dart is free in
    // that dimension.
    const Link links[] = {{Dim::Zero, 0, 1}, {Dim::Zero, 2, 3}, {Dim::Zero, 4, 5}, {Dim::Zero, 6, 7},
                          {Dim::One, 1, 2},  {Dim::One, 3, 4},  {Dim::One, 5, 6},  {Dim::One, 7, 0},
                          {Dim::Two, 0, 5},  {Dim::Two, 1, 4},  {Dim::Two, 2, 2},  {Dim::Two, 6, 6}};
    ASSERT_EQ(map.dart_count(), 8u);
    for (const auto& link : links) {
        SCOPED_TRACE(testing::Message() << "alpha" << static_cast<int>(link.dim) << " of " << link.a);
        EXPECT_EQ(map.alpha(link.dim, Dart{link.a}), Dart{link.b});
        EXPECT_EQ(map.alpha(link.dim, Dart{link.b}), Dart{link.a});
    }
    const auto& model = session.model();
    EXPECT_EQ(model.vertices().size(), 0u);
    // The bridge is an edge cell without a registered edge, which is why the model holds two edges
    // while the commit below counts three edge cells.
    ASSERT_EQ(model.edges().size(), 2u);
    const auto* attr = model.faces().get(*face);
    // std::get throws if the boundary is held as another alternative, so this line also checks its
    // kind.
    const auto& loops = std::get<topology::BoundaryLoops>(attr->boundary.value).loops;
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0], topology::LoopDefinition::outer(Dart{6}));
    EXPECT_EQ(loops[1], topology::LoopDefinition::inner(Dart{2}));
    EXPECT_EQ(model.profiles().size(), 2u);
    EXPECT_TRUE(model.profile_key(Dart{6}).has_value());
    EXPECT_TRUE(model.profile_key(Dart{2}).has_value());
    const auto outer_edge = model.get_key<model::Cell1>(Dart{6});
    const auto inner_edge = model.get_key<model::Cell1>(Dart{2});
    ASSERT_TRUE(outer_edge && inner_edge);
    // The face is derived from its two boundary edges, outer first, whereas the edges themselves
    // are new.
    EXPECT_EQ(session.origin_of(*face), EditOrigin::from_many({*outer_edge, *inner_edge}));
    EXPECT_EQ(session.origin_of(*outer_edge), EditOrigin::fresh());
    // The two vertex cells are darts 0, 5, 6, 7 and darts 1, 2, 3, 4, one where the bridge meets
    // each circle. Neither has a registered vertex.
    session.commit_and_expect_cells({2, 3, 1, 1});
}

TEST(AddAnnulusEdit, KeysOneCirclePcurvePerLoop) {
    EditSession session;
    const auto face = add_annulus_edit(session.edit(), Frame::xyz(), 2.0, 1.0);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const auto& pcurves = session.model().faces().get(*face)->pcurves;
    // The bridge gets no pcurve: there is one entry for each circle, keyed by the dart that seeds
    // its loop.
    ASSERT_EQ(pcurves.size(), 2u);
    struct Row {
        const char* name;
        unsigned dart;
        double radius;
        double sense;
    };
    // The outer circle runs counter-clockwise and the inner one clockwise, which keeps the ring on
    // the left of both.
    for (const Row row : {Row{"outer", 6, 2.0, 1.0}, Row{"inner", 2, 1.0, -1.0}}) {
        SCOPED_TRACE(row.name);
        const auto found = pcurves.find(Dart{row.dart});
        ASSERT_NE(found, pcurves.end());
        for (const double s : {0.0, 0.2, 0.5, 0.9}) {
            const auto p = found->second.point_at(s);
            EXPECT_NEAR(std::hypot(p.x, p.y), row.radius, 1e-12);
        }
        const auto start = found->second.point_at(0.0);
        const auto end = found->second.point_at(1.0);
        // Parameters 0 and 1 must meet, as each pcurve is a whole turn.
        EXPECT_NEAR(std::hypot(start.x - end.x, start.y - end.y), 0.0, 1e-12);
        EXPECT_GT(row.sense * sampled_turn(found->second), 0.0);
    }
    session.commit_and_expect_cells({2, 3, 1, 1});
}

TEST(AddAnnulusEdit, WalksEachLoopOnItsOwnCircle) {
    EditSession session;
    const auto face = add_annulus_edit(session.edit(), Frame::xyz(), 2.0, 1.0);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    session.commit_and_expect_cells({2, 3, 1, 1});
    const auto loops = model::views::Face(session.model(), *face, false).loops();
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(loops[0].kind().is_outer());
    // One edge per loop shows that the walk stays on its circle, although the darts of both
    // circles and the bridge form a single cycle.
    EXPECT_EQ(loops[0].edges().size(), 1u);
    EXPECT_EQ(loops[1].edges().size(), 1u);
}

TEST(AddAnnulusEdit, PlacesBothCirclesInThePlane) {
    for (const auto& row : placements()) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto face = add_annulus_edit(session.edit(), row.frame, 3.0, 0.5);
        ASSERT_TRUE(face.has_value()) << face.error().display();
        const auto& model = session.model();
        expect_circle_in_plane(*model.edges().get(*model.get_key<model::Cell1>(Dart{6})), row.frame, 3.0, 1.0);
        expect_circle_in_plane(*model.edges().get(*model.get_key<model::Cell1>(Dart{2})), row.frame, 0.5, -1.0);
        const auto normal = model::views::Face(model, *face, false).normal_at(0.7, 0.2);
        // A dot product of 1 fixes the direction as well as the plane: a flipped normal would give
        // -1.
        EXPECT_NEAR(geometry::dot(normal, row.frame.z_dir), 1.0, 1e-12);
        session.commit_and_expect_cells({2, 3, 1, 1});
        const model::views::Face faces[] = {model::views::Face(session.model(), *face, false)};
        const auto properties = measure::integrate::sheet_faces_surface_properties(faces);
        ASSERT_TRUE(properties.has_value());
        // The area is pi * 8.75, about 27.49. With the inner loop turning the wrong way, its disc
        // would be added to give pi * 9.25, about 29.06.
        EXPECT_NEAR(properties->amount, std::numbers::pi * (9.0 - 0.25), 1e-6);
    }
}

TEST(AddAnnulusEdit, RefusesBadRadiiBeforeAnyDart) {
    using E = FaceCreationError;
    // A bad radius is found as an edge error, and the face error wraps it.
    const auto bad_radius = [](double radius) {
        return E(E::EdgeCreationFailed{EdgeCreationError::InvalidRadius{radius}});
    };
    struct Row {
        const char* name;
        double outer;
        double inner;
        FaceCreationError error;
    };
    // Each radius is judged by itself before the two are compared: -3 and 0 are also in the wrong
    // order, yet the outer radius is what gets reported. InvalidAnnulusRadii is left for two valid
    // radii of which the outer is not the larger.
    const Row rows[] = {
        {"equal radii", 1.0, 1.0, E::InvalidAnnulusRadii{1.0, 1.0}},
        {"inner larger", 1.0, 2.0, E::InvalidAnnulusRadii{1.0, 2.0}},
        {"negative inner", 2.0, -1.0, bad_radius(-1.0)},
        {"zero inner", 2.0, 0.0, bad_radius(0.0)},
        {"infinite outer", inf, 1.0, bad_radius(inf)},
        {"outer reported first", -3.0, 0.0, bad_radius(-3.0)},
        {"larger zero", 0.0, -1.0, bad_radius(0.0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto face = add_annulus_edit(session.edit(), Frame::xyz(), row.outer, row.inner);
        ASSERT_FALSE(face.has_value());
        EXPECT_EQ(face.error(), row.error);
        EXPECT_EQ(session.map().dart_count(), 0u);
    }
    // NaN never compares equal, so its row checks the kind of error alone.
    for (const auto& [outer, inner] : {std::pair{nan, 1.0}, std::pair{2.0, nan}}) {
        EditSession session;
        const auto face = add_annulus_edit(session.edit(), Frame::xyz(), outer, inner);
        ASSERT_FALSE(face.has_value());
        const auto* failed = face.error().get_if<E::EdgeCreationFailed>();
        ASSERT_NE(failed, nullptr);
        // NaN in either place must be caught by the radius check and not surface as a wrong order
        // of the radii.
        EXPECT_NE(failed->error.get_if<EdgeCreationError::InvalidRadius>(), nullptr);
        EXPECT_EQ(face.error().display(), "failed to create face boundary edge");
        EXPECT_EQ(session.map().dart_count(), 0u);
    }
    EXPECT_EQ(FaceCreationError(E::InvalidAnnulusRadii{1.0, 2.0}).display(),
              "annulus outer radius must be greater than inner radius, got outer 1 and inner 2");
}

}  // namespace
}  // namespace vorel::builders::faces
