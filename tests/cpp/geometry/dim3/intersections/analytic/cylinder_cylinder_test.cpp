#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/cylinder_fixtures.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-9;

using fixtures::cylinder_about;
using fixtures::off_wall;

// Every section lies on `a` and, but for `gap` (mm), on `b` within 1e-12 of
// the scale, and its pcurves map onto it within their recorded deviation.
void expect_on_both(const std::vector<AnalyticSection>& sections, const Cylinder& a, const Cylinder& b, double scale,
                    double gap = 0.0) {
    for (const auto& section : sections) {
        const double slack = section.deviation.value_or(0.0) + 1e-9 * scale;
        for (const double f : {0.0, 0.125, 0.3, 0.5, 0.7, 0.9, 1.0}) {
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
            EXPECT_LT(off_wall(a, p), 1e-12 * scale);
            EXPECT_LT(off_wall(b, p), 1e-12 * scale + gap);
            const Point2 on_a = section.pcurve_a.point_at(f);
            const Point2 on_b = section.pcurve_b.point_at(f);
            EXPECT_LE(distance(a.point_at(on_a.x, on_a.y), p), slack);
            EXPECT_LE(distance(b.point_at(on_b.x, on_b.y), p), slack);
        }
    }
}

const std::vector<AnalyticSection>& sections_of(const AnalyticSurfaceIntersection& answer) {
    const auto* sections = answer.get_if<AnalyticSurfaceIntersection::Sections>();
    static const std::vector<AnalyticSection> none;
    return sections == nullptr ? none : sections->sections;
}

TEST(CylinderCylinder, SettlesEveryPlacementOfParallelAxes) {
    enum class Kind { Empty, Coincident, Lines, Refused };
    struct Row {
        const char* name;
        Cylinder b;
        Kind kind;
        int lines;
        bool tangential;
        // How far apart the surfaces are where they count as touching (mm).
        double gap = 0.0;
    };
    // Cylinder A: radius 2 about the z axis through (1, -1, 3).
    const Point3 qa{1, -1, 3};
    const Vector3 z{0, 0, 1};
    const Vector3 tilted = Vector3{0, 1, 1}.normalized();
    const std::vector<Row> rows = {
        {"the same surface", cylinder_about(qa + 5.0 * z, z, 2.0), Kind::Coincident, 0, false},
        {"the same surface, axis reversed", cylinder_about(qa, -1.0 * z, 2.0 + 0.5 * tol), Kind::Coincident, 0, false},
        {"coaxial, radius 1e-7 larger", cylinder_about(qa, z, 2.0 + 1e-7), Kind::Empty, 0, false},
        {"coaxial, smaller", cylinder_about(qa, z, 1.0), Kind::Empty, 0, false},
        {"apart", cylinder_about(qa + Vector3{3.0 + 1e-6, 0, 0}, z, 1.0), Kind::Empty, 0, false},
        {"one inside the other", cylinder_about(qa + Vector3{0.5, 0, 7}, z, 1.0), Kind::Empty, 0, false},
        {"touching outside", cylinder_about(qa + Vector3{0, 3, 0}, z, 1.0), Kind::Lines, 1, true},
        {"touching outside within tolerance", cylinder_about(qa + Vector3{0, 3.0 + 0.5 * tol, 0}, -1.0 * z, 1.0),
         Kind::Lines, 1, true, 0.5 * tol},
        {"touching inside", cylinder_about(qa + Vector3{-1, 0, 0}, z, 1.0), Kind::Lines, 1, true},
        {"holding it, touching inside", cylinder_about(qa + Vector3{0, 1, 0}, z, 3.0), Kind::Lines, 1, true},
        {"crossing", cylinder_about(qa + Vector3{2, 0, 0}, z, 2.0), Kind::Lines, 2, false},
        {"crossing, axis reversed", cylinder_about(qa + Vector3{1.5, 1, -4}, -1.0 * z, 0.5), Kind::Lines, 2, false},
        {"axes crossing, radii differ", cylinder_about(qa, tilted, 1.0), Kind::Refused, 0, false},
        {"skew axes, equal radii", cylinder_about(qa + Vector3{0.5, 0, 0}, tilted, 2.0), Kind::Refused, 0, false},
    };
    const Cylinder a = cylinder_about(qa, z, 2.0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = cylinder_cylinder(a, row.b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        if (row.kind == Kind::Refused) {
            EXPECT_FALSE(answer->has_value());
            continue;
        }
        ASSERT_TRUE(answer->has_value());
        const auto& result = **answer;
        switch (row.kind) {
            case Kind::Empty: EXPECT_TRUE(result.is<AnalyticSurfaceIntersection::Empty>()); break;
            case Kind::Coincident: EXPECT_TRUE(result.is<AnalyticSurfaceIntersection::Coincident>()); break;
            default: break;
        }
        if (row.kind != Kind::Lines) continue;
        const auto& sections = sections_of(result);
        ASSERT_EQ(static_cast<int>(sections.size()), row.lines);
        expect_on_both(sections, a, row.b, 4.0, row.gap);
        for (const auto& section : sections) {
            EXPECT_EQ(section.tangential, row.tangential);
            // Along the axes.
            const Vector3 along = section.curve.curve.point_at(1.0) - section.curve.curve.point_at(0.0);
            EXPECT_LT(cross(along, z).length(), 1e-12);
        }
        if (row.lines == 2) {
            // Two distinct lines, mirror images across the plane of the axes.
            const Point3 p = sections[0].curve.curve.point_at(0.0);
            const Point3 q = sections[1].curve.curve.point_at(0.0);
            EXPECT_GT(distance(p, q), 0.1);
        }
    }
}

TEST(CylinderCylinder, CrossingLinesOfEqualParallelCylinders) {
    // Radius 1 about the z axis and about the axis through (1, 0, 0): the
    // lines through (1/2, +-sqrt(3)/2).
    const Cylinder a = cylinder_about({0, 0, 0}, {0, 0, 1}, 1.0);
    const Cylinder b = cylinder_about({1, 0, 0}, {0, 0, 1}, 1.0);
    const auto answer = cylinder_cylinder(a, b, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value() && answer->has_value());
    const auto& sections = sections_of(**answer);
    ASSERT_EQ(sections.size(), 2U);
    std::vector<double> ys;
    for (const auto& section : sections) {
        const Point3 p = section.curve.curve.point_at(0.0);
        EXPECT_NEAR(p.x, 0.5, 1e-15);
        ys.push_back(p.y);
    }
    EXPECT_NEAR(std::fmax(ys[0], ys[1]), std::sqrt(3.0) / 2.0, 1e-15);
    EXPECT_NEAR(std::fmin(ys[0], ys[1]), -std::sqrt(3.0) / 2.0, 1e-15);
}

TEST(CylinderCylinder, EqualCylindersWithCrossingAxesMeetInFourArcs) {
    struct Row {
        const char* name;
        double angle;
        Point3 centre;
        double radius;
    };
    const std::vector<Row> rows = {
        {"perpendicular", pi / 2.0, {0, 0, 0}, 1.0},
        {"at 60 degrees", pi / 3.0, {2, -3, 1}, 2.5},
        {"at 20 degrees, large", pi / 9.0, {100, 50, -20}, 40.0},
        {"at 120 degrees", 2.0 * pi / 3.0, {0.5, 0.5, 0.5}, 0.01},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector3 za{0, 0, 1};
        const Vector3 zb{std::sin(row.angle), 0, std::cos(row.angle)};
        // A's origin moved along its axis: only the axes matter.
        const Cylinder a = cylinder_about(row.centre + 3.0 * za, za, row.radius);
        const Cylinder b = cylinder_about(row.centre - 2.0 * zb, zb, row.radius);
        const auto answer = cylinder_cylinder(a, b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value() && answer->has_value());
        const auto& sections = sections_of(**answer);
        ASSERT_EQ(sections.size(), 4U);
        const double scale = row.radius / std::sin(0.5 * row.angle) + row.radius;
        expect_on_both(sections, a, b, scale);
        // Every arc runs between the two crossings on the common
        // perpendicular of the axes, the y axis through the centre.
        const Point3 top = row.centre + Vector3{0, row.radius, 0};
        const Point3 bottom = row.centre - Vector3{0, row.radius, 0};
        std::vector<Point3> middles;
        for (const auto& section : sections) {
            EXPECT_FALSE(section.tangential);
            const Point3 start = section.curve.curve.point_at(section.curve.interval.start.value);
            const Point3 end = section.curve.curve.point_at(section.curve.interval.end.value);
            const double ends = std::fmin(distance(start, top) + distance(end, bottom),
                                          distance(start, bottom) + distance(end, top));
            EXPECT_LT(ends, 1e-12 * scale);
            middles.push_back(section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{0.5}).value));
        }
        // Four different arcs.
        for (std::size_t i = 0; i < middles.size(); ++i) {
            for (std::size_t j = i + 1; j < middles.size(); ++j)
                EXPECT_GT(distance(middles[i], middles[j]), 0.1 * row.radius);
        }
    }
}

