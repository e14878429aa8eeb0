#include "geometry/dim3/intersections/surface_surface/touching_cylinders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/cylinder_fixtures.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

using fixtures::cylinder_about;
using fixtures::off_wall;

// A wide cylinder of radius R about the z axis and a thin one of radius r
// whose axis runs through (0, apart, 0) at `tilt` from the z axis in the
// xz plane, both carried by `motion`. Touching from inside (apart = R - r)
// or outside (apart = R + r), the walls meet at `motion` of (0, R, 0). The
// thin wall's line opposite that point (y = apart - r) crosses the wide
// wall at x = +-sqrt(R^2 - y^2), z = x / tan tilt.
struct Scene {
    const char* name;
    double wide_radius;
    double thin_radius;
    double apart;
    double tilt;
    Rigid motion;

    [[nodiscard]] Cylinder wide() const {
        return cylinder_about(Point3{0, 0, 0}, Vector3{0, 0, 1}, wide_radius).moved(motion);
    }
    [[nodiscard]] Cylinder thin() const {
        return cylinder_about(Point3{0, apart, 0}, Vector3{std::sin(tilt), 0, std::cos(tilt)}, thin_radius)
            .moved(motion);
    }
    [[nodiscard]] Point3 touching_point() const { return motion.apply(Point3{0, wide_radius, 0}); }
    [[nodiscard]] std::vector<Point3> far_crossings() const { return crossings_of_line(apart - thin_radius); }
    // Where the thin wall's line nearest the wide wall (y = apart + r)
    // crosses it, when the thin wall passes wholly inside.
    [[nodiscard]] std::vector<Point3> near_crossings() const { return crossings_of_line(apart + thin_radius); }
    [[nodiscard]] Scene moved_apart(double gap) const {
        return {name, wide_radius, thin_radius, apart + gap, tilt, motion};
    }

private:
    [[nodiscard]] std::vector<Point3> crossings_of_line(double y) const {
        const double x = std::sqrt(wide_radius * wide_radius - y * y);
        const double s = x / std::sin(tilt);
        return {motion.apply(Point3{x, y, s * std::cos(tilt)}), motion.apply(Point3{-x, y, -s * std::cos(tilt)})};
    }
};

const Rigid turned = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                         .compose(Rigid::translation_by({3, -4, 5}));

const std::vector<Scene>& inner_scenes() {
    static const std::vector<Scene> scenes{
        {"half radius across", 1.0, 0.5, 0.5, 0.5 * pi, Rigid::identity()},
        {"half radius across, turned", 1.0, 0.5, 0.5, 0.5 * pi, turned},
        {"thin rod at sixty degrees", 2.0, 0.25, 1.75, pi / 3.0, turned},
        {"near equal radii at forty degrees", 3.0, 2.5, 0.5, 0.7, Rigid::translation_by({-7, 2, 0})},
    };
    return scenes;
}

const std::vector<SurfaceIntersectionBranch> branches_of(const SurfaceSurfaceIntersections& answer) {
    std::vector<SurfaceIntersectionBranch> branches;
    for (const auto& item : answer.intersections) {
        if (const auto* branch = item.get_if<SurfaceIntersectionBranch>()) branches.push_back(*branch);
    }
    return branches;
}

// The scene's two cylinders in the order asked and the four arcs of their
// closed form, checked complete.
struct OrderedPair {
    Cylinder a;
    Cylinder b;
    std::vector<SurfaceIntersectionBranch> arcs;
};

void four_arcs_of(const Scene& scene, bool wide_first, OrderedPair& pair) {
    pair.a = wide_first ? scene.wide() : scene.thin();
    pair.b = wide_first ? scene.thin() : scene.wide();
    const auto answer = touching_cylinders(pair.a, pair.b, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value()) << answer.error().debug();
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete());
    pair.arcs = branches_of(**answer);
    ASSERT_EQ(pair.arcs.size(), 4U);
    ASSERT_EQ((*answer)->intersections.size(), 4U);
}

// The arc's curve at `steps` + 1 even fractions lies on both walls, and so
// do its pcurves' images there, within the simplification tolerance.
void expect_on_both_walls(const OrderedPair& pair, const SurfaceIntersectionBranch& arc, int steps) {
    const double tolerance = IntersectionOptions{}.simplification_tolerance;
    const Interval& range = arc.curve.interval;
    for (int i = 0; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const Point3 p = arc.curve.curve.point_at(range.at(NormalizedParam{f}).value);
        EXPECT_LT(off_wall(pair.a, p), tolerance);
        EXPECT_LT(off_wall(pair.b, p), tolerance);
        const Point2 on_a = arc.pcurve_a.point_at(f);
        const Point2 on_b = arc.pcurve_b.point_at(f);
        EXPECT_LT(distance(pair.a.point_at(on_a.x, on_a.y), p), tolerance);
        EXPECT_LT(distance(pair.b.point_at(on_b.x, on_b.y), p), tolerance);
    }
}

