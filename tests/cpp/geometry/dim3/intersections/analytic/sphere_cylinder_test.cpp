#include "geometry/dim3/intersections/analytic/sphere_cylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-9;

double off_cylinder(const Cylinder& c, const Point3& p) {
    const Vector3 w = p - c.frame.origin;
    return std::fabs((w - dot(w, c.frame.z_dir) * c.frame.z_dir).length() - c.radius);
}

double off_sphere(const Sphere& s, const Point3& p) { return std::fabs(distance(p, s.frame.origin) - s.radius); }

// Checks `section` at `samples` + 1 even steps: on the rod and the ball
// within a tenth of the tolerance, and its pcurves on `first` and `second`
// within the tolerance and the section's fitting deviation.
void expect_on_both(const AnalyticSection& section, const Cylinder& rod, const Sphere& ball, const Surface& first,
                    const Surface& second, int samples) {
    const double slack = section.deviation.value_or(0.0) + tol;
    for (int k = 0; k <= samples; ++k) {
        const double f = static_cast<double>(k) / samples;
        const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
        EXPECT_LT(off_cylinder(rod, p), 0.1 * tol);
        EXPECT_LT(off_sphere(ball, p), 0.1 * tol);
        const Point2 on_first = section.pcurve_a.point_at(f);
        const Point2 on_second = section.pcurve_b.point_at(f);
        EXPECT_LE(distance(first.point_at(on_first.x, on_first.y), p), slack);
        EXPECT_LE(distance(second.point_at(on_second.x, on_second.y), p), slack);
    }
}

