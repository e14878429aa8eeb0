/*
 * Checks revolved_torus, which recognises a circle turned about an axis as a torus and supplies
 * maps from the torus's parameters back to the revolution's. Profile describes such a circle in a
 * simple local frame, builds the revolution moved by placed, and offers an implicit torus value
 * that measures points independently of the code under test. The first tests compare the maps
 * point by point and list inputs that must give nothing. The later ones go through
 * intersect_analytic_surfaces and intersect_surfaces in both argument orders, where the pcurves
 * handed back must fit the revolution and not the torus behind it.
 */
#include "geometry/dim3/intersections/analytic/revolved_torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/line.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;

// The axis has length 1 because 1 + 4 + 4 = 9. Turning and shifting everything keeps the tests
// from passing merely because the torus sits at the origin with its axis on z.
const Rigid placed = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                         .compose(Rigid::translation_by({3, -4, 5}));

// A circle in the plane y = 0 of the frame `placed` carries, its centre
// `radial` from the z axis at height `height`, its x direction at
// `x_angle` from x towards z, its normal along +y or -y; turned about
// that z axis.
struct Profile {
    const char* name;
    double radial;
    double height;
    double radius;
    // Moves the circle's start point round the tube, which shifts the parameter along the profile
    // against the torus's own.
    double x_angle;
    // Reversing the normal reverses the circle's direction, so the parameter maps need a change of
    // sign as well as a shift.
    double normal_sign;

    [[nodiscard]] Circle circle() const {
        const Vector3 x{std::cos(x_angle), 0.0, std::sin(x_angle)};
        const Frame frame = Frame::from_xz(Point3{radial, 0.0, height}, x, Vector3{0.0, normal_sign, 0.0});
        return Circle{Plane{frame.moved(placed)}, radius};
    }
    // The direction goes through apply_vector so that the translation leaves it alone and it keeps
    // length 1.
    [[nodiscard]] Axis axis() const { return {placed.apply(Point3{0, 0, 0}), placed.apply_vector(Vector3{0, 0, 1})}; }
    [[nodiscard]] SurfaceOfRevolution surface() const { return {circle(), axis()}; }
    // The point at height z and distance rho from the axis, at angle
    // `turn` about it, in the frame `placed` carries.
    [[nodiscard]] static Point3 at(double rho, double turn, double z) {
        return placed.apply(Point3{rho * std::cos(turn), rho * std::sin(turn), z});
    }
    // The torus's implicit value at p: (|p_xy| - R)^2 + (z - h)^2 - r^2,
    // zero on the surface, with p taken back into the local frame.
    [[nodiscard]] double torus_value(const Point3& p) const {
        const Point3 local = placed.inverse().apply(p);
        const double rho = std::hypot(local.x, local.y);
        // Close to the surface this is about 2 * radius times the distance from it. With radius
        // 1.5 a bound of 1e-9 therefore allows about 3.3e-10 off the tube.
        return (rho - radial) * (rho - radial) + (local.z - height) * (local.z - height) - radius * radius;
    }
};

// Every radius is less than its radial distance (0.5 < 2.5, 1.5 < 4, 0.25 < 1), which makes each a
// ring torus. Later tests pick rows by index and their numbers depend on the row, so the order
// matters.
const Profile profiles[] = {
    {"x along the meridian, normal +y", 2.5, 1.5, 0.5, 0.0, 1.0},
    {"x along the meridian, normal -y", 2.5, 1.5, 0.5, 0.0, -1.0},
    {"x slanted, normal +y", 4.0, -2.0, 1.5, 2.2, 1.0},
    {"x towards the axis, normal -y", 1.0, 0.3, 0.25, pi, -1.0},
};

