#include "boolean/neighborhood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "builders/revolve/face_revolve.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using fixtures::frame_at;
using geometry::Point3;
using geometry::Vector3;
using topology::FaceKey;

std::vector<FaceKey> all_faces(const model::Model& model) {
    std::vector<FaceKey> faces;
    for (const auto& [key, face] : model.faces()) faces.push_back(key);
    std::ranges::sort(faces);
    return faces;
}

SolidRayCaster caster_of(const model::Model& model, const std::vector<FaceKey>& faces, std::size_t rays = 16) {
    auto caster = SolidRayCaster::build(model, faces, fixtures::unit_budgets(), rays);
    EXPECT_TRUE(caster.has_value()) << (caster ? "" : caster.error().display());
    return std::move(*caster);
}

modeling::SolidShape unit_block() { return *modeling::block_at_with(frame_at({0, 0, 0}), 1.0, 1.0, 1.0); }

// The face of `model` whose plane has the outward normal `normal`.
FaceKey face_facing(const model::Model& model, const Vector3& normal) {
    for (const auto& [key, face] : model.faces()) {
        const auto* plane = face.surface.get_if<geometry::dim3::Plane>();
        if (plane == nullptr) continue;
        const Vector3 oriented = model::views::Face(model, key, false).normal_at(0.0, 0.0);
        if (dot(oriented, normal) > 0.999) return key;
    }
    ADD_FAILURE() << "no face facing the direction";
    return {};
}

TEST(RayDirections, FollowTheGoldenAngleSpiralFromTheTop) {
    const Vector3 first = ray_direction(0, 16);
    const Vector3 last = ray_direction(15, 16);
    EXPECT_DOUBLE_EQ(first.z, 0.9375);
    EXPECT_DOUBLE_EQ(last.z, -0.9375);
    for (const std::size_t i : {0u, 1u, 7u, 15u}) {
        SCOPED_TRACE(i);
        const Vector3 d = ray_direction(i, 16);
        EXPECT_NEAR(d.length(), 1.0, 1e-15);
        const double theta = static_cast<double>(i) * 2.399963229728653;
        const double r = std::sqrt(1.0 - d.z * d.z);
        EXPECT_NEAR(d.x, r * std::cos(theta), 1e-15);
        EXPECT_NEAR(d.y, r * std::sin(theta), 1e-15);
    }
}

TEST(SolidRayCaster, PicksTheClosedFormWhereOneExists) {
    struct Row {
        const char* name;
        modeling::SolidShape shape;
        std::vector<RayPredicate> kinds;
    };
    const std::vector<Row> rows = {
        {"block", unit_block(), std::vector<RayPredicate>(6, RayPredicate::Plane)},
        {"sphere", *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.0), {RayPredicate::Analytic}},
        {"torus", *modeling::torus_at_with(frame_at({0, 0, 0}), 2.0, 0.5), {RayPredicate::Prepared}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SolidRayCaster caster = caster_of(row.shape.model, all_faces(row.shape.model));
        std::vector<RayPredicate> kinds;
        for (const RayFace& face : caster.faces()) {
            kinds.push_back(face.predicate);
            EXPECT_EQ(face.prepared != nullptr, face.predicate == RayPredicate::Prepared);
        }
        EXPECT_EQ(kinds, row.kinds);
    }
    const auto cylinder = *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0);
    const SolidRayCaster caster = caster_of(cylinder.model, all_faces(cylinder.model));
    const auto analytic = std::ranges::count(caster.faces(), RayPredicate::Analytic, &RayFace::predicate);
    EXPECT_EQ(analytic, 1);
    EXPECT_EQ(caster.faces().size(), 3u);
}

