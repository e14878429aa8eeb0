#include "geometry/dim3/intersections/surface_surface/mirrored_tori.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double major = 2.0;
constexpr double minor = 0.5;

// The distance of `p` from the torus's surface, from its centre, axis and
// radii alone.
double off_torus(const Torus& torus, const Point3& p) {
    const Vector3 w = p - torus.frame.origin;
    const double height = dot(w, torus.frame.z_dir);
    const double across = (w - height * torus.frame.z_dir).length();
    return std::fabs(std::hypot(across - torus.major_radius, height) - torus.minor_radius);
}

// Torus (2, 0.5) about the z axis and its copy turned by `angle` about
// `axis` through its centre, or moved by `shift` in its equator plane,
// both carried by `motion`. The tori touch, in a's unmoved frame, turned:
// on the line across both axes at R + r and R - r either way; moved by
// (d, 0, 0): at (d / 2, +-sqrt(R^2 - d^2 / 4), +-r), where their top and
// bottom circles cross.
struct Scene {
    const char* name;
    Vector3 axis;
    double angle;
    Vector3 shift;
    Rigid motion;

    [[nodiscard]] Torus a() const { return Torus{Frame::xyz(), major, minor}.moved(motion); }
    [[nodiscard]] Rigid own_motion() const {
        if (angle == 0.0) return Rigid::translation_by(shift);
        return Rigid::rotation_about({Point3{0, 0, 0}, axis.normalized()}, angle);
    }
    [[nodiscard]] Torus b() const { return Torus{Frame::xyz(), major, minor}.moved(own_motion().compose(motion)); }
    [[nodiscard]] std::vector<Point3> touching_points() const {
        std::vector<Point3> points;
        if (angle != 0.0) {
            const Vector3 line = cross(Vector3{0, 0, 1}, own_motion().apply_vector(Vector3{0, 0, 1})).normalized();
            for (const double reach : {major + minor, major - minor, -major + minor, -major - minor}) {
                points.push_back(motion.apply(Point3{0, 0, 0} + reach * line));
            }
            // A bisecting plane tilted by the Villarceau angle (its normal's
            // part across the axis r / R) touches the torus at two more
            // points, R cos(tilt) from the centre either way along the
            // plane's steepest line.
            const Vector3 z{0, 0, 1};
            const Vector3 turned_z = own_motion().apply_vector(z);
            for (const Vector3& normal : {(z + turned_z).normalized(), (turned_z - z).normalized()}) {
                const Vector3 steepest = z - dot(z, normal) * normal;
                if (std::fabs(major * steepest.length() - minor) > 1e-12) continue;
                const Vector3 reach = major * std::sqrt(1.0 - dot(steepest, steepest)) * steepest.normalized();
                points.push_back(motion.apply(Point3{0, 0, 0} + reach));
                points.push_back(motion.apply(Point3{0, 0, 0} - reach));
            }
            return points;
        }
        const double s = 0.5 * shift.length();
        const Vector3 along = shift.normalized();
        const Vector3 side = cross(Vector3{0, 0, 1}, along);
        const double reach = std::sqrt(major * major - s * s);
        for (const double y : {reach, -reach}) {
            for (const double z : {minor, -minor}) {
                points.push_back(motion.apply(Point3{0, 0, 0} + s * along + y * side + Vector3{0, 0, z}));
            }
        }
        // Moved by twice r, the outer equator of each touches the inner one
        // of the other; moved short of it by up to the tolerance, the tori
        // are met as touching there too.
        const double reach_short = IntersectionOptions{}.linear_tolerance;
        if (minor - s >= -1e-12 && minor - s <= reach_short) {
            points.push_back(motion.apply(Point3{0, 0, 0} + (major + minor) * along));
            points.push_back(motion.apply(Point3{0, 0, 0} - (major - minor) * along));
        }
        // Moved by twice R - r, the inner equators touch at the middle.
        if (major - minor - s >= -1e-12 && major - minor - s <= reach_short) {
            points.push_back(motion.apply(Point3{0, 0, 0} + (major - minor) * along));
        }
        return points;
    }
};

