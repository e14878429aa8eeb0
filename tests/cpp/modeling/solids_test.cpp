/*
 * Builds blocks, cylinders, spheres and tori and checks either the finished solid or the error
 * that comes back. Each shape that should build passes through one shared helper for orientation,
 * volume and cell counts, so the tests themselves add only what is special to a shape. Those
 * solids stand on a tilted, shifted frame, while the refusals use the plain frame, since placement
 * plays no part in them. Errors are compared down to the values they carry, which also pins the
 * order in which the builders check their arguments.
 */
#include "modeling/solids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "measure/integrate/face_integrals.h"
#include "measure/shell_orientation.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"

namespace vorel::modeling {
namespace {

using builders::EdgeCreationError;
using builders::FaceCreationError;
using builders::PolylineError;
using geometry::dim3::Frame;

constexpr double pi = std::numbers::pi;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// A tilted frame away from the origin, so that a constructor that ignored
// its placement would show.
Frame placed() { return Frame::from_xy({1, -2, 3}, {0, 1, 0}, {0, 0, 1}); }

// The volume is compared relative to `tolerance`: the fixed quadrature
// meets a face without boundary less closely than a planar or ruled one.
void expect_solid(const SolidShape& shape, double volume, std::array<std::size_t, 4> cells, double tolerance = 1e-9) {
    const auto& model = shape.model;
    // A transaction still open here would mean that the builder returned before it had finished
    // its changes.
    EXPECT_FALSE(model.has_active_transaction());
    EXPECT_TRUE(measure::validate_solid_orientation(model, shape.key).has_value());
    // The volume is signed, so comparing it with a positive number also rejects a shell of the
    // right size that is turned inside out.
    const auto measured = measure::integrate::signed_shell_volume(model, model.solids().get(shape.key)->outer_shell);
    // An ASSERT inside a helper leaves only the helper: it guards the dereference below, but the
    // calling test carries on.
    ASSERT_TRUE(measured.has_value());
    // For a block of volume 2e-18 the allowed error is 2e-27; a fixed bound of 1e-9 would accept
    // nearly any result there.
    EXPECT_NEAR(*measured, volume, tolerance * volume);
    // The counts run from vertices up to solids, as {8, 12, 6, 1} for a block shows, and are taken
    // from the topology, not from the model's stored entries.
    model::fixtures::expect_valid_with_cells(model.topology(), cells);
}

TEST(BlockAtWith, OccupiesItsBoxInTheFrame) {
    const Frame frame = placed();
    const auto block = block_at_with(frame, 2.0, 3.0, 4.0);
    ASSERT_TRUE(block.has_value());
    const auto& model = block->model;
    EXPECT_EQ(model.faces().size(), 6u);
    EXPECT_EQ(model.edges().size(), 12u);
    EXPECT_EQ(model.vertices().size(), 8u);
    // Each corner is measured along the frame's own axes, so the check holds wherever the frame
    // lies: the corner at the far end of x alone reads (2, 0, 0).
    for (const auto [key, vertex] : model.vertices()) {
        const auto offset = vertex.point - frame.origin;
        const double coordinates[] = {dot(offset, frame.x_dir), dot(offset, frame.y_dir), dot(offset, frame.z_dir)};
        const double sizes[] = {2.0, 3.0, 4.0};
        for (int k = 0; k < 3; ++k) {
            const bool at_end = std::fabs(coordinates[k]) <= 1e-12 || std::fabs(coordinates[k] - sizes[k]) <= 1e-12;
            EXPECT_TRUE(at_end) << k << " " << coordinates[k];
        }
    }
    expect_solid(*block, 24.0, {8, 12, 6, 1});
}

TEST(CylinderAtWith, StandsOnItsFrame) {
    const auto cylinder = cylinder_at_with(placed(), 1.5, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    EXPECT_EQ(cylinder->model.faces().size(), 3u);
    // The volume is pi r^2 h with r^2 = 2.25 and h = 2. The cells satisfy 2 - 3 + 3 = 2, just as 8
    // - 12 + 6 = 2 does for the block.
    expect_solid(*cylinder, pi * 2.25 * 2.0, {2, 3, 3, 1});
}

TEST(BlockAtWith, RefusesInTheOrderOfItsChecks) {
    // One refused call. The result is computed while the table is being built, and the expected
    // error includes its payload.
    struct Case {
        const char* name;
        std::expected<SolidShape, BlockError> result;
        BlockError error;
        std::uint8_t code;
    };
    // The height is checked before the profile: x 0 with height -1 reports the height, and so does
    // a cylinder of radius -1 and height 0. A bad side or radius surfaces only when the height is
    // good, wrapped in the face error it caused. A length of 1e-9 is refused although positive,
    // while 1e-6 still builds in the test of sizes below.
    const Case cases[] = {
        {"block height 0", block_at_with(Frame::xyz(), 1, 1, 0), BlockError::InvalidHeight{0}, 7},
        {"block height within the length tolerance", block_at_with(Frame::xyz(), 1e-9, 1e-9, 1e-9),
         BlockError::InvalidHeight{1e-9}, 7},
        {"block x within the length tolerance", block_at_with(Frame::xyz(), 1e-9, 1, 1),
         BlockError::FaceFailed{
             FaceCreationError::ProfileCreationFailed{PolylineError::InvalidRectangleSize{"x", 1e-9}}},
         3},
        {"block bad height and bad x", block_at_with(Frame::xyz(), 0, 1, -1), BlockError::InvalidHeight{-1}, 7},
        {"block x 0", block_at_with(Frame::xyz(), 0, 1, 1),
         BlockError::FaceFailed{
             FaceCreationError::ProfileCreationFailed{PolylineError::InvalidRectangleSize{"x", 0.0}}},
         3},
        {"cylinder radius 0", cylinder_at_with(Frame::xyz(), 0, 1),
         BlockError::FaceFailed{FaceCreationError::EdgeCreationFailed{EdgeCreationError::InvalidRadius{0}}}, 4},
        {"cylinder infinite height", cylinder_at_with(Frame::xyz(), 1, inf), BlockError::InvalidHeight{inf}, 7},
        {"cylinder bad height and bad radius", cylinder_at_with(Frame::xyz(), -1, 0), BlockError::InvalidHeight{0}, 7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Calling error() on a result that holds a value is undefined, so the test has to stop
        // here first.
        ASSERT_FALSE(row.result.has_value());
        EXPECT_EQ(row.result.error(), row.error);
        EXPECT_EQ(row.result.error().code(), row.code);
    }
}

TEST(SphereAtWith, IsOneFaceWithoutBoundary) {
    const auto sphere = sphere_at_with(placed(), 5.0);
    ASSERT_TRUE(sphere.has_value());
    const auto& model = sphere->model;
    EXPECT_EQ(model.topology().dart_count(), 4u);
    EXPECT_EQ(model.faces().size(), 1u);
    // The topology still counts edge and vertex cells for the sphere, but the model stores no
    // entry for them.
    EXPECT_EQ(model.edges().size(), 0u);
    EXPECT_EQ(model.vertices().size(), 0u);
    const auto shells = model::views::Solid(model, sphere->key, model.solids().get(sphere->key)->outer_shell).shells();
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_TRUE(shells[0].is_closed());
    const auto faces = shells[0].faces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(model.faces().get(faces[0].key())->boundary.is_closed());
    // Radius 5 gives r^3 = 125. The cells give 2 - 1 + 1 = 2, the Euler characteristic of a
    // sphere.
    expect_solid(*sphere, 4.0 / 3.0 * pi * 125.0, {2, 1, 1, 1}, 1e-6);
}

TEST(TorusAtWith, IsOneFaceOnEightDarts) {
    const auto torus = torus_at_with(placed(), 2.0, 0.5);
    ASSERT_TRUE(torus.has_value());
    const auto& model = torus->model;
    EXPECT_EQ(model.topology().dart_count(), 8u);
    EXPECT_EQ(model.faces().size(), 1u);
    EXPECT_EQ(model.edges().size(), 0u);
    // The volume is 2 pi^2 R r^2 with R = 2 and r^2 = 0.25. The cells give 1 - 2 + 1 = 0, as a
    // torus requires.
    expect_solid(*torus, 2.0 * pi * pi * 2.0 * 0.25, {1, 2, 1, 1});
}

// Every primitive builds at any size from micrometres to 1e15 mm, with
// its volume: a sphere's poles must collapse however far out they lie.
TEST(Primitives, BuildAtEverySize) {
    for (const double size : {1e-6, 1.0, 3.7e7, 4e7, 1e9, 1e15}) {
        SCOPED_TRACE(size);
        const double cube = size * size * size;
        const auto block = block_at_with(placed(), size, 2 * size, size);
        ASSERT_TRUE(block.has_value());
        expect_solid(*block, 2 * cube, {8, 12, 6, 1});
        const auto cylinder = cylinder_at_with(placed(), size, 2 * size);
        ASSERT_TRUE(cylinder.has_value());
        expect_solid(*cylinder, 2 * pi * cube, {2, 3, 3, 1});
        const auto sphere = sphere_at_with(placed(), size);
        ASSERT_TRUE(sphere.has_value());
        expect_solid(*sphere, 4.0 / 3.0 * pi * cube, {2, 1, 1, 1}, 1e-6);
        // With R = 2s and r = s / 2, 2 pi^2 R r^2 becomes pi^2 s^3, and the tube stays clear of
        // the axis at each size.
        const auto torus = torus_at_with(placed(), 2 * size, size / 2);
        ASSERT_TRUE(torus.has_value());
        expect_solid(*torus, pi * pi * cube, {1, 2, 1, 1});
    }
}

TEST(ClosedSolids, RefuseBadDimensions) {
    for (const double radius : {nan, 0.0, -1.0, inf}) {
        SCOPED_TRACE(radius);
        const auto sphere = sphere_at_with(Frame::xyz(), radius);
        ASSERT_FALSE(sphere.has_value());
        const auto* refused = sphere.error().get_if<InvalidRadius>();
        ASSERT_NE(refused, nullptr);
        // NaN is unequal even to itself, so the refused radius is compared only by whether it is
        // NaN.
        EXPECT_EQ(std::isnan(refused->radius), std::isnan(radius));
        EXPECT_EQ(sphere.error().code(), 0);
    }
    struct TorusCase {
        double major;
        double minor;
    };
    // The minor radius must stay below the major one: at (1, 1) the tube touches the axis and at
    // (1, 2) it crosses it. The other rows have a radius that is infinite, zero or NaN.
    for (const auto& row : {TorusCase{1, 1}, TorusCase{1, 2}, TorusCase{inf, 1}, TorusCase{2, 0}, TorusCase{2, nan}}) {
        SCOPED_TRACE(row.major);
        const auto torus = torus_at_with(Frame::xyz(), row.major, row.minor);
        ASSERT_FALSE(torus.has_value());
        ASSERT_TRUE(torus.error().is<InvalidRadii>());
        // Only the major radius is compared, because the last row's minor radius is NaN and would
        // never compare equal.
        EXPECT_EQ(torus.error().get_if<InvalidRadii>()->major, row.major);
    }
    // Without a NaN the whole error can be compared, minor radius included.
    EXPECT_EQ(torus_at_with(Frame::xyz(), 1, 1).error(), TorusBuildError(InvalidRadii{1, 1}));
}

}  // namespace
}  // namespace vorel::modeling