TEST(SolidRayCaster, TellsInsideFromOutsideByTheParityOfCrossings) {
    struct Row {
        const char* name;
        modeling::SolidShape shape;
        Point3 probe;
        FragmentClass expected;
    };
    const std::vector<Row> rows = {
        {"inside a block", unit_block(), {0.3, 0.4, 0.6}, FragmentClass::Inside},
        {"inside a sphere",
         *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.0),
         {0.1, 0.2, 0.3},
         FragmentClass::Inside},
        {"in a sphere's box, outside it",
         *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.0),
         {0.8, 0.8, 0.8},
         FragmentClass::Outside},
        {"inside a cylinder",
         *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0),
         {0.2, 0.1, 1.3},
         FragmentClass::Inside},
        {"in a cylinder's box, outside it",
         *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0),
         {0.9, -0.9, 1.0},
         FragmentClass::Outside},
        {"inside a torus",
         *modeling::torus_at_with(frame_at({0, 0, 0}), 2.0, 0.5),
         {2.1, 0.05, 0.1},
         FragmentClass::Inside},
        {"in a torus's hole",
         *modeling::torus_at_with(frame_at({0, 0, 0}), 2.0, 0.5),
         {0.1, 0.2, 0.0},
         FragmentClass::Outside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SolidRayCaster caster = caster_of(row.shape.model, all_faces(row.shape.model));
        ASSERT_TRUE(caster.bounds().has_value());
        const auto verdict = caster.classify(row.probe, {0, 0, 1}, FaceKey{});
        ASSERT_TRUE(verdict.has_value()) << verdict.error().display();
        EXPECT_EQ(*verdict, row.expected);
        EXPECT_GE(caster.directions_cast(), 2u);
    }
}

TEST(SolidRayCaster, AnswersOutsideWithoutRaysBeyondItsBoxOrWithoutFaces) {
    const auto block = unit_block();
    const SolidRayCaster caster = caster_of(block.model, all_faces(block.model));
    const double nan = std::nan("");
    for (const Point3& probe : {Point3{2, 0.5, 0.5}, Point3{0.5, 0.5, -0.01}, Point3{nan, 0.5, 0.5}}) {
        EXPECT_EQ(caster.classify(probe, {0, 0, 1}, FaceKey{}), FragmentClass::Outside);
    }
    EXPECT_EQ(caster.directions_cast(), 0u);

    const SolidRayCaster empty = caster_of(block.model, {});
    EXPECT_FALSE(empty.bounds().has_value());
    EXPECT_EQ(empty.classify({0.5, 0.5, 0.5}, {0, 0, 1}, FaceKey{}), FragmentClass::Outside);
    EXPECT_EQ(empty.directions_cast(), 0u);
}