TEST(SphereCylinder, SettlesASphereCentredOnTheAxis) {
    enum class Kind { Empty, Circles, Refused };
    struct Row {
        const char* name;
        Frame sphere_frame;
        double sphere_radius;
        Kind kind;
        // Heights of the circles above the sphere's centre along the axis.
        std::vector<double> heights;
        bool tangential;
    };
    // The cylinder: radius 3 about the axis through (1, 2, -1) along
    // (0, 3, 4)/5.
    const Vector3 axis = Vector3{0, 3, 4}.normalized();
    const Point3 q{1, 2, -1};
    const Cylinder cylinder{Frame::from_xz(q, {1, 0, 0}, axis), 3.0};
    const Point3 c = q + 7.0 * axis;
    const Frame aligned = Frame::from_xz(c, {1, 0, 0}, axis);
    // Its poles lie on the tangent circle.
    const Frame across = Frame::from_xz(c, axis, {1, 0, 0});
    const Vector3 off{0, 4, -3};
    const std::vector<Row> rows = {
        {"larger sphere", aligned, 5.0, Kind::Circles, {-4.0, 4.0}, false},
        {"larger sphere, tilted frame", across, 5.0, Kind::Circles, {-4.0, 4.0}, false},
        {"equal radii", aligned, 3.0, Kind::Circles, {0.0}, true},
        {"equal radii within tolerance", aligned, 3.0 + 0.5 * tol, Kind::Circles, {0.0}, true},
        {"equal radii, poles on the circle", across, 3.0, Kind::Circles, {0.0}, true},
        {"smaller sphere", aligned, 3.0 - 1e-6, Kind::Empty, {}, false},
        {"centre off the axis", Frame::from_xz(c + 1e-6 * off, {1, 0, 0}, axis), 5.0, Kind::Refused, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Sphere sphere{row.sphere_frame, row.sphere_radius};
        for (const bool cylinder_first : {false, true}) {
            SCOPED_TRACE(cylinder_first ? "cylinder first" : "sphere first");
            const auto answer = sphere_cylinder(sphere, cylinder, cylinder_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (row.kind == Kind::Refused) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            if (row.kind == Kind::Empty) {
                EXPECT_TRUE((*answer)->is<AnalyticSurfaceIntersection::Empty>());
                continue;
            }
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            // The pieces of each circle cover its full turn.
            std::vector<double> turns(row.heights.size(), 0.0);
            const Surface s_first = cylinder_first ? Surface{cylinder} : Surface{sphere};
            const Surface s_second = cylinder_first ? Surface{sphere} : Surface{cylinder};
            for (const auto& section : sections->sections) {
                EXPECT_EQ(section.tangential, row.tangential);
                const auto* circle = section.curve.curve.get_if<Circle>();
                ASSERT_NE(circle, nullptr);
                EXPECT_NEAR(circle->radius, 3.0, 1e-15);
                EXPECT_LT(cross(circle->plane.frame.z_dir, axis).length(), 1e-15);
                const double height = dot(circle->plane.frame.origin - c, axis);
                bool known = false;
                for (std::size_t k = 0; k < row.heights.size(); ++k) {
                    if (std::fabs(height - row.heights[k]) < 1e-12 * 10.0) {
                        known = true;
                        turns[k] += section.curve.interval.end.value - section.curve.interval.start.value;
                    }
                }
                EXPECT_TRUE(known) << height;
                // The recorded deviation is measured at samples; between them
                // the image may stray by up to the linear tolerance of the
                // scale (10) more.
                const double slack = section.deviation.value_or(0.0) + 1e-9 * 10.0;
                for (const double f : {0.0, 0.2, 0.5, 0.8, 1.0}) {
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                    EXPECT_LT(off_cylinder(cylinder, p), 1e-12 * 10.0);
                    EXPECT_LT(off_sphere(sphere, p),
                              1e-12 * 10.0 + std::fabs(row.sphere_radius - 3.0) * row.tangential);
                    const Point2 on_first = section.pcurve_a.point_at(f);
                    const Point2 on_second = section.pcurve_b.point_at(f);
                    EXPECT_LE(distance(s_first.point_at(on_first.x, on_first.y), p), slack);
                    EXPECT_LE(distance(s_second.point_at(on_second.x, on_second.y), p), slack);
                }
            }
            for (const double turn : turns) EXPECT_NEAR(turn, 2.0 * pi, 1e-12);
        }
    }
}

// Balls off the axis of the cylinder of radius 1 about z, with a pole on
// its wall: the loops of the section, cut at the poles, as curves on both
// surfaces with pcurves on each, every pole on the wall the end of two
// pieces (one of a loop through it once). Balls with no pole on the wall
// are left to marching.
TEST(SphereCylinder, SectionsABallWithAPoleOnTheWallAtThePoles) {
    const Cylinder rod{Frame::xyz(), 1.0};
    struct Row {
        const char* name;
        Frame frame;
        double radius;
        // The pieces, or none when left to marching.
        std::size_t pieces;
    };
    const std::vector<Row> rows = {
        {"centred on the wall, one loop through both poles", Frame::from_xz({1, 0, 2}, {0, 1, 0}, {0, 0, 1}), 0.5, 2},
        {"centred on the wall, the loop's seam off the poles", Frame::from_xz({0, 1, 2}, {1, 0, 0}, {0, 0, 1}), 1.5, 2},
        {"centred on the wall, two loops through a pole each", Frame::from_xz({1, 0, 2}, {1, 0, 0}, {0, 0, 1}), 2.5, 2},
        {"centred inside, its lower pole on the wall", Frame::from_xz({1, 0.5, 2}, {1, 0, 0}, {0, 1, 0}), 0.5, 1},
        {"no pole on the wall", Frame::from_xz({1, 0, 2}, {0.8, 0, -0.6}, {0.6, 0, 0.8}), 0.5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Sphere ball{row.frame, row.radius};
        std::vector<Point3> poles_on_wall;
        for (const double end : {-1.0, 1.0}) {
            const Point3 pole = row.frame.origin + end * row.radius * row.frame.z_dir;
            if (off_cylinder(rod, pole) < tol) poles_on_wall.push_back(pole);
        }
        for (const bool cylinder_first : {false, true}) {
            SCOPED_TRACE(cylinder_first ? "cylinder first" : "sphere first");
            const auto answer = sphere_cylinder(ball, rod, cylinder_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (row.pieces == 0) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            ASSERT_EQ(sections->sections.size(), row.pieces);
            const Surface first = cylinder_first ? Surface{rod} : Surface{ball};
            const Surface second = cylinder_first ? Surface{ball} : Surface{rod};
            std::vector<int> ends_at_pole(poles_on_wall.size(), 0);
            for (const auto& section : sections->sections) {
                EXPECT_FALSE(section.tangential);
                // Fitted to a tenth of the tolerance up to the poles, where
                // every u names the point and the pcurves run in at the u
                // of the section's way in.
                EXPECT_LE(section.deviation.value_or(0.0), 0.1 * tol);
                expect_on_both(section, rod, ball, first, second, 16);
                for (const double f : {0.0, 1.0}) {
                    const Point3 end = section.curve.curve.point_at(
                        section.curve.interval.at(NormalizedParam{f}).value);
                    for (std::size_t k = 0; k < poles_on_wall.size(); ++k) {
                        if (distance(end, poles_on_wall[k]) < tol) ++ends_at_pole[k];
                    }
                }
            }
            for (const int ends : ends_at_pole) EXPECT_EQ(ends, 2);
        }
    }
}

// Balls off the axis of the cylinder of radius 1 about z, their poles
// along it, with a pole a few linear tolerances to 1e-6 mm off the wall,
// where marching stalls next to the pole: each loop of the section comes
// whole in closed form, one closed curve starting far from both poles (a
// ball centred on the wall starts its loop next to the pole, where the
// sections of the faces beside it meet), and on both surfaces. Farther
// off, the section is left to marching.
TEST(SphereCylinder, SectionsABallWithAPoleNextToTheWallInWholeLoops) {
    const Cylinder rod{Frame::xyz(), 1.0};
    struct Row {
        const char* name;
        double off_axis;
        double radius;
        // The loops, or none when left to marching.
        std::size_t loops;
    };
    const std::vector<Row> rows = {
        {"3e-9 inside", 1.0 - 3e-9, 0.5, 1},
        {"1e-7 inside", 1.0 - 1e-7, 0.5, 1},
        {"1e-7 outside", 1.0 + 1e-7, 0.5, 1},
        {"9e-7 inside", 1.0 - 9e-7, 0.5, 1},
        {"1e-7 inside, wider than the rod", 1.0 - 1e-7, 2.5, 2},
        {"2e-6 inside", 1.0 - 2e-6, 0.5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Sphere ball{Frame::from_xz({row.off_axis, 0, 2}, {1, 0, 0}, {0, 0, 1}), row.radius};
        const Point3 poles[] = {{row.off_axis, 0, 2 - row.radius}, {row.off_axis, 0, 2 + row.radius}};
        for (const bool cylinder_first : {false, true}) {
            SCOPED_TRACE(cylinder_first ? "cylinder first" : "sphere first");
            const auto answer = sphere_cylinder(ball, rod, cylinder_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (row.loops == 0) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            ASSERT_EQ(sections->sections.size(), row.loops);
            const Surface first = cylinder_first ? Surface{rod} : Surface{ball};
            const Surface second = cylinder_first ? Surface{ball} : Surface{rod};
            for (const auto& section : sections->sections) {
                const auto at = [&](double f) {
                    return section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                };
                EXPECT_LT(distance(at(0.0), at(1.0)), 1e-12);
                for (const Point3& pole : poles) EXPECT_GT(distance(at(0.0), pole), 0.5 * row.radius);
                expect_on_both(section, rod, ball, first, second, 64);
            }
        }
    }
}

// A ball off the axis touching the wall of the cylinder of radius 1 about
// z, from outside or from inside, within the linear tolerance: the one
// point of the wall nearest its centre. Crossing the wall by more, the
// section is left to marching.
TEST(SphereCylinder, TouchesAtTheWallPointNearestTheCentre) {
    const Cylinder rod{Frame::xyz(), 1.0};
    const Vector3 out = Vector3{0.6, 0.8, 0.0};
    struct Row {
        const char* name;
        double off_axis;
        double radius;
        bool touches;
    };
    const std::vector<Row> rows = {
        {"from outside", 1.5, 0.5, true},
        {"from inside", 0.3, 0.7, true},
        {"from outside within the tolerance", 1.5, 0.5 + 0.5 * tol, true},
        {"across the wall by 1e-6", 1.5, 0.5 + 1e-6, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Poles across the axis: from outside the ball touches at a pole.
        const Sphere ball{Frame::from_xz(Point3{0, 0, 2} + row.off_axis * out, {0, 0, 1}, out), row.radius};
        const auto answer = sphere_cylinder(ball, rod, false, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        if (!row.touches) {
            EXPECT_FALSE(answer->has_value());
            continue;
        }
        ASSERT_TRUE(answer->has_value());
        const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(distance(point->point, Point3{0, 0, 2} + out), 1e-15);
    }
}

TEST(SphereCylinder, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = 0.0;
    const auto answer = sphere_cylinder(Sphere{Frame::xyz(), 2.0}, Cylinder{Frame::xyz(), 1.0}, false, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