const Rigid placed = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                         .compose(Rigid::translation_by({3, -4, 5}));
const Vector3 slanted = Vector3{0.3, -0.5, 0.8};
const Vector3 none{0, 0, 0};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> table{
        {"turned 0.1 about x", {1, 0, 0}, 0.1, none, Rigid::identity()},
        {"turned 1e-3 about a slanted axis", slanted, 1e-3, none, placed},
        {"turned 1e-6 about x", {1, 0, 0}, 1e-6, none, placed},
        {"turned 0.4 about a slanted axis", slanted, 0.4, none, Rigid::identity()},
        {"turned 2.9 about x", {1, 0, 0}, 2.9, none, placed},
        {"moved by (0.3, 0.1, 0)", none, 0.0, {0.3, 0.1, 0}, Rigid::identity()},
        {"moved by 1e-4", none, 0.0, {1e-4, 0, 0}, placed},
        {"moved by 0.9, next to twice the tube", none, 0.0, {0, 0.9, 0}, placed},
        // Past twice the Villarceau angle or twice the tube, every curve of
        // both cuts goes round the tube.
        {"turned 1.0 about x", {1, 0, 0}, 1.0, none, Rigid::identity()},
        {"turned pi/2 about a slanted axis", slanted, 0.5 * pi, none, placed},
        {"moved by 2 along y", none, 0.0, {0, 2.0, 0}, Rigid::identity()},
        {"moved by 2.6 across the axes", none, 0.0, {1.56, -2.08, 0}, placed},
        // Past twice R - r the plane's cut is one loop round neither way.
        {"moved by 3.4 along y", none, 0.0, {0, 3.4, 0}, Rigid::identity()},
        {"moved by 3.8 across the axes", none, 0.0, {2.28, 3.04, 0}, placed},
        {"moved by 3.98, just short of twice R", none, 0.0, {0, 3.98, 0}, placed},
        {"moved by 3.999, within 1e-3 of twice R", none, 0.0, {2.3994, 3.1992, 0}, Rigid::identity()},
        {"moved by 3.9999, within 1e-4 of twice R", none, 0.0, {0, 3.9999, 0}, placed},
        {"moved by twice the minor radius", none, 0.0, {0.6, 0.8, 0}, placed},
        // The plane's cut crosses itself where the inner equators touch.
        {"moved by twice R - r", none, 0.0, {0, 2.0 * (major - minor), 0}, Rigid::identity()},
        {"moved by twice R - r across the axes", none, 0.0, {-1.8, 2.4, 0}, placed},
        // A plane through two Villarceau circles, which cross where it
        // touches the torus.
        {"turned onto a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major), none, placed},
        {"the other plane a Villarceau plane", {0, 1, 0}, pi - 2.0 * std::asin(minor / major), none, Rigid::identity()},
    };
    return table;
}

std::vector<SurfaceIntersectionBranch> branches_of(const SurfaceSurfaceIntersections& answer) {
    std::vector<SurfaceIntersectionBranch> branches;
    for (const auto& item : answer.intersections) {
        if (const auto* branch = item.get_if<SurfaceIntersectionBranch>()) branches.push_back(*branch);
    }
    return branches;
}

Point3 end_of(const SurfaceIntersectionBranch& branch, double fraction) {
    return branch.curve.curve.point_at(branch.curve.interval.at(NormalizedParam{fraction}).value);
}

// The least distance from `p` to the branches' curves, from the nearest of
// dense samples refined by the curve's own projection.
double off_branches(const std::vector<SurfaceIntersectionBranch>& branches, const Point3& p) {
    double least = std::numeric_limits<double>::infinity();
    for (const auto& branch : branches) {
        const Interval& range = branch.curve.interval;
        const double t = std::clamp(branch.curve.curve.parameter_at(p), std::fmin(range.start.value, range.end.value),
                                    std::fmax(range.start.value, range.end.value));
        least = std::fmin(least, distance(branch.curve.curve.point_at(t), p));
    }
    return least;
}

