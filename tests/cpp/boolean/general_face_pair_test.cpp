#include "boolean/general_face_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "boolean/broad_phase.h"
#include "boolean/face_face_contacts.h"
#include "boolean/face_pair_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/trace_fixtures.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
namespace ssi = geometry::dim3::intersections;
using fixtures::FacePairScene;
using geometry::Point3;
using Reason = ssi::IntersectionIncompleteReason;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-9;

dim3::Frame frame_at(const Point3& origin) { return dim3::Frame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

// The plane x = x0 whose (u, v) run along y and z.
dim3::Frame across_x(const Point3& origin) { return dim3::Frame{origin, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}; }

// The plane y = y0 whose (u, v) run along z and x.
dim3::Frame across_y(const Point3& origin) { return dim3::Frame{origin, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}; }

bool is_sphere(const dim3::Surface& surface) { return surface.is<dim3::Sphere>(); }
bool is_cylinder(const dim3::Surface& surface) { return surface.is<dim3::Cylinder>(); }

// The whole sphere of `radius` about `centre`: one face without boundary.
FaceKey ball(FacePairScene& scene, const Point3& centre, double radius) {
    const auto solid = modeling::sphere_at_with(frame_at(centre), radius);
    EXPECT_TRUE(solid.has_value());
    return scene.face_of(solid->model, is_sphere);
}

// The lateral face of the cylinder of `radius` about the frame's z axis, from
// its origin up to `height`.
FaceKey tube(FacePairScene& scene, const dim3::Frame& frame, double radius, double height) {
    const auto solid = modeling::cylinder_at_with(frame, radius, height);
    EXPECT_TRUE(solid.has_value());
    return scene.face_of(solid->model, is_cylinder);
}

ssi::IncompleteReasons reasons_of(std::initializer_list<Reason> reasons) {
    ssi::IncompleteReasons set;
    for (const Reason reason : reasons) set.push(reason);
    return set;
}

using geometry::dim3::intersections::surface_surface::fixtures::bilinear_grid;

struct Run {
    std::expected<Probed, BooleanError> probed;
    PreparedGeometry prepared;
    TrimCache trims;
};

Run run(FacePairScene& scene, FaceKey a, FaceKey b, const BooleanOptions& options = {}) {
    Run result{Probed{}, {}, {}};
    result.probed = probe_general_face_pair(scene.model(), result.prepared, result.trims, a, b, options);
    return result;
}

bool is_empty(const Probed& probed) {
    return probed.contacts.empty() && probed.deferred.empty() && probed.incomplete.empty() &&
           probed.unaccepted_branches == 0 && probed.coincident_regions == 0;
}

const ssi::SurfaceIntersectionBranch& deferred_branch(const Probed& probed, std::size_t k) {
    const auto* deferred = probed.deferred.at(k).get_if<Deferred::Branch>();
    EXPECT_NE(deferred, nullptr);
    return *deferred->branch;
}

TEST(GeneralFacePair, SpherePairsUseTheirClosedForm) {
    // A: patches of the unit sphere about the origin, u over [pi/4, 3pi/4]
    // (touching point inside) or [pi/2, pi] (touching point on its edge),
    // v over [-pi/4, pi/4]. B: the unit sphere about (0, 2, 0), whose
    // patch over [5pi/4, 7pi/4] holds the touching point (0, 1, 0).
    struct Row {
        const char* name;
        double u0_a;
        Point3 centre_b;
        bool touching_point;
    };
    const std::vector<Row> rows = {
        {"touching inside both", pi / 4, {0, 2, 0}, true},
        {"touching on a boundary of A", pi / 2, {0, 2, 0}, false},
        {"touching within tolerance", pi / 4, {0, 2 + 0.5 * tol, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey a = scene.patch(dim3::Sphere{frame_at({0, 0, 0}), 1.0}, row.u0_a, row.u0_a + pi / 2, -pi / 4,
                                      pi / 4);
        const FaceKey b = scene.patch(dim3::Sphere{frame_at(row.centre_b), 1.0}, 5 * pi / 4, 7 * pi / 4, -pi / 4,
                                      pi / 4);
        const auto result = run(scene, a, b);
        ASSERT_TRUE(result.probed.has_value());
        const Probed& probed = *result.probed;
        EXPECT_TRUE(probed.deferred.empty());
        EXPECT_TRUE(probed.incomplete.empty());
        EXPECT_TRUE(result.prepared.surfaces.empty());
        if (!row.touching_point) {
            EXPECT_TRUE(probed.contacts.empty());
            continue;
        }
        ASSERT_EQ(probed.contacts.size(), 1u);
        const auto* point = probed.contacts[0].get_if<Contact::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(geometry::distance(point->point, {0, 1, 0}), 1e-9);
        EXPECT_FALSE(point->tangential);
    }
}

TEST(GeneralFacePair, WholeSpheresCoincideOrMiss) {
    FacePairScene scene;
    const FaceKey a = ball(scene, {0, 0, 0}, 1.0);
    const FaceKey same = ball(scene, {0, 0, 0}, 1.0);
    const FaceKey far = ball(scene, {0, 0, 2 + 2 * tol}, 1.0);

    const auto coincident = run(scene, a, same);
    ASSERT_TRUE(coincident.probed.has_value());
    EXPECT_EQ(coincident.probed->coincident_regions, 1u);
    EXPECT_EQ(coincident.probed->incomplete, reasons_of({Reason::CoincidentPatch}));
    EXPECT_TRUE(coincident.probed->contacts.empty());
    EXPECT_TRUE(coincident.probed->deferred.empty());

    const auto apart = run(scene, a, far);
    ASSERT_TRUE(apart.probed.has_value());
    EXPECT_TRUE(is_empty(*apart.probed));
    EXPECT_TRUE(apart.trims.domains.empty());
    EXPECT_TRUE(apart.prepared.surfaces.empty());
}

TEST(GeneralFacePair, PlaneAgainstSphere) {
    FacePairScene scene;
    const FaceKey sphere = ball(scene, {0, 0, 0}, 1.0);
    // z = 0 through the centre, and y = 1 + tol/2 touching the equator.
    const FaceKey through = scene.rectangle(frame_at({-2, -2, 0}), 4.0, 4.0);
    const FaceKey touching = scene.rectangle(across_y({-1, 1 + 0.5 * tol, -1}), 2.0, 2.0);

    for (const bool plane_first : {true, false}) {
        SCOPED_TRACE(plane_first ? "plane first" : "sphere first");
        const auto cut = plane_first ? run(scene, through, sphere) : run(scene, sphere, through);
        ASSERT_TRUE(cut.probed.has_value());
        EXPECT_TRUE(cut.probed->contacts.empty());
        ASSERT_EQ(cut.probed->deferred.size(), 1u);
        const auto& branch = deferred_branch(*cut.probed, 0);
        const auto* circle = branch.curve.curve.get_if<dim3::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->radius, 1.0, 1e-12);
        EXPECT_TRUE(branch.accepted);

        const auto touch = plane_first ? run(scene, touching, sphere) : run(scene, sphere, touching);
        ASSERT_TRUE(touch.probed.has_value());
        EXPECT_TRUE(touch.probed->deferred.empty());
        ASSERT_EQ(touch.probed->contacts.size(), 1u);
        const auto* point = touch.probed->contacts[0].get_if<Contact::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(geometry::distance(point->point, {0, 1 + 0.5 * tol, 0}), 1e-12);
    }
}

TEST(GeneralFacePair, PlaneAlongACylinderCutsItsGeneratorsToBothBoxes) {
    // The lateral face of the unit cylinder about z over z in [0, 2] (its uv
    // box widened to v in [-0.02, 2.02]) and a 4 x 1 rectangle in x = 0.5
    // whose widened box reaches from `low` - 0.01 to `low` + 1.01 in z: the
    // generators at y = +-sqrt(0.75) keep the common stretch.
    struct Row {
        const char* name;
        double low;
        double from;
        double to;
    };
    const double ptol = BooleanOptions{}.intersection.step_tolerance;
    const std::vector<Row> rows = {
        {"inside the tube's height", 0.5, 0.49, 1.51},
        {"past the tube's top", 1.5, 1.49, 2.02},
        {"overlap of a micrometre", 2.03 - 1e-6, 2.02 - 1e-6, 2.02},
        {"overlap of half the step tolerance", 2.03 - 0.5 * ptol, 0.0, 0.0},
        {"above the tube", 3.0, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey side = tube(scene, dim3::Frame::xyz(), 1.0, 2.0);
        const FaceKey plane = scene.rectangle(across_x({0.5, -2, row.low}), 4.0, 1.0);
        for (const bool plane_first : {true, false}) {
            SCOPED_TRACE(plane_first ? "plane first" : "cylinder first");
            const auto result = plane_first ? run(scene, plane, side) : run(scene, side, plane);
            ASSERT_TRUE(result.probed.has_value());
            const Probed& probed = *result.probed;
            EXPECT_TRUE(probed.contacts.empty());
            // Closed forms never prepare surfaces for marching.
            EXPECT_TRUE(result.prepared.surfaces.empty());
            if (row.to == 0.0) {
                EXPECT_TRUE(is_empty(probed));
                continue;
            }
            ASSERT_EQ(probed.deferred.size(), 2u);
            for (std::size_t k = 0; k < 2; ++k) {
                const auto& branch = deferred_branch(probed, k);
                ASSERT_TRUE(branch.curve.curve.is<dim3::Line>());
                const auto& curve = branch.curve;
                const Point3 start = curve.curve.point_at(curve.interval.start.value);
                const Point3 end = curve.curve.point_at(curve.interval.end.value);
                EXPECT_NEAR(start.x, 0.5, 1e-12);
                EXPECT_NEAR(std::fabs(start.y), std::sqrt(0.75), 1e-12);
                EXPECT_NEAR(std::min(start.z, end.z), row.from, 1e-12);
                EXPECT_NEAR(std::max(start.z, end.z), row.to, 1e-12);
                // The pcurves are cut alike: their ends map onto the ends.
                const auto& on_plane = plane_first ? branch.pcurve_a : branch.pcurve_b;
                const auto uv = on_plane.point_at(0.0);
                EXPECT_LT(geometry::distance(dim3::Surface{dim3::Plane{across_x({0.5, -2, row.low})}}.point_at(uv.x,
                                                                                                               uv.y),
                                             start),
                          1e-12);
            }
        }
    }
}

TEST(GeneralFacePair, OnlyLineSectionsNeedAUvBox) {
    // A rectangle whose pcurve has no finite NURBS form, so that it has no
    // uv box, against the unit tube over z in [0, 2]: the generators cut by
    // a plane along the tube cannot be cut to the box and the pair is
    // marched; the circle cut by a plane across it keeps its closed form.
    struct Row {
        const char* name;
        dim3::Frame frame;
        bool marched;
    };
    const std::vector<Row> rows = {
        {"generators of a plane along the tube", across_x({0.5, -2, 0.5}), true},
        {"circle of a plane across the tube", frame_at({-2, -2, 1}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey side = tube(scene, dim3::Frame::xyz(), 1.0, 2.0);
        const FaceKey plane = scene.rectangle(row.frame, 4.0, 4.0);
        auto& pcurves = scene.model().edit_faces().get(plane)->pcurves;
        pcurves.begin()->second.curve = geometry::dim2::Line2{{std::nan(""), 0.0}, {1.0, 0.0}, 1.0};
        ASSERT_FALSE(face_uv_bounds(model::views::Face(scene.model(), plane, false)).has_value());
        const auto result = run(scene, side, plane);
        ASSERT_TRUE(result.probed.has_value());
        EXPECT_EQ(result.prepared.surfaces.size(), row.marched ? 2u : 0u);
        if (row.marched) continue;
        ASSERT_EQ(result.probed->deferred.size(), 1u);
        const auto& branch = deferred_branch(*result.probed, 0);
        EXPECT_TRUE(branch.curve.curve.is<dim3::Circle>());
        EXPECT_NEAR(branch.curve.curve.point_at(0.0).z, 1.0, tol);
    }
}

// Faces over [0, 1]^2 of NURBS surfaces.
class GeneralFacePairNurbs : public ::testing::Test {
protected:
    static dim3::nurbs::NurbsSurface bump() {
        return geometry::dim3::intersections::surface_surface::fixtures::bump(0.5);
    }

    FaceKey face(dim3::nurbs::NurbsSurface surface, double u1 = 1.0) {
        return scene.patch(std::move(surface), 0.0, u1, 0.0, 1.0);
    }

    FacePairScene scene;
};

TEST_F(GeneralFacePairNurbs, RefusalsComeBeforeMarching) {
    const FaceKey bump_a = face(bump());
    const FaceKey bump_b = face(bump());
    const FaceKey weightless = face(
        bilinear_grid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 2, 2, {1.0, 0.0, 1.0, 1.0}));
    // An L-shaped strip folded at x = 10 and a small upright patch inside
    // the triangle it spans: the nets' boxes meet, no pair of patch boxes.
    const FaceKey folded = face(bilinear_grid({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 1}, {10, 0, 1}, {10, 10, 1}},
                                              3, 2),
                                2.0);
    const FaceKey upright = face(bilinear_grid({{6.5, 3, 0}, {7.5, 3, 0}, {6.5, 3, 1}, {7.5, 3, 1}}, 2, 2));

    const auto same = run(scene, bump_a, bump_b);
    ASSERT_TRUE(same.probed.has_value());
    EXPECT_EQ(same.probed->coincident_regions, 1u);
    EXPECT_EQ(same.probed->incomplete, reasons_of({Reason::CoincidentPatch}));
    EXPECT_TRUE(same.probed->contacts.empty());
    EXPECT_TRUE(same.probed->deferred.empty());

    const auto invalid = run(scene, weightless, bump_a);
    ASSERT_TRUE(invalid.probed.has_value());
    EXPECT_TRUE(invalid.probed->contacts.empty());
    EXPECT_TRUE(invalid.probed->deferred.empty());
    EXPECT_EQ(invalid.probed->incomplete, reasons_of({Reason::InvalidWeights}));

    const auto apart = run(scene, folded, upright);
    ASSERT_TRUE(apart.probed.has_value());
    EXPECT_TRUE(is_empty(*apart.probed));
    EXPECT_TRUE(apart.trims.domains.empty());
    // Marched pairs take their surfaces from the pair's cache.
    EXPECT_EQ(apart.prepared.surfaces.size(), 2u);
}

TEST_F(GeneralFacePairNurbs, FitStillRejectedAfterRefittingIsCounted) {
    // A quarter of the unit sphere's middle band cut by a flat NURBS patch
    // in x = -0.5: one arc, whose fitted curve cannot meet a deviation of
    // 1e-300.
    const FaceKey sphere = scene.patch(dim3::Sphere{frame_at({0, 0, 0}), 1.0}, pi / 2, pi, -pi / 4, pi / 4);
    const FaceKey cutter = face(bilinear_grid({{-0.5, -2, -2}, {-0.5, 2, -2}, {-0.5, -2, 2}, {-0.5, 2, 2}}, 2, 2));
    BooleanOptions options;
    options.intersection.simplification_tolerance = 1e-300;
    options.intersection.recognize_analytic = false;
    const auto result = run(scene, sphere, cutter, options);
    ASSERT_TRUE(result.probed.has_value());
    EXPECT_EQ(result.probed->unaccepted_branches, 1u);
    EXPECT_TRUE(result.probed->incomplete.contains(Reason::FitNotAccepted));
    ASSERT_EQ(result.probed->deferred.size(), 1u);
    EXPECT_FALSE(deferred_branch(*result.probed, 0).accepted);
}

TEST(GeneralFacePair, CrossingCylindersAreMarched) {
    // Radius 1 about z through radius 2 about x, both 6 long about the
    // origin.
    FacePairScene scene;
    const FaceKey thin = tube(scene, frame_at({0, 0, -3}), 1.0, 6.0);
    const FaceKey thick = tube(scene, dim3::Frame{{-3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2.0, 6.0);
    // Through the dispatch: neither face is planar.
    PreparedGeometry prepared;
    TrimCache trims;
    const BooleanOptions options;
    const auto probed = probe_face_face(scene.model(), prepared, trims, thin, thick, options, 1e-4);
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->contacts.empty());
    ASSERT_FALSE(probed->deferred.empty());
    const double fit = options.intersection.fit_tolerance;
    for (std::size_t k = 0; k < probed->deferred.size(); ++k) {
        const auto& branch = deferred_branch(*probed, k);
        ASSERT_FALSE(branch.samples.empty());
        for (const auto& sample : branch.samples) {
            EXPECT_NEAR(std::hypot(sample.point.x, sample.point.y), 1.0, fit);
            EXPECT_NEAR(std::hypot(sample.point.y, sample.point.z), 2.0, fit);
        }
    }
}

TEST(GeneralFacePair, ErrorsComeBackAsTheyAre) {
    FacePairScene scene;
    const FaceKey a = ball(scene, {0, 0, 0}, 1.0);
    const FaceKey b = scene.patch(dim3::Sphere{frame_at({0, 2, 0}), 1.0}, 5 * pi / 4, 7 * pi / 4, -pi / 4, pi / 4);
    const FaceKey bare = scene.patch(dim3::Sphere{frame_at({0, 2, 0}), 1.0}, 5 * pi / 4, 7 * pi / 4, -pi / 4, pi / 4);
    scene.model().edit_faces().get(bare)->pcurves = {};

    BooleanOptions invalid;
    invalid.intersection.min_step = std::nan("");
    const auto refused = run(scene, a, b, invalid);
    ASSERT_FALSE(refused.probed.has_value());
    EXPECT_EQ(refused.probed.error().display(), "Boolean intersection computation failed");
    const auto* failed = refused.probed.error().get_if<BooleanError::IntersectionFailed>();
    ASSERT_NE(failed, nullptr);

    const auto untrimmed = run(scene, a, bare);
    ASSERT_FALSE(untrimmed.probed.has_value());
    const auto* missing = untrimmed.probed.error().get_if<BooleanError::MissingTrimCurve>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->face, bare);
}

}  // namespace
}  // namespace vorel::builders::boolean
