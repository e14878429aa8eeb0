#include "measure/integrate/face_integrals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/torus.h"
#include "measure/measure_fixtures.h"
#include "model/model_fixtures.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/check.h"
#include "topology/gmap_fixtures.h"

namespace vorel::measure::integrate {
namespace {

using fixtures::box;
using geometry::Point3;
using model::views::Face;
using topology::Dart;
using topology::fixtures::expect_valid_with_cells;

constexpr double pi = std::numbers::pi;

// The faces of `keys` as views, reversed or not.
std::vector<Face> views_of(const model::Model& model, const std::vector<topology::FaceKey>& keys,
                           bool reversed = false) {
    std::vector<Face> faces;
    for (const auto& key : keys) faces.emplace_back(model, key, reversed);
    return faces;
}

void expect_properties(const MeasuredProperties& properties, double amount, const Point3& centroid,
                       const std::array<double, 9>& inertia, double tolerance) {
    EXPECT_NEAR(properties.amount, amount, tolerance * amount);
    EXPECT_NEAR(properties.centroid.x, centroid.x, tolerance);
    EXPECT_NEAR(properties.centroid.y, centroid.y, tolerance);
    EXPECT_NEAR(properties.centroid.z, centroid.z, tolerance);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(properties.inertia[i], inertia[i], tolerance) << i;
}

TEST(SignedVolume, UnitCubeFacesAndSubsets) {
    const auto cube = box(0.0, 1.0);
    const auto& keys = cube.shell.faces;
    const auto without = [&](std::size_t f) {
        auto subset = keys;
        subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(f));
        return subset;
    };
    struct Row {
        const char* name;
        std::vector<Face> faces;
        double volume;
    };
    const std::vector<Row> rows{
        {"six outward faces", views_of(cube.model, keys), 1.0},
        {"six faces reversed", views_of(cube.model, keys, true), -1.0},
        // Only the flux of (x - c_x, 0, 0) counts, with c_x = 0.5.
        {"all but x = 1", views_of(cube.model, without(1)), 0.5},
        {"all but the top", views_of(cube.model, without(5)), 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto volume = signed_volume_of(row.faces);
        ASSERT_TRUE(volume.has_value()) << volume.error().display();
        EXPECT_NEAR(*volume, row.volume, 1e-14);
    }
    EXPECT_EQ(signed_volume_of({}).error(), MeasureError{MeasureError::DegenerateMeasure{}});
    expect_valid_with_cells(cube.model.topology(), {8, 12, 6, 1});
}

TEST(SignedVolume, BoxFarFromTheOriginAndAShellWalk) {
    const auto far = box(1e6, 1e6 + 2.0);
    const auto volume = signed_shell_volume(far.model, far.shell.seeds[3]);
    ASSERT_TRUE(volume.has_value());
    EXPECT_NEAR(*volume, 8.0, 1e-6);
    // One inward face breaks the balance of the fluxes.
    const auto flipped = box(0.0, 1.0, {0});
    EXPECT_NEAR(*signed_shell_volume(flipped.model, flipped.shell.seeds[0]), 0.0, 1e-14);
    expect_valid_with_cells(flipped.model.topology(), {8, 12, 6, 1});
}

TEST(SignedVolume, NonFiniteSumIsAnError) {
    // The box's diagonal still fits a float, its volume does not.
    const auto huge = box(0.0, 1e150);
    EXPECT_EQ(signed_shell_volume(huge.model, huge.shell.seeds[0]).error(),
              MeasureError{MeasureError::NonFiniteResult{}});
    expect_valid_with_cells(huge.model.topology(), {8, 12, 6, 1});
}

TEST(SignedVolume, SphereShellFollowsTheDartItIsReachedBy) {
    const auto sphere = fixtures::sphere_face({1, 2, 3}, 2.0);
    const double volume = 4.0 / 3.0 * pi * 8.0;
    // The fixed rule over the half turn in v is good to some 1e-8.
    const auto outward = signed_shell_volume(sphere.model, Dart{0});
    ASSERT_TRUE(outward.has_value());
    EXPECT_NEAR(*outward, volume, 1e-7 * volume);
    // Reached through the other dart the face without loops is read
    // reversed, and its rectangle runs clockwise.
    const auto faces = shell_faces(sphere.model, Dart{1});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[0].is_reversed());
    EXPECT_NEAR(*signed_volume_of(faces), -volume, 1e-7 * volume);
    expect_valid_with_cells(sphere.model.topology(), {2, 1, 1, 1});
}

TEST(SignedVolume, CylinderWithItsSeamAndCaps) {
    const auto cylinder = fixtures::cylinder_solid(2.0, 3.0);
    const double volume = pi * 4.0 * 3.0;
    for (Dart start : {Dart{0}, Dart{9}}) {
        SCOPED_TRACE(start.debug());
        const auto measured = signed_shell_volume(cylinder.model, start);
        ASSERT_TRUE(measured.has_value()) << measured.error().display();
        EXPECT_NEAR(*measured, volume, 1e-13 * volume);
    }
    const auto area = sheet_faces_surface_properties(views_of(cylinder.model, cylinder.faces));
    ASSERT_TRUE(area.has_value()) << area.error().display();
    EXPECT_NEAR(area->amount, 2.0 * pi * 2.0 * 3.0 + 2.0 * pi * 4.0, 1e-9);
    EXPECT_NEAR(area->centroid.x, 0.0, 1e-9);
    EXPECT_NEAR(area->centroid.y, 0.0, 1e-9);
    EXPECT_NEAR(area->centroid.z, 1.5, 1e-9);
    expect_valid_with_cells(cylinder.model.topology(), {2, 3, 3, 1});
}

TEST(ShellFaces, FacesWithLoopsAreReadInStoredOrientation) {
    const auto cube = box(0.0, 1.0);
    const model::Model& model = cube.model;
    for (Dart start : {cube.shell.seeds[0], model.topology().alpha(topology::Dim::Zero, cube.shell.seeds[2])}) {
        SCOPED_TRACE(start.debug());
        const auto faces = shell_faces(model, start);
        ASSERT_EQ(faces.size(), 6u);
        for (const auto& face : faces) EXPECT_FALSE(face.is_reversed());
        EXPECT_NEAR(*signed_volume_of(faces), 1.0, 1e-14);
    }
    model::Model bare = model.clone();
    (void)bare.edit_sheets().remove(cube.shell.sheet);
    EXPECT_THROW((void)shell_faces(bare, Dart{0}), support::InternalFailure);
}

TEST(SurfaceProperties, UnitSquareFaceEitherWay) {
    auto square = fixtures::Box{};
    const auto shell = fixtures::add_shell(square.model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                           {{0, 1, 2, 3}, {3, 2, 1, 0}});
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const auto properties = sheet_faces_surface_properties(views_of(square.model, {shell.faces[0]}, reversed));
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        expect_properties(*properties, 1.0, {0.5, 0.5, 0.0}, {1.0 / 12.0, 0, 0, 0, 1.0 / 12.0, 0, 0, 0, 1.0 / 6.0},
                          1e-14);
    }
    expect_valid_with_cells(square.model.topology(), {4, 4, 2, 1});
}