TEST(MirroredTori, FourBranchesEndAtEachTouchingPointOnBothTori) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "b first" : "a first");
            const Torus first = swapped ? scene.b() : scene.a();
            const Torus second = swapped ? scene.a() : scene.b();
            const auto answer = mirrored_tori(first, second, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value()) << answer.error().debug();
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete());
            const auto branches = branches_of(**answer);
            const auto touching = scene.touching_points();
            ASSERT_EQ(branches.size(), 2 * touching.size());
            ASSERT_EQ((*answer)->intersections.size(), 2 * touching.size());
            std::vector<int> ends(touching.size(), 0);
            for (const auto& branch : branches) {
                EXPECT_TRUE(branch.accepted);
                EXPECT_FALSE(branch.closed);
                for (const double f : {0.0, 1.0}) {
                    const Point3 end = end_of(branch, f);
                    for (std::size_t k = 0; k < touching.size(); ++k) {
                        if (distance(end, touching[k]) < 1e-9) ++ends[k];
                    }
                }
                for (int i = 0; i <= 40; ++i) {
                    const double f = i / 40.0;
                    const Point3 p = end_of(branch, f);
                    EXPECT_LT(off_torus(first, p), tolerance);
                    EXPECT_LT(off_torus(second, p), tolerance);
                    const Point2 on_a = branch.pcurve_a.point_at(f);
                    const Point2 on_b = branch.pcurve_b.point_at(f);
                    EXPECT_LT(distance(first.point_at(on_a.x, on_a.y), p), tolerance);
                    EXPECT_LT(distance(second.point_at(on_b.x, on_b.y), p), tolerance);
                }
            }
            EXPECT_EQ(ends, std::vector<int>(touching.size(), 4));
        }
    }
}

namespace {

// Expects every point where a meridian circle of `a` crosses `b` to lie on
// one of `branches`: found by halving between samples of the circle on
// either side of `b`.
void expect_meridian_crossings_on(const Torus& a, const Torus& b,
                                  const std::vector<SurfaceIntersectionBranch>& branches) {
    const auto side = [&](double u, double v) {
        const Point3 p = a.point_at(u, v);
        const Vector3 w = p - b.frame.origin;
        const double height = dot(w, b.frame.z_dir);
        const double across = (w - height * b.frame.z_dir).length();
        return std::hypot(across - major, height) - minor;
    };
    int crossings = 0;
    constexpr int meridians = 37;
    constexpr int steps = 720;
    for (int i = 0; i < meridians; ++i) {
        const double u = 2.0 * pi * (i + 0.3) / meridians;
        for (int j = 0; j < steps; ++j) {
            double lo = 2.0 * pi * j / steps;
            double hi = 2.0 * pi * (j + 1) / steps;
            if ((side(u, lo) < 0.0) == (side(u, hi) < 0.0)) continue;
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                ((side(u, mid) < 0.0) == (side(u, lo) < 0.0) ? lo : hi) = mid;
            }
            ++crossings;
            EXPECT_LT(off_branches(branches, a.point_at(u, 0.5 * (lo + hi))), 1e-7) << u << " " << lo;
        }
    }
    EXPECT_GT(crossings, 0);
}

}  // namespace