// Whether the revolution's image of the torus's (u, v) is the torus's
// point, over a grid past a whole turn of each parameter.
TEST(RevolvedTorus, TracesTheTorusPointForPointAtTheMappedParameters) {
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        const SurfaceOfRevolution surface = profile.surface();
        const auto revolved = revolved_torus(surface, IntersectionOptions{});
        ASSERT_TRUE(revolved.has_value());
        EXPECT_NEAR(revolved->torus.major_radius, profile.radial, 1e-12);
        EXPECT_NEAR(revolved->torus.minor_radius, profile.radius, 1e-12);
        EXPECT_LE(distance(revolved->torus.frame.origin, Profile::at(0.0, 0.0, profile.height)), 1e-12);
        // The grid runs from -1 to 7 in both parameters, wider than 2 * pi, about 6.28, so it also
        // covers values outside the base period.
        for (int i = -2; i <= 14; ++i) {
            for (int j = -2; j <= 14; ++j) {
                const Point2 uv{0.5 * i, 0.5 * j};
                const Point3 on_torus = revolved->torus.point_at(uv.x, uv.y);
                // Settles the torus by the implicit value first, so a failure of the next check
                // alone points to the parameter map.
                EXPECT_NEAR(profile.torus_value(on_torus), 0.0, 1e-12);
                const Point2 mapped = revolved->revolution_uv(uv);
                EXPECT_LE(distance(surface.point_at(mapped.x, mapped.y), on_torus), 1e-12) << i << " " << j;
            }
        }
    }
}

// The pcurve kinds a closed form gives, each mapped: its image on the
// revolution runs through the torus image of the pcurve it came from.
TEST(RevolvedTorus, MapsEveryPcurveKindOntoTheSameSpaceCurve) {
    const std::vector<Point2> samples{{0.1, 0.2}, {0.9, 1.4}, {2.0, 2.1}, {3.5, 2.0}, {4.4, 3.9}, {6.0, 5.5}};
    const std::vector<double> parameters{0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    const auto spline = dim2::NurbsCurve2::interpolate_with_parameters(samples, parameters);
    ASSERT_TRUE(spline.has_value());
    const std::vector<dim2::TrimmedCurve2> pcurves{
        {dim2::Line2{{0.3, 1.0}, {0.6, 0.8}, 2.0}, Interval{{-1.0}, {3.0}}},
        {dim2::Circle2{{1.0, 2.0}, {1.0, 0.0}, {0.0, -1.0}, 0.4}, Interval{{0.5}, {5.0}}},
        {dim2::Ellipse2{{3.0, -1.0}, {0.6, 0.8}, {-0.8, 0.6}, 2.0, 0.7}, Interval{{0.0}, {2.0 * pi}}},
        {*spline, Interval{{0.1}, {0.9}}},
    };
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        const SurfaceOfRevolution surface = profile.surface();
        const auto revolved = revolved_torus(surface, IntersectionOptions{});
        ASSERT_TRUE(revolved.has_value());
        for (const auto& pcurve : pcurves) {
            const dim2::TrimmedCurve2 mapped = revolved->revolution_pcurve(pcurve);
            // The map must keep the kind of curve. A circle stays a circle only if both parameters
            // keep the same scale, which allows shifts and changes of sign but no stretching in
            // one direction.
            EXPECT_EQ(mapped.curve.value.index(), pcurve.curve.value.index());
            // With the interval unchanged too, equal fractions s stand for matching points, which
            // the loop below relies on.
            EXPECT_EQ(mapped.interval, pcurve.interval);
            for (int k = 0; k <= 40; ++k) {
                const double s = k / 40.0;
                const Point2 uv = pcurve.point_at(s);
                const Point2 image = mapped.point_at(s);
                EXPECT_LE(distance(surface.point_at(image.x, image.y), revolved->torus.point_at(uv.x, uv.y)), 1e-11)
                    << pcurve.curve.value.index() << " at " << s;
            }
        }
    }
}