TEST(SurfaceProperties, WholeSphereFaceEitherWay) {
    const auto sphere = fixtures::sphere_face({1, -2, 3}, 2.0);
    // A thin shell: 2/3 A r^2 about every axis.
    const double area = 16.0 * pi;
    const double moment = 2.0 / 3.0 * area * 4.0;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const auto properties = sheet_faces_surface_properties(std::vector{Face(sphere.model, sphere.face, reversed)});
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        expect_properties(*properties, area, {1, -2, 3}, {moment, 0, 0, 0, moment, 0, 0, 0, moment}, 1e-8);
    }
}

// A torus (major 3, minor 1) about the z axis.
const geometry::dim3::Torus unit_tube_torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};

// The meridian circle of `unit_tube_torus` at angle u about its axis, its
// parameter the torus's v less `v_start`.
geometry::dim3::Circle meridian(double u, double v_start) {
    const geometry::Vector3 radial{std::cos(u), std::sin(u), 0.0};
    const geometry::Vector3 up{0.0, 0.0, 1.0};
    const geometry::Vector3 x = std::cos(v_start) * radial + std::sin(v_start) * up;
    const geometry::Vector3 normal{std::sin(u), -std::cos(u), 0.0};
    return {geometry::dim3::Plane::create(Point3{0, 0, 0} + 3.0 * radial, x, normal), 1.0};
}

