/*
 * Checks how presented turns each kind of closed-form answer (empty, point, coincident, sections)
 * into the public list of hits and the list of reasons why it may be incomplete. Most tests share
 * one plane and one sphere. Sections come either from the real plane and sphere solver or from a
 * hand-built circle whose length and deviation are chosen to steer whether the branch is closed
 * and accepted. The hits and the reasons are checked separately, because a rejected branch is
 * still returned.
 */
#include "geometry/dim3/intersections/surface_surface/presented.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using analytic::AnalyticSection;
using analytic::AnalyticSurfaceIntersection;
using fixtures::expect_near;

constexpr double pi = std::numbers::pi;
constexpr double lin = 1e-9;
// This is the square root of lin, far looser than lin itself, so a deviation can exceed the linear
// tolerance and still be accepted.
constexpr double simp = 3.1622776601683795e-5;

const Surface level_plane = Plane{Frame{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Surface sphere_r2 = Sphere{Frame::xyz(), 2.0};

// A section along the circle of radius 1 about the z axis over [0, end],
// with straight stand-in pcurves and the given deviation.
AnalyticSection circle_section(double end, std::optional<double> deviation) {
    const dim2::TrimmedCurve2 pcurve{dim2::Line2{{0, 0}, {1, 0}, end}, {{0.0}, {1.0}}};
    // The circle lies in z = 0 while level_plane is z = 1, so tests built on it check closedness,
    // acceptance and curve points, not gaps or surface parameters.
    return {TrimmedCurve{fixtures::world_circle(1.0), {{0.0}, {end}}}, pcurve, pcurve, deviation};
}

SurfaceSurfaceIntersections present(std::vector<AnalyticSection> sections) {
    return presented(AnalyticSurfaceIntersection::Sections{std::move(sections)}, level_plane, sphere_r2, lin, simp);
}

TEST(Presented, EmptyAnswerHasNoHitsAndNoReasons) {
    const auto result = presented(AnalyticSurfaceIntersection::Empty{}, level_plane, sphere_r2, lin, simp);
    EXPECT_TRUE(result.intersections.empty());
    EXPECT_TRUE(result.is_complete());
}

TEST(Presented, TouchingPointCarriesBothParametersAndTangentFlag) {
    // The plane z = 2 touches the sphere of radius 2 at its north pole, with the plane's origin at
    // the contact, hence uv_a of (0, 0).
    const Surface top = Plane{Frame{{0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const auto result = presented(AnalyticSurfaceIntersection::Point{{0, 0, 2}}, top, sphere_r2, lin, simp);
    ASSERT_EQ(result.intersections.size(), 1u);
    const auto* point = result.intersections[0].get_if<SurfaceSurfacePoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->point, (Point3{0, 0, 2}));
    EXPECT_EQ(point->uv_a, (Point2{0, 0}));
    // Only the latitude is checked: at the pole every longitude names the same point.
    EXPECT_NEAR(point->uv_b.y, pi / 2.0, 1e-12);
    EXPECT_EQ(point->gap, 0.0);
    EXPECT_EQ(point->tangent, std::optional<bool>{true});
    EXPECT_TRUE(result.is_complete());
}

TEST(Presented, CoincidentSurfacesGiveTheirDomainsAndCoincidentPatch) {
    const auto result = presented(AnalyticSurfaceIntersection::Coincident{}, sphere_r2, sphere_r2, lin, simp);
    ASSERT_EQ(result.intersections.size(), 1u);
    const auto* region = result.intersections[0].get_if<SurfaceSurfaceCoincident>();
    ASSERT_NE(region, nullptr);
    const SurfaceDomain domain = sphere_r2.domain();
    EXPECT_EQ(region->domain_a, (UvDomain{domain.u, domain.v}));
    EXPECT_EQ(region->domain_b, (UvDomain{domain.u, domain.v}));
    // A coincident answer is a hit and a reason at once, so the result does not count as complete.
    ASSERT_EQ(result.incomplete.size(), 1u);
    EXPECT_EQ(result.incomplete[0], IntersectionIncompleteReason::CoincidentPatch);
}

TEST(Presented, ClosedFormSectionBecomesAcceptedClosedBranch) {
    // The dereferences rely on the two constants holding a Plane and a Sphere. The section is a
    // full circle of radius sqrt(3) at height 1.
    const auto answer = analytic::plane_sphere(*level_plane.get_if<Plane>(), *sphere_r2.get_if<Sphere>(), false, {});
    ASSERT_TRUE(answer.has_value());
    const auto result = presented(*answer, level_plane, sphere_r2, lin, simp);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 1u);
    const auto* branch = result.intersections[0].get_if<SurfaceIntersectionBranch>();
    ASSERT_NE(branch, nullptr);
    EXPECT_TRUE(branch->closed);
    EXPECT_TRUE(branch->accepted);
    EXPECT_FALSE(branch->tangential);
    EXPECT_EQ(branch->deviation, 0.0);
    EXPECT_EQ(branch->max_gap, 0.0);
    // 32 equal steps with both ends kept make 33 samples, so on this closed circle the first and
    // the last are the same point.
    ASSERT_EQ(branch->samples.size(), 33u);
    for (std::size_t j = 0; j < branch->samples.size(); ++j) {
        SCOPED_TRACE(j);
        const BranchSample& sample = branch->samples[j];
        // Sample j sits at angle 2 pi j / 32, for example pi / 2 at j = 8.
        expect_near(sample.point, branch->curve.curve.point_at(2.0 * pi * static_cast<double>(j) / 32.0), 1e-12);
        expect_near(level_plane.point_at(sample.uv_a.x, sample.uv_a.y), sample.point, 1e-9);
        expect_near(sphere_r2.point_at(sample.uv_b.x, sample.uv_b.y), sample.point, 1e-9);
        EXPECT_EQ(sample.gap, 0.0);
        EXPECT_FALSE(sample.tangent);
    }
}

TEST(Presented, HalfCircleIsOpen) {
    const auto result = present({circle_section(pi, std::nullopt)});
    const auto* branch = result.intersections[0].get_if<SurfaceIntersectionBranch>();
    ASSERT_NE(branch, nullptr);
    EXPECT_FALSE(branch->closed);
    // The half circle ends opposite its start at (1, 0, 0). The tolerance covers the sine of the
    // rounded pi, about 1.2e-16.
    expect_near(branch->samples.back().point, {-1, 0, 0}, 1e-15);
}

TEST(Presented, DeviationAboveSimplificationToleranceRaisesOneReason) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limit is inclusive: a deviation equal to the tolerance is accepted.
    const auto at_limit = present({circle_section(pi, simp)});
    EXPECT_TRUE(at_limit.intersections[0].get_if<SurfaceIntersectionBranch>()->accepted);
    EXPECT_TRUE(at_limit.is_complete());

    const auto rejected = present({circle_section(pi, 2.0 * simp), circle_section(pi, std::nullopt),
                                   circle_section(pi, 3.0 * simp), circle_section(pi, nan)});
    ASSERT_EQ(rejected.intersections.size(), 4u);
    // Only the section without a deviation passes; the others stay in the list in input order,
    // marked as not accepted.
    const bool accepted[] = {false, true, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rejected.intersections[i].get_if<SurfaceIntersectionBranch>()->accepted, accepted[i]);
    }
    EXPECT_EQ(rejected.intersections[0].get_if<SurfaceIntersectionBranch>()->deviation, 2.0 * simp);
    // Three rejected branches raise the reason once, not once per branch.
    ASSERT_EQ(rejected.incomplete.size(), 1u);
    EXPECT_EQ(rejected.incomplete[0], IntersectionIncompleteReason::FitNotAccepted);

    // A deviation that cannot be measured is not within tolerance either.
    const auto unmeasured = present({circle_section(pi, nan)});
    EXPECT_FALSE(unmeasured.intersections[0].get_if<SurfaceIntersectionBranch>()->accepted);
    // In the mixed call the other rejected sections would raise the reason anyway; here the NaN
    // has to raise it alone.
    ASSERT_EQ(unmeasured.incomplete.size(), 1u);
    EXPECT_EQ(unmeasured.incomplete[0], IntersectionIncompleteReason::FitNotAccepted);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