// Profiles and placements that trace no ring torus are left alone.
TEST(RevolvedTorus, LeavesProfilesThatTraceNoRingTorusAlone) {
    // A valid ring, major radius 2.5 and minor radius 0.5. Each row below spoils one property of
    // it.
    const Profile ring = profiles[0];
    const Axis axis = ring.axis();
    const Circle circle = ring.circle();
    const Frame& frame = circle.plane.frame;
    const Vector3 normal = frame.z_dir;
    // Leans the normal by about 1e-3 radians towards the axis, so the plane of the circle no
    // longer contains the axis direction.
    const Vector3 tilted_normal = normal + 1e-3 * axis.direction;
    struct Row {
        const char* name;
        SurfaceOfRevolution surface;
    };
    // The circle's centre is 2.5 from the axis. Radius 3.0 puts the axis inside the circle and 2.5
    // brings the circle just onto it, so neither leaves a hole; moving the centre onto the axis
    // makes the major radius 0. The shift of 0.01 along the normal leaves the plane parallel to
    // the axis but not through it.
    const Row rows[] = {
        {"plane tilted off the axis",
         {Circle{Plane{Frame::from_xz(frame.origin, frame.x_dir - dot(frame.x_dir, tilted_normal) * tilted_normal,
                                      tilted_normal)},
                 0.5},
          axis}},
        {"plane beside the axis", {Circle{Plane{frame.moved(Rigid::translation_by(0.01 * normal))}, 0.5}, axis}},
        {"circle round the axis", {Circle{Plane{frame}, 3.0}, axis}},
        {"circle touching the axis", {Circle{Plane{frame}, 2.5}, axis}},
        {"centre on the axis",
         {Circle{Plane{frame.moved(Rigid::translation_by(axis.project(frame.origin) - frame.origin))}, 0.5}, axis}},
        {"ellipse", {Ellipse{frame, 0.6, 0.5}, axis}},
        {"line", {Line{{frame.origin, frame.x_dir}, 1.0}, axis}},
        {"axis direction not of unit length", {circle, {axis.origin, 2.0 * axis.direction}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(revolved_torus(row.surface, IntersectionOptions{}).has_value());
    }
    // A surface that is already a torus is no revolution and gives nothing either.
    EXPECT_FALSE(revolved_torus(Surface{Torus{Frame::xyz(), 2.5, 0.5}}, IntersectionOptions{}).has_value());
}

// Contacts of the revolved ring with a ball, a plane and a cylinder about
// its axis answer in closed form, in either order: the ball touches at one
// point, the plane along the top circle and the cylinder along the inner
// equator, tangentially, with each pcurve's image on its own surface on
// the section curve.
TEST(RevolvedTorus, TouchingContactsAnswerInClosedFormWithPcurvesOnTheRevolution) {
    const Profile& ring = profiles[2];
    const SurfaceOfRevolution revolution = ring.surface();
    const double r = ring.radius;
    // With height -2 and radius 1.5 the top is at -0.5. The ball's centre at -0.1 is its radius
    // 0.4 above that, so the two meet at a single point.
    const double top = ring.height + r;
    const Frame local = Frame::xyz().moved(placed);
    const Sphere ball{Frame::xyz().moved(
                          Rigid::translation_by(Profile::at(ring.radial, 1.0, top + 0.4) - Point3{0, 0, 0})),
                      0.4};
    const Plane lid{Frame{Profile::at(0.0, 0.0, top), local.x_dir, local.y_dir, local.z_dir}};
    // The radius is 4 - 1.5 = 2.5, the tube's nearest distance to the axis, so the drum fills the
    // hole and touches its wall all round.
    const Cylinder drum{Frame{Profile::at(0.0, 0.0, ring.height), local.x_dir, local.y_dir, local.z_dir},
                        ring.radial - r};
    for (const bool revolution_first : {true, false}) {
        SCOPED_TRACE(revolution_first ? "revolution first" : "revolution second");
        const auto answer_with = [&](const Surface& other) {
            return revolution_first ? intersect_analytic_surfaces(Surface{revolution}, other, {})
                                    : intersect_analytic_surfaces(other, Surface{revolution}, {});
        };
        const auto touched = answer_with(Surface{ball});
        ASSERT_TRUE(touched.has_value() && touched->has_value());
        const auto* point = (*touched)->get_if<AnalyticSurfaceIntersection::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LE(distance(point->point, Profile::at(ring.radial, 1.0, top)), 1e-9);

        for (const Surface& other : {Surface{lid}, Surface{drum}}) {
            SCOPED_TRACE(other.is<Plane>() ? "plane on the top circle" : "cylinder on the inner equator");
            const auto answer = answer_with(other);
            ASSERT_TRUE(answer.has_value() && answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            ASSERT_FALSE(sections->sections.empty());
            for (const AnalyticSection& section : sections->sections) {
                EXPECT_TRUE(section.tangential);
                // pcurve_a belongs to the first argument, so swapping the surfaces swaps the roles
                // of the two pcurves.
                const auto& on_revolution = revolution_first ? section.pcurve_a : section.pcurve_b;
                const auto& on_other = revolution_first ? section.pcurve_b : section.pcurve_a;
                for (int k = 0; k <= 32; ++k) {
                    const double s = k / 32.0;
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{s}).value);
                    EXPECT_NEAR(ring.torus_value(p), 0.0, 1e-9);
                    const Point2 a = on_revolution.point_at(s);
                    const Point2 b = on_other.point_at(s);
                    EXPECT_LE(distance(revolution.point_at(a.x, a.y), p), 1e-9) << s;
                    EXPECT_LE(distance(other.point_at(b.x, b.y), p), 1e-9) << s;
                }
            }
        }
    }
}

// A plane along the axis through the inner equator crosses the tube in
// two loops that meet where it touches: four branches end there, their
// samples and pcurves on the revolution as well as on the plane.
TEST(RevolvedTorus, PlaneOnTheInnerEquatorGivesFourBranchesOnTheRevolution) {
    const Profile& ring = profiles[0];
    const SurfaceOfRevolution revolution = ring.surface();
    const double inner = ring.radial - ring.radius;
    const Point3 touching = Profile::at(inner, 0.8, ring.height);
    // Points straight away from the axis at the touching point, so the plane runs parallel to the
    // axis at distance 2.0. The tube spans 2.0 to 3.0 from the axis, so that is its inner limit.
    const Vector3 normal = placed.apply_vector(Vector3{std::cos(0.8), std::sin(0.8), 0.0});
    const Plane side{Frame::from_xz(touching, placed.apply_vector(Vector3{0, 0, 1}), normal)};
    const auto prepared_revolution = PreparedSurface::create(Surface{revolution});
    const auto prepared_plane = PreparedSurface::create(Surface{side});
    ASSERT_TRUE(prepared_revolution.has_value() && prepared_plane.has_value());
    for (const bool revolution_first : {true, false}) {
        SCOPED_TRACE(revolution_first ? "revolution first" : "revolution second");
        const auto answer = revolution_first
                                ? surface_surface::intersect_surfaces(*prepared_revolution, *prepared_plane,
                                                                      IntersectionOptions{})
                                : surface_surface::intersect_surfaces(*prepared_plane, *prepared_revolution,
                                                                      IntersectionOptions{});
        ASSERT_TRUE(answer.has_value() && answer->has_value());
        EXPECT_TRUE((*answer)->is_complete());
        int ending_there = 0;
        for (const auto& item : (*answer)->intersections) {
            // The touching point must appear as an end shared by branches, not as an isolated
            // point item.
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->accepted);
            const auto ends_at = [&](double s) {
                return distance(branch->curve.curve.point_at(branch->curve.interval.at(NormalizedParam{s}).value),
                                touching) <= 1e-7;
            };
            // Counts a branch once even if both its ends are there. Two whole loops would give 2,
            // so the expected 4 means that each loop is also split somewhere away from the
            // touching point.
            if (ends_at(0.0) || ends_at(1.0)) ++ending_there;
            const auto& pcurve = revolution_first ? branch->pcurve_a : branch->pcurve_b;
            for (int k = 0; k <= 32; ++k) {
                const double s = k / 32.0;
                const Point3 p = branch->curve.curve.point_at(branch->curve.interval.at(NormalizedParam{s}).value);
                EXPECT_NEAR(ring.torus_value(p), 0.0, 1e-6);
                const Point2 uv = pcurve.point_at(s);
                EXPECT_LE(distance(revolution.point_at(uv.x, uv.y), p), 1e-6) << s;
            }
            // The samples carry their own parameters on both surfaces, so they are checked apart
            // from the branch's curve and pcurves.
            for (const BranchSample& sample : branch->samples) {
                const Point2& uv = revolution_first ? sample.uv_a : sample.uv_b;
                EXPECT_LE(distance(revolution.point_at(uv.x, uv.y), sample.point), 1e-6);
            }
        }
        EXPECT_EQ(ending_there, 4);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
