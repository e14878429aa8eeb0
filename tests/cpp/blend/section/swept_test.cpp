/*
 * Checks SectionSolver, which finds the cross-section of a round or chamfer at a fraction x along
 * a crease, against answers known exactly for a box edge and the top circle of a cylinder. The
 * solver holds a pointer to its crease, so each test keeps the owning case alive while it solves.
 * A section is solved afresh or from a neighbouring one; jet then takes the section at x and the
 * stencil that stencil_at chose, and gives the first and second derivatives of its control points
 * along the edge. The last test checks quintic_knots by itself.
 */
#include "blend/section/swept.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "blend/section/section_fixtures.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::builders::blend::section::swept {
namespace {

using fixtures::box_edge;
using fixtures::cylinder_top;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

// The tolerance holds for each coordinate separately, and a tolerance of 0.0 demands equal values.
void expect_point_near(const Point3& actual, const Point3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The rational quadratic's point at its middle parameter.
Point3 arc_middle(std::span<const HPoint> points) {
    // The quadratic's basis values at 1/2 are 1/4, 1/2 and 1/4. They are applied to the weighted
    // points and the division by w comes last; blending cartesian points would lose the middle
    // weight. For radius 0.2 on the box, y is 0.05 / 0.85355 = 0.05858, which is 0.14142 from the
    // centre's y, and the same in z gives a distance of 0.2.
    const HPoint sum = points[0] * 0.25 + points[1] * 0.5 + points[2] * 0.25;
    return sum.cartesian();
}

TEST(BlendSectionSolver, RoundOnPerpendicularPlanesIsAQuarterArc) {
    const auto box = box_edge();
    for (const double radius : {0.2, 0.7}) {
        // The solid fills the corner between the two faces, so the edge is convex and the ball
        // sits inside the material.
        const SectionSolver solver{.round = true, .amount = radius, .crease = &box->crease, .convex = true};
        for (const double x : {0.0, 0.35, 1.0}) {
            SCOPED_TRACE(std::to_string(radius) + " at " + std::to_string(x));
            // No neighbouring section is passed, so this solve starts without a hint.
            const auto section = solver.section(std::nullopt, x);
            ASSERT_TRUE(section.has_value()) << section.error().display();
            const auto* arc = section->get_if<SectionCurve::RoundArc>();
            ASSERT_NE(arc, nullptr);
            const auto points = section->points();
            ASSERT_EQ(points.size(), 3U);
            EXPECT_EQ(points[0].w, 1.0);
            // The middle weight of an arc is the cosine of half its angle, here cos 45° for a
            // quarter turn.
            EXPECT_NEAR(points[1].w, 0.7071067811865476, 1e-15);
            EXPECT_EQ(points[2].w, 1.0);
            // The faces are y = 0 and z = 0 with the solid on their positive sides, so a ball
            // touching both has its centre one radius from each.
            const Point3 center{x, radius, radius};
            expect_point_near(arc->contact.center, center, 1e-12);
            // The arc's ends are the feet, its corner the edge point, its
            // middle on the ball.
            expect_point_near(points[0].cartesian(), arc->contact.feet[0].point, 0.0);
            expect_point_near(points[2].cartesian(), arc->contact.feet[1].point, 0.0);
            expect_point_near(points[1].cartesian(), {x, 0, 0}, 1e-12);
            EXPECT_NEAR(geometry::distance(arc_middle(points), center), radius, 1e-12);
        }
    }
}

TEST(BlendSectionSolver, ChamferOnPerpendicularPlanesCutsAtTheDistance) {
    const auto box = box_edge();
    const double distance = 0.3;
    // The amount of a chamfer is the setback from the edge on each face, here giving the points
    // (0.6, 0.3, 0) and (0.6, 0, 0.3).
    const SectionSolver solver{.round = false, .amount = distance, .crease = &box->crease, .convex = true};
    const auto section = solver.section(std::nullopt, 0.6);
    ASSERT_TRUE(section.has_value()) << section.error().display();
    const auto points = section->points();
    ASSERT_EQ(points.size(), 2U);
    for (const auto& point : points) {
        EXPECT_EQ(point.w, 1.0);
        EXPECT_NEAR(point.x, 0.6, 1e-12);
        // These two checks put each point on one face at the setback without fixing which point
        // comes first. The coordinates can be read without dividing because w is 1.
        EXPECT_NEAR(point.y + point.z, distance, 1e-12);
        EXPECT_NEAR(std::min(point.y, point.z), 0.0, 1e-12);
    }
    // Two points on the same face would pass the loop above, but would be 0 apart instead of 0.3 *
    // sqrt(2) = 0.424.
    EXPECT_NEAR(geometry::distance(points[0].cartesian(), points[1].cartesian()), distance * std::numbers::sqrt2,
                1e-12);
}

TEST(BlendSectionSolver, HintedSectionsAgreeWithFreshOnes) {
    const auto top = cylinder_top(2.0, 3.0);
    for (const bool round : {true, false}) {
        SCOPED_TRACE(round ? "round" : "chamfer");
        const SectionSolver solver{.round = round, .amount = 0.5, .crease = &top->crease, .convex = true};
        const auto neighbour = solver.section(std::nullopt, 0.3);
        ASSERT_TRUE(neighbour.has_value());
        // The section at 0.3 serves as the hint for 0.31. It may change where the solve starts but
        // not which section it reaches, so the result must match the fresh one to 1e-9.
        const auto hinted = solver.section(*neighbour, 0.31);
        const auto fresh = solver.section(std::nullopt, 0.31);
        ASSERT_TRUE(hinted.has_value() && fresh.has_value());
        ASSERT_EQ(hinted->points().size(), fresh->points().size());
        for (std::size_t i = 0; i < fresh->points().size(); ++i) {
            expect_point_near(hinted->points()[i].cartesian(), fresh->points()[i].cartesian(), 1e-9);
        }
    }
}

TEST(BlendSectionSolver, ClosedEdgeWrapsFractions) {
    const auto top = cylinder_top(2.0, 3.0);
    for (const bool round : {true, false}) {
        SCOPED_TRACE(round ? "round" : "chamfer");
        const SectionSolver solver{.round = round,
                                   .amount = 0.5,
                                   .crease = &top->crease,
                                   .convex = true,
                                   .closed = true};
        struct Row {
            double x;
            double wrapped;
        };
        // On a closed edge, fractions that differ by a whole turn name the same place, and 1.0 is
        // the seam at 0.0.
        for (const Row row : {Row{1.25, 0.25}, Row{-0.25, 0.75}, Row{1.0, 0.0}}) {
            SCOPED_TRACE(row.x);
            const auto outside = solver.section(std::nullopt, row.x);
            const auto inside = solver.section(std::nullopt, row.wrapped);
            ASSERT_TRUE(outside.has_value() && inside.has_value());
            // Exact equality is fair here, because 1.25 and -0.25 wrap to 0.25 and 0.75 without
            // rounding and both calls then solve at the same fraction.
            EXPECT_EQ(*outside, *inside);
        }
    }
}

TEST(BlendSectionSolver, NoBallWiderThanTheWallIsAMisfit) {
    const auto top = cylinder_top(2.0, 3.0);
    // The model is serialized before and after, to show that a failed solve leaves it untouched.
    const std::string before = blend::fixtures::serialized(top->model);
    // A ball inside a wall of radius 2 that touches it can have a radius of 2 at most, so 3 has no
    // solution at any fraction.
    const SectionSolver solver{.round = true, .amount = 3.0, .crease = &top->crease, .convex = true, .closed = true};
    const auto section = solver.section(std::nullopt, 0.5);
    ASSERT_FALSE(section.has_value());
    EXPECT_EQ(section.error().display(), "the blend does not fit along edge " + top->crease.edge.debug() +
                                             ": no blend touches both of its faces all along it");
    EXPECT_EQ(blend::fixtures::serialized(top->model), before);
}

TEST(BlendSectionSolver, StencilIsCentralAwayFromOpenEnds) {
    const auto box = box_edge();
    // The stencil depends on the fraction and on whether the edge is closed, so this test solves
    // no section and changes closed from row to row.
    SectionSolver solver{.round = true, .amount = 0.2, .crease = &box->crease};
    struct Row {
        double x;
        bool closed;
        Stencil stencil;
    };
    // With a step of 0.001 the central stencil reaches 0.002 to each side. At 0.002 and 0.998 it
    // just stays within [0, 1], while at 0.001 and 0.999 it would leave an open edge. A closed
    // edge wraps, so its ends are central too.
    for (const Row row :
         {Row{0.001, false, Stencil::OneSided}, Row{0.002, false, Stencil::Central}, Row{0.5, false, Stencil::Central},
          Row{0.998, false, Stencil::Central}, Row{0.999, false, Stencil::OneSided}, Row{0.0, true, Stencil::Central},
          Row{1.0, true, Stencil::Central}}) {
        SCOPED_TRACE(std::to_string(row.x) + (row.closed ? " closed" : " open"));
        solver.closed = row.closed;
        EXPECT_EQ(solver.stencil_at(row.x), row.stencil);
    }
}

TEST(BlendSectionSolver, JetAlongAStraightEdgeIsTheEdgeSpeed) {
    const auto box = box_edge();
    for (const bool round : {true, false}) {
        const SectionSolver solver{.round = round, .amount = 0.25, .crease = &box->crease, .convex = true};
        // A solve may stop up to 1e-10 mm off; the stencils scale that by
        // their summed weights over 12h or 12h^2 (a setback stops there, a
        // ball settles exactly on planes).
        const double first_tolerance = round ? 1e-9 : 1e-10 * 18 / 0.012;
        // For the chamfer these bounds come to 1.5e-7 for the first derivative and 2.25e-3 for the
        // second, since dividing by h^2 with h = 0.001 magnifies the solver's error far more.
        const double second_tolerance = round ? 1e-6 : 1e-10 * 270 * 83333.33333333333;
        // The edge is open, so 0.0 and 1.0 exercise the one-sided stencil and 0.5 the central one.
        for (const double x : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(std::string(round ? "round" : "chamfer") + " at " + std::to_string(x));
            const auto frame = box->crease.frame_at(x);
            ASSERT_TRUE(frame.has_value());
            const auto center = solver.section(std::nullopt, x);
            ASSERT_TRUE(center.has_value());
            const auto jet = solver.jet(*center, x, solver.stencil_at(x));
            ASSERT_TRUE(jet.has_value()) << jet.error().display();
            ASSERT_EQ(jet->first.size(), center->points().size());
            ASSERT_EQ(jet->second.size(), center->points().size());
            // Each section is the last one moved along the edge (length 1).
            for (std::size_t i = 0; i < jet->first.size(); ++i) {
                const double w = center->points()[i].w;
                // Derivatives are of the weighted points w * p. With w constant along the edge,
                // that is w times the unit tangent: a round's middle point moves at 0.7071 and its
                // feet at 1.
                const Vector3 expected = w * frame->tangent;
                EXPECT_NEAR(jet->first[i].x, expected.x, first_tolerance);
                EXPECT_NEAR(jet->first[i].y, expected.y, first_tolerance);
                EXPECT_NEAR(jet->first[i].z, expected.z, first_tolerance);
                EXPECT_NEAR(jet->first[i].w, 0.0, first_tolerance);
                EXPECT_NEAR(jet->second[i].x, 0.0, second_tolerance);
                EXPECT_NEAR(jet->second[i].y, 0.0, second_tolerance);
                EXPECT_NEAR(jet->second[i].z, 0.0, second_tolerance);
                EXPECT_NEAR(jet->second[i].w, 0.0, second_tolerance);
            }
        }
    }
}

TEST(BlendSectionSolver, JetAroundACircleTurnsAboutTheAxis) {
    const auto top = cylinder_top(2.0, 3.0);
    // One unit of fraction is a full turn. With radius 2 and a ball of 0.5 the feet circle at 1.5
    // on the cap and 2 on the wall, so their speeds are about 9.42 and 12.57.
    const double turn = 2 * std::numbers::pi;
    struct Row {
        const char* name;
        bool closed;
        double x;
    };
    // The last two rows treat the same circle as open, which forces the one-sided stencil at 0 and
    // 1 while the expected derivatives stay the same.
    for (const Row row :
         {Row{"closed at its seam", true, 0.0}, Row{"closed", true, 0.4},
          Row{"open, one-sided at the start", false, 0.0}, Row{"open, one-sided at the end", false, 1.0}}) {
        SCOPED_TRACE(row.name);
        const SectionSolver solver{.round = true,
                                   .amount = 0.5,
                                   .crease = &top->crease,
                                   .convex = true,
                                   .closed = row.closed};
        const auto center = solver.section(std::nullopt, row.x);
        ASSERT_TRUE(center.has_value());
        const auto jet = solver.jet(*center, row.x, solver.stencil_at(row.x));
        ASSERT_TRUE(jet.has_value()) << jet.error().display();
        // The feet (weight 1) run round circles about z once per unit fraction.
        for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
            const Point3 p = center->points()[i].cartesian();
            const Vector3 radial{p.x, p.y, 0.0};
            const Vector3 first = jet->first[i].weighted();
            const Vector3 second = jet->second[i].weighted();
            EXPECT_NEAR(first.length(), turn * radial.length(), 1e-6);
            // Length and right angle are checked but not the sense of rotation, because the crease
            // may run either way round the circle.
            EXPECT_NEAR(dot(first, radial), 0.0, 1e-6);
            EXPECT_NEAR(first.z, 0.0, 1e-6);
            // Uniform turning accelerates towards the axis by the squared angular speed times the
            // radius, about 59.2 for the foot at 1.5.
            const Vector3 expected_second = -(turn * turn) * radial;
            EXPECT_NEAR(second.x, expected_second.x, 1e-4);
            EXPECT_NEAR(second.y, expected_second.y, 1e-4);
            EXPECT_NEAR(second.z, 0.0, 1e-4);
        }
    }
}

TEST(BlendSectionSolver, QuinticKnotsMakeAQuinticOfFiveControlPointsPerSpan) {
    for (const std::size_t spans : {1U, 2U, 4U, 8U}) {
        SCOPED_TRACE(spans);
        std::vector<double> fractions;
        for (std::size_t i = 0; i <= spans; ++i) fractions.push_back(static_cast<double>(i) / spans);
        const auto knots = quintic_knots(fractions);
        // The count is 5n + 1 control points plus degree 5 plus 1. Two spans give 17 knots: six of
        // 0, five of 0.5 and six of 1.
        ASSERT_EQ(knots.size(), 5 * spans + 7);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(knots[i], 0.0);
            EXPECT_EQ(knots[knots.size() - 1 - i], 1.0);
        }
        for (std::size_t i = 1; i < spans; ++i) {
            // Six zeros come first, then a block of five for each inner fraction, so with four
            // spans 0.5 fills indices 11 to 15. Multiplicity equal to the degree makes the curve
            // pass through a control point at each join.
            for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(knots[6 + 5 * (i - 1) + k], fractions[i]);
        }
        // A quintic of 5n + 1 control points accepts them and runs from 0 to 1.
        namespace nurbs = geometry::dim3::nurbs;
        std::vector<Point3> points;
        // Neighbouring spans share their join point, which is why n spans need 5n + 1 points and
        // not 6n.
        for (std::size_t i = 0; i <= 5 * spans; ++i) points.push_back({static_cast<double>(i), 0, 0});
        const std::vector<double> weights(points.size(), 1.0);
        auto polygon = nurbs::ControlPolygon::from_cartesian(points, weights).value();
        const auto curve = nurbs::NurbsCurve::create(5, std::move(polygon), nurbs::KnotVector::create(knots).value());
        ASSERT_TRUE(curve.has_value());
        EXPECT_EQ(curve->domain(), (std::pair{0.0, 1.0}));
    }
}

}  // namespace
}  // namespace vorel::builders::blend::section::swept
