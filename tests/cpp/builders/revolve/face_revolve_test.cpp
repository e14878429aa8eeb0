#include "builders/revolve/face_revolve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "builders/revolve/revolve_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "measure/shell_orientation.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace vorel::builders::revolve {
namespace {

using fixtures::serialized;
using fixtures::z_axis;
using geometry::Point3;
using geometry::Vector3;
using model::Model;
using topology::FaceKey;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

using FaceShape = model::views::Shape<model::views::FaceTag>;

FaceShape polygon(const std::vector<Point3>& corners) {
    auto shape = modeling::polygon_with(corners);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

const std::vector<Point3> square{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}};

double volume(const Model& model, topology::SolidKey solid) {
    const auto measured = measure::solid_volume_properties(model,
                                                           model::views::Solid(model, solid,
                                                                               model.solids().get(solid)->outer_shell));
    EXPECT_TRUE(measured.has_value());
    return measured ? measured->amount : 0.0;
}

void expect_sound_solid(const Model& model, const FaceRevolution& result) {
    const auto valid = measure::validate_solid_orientation(model, result.solid);
    EXPECT_TRUE(valid.has_value());
    for (const auto& [key, face] : model.faces()) {
        static_cast<void>(face);
        fixtures::expect_pcurves_meet_their_points(model, key);
    }
}

TEST(AddRevolvedFace, TurnsASquarePartlyIntoASolidBetweenTwoCaps) {
    auto shape = polygon(square);
    const auto result = add_revolved_face(shape.model, shape.key, z_axis(), pi / 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = shape.model;
    ASSERT_EQ(result->side_faces.size(), 4u);
    std::vector<bool> planes;
    for (const auto side : result->side_faces) planes.push_back(model.faces().get(side)->surface.is<dim3::Plane>());
    EXPECT_EQ(planes, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(model.faces().get(result->side_faces[1])->surface.is<dim3::Cylinder>());
    EXPECT_EQ(result->start_cap, shape.key);
    EXPECT_TRUE(model.contains(result->end_cap));
    EXPECT_EQ(model.faces().size(), 6u);
    EXPECT_EQ(model.sheets().size(), 1u);
    EXPECT_EQ(model.solids().size(), 1u);
    // Each edge of the caps and each circle once: 4 + 4 + 4.
    EXPECT_EQ(model.edges().size(), 12u);
    EXPECT_EQ(model.vertices().size(), 8u);
    expect_sound_solid(model, *result);
    EXPECT_NEAR(volume(model, result->solid), 2.356194490192345, 1e-9);
}

TEST(AddRevolvedFace, ConsumesTheFaceOnAWholeTurn) {
    auto shape = polygon(square);
    std::vector<topology::EdgeKey> source_edges;
    for (const auto& [key, edge] : shape.model.edges()) source_edges.push_back(key);
    const auto result = add_revolved_face(shape.model, shape.key, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = shape.model;
    EXPECT_TRUE(result->side_faces.empty());
    EXPECT_TRUE(result->start_cap.is_null());
    EXPECT_TRUE(result->end_cap.is_null());
    EXPECT_FALSE(model.contains(shape.key));
    for (const auto edge : source_edges) EXPECT_FALSE(model.contains(edge));
    EXPECT_EQ(model.faces().size(), 4u);
    EXPECT_EQ(model.edges().size(), 4u);
    EXPECT_EQ(model.profiles().size(), 8u);
    expect_sound_solid(model, *result);
    EXPECT_NEAR(volume(model, result->solid), 3.0 * pi, 1e-9);
}

// The square [1, 4] x [0, 3] of the plane y = 0 less [2, 3] x [1, 2].
FaceShape square_with_hole() {
    const auto frame = dim3::Frame::from_xy({0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1});
    const std::vector<Point3> outer{{1, 0, 0}, {4, 0, 0}, {4, 0, 3}, {1, 0, 3}};
    const std::vector<std::vector<Point3>> holes{{{2, 0, 1}, {2, 0, 2}, {3, 0, 2}, {3, 0, 1}}};
    auto shape = modeling::polygon_with_holes_with(frame, outer, holes);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// Pappus: the first moment of the square with a hole about the axis.
constexpr double holed_moment = 3.0 * (16.0 - 1.0) / 2.0 - (9.0 - 4.0) / 2.0;

TEST(AddRevolvedFace, PairsAHoleWithTheEndCapsInnerLoop) {
    auto shape = square_with_hole();
    const auto result = add_revolved_face(shape.model, shape.key, z_axis(), pi / 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(result->side_faces.size(), 8u);
    expect_sound_solid(shape.model, *result);
    EXPECT_NEAR(volume(shape.model, result->solid), pi / 2.0 * holed_moment, 1e-9);
}

TEST(AddRevolvedFace, TurnsAHoleWhollyIntoAVoid) {
    auto shape = square_with_hole();
    const auto result = add_revolved_face(shape.model, shape.key, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = shape.model;
    const auto* solid = model.solids().get(result->solid);
    ASSERT_TRUE(solid->inner_shells.has_value());
    EXPECT_EQ(solid->inner_shells->size(), 1u);
    EXPECT_EQ(model.sheets().size(), 2u);
    EXPECT_EQ(model.faces().size(), 8u);
    expect_sound_solid(model, *result);
    EXPECT_NEAR(volume(model, result->solid), 2.0 * pi * holed_moment, 1e-9);
}

TEST(AddRevolvedFace, MeetsItsVerticesOffThePlanesOfTheAxis) {
    // The square in the plane y = 1, which misses the axis. A point (x, 1,
    // z) turning about z crosses that plane at the speed x per radian, so
    // the square sweeps the integral of x over it per radian: 3/2.
    const double moment = 1.5;
    for (const double angle : {pi / 2.0, 2.0 * pi}) {
        SCOPED_TRACE(angle);
        auto shape = polygon({{1, 1, 0}, {2, 1, 0}, {2, 1, 1}, {1, 1, 1}});
        const auto result = add_revolved_face(shape.model, shape.key, z_axis(), angle);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        expect_sound_solid(shape.model, *result);
        EXPECT_NEAR(volume(shape.model, result->solid), angle * moment, 1e-8);
    }
}

// The first face of a solid that a modeling constructor made.
FaceShape first_face_of(model::views::Shape<model::views::SolidTag> solid) {
    const auto key = (*solid.model.faces().begin()).first;
    return {std::move(solid.model), key};
}

// A disc about an axis in its plane, off the disc: a torus, whole or in
// part (Pappus: the angle times the centre's radius 3 times the area pi).
// The disc's circle is halved, so the tube is two faces between the circles
// its two vertices trace; the caps face away from the solid whichever way
// the disc faces.
TEST(AddRevolvedFace, TurnsADiscIntoATorus) {
    const struct {
        const char* name;
        Vector3 normal;
        double angle;
        std::array<std::size_t, 3> cells;  // faces, edges, vertices
    } rows[] = {
        {"whole turn", {0, 1, 0}, 2.0 * pi, {2, 2, 2}},
        {"whole turn, facing back", {0, -1, 0}, 2.0 * pi, {2, 2, 2}},
        {"half turn", {0, 1, 0}, pi, {4, 6, 4}},
        {"quarter turn, facing back", {0, -1, 0}, pi / 2.0, {4, 6, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto shape = modeling::circle_with(dim3::Frame::from_xz({3, 0, 0}, Vector3{1, 0, 0}, row.normal), 1.0);
        ASSERT_TRUE(shape.has_value());
        const auto result = add_revolved_face(shape->model, shape->key, z_axis(), row.angle);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto& model = shape->model;
        EXPECT_EQ((std::array{model.faces().size(), model.edges().size(), model.vertices().size()}), row.cells);
        expect_sound_solid(model, *result);
        EXPECT_NEAR(volume(model, result->solid), row.angle * 3.0 * pi, 1e-9);
    }
}

// The disc of radius 1 in the plane y = 0 whose nearest point to the z
// axis lies `gap` from it, on the far side for a negative gap. Its circle
// starts 0.02 rad round from the x axis, so that its point nearest the
// axis falls between the points sampled along it.
FaceShape near_axis_disc(double gap) {
    auto disc = modeling::circle_with(dim3::Frame::from_xz({1.0 + gap, 0, 0.5},
                                                           Vector3{std::cos(0.02), 0, std::sin(0.02)},
                                                           Vector3{0, 1, 0}),
                                      1.0);
    EXPECT_TRUE(disc.has_value());
    return std::move(*disc);
}

// The sense of the turn comes from the whole face, not from its first
// point: a face whose first side turns within its plane, a face turned
// about a slanted axis and a disc 1e-6 clear of the axis sweep their exact
// volumes, the angle times the integral over the face of the speed at
// which its points leave its plane per radian.
TEST(AddRevolvedFace, TakesTheSenseOfTheTurnFromTheWholeFace) {
    const double slant = 1.0 / std::sqrt(2.0);
    const struct {
        const char* name;
        std::function<FaceShape()> make;
        geometry::Axis axis;
        double moment;
    } rows[] = {
        // In the plane y = 1 from x = 0, wound either way: the side at x = 0
        // turns within the plane.
        {"first side turning in the plane", [] { return polygon({{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}); },
         z_axis(), 0.5},
        {"first side turning in the plane, wound back",
         [] { return polygon({{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}); }, z_axis(), 0.5},
        {"slanted axis",
         [] { return polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}); },
         {{0, 0, 0}, {0, slant, slant}},
         1.5 * slant},
        {"disc 1e-6 clear of the axis", [] { return near_axis_disc(1e-6); }, z_axis(), pi * (1.0 + 1e-6)},
    };
    for (const auto& row : rows) {
        for (const double angle : {pi / 2.0, 2.0 * pi}) {
            SCOPED_TRACE(std::string(row.name) + " by " + std::to_string(angle));
            auto shape = row.make();
            const auto result = add_revolved_face(shape.model, shape.key, row.axis, angle);
            ASSERT_TRUE(result.has_value()) << result.error().display();
            expect_sound_solid(shape.model, *result);
            EXPECT_NEAR(volume(shape.model, result->solid), angle * row.moment, 1e-9);
        }
    }
}

TEST(AddRevolvedFace, RefusesAndLeavesTheModelAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto sphere = [] {
        auto solid = modeling::sphere_at_with(dim3::Frame::from_xy({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 1.0);
        EXPECT_TRUE(solid.has_value());
        return first_face_of(std::move(*solid));
    };
    struct Row {
        const char* name;
        FaceShape shape;
        double angle;
        std::uint8_t code;
        std::string text;
    };
    std::vector<Row> rows;
    rows.push_back({"corner on the axis", polygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}), pi / 2.0,
                    RevolveError::EdgeTouchesAxis::code, ""});
    rows.push_back({"side on the axis", polygon({{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}), 2.0 * pi,
                    RevolveError::EdgeOnAxis::code, ""});
    rows.push_back({"sphere face", sphere(), pi / 2.0, RevolveError::FaceWithoutOuterLoop::code, ""});
    rows.push_back({"sphere face by 2pi", sphere(), 2.0 * pi, RevolveError::FaceWithoutOuterLoop::code, ""});
    // A face square to the axis turns within its own plane; one across the
    // axis (in its plane or tilted to it) would fold over itself.
    const auto across = RevolveError::FaceAcrossAxis::code;
    rows.push_back(
        {"square to the axis beside it", polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}), pi / 2.0, across, ""});
    rows.push_back({"square to the axis beside it by 2pi", polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}),
                    2.0 * pi, across, ""});
    rows.push_back({"square to the axis round it", polygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}), 2.0 * pi,
                    across, ""});
    rows.push_back({"across the axis in its plane", polygon({{-1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {-1, 0, 1}}), pi / 2.0,
                    across, ""});
    rows.push_back({"tilted across the axis", polygon({{-1, -1, -0.5}, {1, -1, 0.5}, {1, 1, 0.5}, {-1, 1, -0.5}}),
                    2.0 * pi, across, ""});
    rows.push_back({"disc 1e-6 across the axis", near_axis_disc(-1e-6), pi / 2.0, across, ""});
    rows.push_back(
        {"NaN", polygon(square), nan, RevolveError::InvalidAngle::code, "revolve angle must be finite, got NaN"});
    rows.push_back({"-inf", polygon(square), -std::numeric_limits<double>::infinity(), RevolveError::InvalidAngle::code,
                    "revolve angle must be finite, got -inf"});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = serialized(row.shape.model);
        std::expected<FaceRevolution, RevolveError> result = std::unexpected(RevolveError::NonPlanarProfile{});
        ASSERT_NO_THROW(result = add_revolved_face(row.shape.model, row.shape.key, z_axis(), row.angle));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code(), row.code) << result.error().display();
        if (!row.text.empty()) {
            EXPECT_EQ(result.error().display(), row.text);
        }
        if (row.code == RevolveError::FaceWithoutOuterLoop::code) {
            EXPECT_EQ(result.error().display(), "Face " + row.shape.key.debug() + " has no outer loop to revolve");
        }
        if (row.code == across) {
            EXPECT_EQ(result.error().display(), "Face " + row.shape.key.debug() +
                                                    " turns within its plane or folds over itself about the revolution "
                                                    "axis");
        }
        EXPECT_EQ(serialized(row.shape.model), before);
    }

    auto stale = polygon(square);
    const FaceKey missing{stale.key.index, stale.key.version + 1};
    const auto before = serialized(stale.model);
    const auto result = add_revolved_face(stale.model, missing, z_axis(), 1.0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "Missing face for key " + missing.debug());
    EXPECT_EQ(serialized(stale.model), before);
}

}  // namespace
}  // namespace vorel::builders::revolve
