#include "geometry/dim3/intersections/surface_surface/touching_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

// The round of a rim of radius 1 at height 2 rounded by 0.2: the outer
// upper quarter of the torus (0.8, 0.2) about z at height 1.8, whose top
// circle meets the end face z = 2.
const Torus round_torus{Frame{{0, 0, 1.8}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.8, 0.2};
const Point3 round_centre{0, 0, 1.8};

PreparedSurface prepared_over(const Surface& surface, double u0, double u1, double v0, double v1) {
    auto prepared = PreparedSurface::over(surface, u0, u1, v0, v1);
    EXPECT_TRUE(prepared.has_value());
    return std::move(*prepared);
}

PreparedSurface the_round() { return prepared_over(round_torus, 0, 2 * pi, 0, pi / 2); }

// A bar of length 2 along -x from (x, y, z).
PreparedSurface bar(double x, double y, double z, double radius) {
    const Cylinder cylinder{Frame{{x, y, z}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, radius};
    return prepared_over(cylinder, 0, 2 * pi, 0, 2);
}

// The distances (mm) of p from the round's torus and from the bar's wall,
// by their formulas.
double off_round(const Point3& p) {
    const Vector3 d = p - round_centre;
    return std::fabs(std::hypot(std::hypot(d.x, d.y) - 0.8, d.z) - 0.2);
}

double off_bar(const Point3& p, double y, double z, double radius) {
    return std::fabs(std::hypot(p.y - y, p.z - z) - radius);
}

// The number of branch ends within `tolerance` of p.
int ends_at(const SurfaceSurfaceIntersections& answer, const Point3& p, double tolerance) {
    int count = 0;
    for (const auto& item : answer.intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr) continue;
        const TrimmedCurve& curve = branch->curve;
        for (const double t : {curve.interval.start.value, curve.interval.end.value}) {
            if (distance(curve.curve.point_at(t), p) <= tolerance) ++count;
        }
    }
    return count;
}

struct LyingBar {
    std::string name;
    double x;
    double y;
    double radius;
};

// Bars along x lying under the end face z = 2 across the round: the bar
// touches the round where its line on the face meets the round's top
// circle, and the section there is two curves crossing, of which the halves
// on the round's side of that circle are traced from the touch. A bar
// narrower than the round meets it in a loop that starts and ends there.
TEST(TouchingSections, TraceTheCurvesCrossingWhereABarUnderTheEndFaceTouchesTheRound) {
    const LyingBar bars[] = {{"through the axis", -0.5, 0.0, 0.3},
                             {"off the axis", -0.5, 0.2, 0.3},
                             {"wide", 0.0, 0.3, 0.5},
                             {"narrower than the round", -0.5, 0.5, 0.1}};
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    for (const LyingBar& row : bars) {
        SCOPED_TRACE(row.name);
        const double z = 2.0 - row.radius;
        const PreparedSurface wall = bar(row.x, row.y, z, row.radius);
        const Point3 touch{-std::sqrt(0.64 - row.y * row.y), row.y, 2.0};
        for (const bool round_first : {true, false}) {
            const PreparedSurface& a = round_first ? round : wall;
            const PreparedSurface& b = round_first ? wall : round;
            const auto sections = touching_sections(a, b, options);
            ASSERT_TRUE(sections.has_value());
            ASSERT_TRUE(sections->has_value());
            ASSERT_EQ((*sections)->known.size(), 1u);
            EXPECT_LE(distance((*sections)->known.front().centre, touch), 1e-12);
            EXPECT_TRUE((*sections)->points.empty());

            const auto answer = intersect_surfaces(a, b, options);
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
            for (const auto& item : (*answer)->intersections) {
                const auto* branch = item.get_if<SurfaceIntersectionBranch>();
                ASSERT_NE(branch, nullptr);
                EXPECT_TRUE(branch->accepted);
                for (const BranchSample& sample : branch->samples) {
                    EXPECT_LE(off_round(sample.point), 10 * options.linear_tolerance);
                    EXPECT_LE(off_bar(sample.point, row.y, z, row.radius), 10 * options.linear_tolerance);
                }
            }
            // Two curves cross at the touch: the two halves on the round.
            EXPECT_EQ(ends_at(**answer, touch, 10 * options.linear_tolerance), 2);
        }
    }
}

// The stationary point of the tube centre circle's distance to the axis at
// the circle's start, where the circle's angle wraps: a bar along x turned
// by 1e-16 rad puts it a rounding before 0, beyond 2 pi.
TEST(TouchingSections, FindTheTouchWhereTheTubeCircleStarts) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    for (const double turn : {0.0, 1.2e-16, -1.2e-16}) {
        SCOPED_TRACE(turn);
        const Cylinder cylinder{Frame{{0.5, 0, 1.79}, {0, 0, 1}, {turn, -1, 0}, {1, turn, 0}}, 0.21};
        const PreparedSurface wall = prepared_over(cylinder, 0, 2 * pi, 0, 2);
        const auto answer = intersect_surfaces(round, wall, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        EXPECT_EQ(ends_at(**answer, Point3{0.8, 0, 2}, 10 * options.linear_tolerance), 2);
    }
}

// A bar lying on the end face from outside touches the round's top circle
// at one point, where both walls curve away from the face: that point is
// the whole section.
TEST(TouchingSections, GiveTheTouchAloneWhereABarOnTheEndFaceTouchesTheRound) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    const PreparedSurface wall = bar(-0.5, 0.0, 2.3, 0.3);
    const auto answer = intersect_surfaces(round, wall, options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    ASSERT_EQ((*answer)->intersections.size(), 1u);
    const auto* point = (*answer)->intersections.front().get_if<SurfaceSurfacePoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_LE(distance(point->point, Point3{-0.8, 0, 2}), 1e-12);
    EXPECT_EQ(point->tangent, std::optional<bool>{true});
}

// Surfaces that do not touch, or a cylinder and a plane, are left to the
// search.
TEST(TouchingSections, LeaveOtherPlacementsToTheSearch) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    const PreparedSurface apart = bar(-0.5, 0.0, 2.5, 0.3);
    const PreparedSurface across = bar(-0.5, 0.0, 1.8, 0.3);
    for (const PreparedSurface* wall : {&apart, &across}) {
        const auto sections = touching_sections(round, *wall, options);
        ASSERT_TRUE(sections.has_value());
        EXPECT_FALSE(sections->has_value());
    }
    const auto plane = prepared_over(Plane{Frame{{0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, -1, 1, -1, 1);
    const auto sections = touching_sections(plane, across, options);
    ASSERT_TRUE(sections.has_value());
    EXPECT_FALSE(sections->has_value());
}

struct NearBar {
    std::string name;
    // The bar's top line above (+) or under (-) the end face, mm.
    double off;
    // The section's ends: where branch ends do not pair up (a curve split
    // where it turns has two ends there, which do).
    int free_ends;
};

// The ends of the branches that no other end meets within `tolerance`.
int free_ends(const SurfaceSurfaceIntersections& answer, double tolerance) {
    std::vector<Point3> ends;
    for (const auto& item : answer.intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr) continue;
        const TrimmedCurve& curve = branch->curve;
        for (const double t : {curve.interval.start.value, curve.interval.end.value}) {
            ends.push_back(curve.curve.point_at(t));
        }
    }
    int free = 0;
    for (const Point3& end : ends) {
        const auto meeting = std::ranges::count_if(ends,
                                                   [&](const Point3& p) { return distance(p, end) <= tolerance; });
        if (meeting % 2 != 0) ++free;
    }
    return free;
}

// Bars along x through the axis, radius 0.3, their top line moved off the
// end face z = 2: the round's torus and the bar's wall then miss touching
// at (-0.8, 0, 2) by the move, and their section passes there in two curves
// of a hyperbola's halves (curving apart across x, into each other along
// it). Moved down, the wall cuts the round in one curve that turns at
// (-0.8 - sqrt(2 off / 5), 0, 2 - off) (the second forms' difference is 5
// along x) and ends on the round's bottom circle twice; moved up, in two
// curves from where the top circle crosses the wall, y = +-sqrt(0.6 off),
// out over the round. Each curve lies on both surfaces by their formulas,
// and the whole section is complete.
TEST(TouchingSections, TraceTheCurvesThatPassWhereABarNearlyTouchesTheRound) {
    const NearBar bars[] = {{"down 1e-8", -1e-8, 2}, {"down 1e-7", -1e-7, 2}, {"down 1e-6", -1e-6, 2},
                            {"down 1e-5", -1e-5, 2}, {"up 1e-8", 1e-8, 4},    {"up 1e-7", 1e-7, 4},
                            {"up 1e-6", 1e-6, 4},    {"up 1e-5", 1e-5, 4}};
    IntersectionOptions options;
    options.linear_tolerance = 2.6e-9;
    const PreparedSurface round = the_round();
    for (const NearBar& row : bars) {
        SCOPED_TRACE(row.name);
        const double z = 2.0 + row.off - 0.3;
        const PreparedSurface wall = bar(-0.5, 0.0, z, 0.3);
        const auto sections = touching_sections(round, wall, options);
        ASSERT_TRUE(sections.has_value());
        ASSERT_TRUE(sections->has_value());
        const auto answer = intersect_surfaces(round, wall, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        double nearest = 1.0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->accepted);
            for (const BranchSample& sample : branch->samples) {
                EXPECT_LE(off_round(sample.point), 10 * options.linear_tolerance);
                EXPECT_LE(off_bar(sample.point, 0.0, z, 0.3), 10 * options.linear_tolerance);
            }
            // The fitted curve, finely sampled, stays on both surfaces too.
            const TrimmedCurve& curve = branch->curve;
            for (int k = 0; k <= 4000; ++k) {
                const Point3 p = curve.curve.point_at(curve.interval.at(NormalizedParam{k / 4000.0}).value);
                EXPECT_LE(off_round(p), branch->deviation + 10 * options.linear_tolerance);
                EXPECT_LE(off_bar(p, 0.0, z, 0.3), branch->deviation + 10 * options.linear_tolerance);
                nearest = std::min(nearest, std::hypot(p.x + 0.8, p.y));
            }
        }
        EXPECT_EQ(free_ends(**answer, 10 * options.linear_tolerance), row.free_ends);
        if (row.off < 0.0) {
            // The one curve turns sqrt(2 off / 5) out from the touch.
            EXPECT_NEAR(nearest, std::sqrt(-2.0 * row.off / 5.0), 1e-3 * std::sqrt(-row.off));
        } else {
            // Each curve starts on the top circle, sqrt(0.6 off) aside.
            EXPECT_NEAR(nearest, std::sqrt(0.6 * row.off), 1e-3 * std::sqrt(row.off));
        }
    }
}

// The samples of every branch of `answer` lie on the round and on the bar
// by their formulas, every branch is accepted and the answer complete.
void expect_on_round_and_bar(const SurfaceSurfaceIntersections& answer, double y, double z, double radius,
                             double tolerance) {
    EXPECT_TRUE(answer.is_complete()) << answer.incomplete.debug();
    for (const auto& item : answer.intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(branch, nullptr);
        EXPECT_TRUE(branch->accepted);
        for (const BranchSample& sample : branch->samples) {
            EXPECT_LE(off_round(sample.point), tolerance);
            EXPECT_LE(off_bar(sample.point, y, z, radius), tolerance);
        }
    }
}

// Bars through the axis narrower than the round (radius 0.06), their top
// line moved off the end face: the bar's wall cuts the round in a loop about
// the bar that passes the near touch at (-0.8, 0, 2). Moved down, one closed
// curve that turns sqrt(2 off / 5) out from the touch (traced from there
// both ways round the bar, in two pieces that meet): no free end. Moved up,
// one curve round the bar from where the top circle crosses the wall, y =
// +-sqrt(0.12 off), to the other: two free ends, one at each.
TEST(TouchingSections, TraceTheLoopThatPassesWhereANarrowBarNearlyTouchesTheRound) {
    const NearBar bars[] = {{"down 1e-8", -1e-8, 0}, {"down 1e-7", -1e-7, 0}, {"down 1e-6", -1e-6, 0},
                            {"up 1e-8", 1e-8, 2},    {"up 1e-7", 1e-7, 2},    {"up 1e-6", 1e-6, 2}};
    IntersectionOptions options;
    options.linear_tolerance = 2.6e-9;
    const PreparedSurface round = the_round();
    for (const NearBar& row : bars) {
        SCOPED_TRACE(row.name);
        const double z = 2.0 + row.off - 0.06;
        const PreparedSurface wall = bar(-0.5, 0.0, z, 0.06);
        const auto answer = intersect_surfaces(round, wall, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        expect_on_round_and_bar(**answer, 0.0, z, 0.06, 10 * options.linear_tolerance);
        double nearest = 1.0;
        double farthest = 0.0;
        for (const auto& item : (*answer)->intersections) {
            const TrimmedCurve& curve = item.get_if<SurfaceIntersectionBranch>()->curve;
            for (int k = 0; k <= 4000; ++k) {
                const Point3 p = curve.curve.point_at(curve.interval.at(NormalizedParam{k / 4000.0}).value);
                nearest = std::min(nearest, std::hypot(p.x + 0.8, p.y));
                farthest = std::max(farthest, 2.0 - p.z);
            }
        }
        EXPECT_EQ(free_ends(**answer, 10 * options.linear_tolerance), row.free_ends);
        // The loop runs round the bar's underside.
        EXPECT_NEAR(farthest, 0.12 - row.off, 1e-6);
        if (row.off < 0.0) {
            EXPECT_NEAR(nearest, std::sqrt(-2.0 * row.off / 5.0), 1e-3 * std::sqrt(-row.off));
        } else {
            EXPECT_NEAR(nearest, std::sqrt(0.12 * row.off), 1e-3 * std::sqrt(row.off));
        }
    }
}

// A bar radius 0.43 in from outside under the end face whose line y =
// 0.667 on it meets the round's top circle twice: the curve traced from one
// touch along the line ends exactly at the other (the march stalls next to
// the curves crossing there), so the section's only free ends are where it
// leaves the round and the bar.
TEST(TouchingSections, EndTheCurveFromOneTouchAtTheOther) {
    IntersectionOptions options;
    options.linear_tolerance = 2.6e-9;
    const PreparedSurface round = the_round();
    const PreparedSurface wall = bar(1.5, 0.667, 2.0 - 0.43, 0.43);
    const auto answer = intersect_surfaces(round, wall, options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    const double x = std::sqrt(0.64 - 0.667 * 0.667);
    for (const double at : {x, -x}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(ends_at(**answer, Point3{at, 0.667, 2.0}, 10 * options.linear_tolerance), 2);
    }
    EXPECT_EQ(free_ends(**answer, 10 * options.linear_tolerance), 2);
}

// The same bar moved down off the end face: each curve of the section
// passes both near touches, the one along the line from the first to the
// second. Traced from the vertices of both touches together, the marches
// along it meet between them, and the section's only free ends are again
// where it leaves the round and the bar.
TEST(TouchingSections, MeetBetweenTwoNearTouchesAlongTheLine) {
    IntersectionOptions options;
    options.linear_tolerance = 2.6e-9;
    const PreparedSurface round = the_round();
    for (const double off : {-1e-8, -1e-7, -1e-6}) {
        SCOPED_TRACE(off);
        const double z = 2.0 + off - 0.43;
        const PreparedSurface wall = bar(1.5, 0.667, z, 0.43);
        const auto sections = touching_sections(round, wall, options);
        ASSERT_TRUE(sections.has_value());
        ASSERT_TRUE(sections->has_value());
        EXPECT_EQ((*sections)->known.size(), 2U);
        const auto answer = intersect_surfaces(round, wall, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        expect_on_round_and_bar(**answer, 0.667, z, 0.43, 10 * options.linear_tolerance);
        EXPECT_EQ(free_ends(**answer, 10 * options.linear_tolerance), 2);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