// The straight NURBS pcurve from a to b over [0, 1], as fitted section
// pcurves are stored: evaluated clamped to that domain.
geometry::dim2::TrimmedCurve2 nurbs_chart_segment(geometry::Point2 a, geometry::Point2 b) {
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian({a, b}, std::vector<double>{1.0, 1.0});
    auto knots = geometry::dim3::nurbs::KnotVector::create({0.0, 0.0, 1.0, 1.0});
    auto nurbs = geometry::dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knots).value());
    VOREL_CHECK(nurbs.has_value(), "a straight NURBS pcurve is made");
    return {*nurbs, {{0.0}, {1.0}}};
}

// The band of `unit_tube_torus` between the meridians at u = left and
// u = right, each one closed edge wrapping v with a NURBS pcurve: the right
// one (dart 0) up from v = start, the left one (dart 2) down to v = start +
// lag. The loops so start where the tube's seam crosses them, and a lag
// within a rounding unit of the chart puts both starts on one seam.
model::Model meridian_band(double left, double right, double start, double lag, topology::FaceKey& face) {
    model::Model model = model::fixtures::model_of(model::views::fixtures::cylinder_band_map());
    (void)model.edit_vertices().insert({Dart{0}, unit_tube_torus.point_at(right, start), {}});
    (void)model.edit_vertices().insert({Dart{2}, unit_tube_torus.point_at(left, start + lag), {}});
    (void)model.edit_edges().insert({Dart{0}, meridian(right, start), {}});
    (void)model.edit_edges().insert({Dart{3}, meridian(left, start + lag), {}});
    const double turn = 2.0 * pi;
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, nurbs_chart_segment({right, start}, {right, start + turn}));
    pcurves.emplace(Dart{2}, nurbs_chart_segment({left, start + lag + turn}, {left, start + lag}));
    face = model.edit_faces().insert(
        topology::FaceAttr::with_loops(unit_tube_torus,
                                       {topology::LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::V),
                                        topology::LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::V)},
                                       std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{4}, topology::embedding::EntityOwner::face(face));
    return model;
}

TEST(SurfaceProperties, TorusBandBetweenMeridiansWhereverTheSeamCrossesIt) {
    // The band between meridians u = left and u = right is (right - left)
    // times the tube's whole meridian area 2 pi R r, wherever its loops
    // start. Loops whose starts lie a few 1e-9 rad apart along the tube read
    // as starting on one seam; neither may run its pcurve past its domain.
    const double left = 0.5;
    const double right = 2.0;
    const double exact = (right - left) * 2.0 * pi * 3.0 * 1.0;
    struct Row {
        const char* name;
        double start;
        double lag;
    };
    const std::vector<Row> rows{
        {"on the seam", 0.0, 0.0},
        {"starts 4e-9 apart at v = 0", 0.0, 4e-9},
        {"starts 4e-9 apart at v = 1", 1.0, 4e-9},
        {"starts 4e-9 apart the other way at v = 1", 1.0, -4e-9},
        {"starts 6e-9 apart at v = 3", 3.0, 6e-9},
        {"starts 2e-9 apart at v = 5.5", 5.5, 2e-9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        topology::FaceKey key;
        const model::Model model = meridian_band(left, right, row.start, row.lag, key);
        for (bool reversed : {false, true}) {
            const auto properties = sheet_faces_surface_properties(std::vector{Face(model, key, reversed)});
            ASSERT_TRUE(properties.has_value()) << properties.error().display();
            EXPECT_NEAR(properties->amount, exact, 1e-13 * exact) << "reversed " << reversed;
        }
        expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
    }
}

TEST(SurfaceProperties, TwoFacesSumWithAnAreaWeightedCentroid) {
    // A unit square and a 2 x 1 rectangle folded up along their shared edge.
    model::Model model;
    const auto shell = fixtures::add_shell(model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 2}, {1, 1, 2}},
                                           {{0, 1, 2, 3}, {1, 4, 5, 2}});
    const auto properties = sheet_faces_surface_properties(views_of(model, shell.faces));
    ASSERT_TRUE(properties.has_value());
    EXPECT_NEAR(properties->amount, 3.0, 1e-14);
    // (1 (0.5, 0.5, 0) + 2 (1, 0.5, 1)) / 3.
    EXPECT_NEAR(properties->centroid.x, 2.5 / 3.0, 1e-14);
    EXPECT_NEAR(properties->centroid.y, 0.5, 1e-14);
    EXPECT_NEAR(properties->centroid.z, 2.0 / 3.0, 1e-14);
    EXPECT_EQ(sheet_faces_surface_properties({}).error(), MeasureError{MeasureError::DegenerateMeasure{}});
    expect_valid_with_cells(model.topology(), {6, 7, 2, 1});
}