TEST(TouchingCylinders, AnInnerTouchGivesFourHalfArcsBetweenTheTouchingPointAndTheFarLine) {
    for (const Scene& scene : inner_scenes()) {
        SCOPED_TRACE(scene.name);
        for (const bool wide_first : {true, false}) {
            SCOPED_TRACE(wide_first ? "wide first" : "thin first");
            OrderedPair pair;
            ASSERT_NO_FATAL_FAILURE(four_arcs_of(scene, wide_first, pair));
            const auto& branches = pair.arcs;
            const Point3 touch = scene.touching_point();
            const auto far = scene.far_crossings();
            std::vector<int> ends_at_far(2, 0);
            for (const SurfaceIntersectionBranch& arc : branches) {
                EXPECT_TRUE(arc.accepted);
                EXPECT_FALSE(arc.closed);
                const Interval& range = arc.curve.interval;
                const Point3 start = arc.curve.curve.point_at(range.start.value);
                const Point3 end = arc.curve.curve.point_at(range.end.value);
                // One end at the touching point, the other at a far crossing.
                const bool starts_at_touch = distance(start, touch) < 1e-9;
                EXPECT_TRUE(starts_at_touch || distance(end, touch) < 1e-9);
                const Point3 other = starts_at_touch ? end : start;
                for (std::size_t k = 0; k < 2; ++k) {
                    if (distance(other, far[k]) < 1e-9) ++ends_at_far[k];
                }
                expect_on_both_walls(pair, arc, 50);
                // Half way round the thin wall.
                const auto& thin_pcurve = wide_first ? arc.pcurve_b : arc.pcurve_a;
                EXPECT_NEAR(std::fabs(thin_pcurve.point_at(1.0).x - thin_pcurve.point_at(0.0).x), pi, 1e-6);
            }
            EXPECT_EQ(ends_at_far, (std::vector<int>{2, 2}));
        }
    }
}

// The ends of `arcs` (start and end of each, in order) joined where they
// meet within `tolerance`: each end must meet exactly one end of another
// arc. The loops they close, as sets of arc indices.
std::vector<std::vector<std::size_t>> closed_loops(const std::vector<SurfaceIntersectionBranch>& arcs,
                                                   double tolerance) {
    std::vector<Point3> ends;
    for (const auto& arc : arcs) {
        const Interval& range = arc.curve.interval;
        ends.push_back(arc.curve.curve.point_at(range.start.value));
        ends.push_back(arc.curve.curve.point_at(range.end.value));
    }
    std::vector<std::size_t> loop_of(arcs.size());
    for (std::size_t i = 0; i < arcs.size(); ++i) loop_of[i] = i;
    const auto root = [&](std::size_t i) {
        while (loop_of[i] != i) i = loop_of[i];
        return i;
    };
    for (std::size_t i = 0; i < ends.size(); ++i) {
        std::vector<std::size_t> partners;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            if (j / 2 != i / 2 && distance(ends[i], ends[j]) < tolerance) partners.push_back(j);
        }
        EXPECT_EQ(partners.size(), 1U) << "end " << i;
        for (const std::size_t j : partners) loop_of[root(i / 2)] = root(j / 2);
    }
    std::vector<std::vector<std::size_t>> loops;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (root(i) != i) continue;
        loops.emplace_back();
        for (std::size_t j = 0; j < arcs.size(); ++j) {
            if (root(j) == i) loops.back().push_back(j);
        }
    }
    return loops;
}

