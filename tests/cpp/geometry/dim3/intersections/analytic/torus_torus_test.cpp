#include "geometry/dim3/intersections/analytic/torus_torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;

// The first torus of the tests: centre (1, -2, 3), axis (2, 1, 2)/3, major
// radius 3, tube radius 5/4. The second is placed by its centre's height
// along the axis, its radii, and a turn of its frame about the axis.
const Vector3 axis = Vector3{2, 1, 2} / 3.0;
const Vector3 x_dir = Vector3{1, 0, -1}.normalized();
const Vector3 y_dir = cross(axis, x_dir);
const Point3 centre{1, -2, 3};
const Torus first{Frame::from_xz(centre, x_dir, axis), 3.0, 1.25};

// How far `p` lies from `torus`: its distance to the tube's centre circle
// against the tube radius.
double off_torus(const Torus& torus, const Point3& p) {
    const Vector3 w = p - torus.frame.origin;
    const double z = dot(w, torus.frame.z_dir);
    const double across = (w - z * torus.frame.z_dir).length();
    return std::fabs(std::hypot(across - torus.major_radius, z) - torus.minor_radius);
}

// The second torus: centre at `height` along the axis plus `offset` across
// it, axis reversed when `flipped`, x direction turned by 1 rad about it.
Torus second_torus(double height, double major, double minor, bool flipped = false, const Vector3& lean = {0, 0, 0},
                   double offset = 0.0) {
    const Vector3 z = ((flipped ? -1.0 : 1.0) * axis + lean).normalized();
    const Vector3 x = std::cos(1.0) * x_dir + std::sin(1.0) * y_dir;
    return Torus{Frame::from_xz(centre + height * axis + offset * x_dir, x - dot(x, z) * z, z), major, minor};
}

enum class Kind { Circles, Empty, Coincident, Marched };

struct Row {
    const char* name;
    Torus second;
    Kind kind;
    // The expected circles as (radius, height along the axis from the first
    // torus's centre), worked out by hand from the tube circles.
    std::vector<std::pair<double, double>> circles;
    bool tangential = false;
};

// The pieces of every section add up to the expected whole circles about
// the axis, each piece on both tori, with pcurves that map onto the circle.
void expect_circles(const Row& row, const AnalyticSurfaceIntersection& answer) {
    const auto* sections = answer.get_if<AnalyticSurfaceIntersection::Sections>();
    ASSERT_NE(sections, nullptr);
    std::vector<double> turns(row.circles.size(), 0.0);
    for (const auto& section : sections->sections) {
        EXPECT_EQ(section.tangential, row.tangential);
        const auto* circle = section.curve.curve.get_if<Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_LT(cross(circle->plane.frame.z_dir, axis).length(), 1e-15);
        const Vector3 w = circle->plane.frame.origin - centre;
        const double height = dot(w, axis);
        EXPECT_LT((w - height * axis).length(), 1e-12);
        bool known = false;
        for (std::size_t k = 0; k < row.circles.size(); ++k) {
            if (std::fabs(circle->radius - row.circles[k].first) < 1e-12 &&
                std::fabs(height - row.circles[k].second) < 1e-12) {
                known = true;
                turns[k] += section.curve.interval.end.value - section.curve.interval.start.value;
            }
        }
        EXPECT_TRUE(known) << "radius " << circle->radius << " at height " << height;
        const double slack = section.deviation.value_or(0.0) + 1e-8;
        // Tubes touching within tolerance carry the circle of the foot
        // between them.
        const double off_surface = row.tangential ? 1e-9 : 1e-12;
        for (const double f : {0.0, 0.2, 0.45, 0.7, 1.0}) {
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
            EXPECT_LT(off_torus(first, p), off_surface);
            EXPECT_LT(off_torus(row.second, p), off_surface);
            const Point2 on_a = section.pcurve_a.point_at(f);
            const Point2 on_b = section.pcurve_b.point_at(f);
            EXPECT_LE(distance(first.point_at(on_a.x, on_a.y), p), slack);
            EXPECT_LE(distance(row.second.point_at(on_b.x, on_b.y), p), slack);
        }
    }
    for (const double turn : turns) EXPECT_NEAR(turn, 2.0 * pi, 1e-12);
}

TEST(TorusTorus, CoaxialToriMeetInCirclesWhereTheirTubeCirclesMeet) {
    // With equal tubes 3/2 apart the tube circles meet 3/4 from each centre
    // and 1 across (a 3-4-5 triangle).
    const std::vector<Row> rows = {
        {"equal tubes, major radii 1.5 apart",
         second_torus(0.0, 4.5, 1.25),
         Kind::Circles,
         {{3.75, 1.0}, {3.75, -1.0}}},
        {"equal tubes, centres 1.5 apart along the axis, axis reversed",
         second_torus(1.5, 3.0, 1.25, true),
         Kind::Circles,
         {{2.0, 0.75}, {4.0, 0.75}}},
        {"a thinner tube across the first's", second_torus(0.0, 3.75, 1.0), Kind::Circles, {{3.75, 1.0}, {3.75, -1.0}}},
        {"touching outside", second_torus(0.0, 5.5, 1.25), Kind::Circles, {{4.25, 0.0}}, true},
        {"touching inside", second_torus(0.0, 3.25, 1.0), Kind::Circles, {{4.25, 0.0}}, true},
        {"touching on top within tolerance",
         second_torus(2.5 + 5e-10, 3.0, 1.25),
         Kind::Circles,
         {{3.0, 1.25 + 2.5e-10}},
         true},
        {"apart", second_torus(0.0, 6.0, 1.25), Kind::Empty, {}},
        {"a thin tube inside the first", second_torus(0.1, 3.1, 0.5), Kind::Empty, {}},
        {"same centre circle, thinner tube", second_torus(0.0, 3.0, 1.0), Kind::Empty, {}},
        {"the same torus in a turned frame", second_torus(0.0, 3.0, 1.25, true), Kind::Coincident, {}},
        {"axis tilted by 1e-3 rad", second_torus(0.0, 4.5, 1.25, false, 1e-3 * x_dir), Kind::Marched, {}},
        {"axis moved by 1e-3 across", second_torus(0.0, 4.5, 1.25, false, {0, 0, 0}, 1e-3), Kind::Marched, {}},
        {"a tube that reaches its axis", second_torus(0.0, 1.0, 1.25), Kind::Marched, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = torus_torus(first, row.second, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        if (row.kind == Kind::Marched) {
            EXPECT_FALSE(answer->has_value());
            continue;
        }
        ASSERT_TRUE(answer->has_value());
        if (row.kind == Kind::Empty) {
            EXPECT_NE((*answer)->get_if<AnalyticSurfaceIntersection::Empty>(), nullptr);
        } else if (row.kind == Kind::Coincident) {
            EXPECT_NE((*answer)->get_if<AnalyticSurfaceIntersection::Coincident>(), nullptr);
        } else {
            expect_circles(row, **answer);
        }
    }
}

TEST(TorusTorus, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    const auto answer = torus_torus(first, second_torus(0.0, 4.5, 1.25), options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