TEST(FaceDomains, FacesThatCannotBeMeasured) {
    // A plane face without loops has no bounded rectangle, nor has a
    // cylinder along its axis.
    const auto plane = fixtures::closed_face(geometry::dim3::Plane{geometry::dim3::Frame::xyz()});
    EXPECT_EQ(face_domains(std::vector{Face(plane.model, plane.face, false)}).error(),
              MeasureError{MeasureError::UnboundedFace{plane.face}});
    const auto cylinder = fixtures::closed_face(geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0});
    EXPECT_EQ(sheet_faces_surface_properties(std::vector{Face(cylinder.model, cylinder.face, false)}).error(),
              MeasureError{MeasureError::UnboundedFace{cylinder.face}});

    // A boundary edge without a pcurve, on the second face of a list.
    auto cube = box(0.0, 1.0);
    auto* record = cube.model.edit_faces().get(cube.shell.faces[2]);
    record->pcurves.erase(cube.shell.seeds[2]);
    const auto faces = views_of(cube.model, cube.shell.faces);
    const auto unwrap = model::views::UnwrappedFaceDomain::of_face(faces[2]);
    ASSERT_FALSE(unwrap.has_value());
    const auto error = signed_volume_of(faces).error();
    EXPECT_EQ(error, MeasureError(MeasureError::UnreadableFaceDomain{cube.shell.faces[2], unwrap.error()}));
    EXPECT_EQ(error.display(), "face " + cube.shell.faces[2].debug() +
                                   " has no readable parameter-space boundary: " + unwrap.error().display());
    expect_valid_with_cells(cube.model.topology(), {8, 12, 6, 1});
}

TEST(VolumeMoments, UnitCubeShellGivesTheSolidProperties) {
    const auto cube = box(-0.5, 0.5);
    const auto domains = face_domains(views_of(cube.model, cube.shell.faces));
    ASSERT_TRUE(domains.has_value());
    // A reference away from the centre exercises the parallel-axis shift.
    const Reference reference{{0.25, -0.5, 1.0}, 1.5};
    Moments sums;
    for (const auto& keyed : *domains) {
        // Each domain integrates about its own origin.
        const auto local = keyed.local(reference);
        const auto value = keyed.domain.integrate<10>([&](double, double,
                                                          const geometry::SurfaceDerivatives&
                                                              at) { return face_volume_moments(local, at); },
                                                      green::IntegrationRule::adaptive(measuring_tolerance));
        ASSERT_TRUE(value.has_value());
        sums.add(*value, reference.scale, reference.scale);
    }
    const auto properties = assemble_properties(reference, sums);
    ASSERT_TRUE(properties.has_value());
    expect_properties(*properties, 1.0, {0, 0, 0}, {1.0 / 6.0, 0, 0, 0, 1.0 / 6.0, 0, 0, 0, 1.0 / 6.0}, 1e-13);
}

}  // namespace
}  // namespace vorel::measure::integrate
