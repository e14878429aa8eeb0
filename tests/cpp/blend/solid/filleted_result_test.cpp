/*
 * Builds two filleted solids, a block and a cylinder, and puts them through meshing, a STEP text
 * round trip, orientation checks and a parameter-plane layout. Three of the tests loop over one
 * scene table, which pairs a builder function with the exact volume of its result; the layout test
 * calls the cylinder builder directly. A fresh model is built for each scene, so the test that
 * inserts a second solid cannot disturb another. The mesh check matches triangle borders to edge
 * polylines through the two distance helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blend/fillet.h"
#include "blend/solid/solid_fixtures.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/torus.h"
#include "measure/shell_orientation.h"
#include "measure/solid_properties.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "model/views/unwrapped_face_domain.h"
#include "tessellate/face.h"
#include "tessellate/keyed.h"

// The filleted solids through what a caller does with them next: mesh
// them, write and read them as STEP text, lay out and measure their faces.
namespace vorel::builders::blend::solid {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using target::BlendSelection;
using target::BlendTarget;

constexpr double pi = std::numbers::pi;

model::views::Solid solid_view(const Model& model) {
    const auto key = (*model.solids().begin()).first;
    return {model, key, model.solids().get(key)->outer_shell};
}

// A failed measurement is recorded and returned as NaN, which compares false with any bound, so
// the caller's EXPECT_NEAR fails too. ASSERT cannot be used here: it returns without a value.
double volume_of(const Model& model) {
    const auto measured = measure::solid_volume_properties(model, solid_view(model));
    EXPECT_TRUE(measured.has_value());
    return measured ? measured->amount : std::nan("");
}

// The exact volume adds a core of 1.6 cubed and six slabs of 1.6 by 1.6 by 0.2, 4.096 + 3.072 =
// 7.168 = 896/125, to twelve quarter cylinders 1.6 long (0.192 pi) and eight ball octants of
// radius 0.2, which together make 76 pi/375.
Model filleted_block() {
    Model model = block(2, 2, 2);
    BlendTarget target;
    for (const auto& [key, edge] : model.edges()) target.push_back(BlendSelection{key});
    const auto done = fillet::operations::fillet(model, target, 0.2);
    EXPECT_TRUE(done.has_value()) << done.error().display();
    return model;
}

// The exact volume is 144 pi below height 9, 9 pi for the core of radius 3 above it, and a quarter
// disc swept round that core: 2 pi (3 pi/4 + 1/3). The sum is 461 pi/3 + 3 pi^2/2.
Model filleted_cylinder() {
    Model model = cylinder(4, 10);
    const auto done = fillet::operations::fillet(model, {BlendSelection{circle_at(model, 10.0)}}, 1.0);
    EXPECT_TRUE(done.has_value()) << done.error().display();
    return model;
}

struct Scene {
    const char* name;
    Model (*make)();
    double volume;
};

const std::vector<Scene> scenes{
    {"a 2 mm block with all edges filleted by 0.2", filleted_block, 896.0 / 125 + 76 * pi / 375},
    {"a cylinder's top edge filleted by 1", filleted_cylinder, 461 * pi / 3 + 3 * pi* pi / 2},
};

// The foot of the perpendicular is clamped to the segment: for p = (3, 1, 0) and a segment from
// the origin to (2, 0, 0), t = 6/4 becomes 1 and the distance is taken to b. A segment of zero
// length counts as the point a.
double distance_to_segment(const Point3& p, const Point3& a, const Point3& b) {
    const Vector3 ab = b - a;
    const double length2 = ab.length_squared();
    const double t = length2 > 0.0 ? std::clamp(geometry::dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return geometry::distance(p, a + t * ab);
}

double distance_to_polyline(const Point3& p, std::span<const Point3> polyline) {
    double best = std::numeric_limits<double>::infinity();
    // Writing i + 1 < size keeps an empty polyline from wrapping round below zero. It then yields
    // infinity, which is within no tolerance; a single point has no segment and is handled after
    // the loop.
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
        best = std::min(best, distance_to_segment(p, polyline[i], polyline[i + 1]));
    if (polyline.size() == 1) best = geometry::distance(p, polyline[0]);
    return best;
}

// Every border of a face's mesh (a mesh edge of one triangle of the face)
// lies along an edge of the solid, and every edge of the solid has borders
// of both its faces along it.
void expect_meshes_close(const Model& model, const tessellate::Tessellation& mesh) {
    double diagonal = 0.0;
    {
        // The box grows from the first position, so the mesh must hold at least one.
        Point3 lo = mesh.positions.front();
        Point3 hi = lo;
        for (const Point3& p : mesh.positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        diagonal = geometry::distance(lo, hi);
    }
    // Relative to the size of the solid: the 2 mm block has a diagonal of about 3.46, which allows
    // about 0.0035.
    const double tolerance = 1e-3 * diagonal;
    std::set<std::pair<FaceKey, EdgeKey>> bordered;
    for (const auto& face : mesh.faces) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        for (std::uint64_t i = face.start; i < face.start + face.count; i += 3) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = mesh.indices[i + k];
                const std::uint32_t b = mesh.indices[i + (k + 1) % 3];
                // Neighbouring triangles may run along a shared edge in opposite directions, so
                // the smaller index goes first to make both land on one entry. A count of 1 then
                // marks a border.
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        }
        for (const auto& [pair, count] : uses) {
            if (count != 1) continue;
            bool along = false;
            // The search does not stop at the first match: near a corner a short border can lie
            // within tolerance of several edges, and each of them is recorded. Both end points
            // must be near the same polyline.
            for (const auto& edge : mesh.edges) {
                const std::span<const Point3> polyline(mesh.edge_points.data() + edge.start, edge.count);
                if (distance_to_polyline(mesh.positions[pair.first], polyline) <= tolerance &&
                    distance_to_polyline(mesh.positions[pair.second], polyline) <= tolerance) {
                    bordered.insert({face.key, edge.key});
                    along = true;
                }
            }
            EXPECT_TRUE(along) << "a border of face " << face.key.debug() << " lies along no edge";
        }
    }
    for (const auto& [key, edge] : model.edges()) {
        for (const auto& face : model::views::EdgeCore(model, key, edge.dart).faces()) {
            EXPECT_TRUE(bordered.contains({face.key(), key}))
                << "edge " << key.debug() << " has no border of face " << face.key().debug();
        }
    }
}

TEST(FilletedResult, MeshesCloseTheSolid) {
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const Model model = scene.make();
        const auto mesh = tessellate::tessellate_with(solid_view(model), tessellate::TessellationSettings{64, 32, 64});
        ASSERT_TRUE(mesh.has_value()) << "face " << mesh.error().face.debug() << " failed";
        EXPECT_EQ(mesh->faces.size(), model.faces().size());
        expect_meshes_close(model, *mesh);
    }
}

TEST(FilletedResult, StepTextReadsBackToTheSameVolume) {
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const Model model = scene.make();
        const auto exchange = exchange::step::map_to_exchange(model, (*model.solids().begin()).first, {});
        ASSERT_TRUE(exchange.has_value());
        const auto text = exchange::step::part21::exchange_to_string(*exchange);
        ASSERT_TRUE(text.has_value());
        const auto read = exchange::step::step_from_string(*text, true);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->solids.size(), 1U);
        const auto& shape = read->solids[0];
        const auto measured = measure::solid_volume_properties(
            shape.model, model::views::Solid(shape.model, shape.key, shape.model.solids().get(shape.key)->outer_shell));
        ASSERT_TRUE(measured.has_value());
        // The bound is looser after the round trip (1e-6 relative) than for the model that was
        // written (1e-9).
        EXPECT_NEAR(measured->amount, scene.volume, 1e-6 * scene.volume);
        EXPECT_NEAR(volume_of(model), scene.volume, 1e-9 * scene.volume);
    }
}

// The orientation check that blends run reads the sign of the volume from
// low orders of the rule: over the blend faces (sphere corners and torus
// bands bounded by fitted pcurves) it passes the result and still refuses
// the same shell taken as a void, as the full rule does.
TEST(FilletedResult, OrientationCheckRefusesTheShellAsAVoid) {
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        Model model = scene.make();
        const auto solid = (*model.solids().begin()).first;
        EXPECT_TRUE(measure::validate_new_manifold_solid_orientation(model, solid).has_value());
        // The dart is copied out before the insertion, so nothing below relies on a pointer into a
        // solid table that has since changed.
        const topology::Dart shell = model.solids().get(solid)->outer_shell;
        const auto inside_out = model.edit_solids().insert(
            topology::SolidAttr{{}, shell, std::vector<topology::Dart>{shell}});
        const auto refused = measure::validate_new_manifold_solid_orientation(model, inside_out);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().kind, model::SolidValidationError::Kind::InconsistentOrientation);
        EXPECT_EQ(refused.error().dart, shell);
        // Comparing the whole results makes the quick check agree with the full one on kind and
        // dart alike.
        EXPECT_EQ(refused, measure::validate_manifold_solid_orientation(model, inside_out));
    }
}

// The torus band of the filleted cylinder lays out as one loop holding
// both rails across one period of u, and its parameter area is the
// period times the quarter turn of the section: pi^2.
TEST(FilletedResult, TheCylinderBandLaysOutOverOnePeriod) {
    const Model model = filleted_cylinder();
    std::optional<FaceKey> band;
    for (const auto& [key, face] : model.faces()) {
        if (face.surface.is<geometry::dim3::Torus>()) band = key;
    }
    ASSERT_TRUE(band.has_value());
    const auto face = model.face_unchecked(*band);
    const auto domain = model::views::UnwrappedFaceDomain::of_face(face);
    ASSERT_TRUE(domain.has_value());
    ASSERT_FALSE(domain->loops.empty());
    std::size_t rails = 0;
    // Starting from an inverted infinite range lets the first sample set both ends; with no
    // samples the width would be minus infinity and the check would fail.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const auto& curve : domain->loops[0].curves) {
        if (curve.curve.curve.is<geometry::dim3::Circle>()) ++rails;
        for (const double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            lo = std::min(lo, curve.chart_point(s).x);
            hi = std::max(hi, curve.chart_point(s).x);
        }
    }
    EXPECT_EQ(rails, 2U);
    EXPECT_NEAR(hi - lo, 2 * pi, 1e-9);
    const auto area = face.boundary_signed_area();
    ASSERT_TRUE(area.has_value());
    // The sign depends on which way the boundary runs, so the size alone is compared.
    EXPECT_NEAR(std::abs(*area), pi * pi, 1e-9);
}

}  // namespace
}  // namespace vorel::builders::blend::solid