TEST(SolidRayCaster, APointBesideAPlaneFaceInItsPlaneIsAsFarAsFromItsTrim) {
    // A unit block turned a quarter about z: its top face is a diamond
    // whose box holds points of its plane beside its edges, as a sliver of
    // another operand's face lies in the plane just past an edge.
    const double r = std::sqrt(0.5);
    const auto block = modeling::block_at_with(geometry::dim3::Frame::from_xy({0, 0, 0}, {r, r, 0}, {-r, r, 0}), 1.0,
                                               1.0, 1.0);
    ASSERT_TRUE(block.has_value());
    const SolidRayCaster caster = caster_of(block->model, all_faces(block->model));
    struct Row {
        const char* name;
        double beside;
        bool clear;
    };
    const std::vector<Row> rows = {
        {"a quarter off the edge", 0.25, true},
        {"ten tolerances off the edge", 1e-8, true},
        {"half a tolerance off the edge", 5e-10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Off the middle of the edge from (0, 0) to (r, r), away from the diamond.
        const Point3 point = Point3{0.5 * r, 0.5 * r, 1.0} + Vector3{r, -r, 0.0} * row.beside;
        EXPECT_EQ(caster.is_clear_of(point), row.clear);
        EXPECT_LE(caster.distance_bound(point), row.beside);
        if (row.clear) {
            EXPECT_GT(caster.distance_bound(point), 0.9 * row.beside);
        }
    }
}

TEST(SolidRayCaster, APointOnACylinderPastItsRimIsAsFarAsFromItsTrim) {
    // A cylinder of radius 1 turned 0.1 rad about x: its wall's box holds
    // points of its support cylinder just past the lower rim, where the
    // rim of a copy turned by a tenth of a microradian lies. Past the rim
    // along a ruling a point is as far from the wall as from the end disc.
    const double tilt = 0.1;
    const Vector3 y{0.0, std::cos(tilt), std::sin(tilt)};
    const auto cylinder = modeling::cylinder_at_with(geometry::dim3::Frame::from_xy({0, 0, 0}, {1, 0, 0}, y), 1.0, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    const SolidRayCaster caster = caster_of(cylinder->model, all_faces(cylinder->model));
    const Vector3 axis = cross(Vector3{1, 0, 0}, y);
    struct Row {
        const char* name;
        double beside;
        bool clear;
    };
    const std::vector<Row> rows = {
        {"half the probes' clearance past the rim", 5e-8, true},
        {"ten tolerances past the rim", 1e-8, true},
        {"half a tolerance past the rim", 5e-10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 point = Point3{0, 0, 0} + y - axis * row.beside;
        EXPECT_EQ(caster.is_clear_of(point), row.clear);
        EXPECT_LE(caster.distance_bound(point), row.beside);
        if (row.clear) {
            EXPECT_GT(caster.distance_bound(point), 0.6 * row.beside);
        }
    }
}

TEST(SolidRayCaster, APointBesideASlantedRoundWallIsAsFarAsFromIt) {
    // A unit disc extruded along a slant: its wall is the circle moved along
    // the slant, whose box holds points just off it (a block's edge lifted
    // off a slot's side where the side touches the end's wall).
    auto disc = modeling::circle_with(frame_at({0, 0, 0}), 1.0);
    ASSERT_TRUE(disc.has_value());
    const Vector3 slant{0.3, 0.2, 1.5};
    ASSERT_TRUE(solids::add_extruded_face(disc->model, disc->key, slant).has_value());
    const auto faces = all_faces(disc->model);
    ASSERT_TRUE(std::ranges::any_of(faces, [&](FaceKey key) {
        return disc->model.faces().get(key)->surface.is<geometry::dim3::RuledSurface>();
    }));
    const SolidRayCaster caster = caster_of(disc->model, faces);
    // Halfway up the ruling from (cos a, sin a, 0), off the wall along its
    // normal there: the solid is convex, so that point of the ruling is the
    // nearest of the wall to a point outside and, this near, to one inside.
    const double a = 2.0;
    const Point3 foot = Point3{std::cos(a), std::sin(a), 0.0} + slant * 0.5;
    const Vector3 normal = cross(Vector3{-std::sin(a), std::cos(a), 0.0}, slant).normalized();
    struct Row {
        const char* name;
        double off;
        bool clear;
    };
    const std::vector<Row> rows = {
        {"a quarter outside", 0.25, true},
        {"ten tolerances outside", 1e-8, true},
        {"ten tolerances inside", -1e-8, true},
        {"half a tolerance outside", 5e-10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 point = foot + normal * row.off;
        EXPECT_EQ(caster.is_clear_of(point), row.clear);
        EXPECT_LE(caster.distance_bound(point), std::abs(row.off));
        // The bound gives up at most the cosine of the slant's angle from z.
        EXPECT_GT(caster.distance_bound(point), slant.z / slant.length() * std::abs(row.off) * (1.0 - 1e-6));
    }
}

TEST(SolidRayCaster, APointOffARevolvedCircleIsAsFarAsFromItsTorus) {
    // The unit disc about (4, 0, 0) in the plane y = 0 turned a quarter
    // turn about z: a quarter of the torus (4, 1) whose wall is a surface of
    // revolution. Along the outer line (5, y, 0) of a tube continuing it past
    // its end disc, within the wall's box, a point lies sqrt(25 + y^2) - 5
    // off the wall and farther off the end disc; on the outer equator at
    // 45 degrees, a point e inside lies e off the wall.
    auto disc = modeling::circle_with(geometry::dim3::Frame::from_xy({4, 0, 0}, {1, 0, 0}, {0, 0, 1}), 1.0);
    ASSERT_TRUE(disc.has_value());
    const auto turned = revolve::add_revolved_face(disc->model, disc->key, {Point3{0, 0, 0}, Vector3{0, 0, 1}},
                                                   std::numbers::pi / 2);
    ASSERT_TRUE(turned.has_value());
    const auto faces = all_faces(disc->model);
    ASSERT_TRUE(std::ranges::any_of(faces, [&](FaceKey key) {
        return disc->model.faces().get(key)->surface.is<geometry::dim3::SurfaceOfRevolution>();
    }));
    const SolidRayCaster caster = caster_of(disc->model, faces);
    const auto beside_the_end = [](double y) { return Point3{5, y, 0}; };
    const auto in_the_bend = [](double e) {
        const double rho = 5.0 - e;
        return Point3{rho * std::sqrt(0.5), rho * std::sqrt(0.5), 0};
    };
    struct Row {
        const char* name;
        Point3 point;
        double off;
        bool clear;
    };
    const std::vector<Row> rows = {
        {"a tenth along beside the end", beside_the_end(0.1), 0.01 / (std::sqrt(25.01) + 5.0), true},
        {"a thousandth along beside the end", beside_the_end(1e-3), 1e-6 / (std::sqrt(25.000001) + 5.0), true},
        {"1e-5 along beside the end", beside_the_end(1e-5), 1e-10 / (std::sqrt(25.0 + 1e-10) + 5.0), false},
        {"ten tolerances inside the bend", in_the_bend(1e-8), 1e-8, true},
        // The profile lies in the axis's plane: the wall is the torus to
        // rounding, with no tolerance taken off the bound.
        {"two and a half tolerances inside the bend", in_the_bend(2.5e-9), 2.5e-9, true},
        {"half a tolerance inside the bend", in_the_bend(5e-10), 5e-10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(caster.is_clear_of(row.point), row.clear);
        // Within the rounding of the torus's points, a few units in the
        // last place of 5 mm.
        EXPECT_LE(caster.distance_bound(row.point), row.off + 1e-14);
        if (row.clear) {
            EXPECT_GT(caster.distance_bound(row.point), 0.999 * row.off);
        }
    }
}

TEST(SolidRayCaster, APointOnAFaceIsOnItWithTheSignOfTheNormals) {
    const auto block = unit_block();
    const SolidRayCaster caster = caster_of(block.model, all_faces(block.model));
    struct Row {
        const char* name;
        Vector3 normal;
        FragmentClass expected;
    };
    const std::vector<Row> rows = {
        {"same way", {0, 0.6, 0.8}, FragmentClass::OnSame},
        {"opposite", {0, 0, -1}, FragmentClass::OnOpposite},
        {"perpendicular", {1, 0, 0}, FragmentClass::OnOpposite},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(caster.classify({0.25, 0.5, 1.0}, row.normal, FaceKey{}), row.expected);
    }
    EXPECT_EQ(caster.directions_cast(), 0u);
}

TEST(SolidRayCaster, GivesTheNormalOfTheSmoothBoundaryAtAPoint) {
    const auto block = unit_block();
    const auto cylinder = modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    struct Row {
        const char* name;
        const model::Model* model;
        Point3 point;
        std::optional<Vector3> expected;
    };
    const std::vector<Row> rows = {
        {"inside a face", &block.model, {0.25, 0.5, 1.0}, Vector3{0, 0, 1}},
        {"on a face's edge where it meets another face square", &block.model, {1.0, 0.5, 1.0}, std::nullopt},
        {"at a corner", &block.model, {1.0, 1.0, 1.0}, std::nullopt},
        {"a millimetre off a face", &block.model, {0.25, 0.5, 1.001}, std::nullopt},
        {"inside the solid", &block.model, {0.25, 0.5, 0.5}, std::nullopt},
        {"on a wall's seam, where the wall meets itself smoothly", &cylinder->model, {1.0, 0.0, 1.0}, Vector3{1, 0, 0}},
        {"on the wall away from its seam", &cylinder->model, {0.0, -1.0, 0.5}, Vector3{0, -1, 0}},
        {"on a rim", &cylinder->model, {0.0, 1.0, 2.0}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SolidRayCaster caster = caster_of(*row.model, all_faces(*row.model));
        const auto normal = caster.smooth_normal_at(row.point, 1e-3);
        ASSERT_EQ(normal.has_value(), row.expected.has_value());
        if (row.expected) {
            EXPECT_NEAR(normal->x, row.expected->x, 1e-12);
            EXPECT_NEAR(normal->y, row.expected->y, 1e-12);
            EXPECT_NEAR(normal->z, row.expected->z, 1e-12);
        }
    }
}

TEST(SolidRayCaster, AbandonsDirectionsThatCannotBeTrusted) {
    // Direction 0 of 16 is (r, 0, 0.9375) with r = sqrt(1 - 0.9375^2).
    const Vector3 d0 = ray_direction(0, 16);
    ASSERT_DOUBLE_EQ(d0.y, 0.0);
    const auto block = unit_block();
    const auto tall = *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 3.0);
    model::Model pair = unit_block().model;
    fixtures::copy_solid_into(pair, *modeling::block_at_with(frame_at({2, 0, 0}), 1.0, 1.0, 1.0));
    // A unit block turned 1e-8 rad about x: its side y' = 1 leans from the
    // plane y = 1 by 1e-8 mm per mm of height.
    const double c = std::cos(1e-8);
    const double s = std::sin(1e-8);
    const auto leaning = *modeling::block_at_with(geometry::dim3::Frame{{0, 0, 0}, {1, 0, 0}, {0, c, s}, {0, -s, c}},
                                                  1.0, 1.0, 1.0);

    struct Row {
        const char* name;
        const model::Model* model;
        std::function<std::vector<FaceKey>()> faces;
        Point3 probe;
        FragmentClass expected;
    };
    const std::vector<Row> rows = {
        // The ray leaves through the edge where the top meets the side x = 1.
        {"through a trim boundary", &block.model, [&] { return all_faces(block.model); },
         Point3{1.0 - 0.5 * d0.x, 0.5, 1.0 - 0.5 * d0.z}, FragmentClass::Inside},
        // Between two blocks, the ray runs in the plane of their sides y = 0.
        {"in a face's plane", &pair, [&] { return all_faces(pair); }, Point3{1.5, 0.0, 0.3}, FragmentClass::Outside},
        // Outside the cylinder, the ray touches it along the line y = 1.
        {"grazing a cylinder", &tall.model, [&] { return all_faces(tall.model); }, Point3{-0.5, 1.0 - 1e-12, 0.5},
         FragmentClass::Outside},
        // Three tolerances inside the side y' = 1 at z = 0.2, the ray in the
        // plane y = const meets that side at z = 0.5 within the angular
        // tolerance of it: a crossing, not a miss.
        {"crossing a face within the angular tolerance", &leaning.model, [&] { return all_faces(leaning.model); },
         Point3{0.5, 1.0 - 5e-9, 0.2}, FragmentClass::Inside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SolidRayCaster caster = caster_of(*row.model, row.faces());
        const auto verdict = caster.classify(row.probe, {0, 0, 1}, FaceKey{});
        ASSERT_TRUE(verdict.has_value()) << verdict.error().display();
        EXPECT_EQ(*verdict, row.expected);
        // Direction 0 is abandoned; directions 1 and 2 agree.
        EXPECT_EQ(caster.directions_cast(), 3u);
    }
}

TEST(SolidRayCaster, AbandonsDirectionsThatCrossTwoFacesAtOnePoint) {
    // The top given twice stands for two faces that overlap: a ray out
    // through it would count two crossings and find the centre outside.
    const auto block = unit_block();
    auto faces = all_faces(block.model);
    faces.push_back(face_facing(block.model, {0, 0, 1}));
    const SolidRayCaster caster = caster_of(block.model, faces);
    const auto verdict = caster.classify({0.5, 0.5, 0.5}, {0, 0, 1}, FaceKey{});
    ASSERT_TRUE(verdict.has_value()) << verdict.error().display();
    EXPECT_EQ(*verdict, FragmentClass::Inside);
    EXPECT_GT(caster.directions_cast(), 2u);
}

TEST(SolidRayCaster, DirectionsThatDisagreeOrRunOutAreAmbiguous) {
    const auto block = unit_block();
    const FaceKey fragment{42, 1};
    const std::string cell = "Face(" + fragment.debug() + ")";

    // The top and the side x = 1 only: direction 0 leaves through the top,
    // direction 1 through the missing side x = 0.
    const SolidRayCaster open = caster_of(block.model,
                                          {face_facing(block.model, {0, 0, 1}), face_facing(block.model, {1, 0, 0})});
    const auto split = open.classify({0.1, 0.5, 0.2}, {0, 0, 1}, fragment);
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error().display(),
              "classification of " + cell + " at [0.1, 0.5, 0.2] is ambiguous after 16 directions");
    EXPECT_EQ(open.directions_cast(), 2u);

    // On an edge of the block every ray starts on a trim boundary.
    const SolidRayCaster whole = caster_of(block.model, all_faces(block.model));
    const auto edge = whole.classify({0.5, 0.0, 0.0}, {0, 0, 1}, fragment);
    ASSERT_FALSE(edge.has_value());
    EXPECT_EQ(edge.error().display(),
              "classification of " + cell + " at [0.5, 0.0, 0.0] is ambiguous after 16 directions");
    EXPECT_EQ(whole.directions_cast(), 16u);
}

TEST(SolidRayCaster, RefusesFacesItCannotCastAt) {
    auto block = unit_block();
    const FaceKey top = face_facing(block.model, {0, 0, 1});
    block.model.edit_faces().get(top)->pcurves = {};
    const auto missing = SolidRayCaster::build(block.model, all_faces(block.model), fixtures::unit_budgets(), 16);
    ASSERT_FALSE(missing.has_value());
    const auto* trim = missing.error().get_if<BooleanError::MissingTrimCurve>();
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->face, top);
    EXPECT_EQ(missing.error().display(), "face " + top.debug() + " has no trim curve for edge " + trim->edge.debug());

    // A face on a torus needs a prepared surface over its parameter box,
    // which the pcurves of its loops give: here the side of a cylinder laid
    // on a torus, its pcurves gone.
    auto cylinder = *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0);
    FaceKey side;
    for (const auto& [key, face] : cylinder.model.faces()) {
        if (face.surface.is<geometry::dim3::Cylinder>()) side = key;
    }
    auto* record = cylinder.model.edit_faces().get(side);
    record->surface = geometry::dim3::Torus{frame_at({0, 0, 0}), 2.0, 0.5};
    record->pcurves = {};
    const auto unboxed = SolidRayCaster::build(cylinder.model, all_faces(cylinder.model), fixtures::unit_budgets(), 16);
    ASSERT_FALSE(unboxed.has_value());
    EXPECT_EQ(unboxed.error().display(), "no certified classifier is available for Face(" + side.debug() + ")");
}

}  // namespace
}  // namespace vorel::builders::boolean