// Every branch is accepted, lies on both tori by its 3D curve and both
// pcurves within `tolerance`, and the branches join end to end into closed
// loops (each end met by one other); every meridian crossing lies on one.
void expect_closed_loops_on(const Torus& a, const Torus& b, const std::vector<SurfaceIntersectionBranch>& branches,
                            double tolerance) {
    std::vector<Point3> ends;
    for (const auto& branch : branches) {
        EXPECT_TRUE(branch.accepted);
        ends.push_back(end_of(branch, 0.0));
        ends.push_back(end_of(branch, 1.0));
        for (int i = 0; i <= 40; ++i) {
            const double f = i / 40.0;
            const Point3 p = end_of(branch, f);
            EXPECT_LT(off_torus(a, p), tolerance);
            EXPECT_LT(off_torus(b, p), tolerance);
            const Point2 on_a = branch.pcurve_a.point_at(f);
            const Point2 on_b = branch.pcurve_b.point_at(f);
            EXPECT_LT(distance(a.point_at(on_a.x, on_a.y), p), tolerance);
            EXPECT_LT(distance(b.point_at(on_b.x, on_b.y), p), tolerance);
        }
    }
    for (const Point3& end : ends) {
        EXPECT_EQ(std::ranges::count_if(ends, [&](const Point3& p) { return distance(p, end) < 1e-9; }), 2);
    }
    expect_meridian_crossings_on(a, b, branches);
}

// Every point where a meridian circle of the first torus crosses the
// second lies on a branch.
TEST(MirroredTori, TheBranchesHoldEveryCrossingOfTheMeridians) {
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        const Torus a = scene.a();
        const Torus b = scene.b();
        const auto answer = mirrored_tori(a, b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value() && answer->has_value());
        expect_meridian_crossings_on(a, b, branches_of(**answer));
    }
}

// Moved by a few micrometres out of the plane (or mostly in it), or by up
// to 1e-3 of the tube's radius, the copy crosses the torus along two loops
// round the axis at angles of about 1e-6 to 1e-3 rad: each loop
// comes as accepted branches that join end to end and lie on both tori,
// and every meridian crossing lies on a branch.
TEST(MirroredTori, ACopyMovedALittleOutOfThePlaneMeetsItAlongTwoLoops) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    const Torus a{Frame::xyz(), major, minor};
    for (const Vector3& shift :
         {Vector3{1e-6, 0, 1e-6}, Vector3{-3e-6, 2e-6, 1e-6}, Vector3{1e-5, 0, 3e-7}, Vector3{2e-5, -1e-5, -3e-5},
          Vector3{5e-5, 2e-5, -4e-5}, Vector3{-1e-4, 1.2e-4, 1e-4}, Vector3{3e-4, 0, 3e-4}}) {
        SCOPED_TRACE(shift.x + 10 * shift.y + 100 * shift.z);
        const Torus b = a.moved(Rigid::translation_by(shift));
        const auto answer = mirrored_tori(a, b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        const auto branches = branches_of(**answer);
        ASSERT_GE(branches.size(), 2u);
        expect_closed_loops_on(a, b, branches, tolerance);
    }
}

// Moved in the plane just past twice R, by 1e-9 to 1e-3, the centre circles
// no longer meet: the section is one loop about the outer equator point
// along the move, where the tori lie within the move's excess of each other
// along a meridian and cross at angles of about that excess over r at the
// top and bottom circles. It comes as four accepted branches on both tori
// that join end to end, and every meridian crossing lies on one.
TEST(MirroredTori, ACopyMovedJustPastTwiceTheMajorRadiusMeetsItAlongOneLoop) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    const std::vector<Scene> past{
        {"1e-9 past twice R", none, 0.0, {2.0 * major + 1e-9, 0, 0}, Rigid::identity()},
        {"1e-8 past twice R across the axes", none, 0.0, Vector3{0.6, 0.8, 0} * (2.0 * major + 1e-8), placed},
        {"1e-6 past twice R", none, 0.0, {0, 2.0 * major + 1e-6, 0}, placed},
        {"1e-4 past twice R", none, 0.0, {0, -2.0 * major - 1e-4, 0}, Rigid::identity()},
    };
    for (const Scene& scene : past) {
        SCOPED_TRACE(scene.name);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "b first" : "a first");
            const Torus first = swapped ? scene.b() : scene.a();
            const Torus second = swapped ? scene.a() : scene.b();
            const auto answer = mirrored_tori(first, second, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete());
            const auto branches = branches_of(**answer);
            ASSERT_EQ(branches.size(), 4u);
            expect_closed_loops_on(first, second, branches, tolerance);
        }
    }
}