// Equal cylinders whose axes cross at a few microradians: the crossing
// is fixed along the axes only loosely, yet the answer is the closed form;
// within a bound of the walls' extent the long ellipse keeps only its four
// ends at the crossings, each ending there, and the short one both arcs.
TEST(CylinderCylinder, EqualCylindersAtATinyAngleMeetWithinTheBound) {
    for (const double angle : {1e-6, 1e-5, 1e-3}) {
        SCOPED_TRACE(angle);
        const Vector3 za{0, 0, 1};
        const Vector3 zb{0, -std::sin(angle), std::cos(angle)};
        const Cylinder a = cylinder_about(Point3{0, 0, 0} - za, za, 1.0);
        const Cylinder b = cylinder_about(Point3{0, 0, 0} - zb, zb, 1.0);
        const SectionBound bound{{0, 0, 0}, std::sqrt(2.0)};
        const auto answer = cylinder_cylinder(a, b, IntersectionOptions{}, bound);
        ASSERT_TRUE(answer.has_value() && answer->has_value());
        const auto& sections = sections_of(**answer);
        ASSERT_EQ(sections.size(), 6U);
        // The long ellipse's points round to about 1e-16 of its major
        // radius, 2 / angle.
        expect_on_both(sections, a, b, 2.0 + 1e-4 / angle);
        for (const auto& section : sections) {
            EXPECT_FALSE(section.deviation.has_value() && *section.deviation > tol);
            const Point3 start = section.curve.curve.point_at(section.curve.interval.start.value);
            const Point3 end = section.curve.curve.point_at(section.curve.interval.end.value);
            // The crossings lie on the x axis's parallels through the
            // centre, which the tiny angle fixes along the axes only loosely.
            const auto at_crossing = [](const Point3& p) {
                return std::fabs(std::fabs(p.x) - 1.0) < 1e-9 && std::fabs(p.y) < 1e-9;
            };
            EXPECT_TRUE(at_crossing(start) || at_crossing(end));
            // Nothing beyond the bound but the end of a piece cut there.
            EXPECT_LE(distance(section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{0.5}).value),
                               bound.centre),
                      bound.radius);
        }
    }
}

TEST(CylinderCylinder, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = 0.0;
    const auto answer = cylinder_cylinder(cylinder_about({0, 0, 0}, {0, 0, 1}, 1.0),
                                          cylinder_about({1, 0, 0}, {0, 0, 1}, 1.0), options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