TEST(TouchingCylinders, ANearInnerTouchGivesLoopsThatPassEachOtherOrOneLoopThatTurnsBack) {
    // The thin wall passing wholly inside the wide one (gap < 0) meets it in
    // two loops, each once round the thin cylinder, ending where the line
    // y = apart + r crosses the wide wall; poking out (gap > 0) in one loop.
    // Either way the four half arcs close up, lie on both walls and end on
    // the line opposite at the far crossings.
    for (const Scene& touching : inner_scenes()) {
        for (const double gap : {-1e-3, -1e-5, -1e-6, -1e-7, 1e-7, 1e-6, 1e-5, 1e-3}) {
            const Scene scene = touching.moved_apart(gap);
            SCOPED_TRACE(std::string(scene.name) + ", gap " + std::to_string(gap));
            for (const bool wide_first : {true, false}) {
                SCOPED_TRACE(wide_first ? "wide first" : "thin first");
                OrderedPair pair;
                ASSERT_NO_FATAL_FAILURE(four_arcs_of(scene, wide_first, pair));
                const auto& arcs = pair.arcs;
                std::vector<Point3> ends;
                for (const SurfaceIntersectionBranch& arc : arcs) {
                    EXPECT_TRUE(arc.accepted);
                    EXPECT_FALSE(arc.closed);
                    for (const BranchSample& sample : arc.samples) {
                        EXPECT_LT(off_wall(pair.a, sample.point), 1e-12);
                        EXPECT_LT(off_wall(pair.b, sample.point), 1e-12);
                    }
                    expect_on_both_walls(pair, arc, 200);
                    const Interval& range = arc.curve.interval;
                    ends.push_back(arc.curve.curve.point_at(range.start.value));
                    ends.push_back(arc.curve.curve.point_at(range.end.value));
                }
                const auto meets = [&](const Point3& p) {
                    int count = 0;
                    for (const Point3& end : ends) count += distance(end, p) < 1e-9 ? 1 : 0;
                    return count;
                };
                for (const Point3& far : scene.far_crossings()) EXPECT_EQ(meets(far), 2);
                const auto loops = closed_loops(arcs, 1e-9);
                if (gap < 0.0) {
                    EXPECT_EQ(loops.size(), 2U);
                    for (const Point3& near : scene.near_crossings()) EXPECT_EQ(meets(near), 2);
                } else {
                    EXPECT_EQ(loops.size(), 1U);
                }
            }
        }
    }
}

TEST(TouchingCylinders, AnOuterTouchIsOneTangentPoint) {
    const IntersectionOptions options;
    const Scene scenes[] = {
        {"across", 1.0, 0.5, 1.5, 0.5 * pi, turned},
        {"equal radii at thirty degrees", 2.0, 2.0, 4.0, pi / 6.0, Rigid::translation_by({1, 1, 1})},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const auto answer = touching_cylinders(scene.thin(), scene.wide(), options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        ASSERT_EQ((*answer)->intersections.size(), 1U);
        const auto* point = (*answer)->intersections[0].get_if<SurfaceSurfacePoint>();
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->tangent, std::optional<bool>{true});
        EXPECT_LT(distance(point->point, scene.touching_point()), 1e-12 * 10.0);
        EXPECT_LT(distance(scene.thin().point_at(point->uv_a.x, point->uv_a.y), point->point), 1e-12 * 10.0);
        EXPECT_LT(distance(scene.wide().point_at(point->uv_b.x, point->uv_b.y), point->point), 1e-12 * 10.0);
    }
}

TEST(TouchingCylinders, LeavesEveryOtherPlacementToTheSearch) {
    const IntersectionOptions options;
    const Scene scenes[] = {
        {"thin passing through untouched", 1.0, 0.5, 0.3, 0.5 * pi, turned},
        {"inner touch missed by a fiftieth of the thin radius", 1.0, 0.5, 0.51, 0.5 * pi, turned},
        {"outer touch missed by 1e-6", 1.0, 0.5, 1.5 - 1e-6, 0.5 * pi, turned},
        {"parallel axes touching", 1.0, 0.5, 0.5, 0.0, Rigid::identity()},
        {"equal radii with crossing axes", 1.0, 1.0, 0.0, 0.5 * pi, Rigid::identity()},
        {"apart", 1.0, 0.5, 2.0, 1.0, Rigid::identity()},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const auto answer = touching_cylinders(scene.wide(), scene.thin(), options);
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->has_value());
    }
    IntersectionOptions invalid;
    invalid.linear_tolerance = -1.0;
    const Scene& scene = inner_scenes()[0];
    EXPECT_FALSE(touching_cylinders(scene.wide(), scene.thin(), invalid).has_value());
}

TEST(TouchingCylinders, TheMarchingDriverTakesTheInnerTouchWithoutASearch) {
    // Each wall over a window around the section: the answer is the four
    // half arcs, whole, and complete (the search would end in its limits here).
    const Scene& scene = inner_scenes()[0];
    const auto wide = PreparedSurface::over(Surface{scene.wide()}, 0.0, 2.0 * pi, -2.0, 2.0);
    const auto thin = PreparedSurface::over(Surface{scene.thin()}, 0.0, 2.0 * pi, -2.0, 2.0);
    ASSERT_TRUE(wide.has_value());
    ASSERT_TRUE(thin.has_value());
    const auto answer = intersect_surfaces(*wide, *thin, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete());
    EXPECT_EQ(branches_of(**answer).size(), 4U);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
