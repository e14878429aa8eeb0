/*
 * Checks the points that SearchSurface and PcurvePoints give against those of the surfaces and
 * trimmed curves they are built from. It then checks angular_form, which takes such a surface, a
 * curve on it and a target, and may return a form that ranks curve parameters by angle. Where a
 * form exists, its ranking must match that of the squared distances to the target. The last test
 * lists inputs for which there must be no form.
 */
#include "tessellate/detail/search_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"

namespace vorel::tessellate::detail {
namespace {

using geometry::dim3::Frame;

// A frame turned off the axes, far from the origin.
const Frame tilted = Frame::from_xy({40.0, -7.0, 12.0}, {1.0, 0.4, -0.3}, {0.3, 0.0, 1.0});

// The search's points of each support kind against the support's own, over
// several turns of each angle.
template <class Kind>
void expect_surface_points_follow(const Kind& kind, double tolerance) {
    const SearchSurface search(kind);
    std::mt19937_64 random(11);
    // 13 is a little over two turns (4 pi = 12.57), so angles have to be handled well outside 0 to
    // 2 pi and on both sides of zero.
    std::uniform_real_distribution<double> angle(-13.0, 13.0);
    for (int i = 0; i < 2000; ++i) {
        const double u = angle(random);
        const double v = angle(random);
        EXPECT_LE(geometry::distance(search.at(u, v), kind.point_at(u, v)), tolerance) << u << ", " << v;
    }
}

TEST(SearchPoints, SupportsFollowTheirOwnPoints) {
    {
        SCOPED_TRACE("plane");
        // A tolerance of zero asks for the very same doubles as the plane's own. The curved
        // supports get 1e-13, about 14 times the spacing of doubles near the frame's largest
        // coordinate, 40.
        expect_surface_points_follow(geometry::dim3::Plane{tilted}, 0.0);
    }
    {
        SCOPED_TRACE("cylinder");
        expect_surface_points_follow(geometry::dim3::Cylinder{tilted, 2.5}, 1e-13);
    }
    {
        SCOPED_TRACE("sphere");
        expect_surface_points_follow(geometry::dim3::Sphere{tilted, 2.5}, 1e-13);
    }
    {
        SCOPED_TRACE("cone");
        expect_surface_points_follow(geometry::dim3::Cone{tilted, 2.5, 0.4}, 1e-13);
    }
    {
        SCOPED_TRACE("torus");
        expect_surface_points_follow(geometry::dim3::Torus{tilted, 3.0, 1.25}, 1e-13);
    }
}

TEST(SearchPoints, PcurvesFollowTheirOwnPoints) {
    struct Row {
        std::string name;
        geometry::dim2::Curve2 curve;
        geometry::Interval interval;
    };
    // 6.5 is more than 2 pi, so the first circle passes its own start. The second runs downwards
    // from more than six turns out.
    const std::vector<Row> rows{
        {"circle over a turn", geometry::dim2::Circle2{{3.0, -2.0}, {0.6, 0.8}, {-0.8, 0.6}, 1.5}, {{0.0}, {6.5}}},
        {"circle run backwards far out",
         geometry::dim2::Circle2{{3.0, -2.0}, {1.0, 0.0}, {0.0, 1.0}, 0.5},
         {{40.0}, {33.0}}},
        {"line", geometry::dim2::Line2{{1.0, 2.0}, {0.6, 0.8}, 3.0}, {{-1.0}, {2.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Visiting the variant hands PcurvePoints the concrete curve type, while the reference
        // curve keeps the variant.
        std::visit(
            [&](const auto& kind) {
                const PcurvePoints points(kind, row.interval);
                const geometry::dim2::TrimmedCurve2 trimmed{row.curve, row.interval};
                // Both ends, s = 0 and s = 1, are included.
                for (int k = 0; k <= 64; ++k) {
                    const double s = k / 64.0;
                    EXPECT_LE(geometry::distance(points.at(s), trimmed.point_at(s)), 1e-14) << s;
                }
            },
            row.curve.value);
    }
}

// Whether the angular form orders pairs of parameters as the squared
// distances of the support's own points do, wherever those differ by more
// than rounding.
template <class Kind, class Curve>
void expect_angles_order_as_distances(const Kind& kind, const Curve& curve, const geometry::Interval& interval,
                                      const geometry::Point3& target) {
    const SearchSurface search(kind);
    const PcurvePoints points(curve, interval);
    const auto form = angular_form(search, points, target);
    // The form is dereferenced below. A failure here leaves just this helper, and the calling test
    // goes on.
    ASSERT_TRUE(form.has_value());
    const geometry::dim2::TrimmedCurve2 trimmed{curve, interval};
    // The reference goes through the support's and the curve's own points, not through `search` or
    // `points`, so a fault in those cannot hide itself.
    const auto squared = [&](double s) {
        const geometry::Point2 uv = trimmed.point_at(s);
        return (kind.point_at(uv.x, uv.y) - target).length_squared();
    };
    // Pairs within windows of at most a turn, as the search takes them.
    constexpr double turn = 2 * std::numbers::pi;
    // `rate` is the change of angle per unit of s, so turn / 2 / |rate| is half a turn in s. A
    // rate of 9.5 gives pi / 9.5 = 0.33; a rate of 5.6 would give 0.56 and is held to 0.5.
    const double half_window = std::fmin(0.5, turn / 2 / std::fabs(form->rate));
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::uniform_real_distribution<double> offset(-half_window, half_window);
    int decided = 0;
    for (int i = 0; i < 4000; ++i) {
        const double middle = fraction(random);
        // s1 and s2 may fall outside 0 to 1 by up to half a window. Circles and lines go on past
        // their trimmed ends, so both sides of the comparison are still defined.
        const double s1 = middle + offset(random);
        const double s2 = middle + offset(random);
        const double f1 = squared(s1);
        const double f2 = squared(s2);
        // Where the two squared distances agree to about nine digits, rounding could settle their
        // order, so the pair is passed over.
        if (std::fabs(f1 - f2) <= 1e-9 * (f1 + f2)) continue;
        ++decided;
        // psi is fixed only up to whole turns, so the copy nearest the window's middle is taken.
        // With psi = 1 and a middle angle of 12, 11 / 6.28 = 1.75 rounds to 2, giving 13.57, which
        // is 1.57 away.
        const double near_psi = form->psi + turn * std::round((form->angle_at(middle) - form->psi) / turn);
        const double d1 = AngularForm::distance(form->angle_at(s1), near_psi);
        const double d2 = AngularForm::distance(form->angle_at(s2), near_psi);
        // On a circle round an axis the squared distance is a constant minus a multiple of the
        // cosine of the angle from psi. It grows with that angle up to half a turn, so a smaller
        // angle means a nearer point.
        ASSERT_EQ(d1 <= d2, f1 <= f2) << s1 << ", " << s2;
    }
    // Guards against a run in which nearly all pairs were passed over and little was compared.
    EXPECT_GT(decided, 3000);
}

TEST(SearchPoints, AnglesOrderAsTheDistancesOfCirclesRoundAnAxis) {
    const geometry::dim3::Plane plane{tilted};
    const geometry::dim3::Cylinder cylinder{tilted, 2.5};
    const geometry::dim2::Circle2 circle{{3.0, -2.0}, {0.6, 0.8}, {-0.8, 0.6}, 1.5};
    // The second axis is reversed, so the angle runs the other way round the same circle.
    const geometry::dim2::Circle2 mirrored{{3.0, -2.0}, {0.6, 0.8}, {0.8, -0.6}, 1.5};
    // A target off the plane, off the circle's centre; one within the
    // circle; one far out.
    for (const geometry::Point3& target :
         {plane.point_at(4.0, 1.0) + 0.7 * tilted.z_dir, plane.point_at(3.2, -2.1), plane.point_at(-30.0, 12.0)}) {
        SCOPED_TRACE(target.x);
        expect_angles_order_as_distances(plane, circle, {{0.3}, {5.9}}, target);
        expect_angles_order_as_distances(plane, mirrored, {{7.0}, {1.0}}, target);
    }
    // A circle of constant v on the cylinder, a quarter turn and a turn
    // and a half.
    const geometry::dim2::Line2 rung{{0.5, 1.25}, {1.0, 0.0}, 1.0};
    for (const geometry::Point3& target :
         {cylinder.point_at(2.0, -3.0) + 1.2 * tilted.x_dir, tilted.origin + 0.1 * tilted.y_dir}) {
        SCOPED_TRACE(target.x);
        expect_angles_order_as_distances(cylinder, rung, {{0.0}, {1.5}}, target);
        expect_angles_order_as_distances(cylinder, rung, {{4.0}, {-5.5}}, target);
    }
}

TEST(SearchPoints, NoAngularFormWhereDistancesDoNotFollowOneAngle) {
    const geometry::dim3::Plane plane{tilted};
    const geometry::dim3::Cylinder cylinder{tilted, 2.5};
    const geometry::dim3::Sphere sphere{tilted, 2.5};
    const geometry::Interval unit{{0.0}, {1.0}};
    const geometry::Point3 off = tilted.origin + 3.0 * tilted.x_dir + 0.5 * tilted.z_dir;
    const geometry::dim2::Circle2 circle{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, 1.5};
    const geometry::dim2::Line2 rung{{0.5, 1.25}, {1.0, 0.0}, 1.0};
    const geometry::dim2::Line2 slanted{{0.5, 1.25}, {0.6, 0.8}, 1.0};
    // Two inputs that do have a form come first, so the refusals below cannot pass by there never
    // being one.
    EXPECT_TRUE(angular_form(SearchSurface(plane), PcurvePoints(circle, unit), off).has_value());
    EXPECT_TRUE(angular_form(SearchSurface(cylinder), PcurvePoints(rung, unit), off).has_value());
    // A line on a plane, a slanted line on a cylinder, a sphere.
    EXPECT_FALSE(angular_form(SearchSurface(plane), PcurvePoints(rung, unit), off).has_value());
    EXPECT_FALSE(angular_form(SearchSurface(cylinder), PcurvePoints(slanted, unit), off).has_value());
    // The same line of constant v has a form on the cylinder but none on the sphere.
    EXPECT_FALSE(angular_form(SearchSurface(sphere), PcurvePoints(rung, unit), off).has_value());
    // A target on the axis or a circle of no radius: every point as near.
    const geometry::dim3::Plane flat{Frame::xyz()};
    const geometry::dim3::Cylinder upright{Frame::xyz(), 2.5};
    EXPECT_FALSE(angular_form(SearchSurface(flat), PcurvePoints(circle, unit), {0.0, 0.0, 1.0}).has_value());
    EXPECT_FALSE(angular_form(SearchSurface(upright), PcurvePoints(rung, unit), {0.0, 0.0, 4.0}).has_value());
    const geometry::dim2::Circle2 point_circle{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, 0.0};
    EXPECT_FALSE(angular_form(SearchSurface(plane), PcurvePoints(point_circle, unit), off).has_value());
    // Axes that are not orthonormal.
    const geometry::dim2::Circle2 skewed{{0.0, 0.0}, {1.0, 0.0}, {0.1, 1.0}, 1.5};
    EXPECT_FALSE(angular_form(SearchSurface(plane), PcurvePoints(skewed, unit), off).has_value());
}

}  // namespace
}  // namespace vorel::tessellate::detail