// Turned just past twice the Villarceau angle, or moved just past twice
// r, two curves of a cut pass a few hundredths of a radian apart (down to
// a few ten-thousandths) and turn sharply there, as do the two curves of
// one cut turned just short of it: such a branch is fitted in pieces. Every piece is
// accepted and lies on both tori, four branches end at each touching
// point, every other end joins exactly two pieces, and every meridian
// crossing lies on a branch.
TEST(MirroredTori, BranchesTurningSharplyAreFittedInPieces) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    const std::vector<Scene> near{
        {"turned 1e-4 past a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major) + 1e-4, none, placed},
        {"moved 1e-3 past twice the minor radius", none, 0.0, {0, 2.0 * minor + 1e-3, 0}, Rigid::identity()},
        {"moved 1e-4 past twice the minor radius", none, 0.0, {2.0 * minor + 1e-4, 0, 0}, Rigid::identity()},
        {"turned 3e-5 past a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major) + 3e-5, none, placed},
        {"turned 1e-7 past a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major) + 1e-7, none, placed},
        // Within 2e-9 rad past it (the plane within the tolerance of the
        // Villarceau plane at 1e-9), the tips still lie 6e-5 rad apart.
        {"turned 2e-9 past a Villarceau plane", {0, 1, 0}, 2.0 * std::asin(minor / major) + 2e-9, none, placed},
        {"turned 1e-9 past a Villarceau plane",
         {1, 0, 0},
         2.0 * std::asin(minor / major) + 1e-9,
         none,
         Rigid::identity()},
        {"turned 3e-5 short of a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major) - 3e-5, none, placed},
        {"turned 1e-5 short of a Villarceau plane", {1, 0, 0}, 2.0 * std::asin(minor / major) - 1e-5, none, placed},
        {"moved 1e-6 past twice the minor radius", none, 0.0, {2.0 * minor + 1e-6, 0, 0}, Rigid::identity()},
        {"moved 2e-8 past twice the minor radius", none, 0.0, {2.0 * minor + 2e-8, 0, 0}, Rigid::identity()},
        // Short of it by the tolerance, the curves of the sphere's cut pass
        // each other next to the points where the equators would touch, and
        // are taken through them.
        {"moved 1e-9 short of twice the minor radius", none, 0.0, {0, 2.0 * minor - 1e-9, 0}, placed},
    };
    for (const Scene& scene : near) {
        SCOPED_TRACE(scene.name);
        const Torus a = scene.a();
        const Torus b = scene.b();
        const auto answer = mirrored_tori(a, b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete());
        const auto branches = branches_of(**answer);
        EXPECT_GT(branches.size(), 2 * scene.touching_points().size());
        std::vector<Point3> ends;
        for (const auto& branch : branches) {
            EXPECT_TRUE(branch.accepted);
            for (int i = 0; i <= 40; ++i) {
                const Point3 p = end_of(branch, i / 40.0);
                EXPECT_LT(off_torus(a, p), tolerance);
                EXPECT_LT(off_torus(b, p), tolerance);
            }
            ends.push_back(end_of(branch, 0.0));
            ends.push_back(end_of(branch, 1.0));
        }
        const auto touching = scene.touching_points();
        for (const Point3& end : ends) {
            const auto at_end = std::ranges::count_if(ends, [&](const Point3& p) { return distance(p, end) < 1e-9; });
            const bool at_touching = std::ranges::any_of(touching,
                                                         [&](const Point3& p) { return distance(p, end) < 1e-9; });
            EXPECT_EQ(at_end, at_touching ? 4 : 2);
        }
        expect_meridian_crossings_on(a, b, branches);
    }
}

// Next to a plane of the turn through two Villarceau circles (tilted by
// asin(r / R) from the equator plane, where the two circles cross), next to a move of twice the minor
// radius (where the outer equator of one torus touches the inner one of
// the other), within 1e-10 rad or 1e-9 mm, the section changes shape and its
// curves pass too close to each other: it is left to marching; so are unequal tori, tori apart along the axis and
// any other placement.
TEST(MirroredTori, LeavesOtherPlacementsAlone) {
    const Torus a{Frame::xyz(), major, minor};
    const auto turned = [&](const Vector3& axis, double angle) {
        return a.moved(Rigid::rotation_about({Point3{0, 0, 0}, axis.normalized()}, angle));
    };
    const auto moved = [&](const Vector3& shift) { return a.moved(Rigid::translation_by(shift)); };
    const double villarceau = 2.0 * std::asin(minor / major);
    struct Row {
        const char* name;
        Torus b;
    };
    const std::vector<Row> rows{
        {"turned next to a Villarceau plane", turned({1, 0, 0}, villarceau + 1e-10)},
        {"moved next to twice the minor radius", moved({2.0 * minor + 1e-9, 0, 0})},
        {"moved beyond", moved({0, 2.0 * major + 0.1, 0})},
        {"moved out of the plane", moved({0.3, 0, 0.1})},
        {"moved out of the plane by 1e-3", moved({1e-3, 0, 1e-3})},
        {"moved by 1e-5, nearly in the plane", moved({1e-5, 0, 5e-9})},
        {"moved straight up by 1e-6", moved({0, 0, 1e-6})},
        {"turned about an axis off the centre",
         a.moved(Rigid::rotation_about({Point3{0, 1, 0}, Vector3{1, 0, 0}}, 0.1))},
        {"its copy", a},
        {"turned about its own axis", turned({0, 0, 1}, 0.3)},
        {"a thicker tube", Torus{turned({1, 0, 0}, 0.1).frame, major, minor + 1e-3}},
        {"a wider ring", Torus{moved({0.3, 0, 0}).frame, major + 1e-3, minor}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = mirrored_tori(a, row.b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->has_value());
    }
}

TEST(MirroredTori, IntersectSurfacesGivesTheSameAnswer) {
    const Scene& scene = scenes().front();
    const auto prepared_a = PreparedSurface::create(scene.a());
    const auto prepared_b = PreparedSurface::create(scene.b());
    ASSERT_TRUE(prepared_a.has_value() && prepared_b.has_value());
    const auto answer = intersect_surfaces(*prepared_a, *prepared_b, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value() && answer->has_value());
    const auto direct = mirrored_tori(scene.a(), scene.b(), IntersectionOptions{});
    ASSERT_TRUE(direct.has_value() && direct->has_value());
    EXPECT_EQ(**answer, **direct);
}

TEST(MirroredTori, RejectsInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    const Torus a{Frame::xyz(), major, minor};
    const auto answer = mirrored_tori(a, a, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

// A plane along the axis of torus (2, 0.5), its normal at `turn` about
// the axis, `offset` from the centre, both carried by `motion`.
struct PlaneScene {
    const char* name;
    double turn;
    double offset;
    Rigid motion;

    [[nodiscard]] Vector3 normal() const { return {std::cos(turn), std::sin(turn), 0.0}; }
    [[nodiscard]] Torus torus() const { return Torus{Frame::xyz(), major, minor}.moved(motion); }
    [[nodiscard]] Plane plane() const {
        return Plane{Frame::from_xz(Point3{0, 0, 0} + offset * normal(), Vector3{0, 0, 1}, normal())}.moved(motion);
    }
    // Where the plane touches the inner equator (the foot of the centre).
    [[nodiscard]] Point3 touching() const { return motion.apply(Point3{0, 0, 0} + offset * normal()); }
};

// The plane through the inner equator's point is tangent to the torus there
// but crosses the tube about it: two loops round the tube that cross at
// that point, each given as two branches from the outer point (v = 0) to
// the touching point, whatever the order of the surfaces.
TEST(PlaneOnInnerEquator, FourBranchesOfTwoLoopsEndAtTheTouchingPoint) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    const PlaneScene scenes[] = {
        {"along x", 0.0, major - minor, Rigid::identity()},
        {"turned, placed", 2.2, major - minor, placed},
        {"from the other side", 0.7, -(major - minor), placed},
        {"within the tolerance", 4.0, major - minor + 1e-10, Rigid::identity()},
    };
    for (const PlaneScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const Torus torus = scene.torus();
        const Plane plane = scene.plane();
        for (const bool torus_first : {true, false}) {
            SCOPED_TRACE(torus_first ? "torus first" : "plane first");
            const auto answer = plane_on_inner_equator(plane, torus, torus_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value()) << answer.error().debug();
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete());
            const auto branches = branches_of(**answer);
            ASSERT_EQ(branches.size(), 4u);
            int at_touching = 0;
            for (const auto& branch : branches) {
                EXPECT_TRUE(branch.accepted);
                EXPECT_FALSE(branch.closed);
                for (const double f : {0.0, 1.0}) {
                    if (distance(end_of(branch, f), scene.touching()) < 1e-9) ++at_touching;
                }
                const Surface on_torus{torus};
                const Surface on_plane{plane};
                const Surface& first = torus_first ? on_torus : on_plane;
                const Surface& second = torus_first ? on_plane : on_torus;
                for (int i = 0; i <= 40; ++i) {
                    const double f = i / 40.0;
                    const Point3 p = end_of(branch, f);
                    EXPECT_LT(off_torus(torus, p), tolerance);
                    EXPECT_LT(std::fabs(dot(p - plane.frame.origin, plane.frame.z_dir)), tolerance);
                    const Point2 on_a = branch.pcurve_a.point_at(f);
                    const Point2 on_b = branch.pcurve_b.point_at(f);
                    EXPECT_LT(distance(first.point_at(on_a.x, on_a.y), p), tolerance);
                    EXPECT_LT(distance(second.point_at(on_b.x, on_b.y), p), tolerance);
                }
            }
            EXPECT_EQ(at_touching, 4);
        }
    }
}

TEST(PlaneOnInnerEquator, LeavesOtherPlacementsAlone) {
    const Torus torus{Frame::xyz(), major, minor};
    const PlaneScene scenes[] = {
        {"off the equator by 1e-6", 0.3, major - minor + 1e-6, Rigid::identity()},
        {"through the tube", 0.3, major - minor - 0.2, Rigid::identity()},
        {"through the axis", 0.3, 0.0, Rigid::identity()},
        {"on the outer equator", 0.3, major + minor, Rigid::identity()},
    };
    for (const PlaneScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const auto answer = plane_on_inner_equator(scene.plane(), torus, true, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->has_value());
    }
    // Tilted off the axis, through the touching point.
    const Plane tilted{
        Frame::from_xz({major - minor, 0, 0}, Vector3{0, 0.6, 0.8}, Vector3{1, 0.8, -0.6} / std::sqrt(2.0))};
    const auto answer = plane_on_inner_equator(tilted, torus, false, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST(PlaneOnInnerEquator, IntersectSurfacesGivesTheSameAnswer) {
    const PlaneScene scene{"turned, placed", 2.2, major - minor, placed};
    const auto prepared_plane = PreparedSurface::over(scene.plane(), -4.0, 4.0, -4.0, 4.0);
    const auto prepared_torus = PreparedSurface::create(scene.torus());
    ASSERT_TRUE(prepared_plane.has_value() && prepared_torus.has_value());
    const auto answer = intersect_surfaces(*prepared_plane, *prepared_torus, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value() && answer->has_value());
    const auto direct = plane_on_inner_equator(scene.plane(), scene.torus(), false, IntersectionOptions{});
    ASSERT_TRUE(direct.has_value() && direct->has_value());
    EXPECT_EQ(**answer, **direct);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
