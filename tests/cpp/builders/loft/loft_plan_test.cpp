/*
 * Checks how a run of section profiles is turned into the plan that a loft is built from. Some
 * tests call the steps directly, reading curves, uniting their corners into breakpoints and
 * mapping those back to each section; the others go through the full read and look at the
 * resulting columns, seams, degree and errors. Breakpoints are fractions of a section's length
 * from 0 to 1, and each gap between two neighbours becomes one column. Several tests compare the
 * serialised model before and after, since reading a plan must leave it unchanged.
 */
#include "builders/loft/loft_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "builders/loft/loft_fixtures.h"
#include "model/views/profile_curve.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::builders::loft {
namespace {

using namespace fixtures;
using geometry::nurbs::NurbsError;
using model::views::ProfileCurve;
using Plan = LoftPlan<OpenSection>;

// The order of the profiles is the order of the sections, and the first one is the one that later
// sections are turned to match.
std::vector<OpenSection> sections_of(const Run& run) {
    std::vector<OpenSection> sections;
    for (const auto key : run.profiles) sections.push_back(open_section(run.model, key));
    return sections;
}

// Reads one section by itself, so the curve keeps its own start and sense; only the full plan
// aligns sections with each other. The result is dereferenced unchecked, so the profile has to be
// readable.
ProfileCurve curve_of(const Run& run, std::size_t index) {
    return *read_section(run.model, index, open_section(run.model, run.profiles[index]));
}

void expect_near(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// An equilateral triangle of side 4/3, so that its corners sit at thirds.
std::vector<Point3> triangle_points(double z) {
    // The perimeter is 4, the same as that of the unit square it is paired with.
    const double side = 4.0 / 3.0;
    return {{0, 0, z}, {side, 0, z}, {side / 2.0, side * std::sqrt(3.0) / 2.0, z}};
}

// The unit circle about (0, 0, z) as a closed chain of `count` equal arcs
// from angle 0, so that its corners sit at k / count.
Shape<ProfileTag> circle_of_arcs(std::size_t count, double z) {
    std::vector<Shape<model::views::EdgeTag>> arcs;
    for (std::size_t k = 0; k < count; ++k) {
        const double step = 2.0 * std::numbers::pi / static_cast<double>(count);
        // With four arcs the step is a quarter turn, and arc k runs from k to k + 1 steps. The
        // last one ends at a full turn, where the first began, which closes the chain.
        auto arc = modeling::arc_with(frame_at(z), 1.0, step * static_cast<double>(k),
                                      step * static_cast<double>(k + 1));
        EXPECT_TRUE(arc.has_value());
        arcs.push_back(std::move(*arc));
    }
    auto wire = modeling::profile_from_edges_with(arcs);
    EXPECT_TRUE(wire.has_value());
    return std::move(*wire);
}

TEST(LoftPlan, BreakpointsAreTheCornersOfEverySection) {
    const auto run = one_model(
        {closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), closed_polygon(triangle_points(1.0))});
    const std::vector<ProfileCurve> curves{curve_of(run, 0), curve_of(run, 1)};
    const auto breakpoints = breakpoint_union(curves);
    // The square gives 0, 1/4, 1/2 and 3/4, the triangle 0, 1/3 and 2/3. The shared start counts
    // once and the end at 1 is added, which makes seven.
    const std::vector<double> expected{0.0, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0};
    ASSERT_EQ(breakpoints.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(breakpoints[k], expected[k], 1e-12) << k;
    // The ends are compared exactly, because they must not pick up rounding from the lengths.
    EXPECT_EQ(breakpoints.front(), 0.0);
    EXPECT_EQ(breakpoints.back(), 1.0);

    // Two circles whose seams already match keep their corners through the
    // alignment: 0, 1/4, 1/2, 3/4 and 0, 1/3, 2/3.
    const auto arcs = one_model({circle_of_arcs(4, 0.0), circle_of_arcs(3, 1.0)});
    const auto plan = Plan::read(arcs.model, sections_of(arcs), std::nullopt);
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    ASSERT_EQ(plan->columns.size(), 6u);
    const std::vector<double> angles{0.0, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // On a circle the fraction of the length is also the fraction of the full turn, so a
        // breakpoint at 1/3 lies at 120 degrees. Each section must have a corner there, including
        // the one whose own arcs don't end at that angle.
        const double angle = 2.0 * std::numbers::pi * angles[k];
        expect_near(plan->seams.first[k].first, {std::cos(angle), std::sin(angle), 0.0});
        expect_near(plan->seams.second[k].first, {std::cos(angle), std::sin(angle), 1.0});
    }
    for (const auto& column : plan->columns) EXPECT_EQ(column.size(), 2u);
    EXPECT_EQ(plan->seams.first.size(), 6u);
    EXPECT_EQ(plan->seams.second.size(), 6u);
    EXPECT_FALSE(plan->single_column);
}

TEST(LoftPlan, BreakpointsCloserThanTheToleranceMergeIntoTheirMean) {
    // The rectangle's first corner lies 1e-11 after the square's, far below
    // 1e-9 mm along a chain of 4 mm.
    const double wide = 1.0 + 8e-11;
    const auto run = one_model({closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                closed_polygon({{0, 0, 1}, {wide, 0, 1}, {wide, 1, 1}, {0, 1, 1}})});
    const std::vector<ProfileCurve> curves{curve_of(run, 0), curve_of(run, 1)};
    const double a = curves[0].parts()[1].start;
    const double b = curves[1].parts()[1].start;
    // The test would show nothing if both corners had rounded to the same value, since there would
    // be no two numbers to average.
    ASSERT_NE(a, b);
    const auto breakpoints = breakpoint_union(curves);
    ASSERT_EQ(breakpoints.size(), 5u);
    // With `wide` the chain is 4 + 1.6e-10 long, so the corner moves from 0.25 to about 0.25 +
    // 1e-11. The tolerance of 1e-9 over a length of 4 is 2.5e-10, well above that gap.
    EXPECT_EQ(breakpoints[1], (std::min(a, b) + std::max(a, b)) / 2.0);
    EXPECT_EQ(breakpoints.front(), 0.0);
    EXPECT_EQ(breakpoints.back(), 1.0);
}

TEST(LoftPlan, CornersOfTwoSectionsWithinTheSnapLengthAreCutEachAtItsOwn) {
    // The square's first corner lies 1e-8 above the rectangle's, which
    // moves its other corners along its chain by about as much: kept apart,
    // each section would be cut 1e-8 from its own corners, shorter than its
    // vertices' tolerance keeps apart. One breakpoint per corner pair, which
    // each section takes at its own corner.
    const double e = 1e-8;
    // The first chain is 4 - e long, so its corners lie at about 1/4 + e/16, 1/2 + e/8 and 3/4 +
    // 3e/16. Along the chain that is 2.5e-9, 5e-9 and 7.5e-9 past the other section's corners, too
    // far apart for the 1e-9 tolerance to merge them, and it is the wider snap length that pairs
    // them.
    const auto run = one_model({closed_polygon({{0, e, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                closed_polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}})});
    const std::vector<ProfileCurve> curves{curve_of(run, 0), curve_of(run, 1)};
    const auto breakpoints = breakpoint_union(curves);
    ASSERT_EQ(breakpoints.size(), 5u);
    for (const auto& curve : curves) {
        // The shared breakpoints only say which corners belong together; this turns them into the
        // places where this section is really cut.
        const auto own = own_breakpoints(curve, breakpoints, curves);
        ASSERT_EQ(own.size(), 5u);
        EXPECT_EQ(own.front(), 0.0);
        EXPECT_EQ(own.back(), 1.0);
        // Exact equality is meant: a section must be cut at its own corner, not at a mean of the
        // two corners.
        for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(own[k], curve.parts()[k].start) << k;
    }
    const auto plan = Plan::read(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    ASSERT_EQ(plan->columns.size(), 4u);
    const std::vector<Point3> bottom{{0, e, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // At the corners to the rounding of the pieces' ends, far under e.
        EXPECT_LE(distance(plan->seams.first[k].first, bottom[k]), 1e-15);
        // The last column ends where the first begins, hence the index modulo 4.
        EXPECT_LE(distance(plan->seams.first[k].second, bottom[(k + 1) % 4]), 1e-15);
    }
}

TEST(LoftPlan, AShortEdgeOfOneSectionKeepsBothItsCorners) {
    // The pentagon's extra corner lies 5e-8 along its edge from the first,
    // within the snap length: two corners of one section stay two
    // breakpoints, and the square is cut between them.
    const double e = 5e-8;
    const auto run = one_model({closed_polygon({{0, 0, 0}, {e, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                closed_polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}})});
    const std::vector<ProfileCurve> curves{curve_of(run, 0), curve_of(run, 1)};
    const auto breakpoints = breakpoint_union(curves);
    ASSERT_EQ(breakpoints.size(), 6u);
    // The chain is 4 long, so a corner 5e-8 along it lies at 1.25e-8. Had it been merged with the
    // start, the next breakpoint would be the one at 1/4.
    EXPECT_NEAR(breakpoints[1], e / 4.0, 1e-15);
    const auto plan = Plan::read(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    // The breakpoints are 0, e/4, 1/4, 1/2, 3/4 and 1, and the six of them bound five columns, the
    // first only 5e-8 wide.
    EXPECT_EQ(plan->columns.size(), 5u);
}

TEST(LoftPlan, SectionsWithoutCornersGiveOneColumn) {
    const auto circles = one_model({circle_profile(1.0, 0.0), circle_profile(2.0, 1.0)});
    const auto round = Plan::read(circles.model, sections_of(circles), std::nullopt);
    ASSERT_TRUE(round.has_value()) << round.error().display();
    EXPECT_EQ(round->columns.size(), 1u);
    // The flag means that the one column closes on itself, not merely that there is one: the two
    // straight lines below also give one column, but leave the flag unset.
    EXPECT_TRUE(round->single_column);
    // These circles have no vertex, so there is no point at which a seam would have to start.
    EXPECT_FALSE(round->seam_points.first.has_value());
    EXPECT_FALSE(round->seam_points.second.has_value());
    EXPECT_EQ(round->v_degree, 1u);

    const auto lines = one_model({polyline({{0, 0, 0}, {1, 0, 0}}), polyline({{0, 0, 1}, {1, 0, 1}})});
    const auto strip = Plan::read(lines.model, sections_of(lines), std::nullopt);
    ASSERT_TRUE(strip.has_value()) << strip.error().display();
    EXPECT_EQ(strip->columns.size(), 1u);
    EXPECT_FALSE(strip->single_column);
    ASSERT_TRUE(strip->seam_points.first.has_value());
    expect_near(*strip->seam_points.first, {0, 0, 0});
}

// The default is the smaller of 3 and one less than the number of sections: two sections give 1,
// three give 2, and five or six give 3. A given degree is taken as it is, or refused if it isn't
// below the number of sections; it is never lowered to fit.
TEST(LoftPlan, TheVDegreeDefaultsToAtMostThreeAndStaysBelowTheSectionCount) {
    struct Row {
        const char* name;
        std::size_t sections;
        std::optional<std::size_t> v_degree;
        std::optional<std::size_t> expected;
    };
    // Adding one to this value wraps round to 0, so a comparison written as degree + 1 against the
    // number of sections would let it through.
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    const Row rows[] = {
        {"two by default", 2, std::nullopt, 1},
        {"three by default", 3, std::nullopt, 2},
        {"five by default", 5, std::nullopt, 3},
        {"six by default", 6, std::nullopt, 3},
        {"given", 5, 4, 4},
        {"equal to n", 3, 3, std::nullopt},
        {"above n", 3, 4, std::nullopt},
        {"huge", 3, huge, std::nullopt},
        {"half of huge", 3, huge / 2, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Shape<ProfileTag>> profiles;
        for (std::size_t i = 0; i < row.sections; ++i) {
            // The sides alternate between 1 and 2 and the heights rise by one, so neighbouring
            // sections differ in both size and place.
            profiles.push_back(closed_polygon(square_points(1.0 + static_cast<double>(i % 2), static_cast<double>(i))));
        }
        const auto run = one_model(profiles);
        const std::string before = text_of(run.model);
        const auto plan = Plan::read(run.model, sections_of(run), row.v_degree);
        EXPECT_EQ(text_of(run.model), before);
        if (row.expected) {
            ASSERT_TRUE(plan.has_value()) << plan.error().display();
            EXPECT_EQ(plan->v_degree, *row.expected);
            EXPECT_EQ(plan->columns.size(), 4u);
            continue;
        }
        ASSERT_FALSE(plan.has_value());
        // The refusal names column 0 together with the degree asked for and the number of
        // sections, so the huge values must come back unchanged.
        const LoftError expected = LoftError::SkinningFailed{NurbsError::SkinningDegreeTooHigh{*row.v_degree,
                                                                                               row.sections},
                                                             0, row.sections};
        EXPECT_EQ(plan.error(), expected);
    }
}

// The helix is a valid edge and joins into a wire, so reading the sections succeeds; it is
// skinning that refuses it, as a curve it has no representation for.
TEST(LoftPlan, AHelixSectionCannotBeSkinned) {
    const auto helix = modeling::helix_with(geometry::Axis{{0, 0, 0}, {0, 0, 1}}, 1.0, 1.0, 0.0, 3.0);
    ASSERT_TRUE(helix.has_value());
    const std::vector<Shape<model::views::EdgeTag>> edges{*helix};
    const auto wire = modeling::profile_from_edges_with(edges);
    ASSERT_TRUE(wire.has_value());
    const auto run = one_model({polyline({{0, 0, 5}, {1, 0, 5}}), *wire});
    const auto plan = Plan::read(run.model, sections_of(run), std::nullopt);
    ASSERT_FALSE(plan.has_value());
    const auto* failed = plan.error().get_if<LoftError::SkinningFailed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->column, 0u);
    EXPECT_EQ(failed->sections, 2u);
    EXPECT_TRUE(failed->reason.is<NurbsError::UnsupportedCurveRepresentation>());
}

TEST(LoftPlan, ReadingTurnsAndReseamsLaterSectionsToMatchTheFirst) {
    // The second square is listed clockwise and from the opposite corner, (1, 1). To match the
    // first it has to be both reversed and started anew at (0, 0).
    const auto run = one_model({closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                closed_polygon({{1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}})});
    const std::string before = text_of(run.model);
    const auto plan = Plan::read(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    EXPECT_EQ(text_of(run.model), before);
    ASSERT_EQ(plan->columns.size(), 4u);
    const std::vector<Point3> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Point3 lower = corners[k];
        const Point3 next = corners[(k + 1) % 4];
        expect_near(plan->seams.first[k].first, lower);
        expect_near(plan->seams.first[k].second, next);
        // The upper end of each column must stand straight above its lower end; a section left
        // unturned would twist the wall.
        expect_near(plan->seams.second[k].first, {lower.x, lower.y, 1.0});
        expect_near(plan->seams.second[k].second, {next.x, next.y, 1.0});
    }
    // The direction is a vector, so it is added to the origin to be compared as a point. It leads
    // from the first section towards the last.
    expect_near(Point3{0, 0, 0} + plan->direction, {0, 0, 1});
    // The first section runs counter-clockwise as seen from the side the loft heads for.
    EXPECT_TRUE(plan->forward);
    ASSERT_TRUE(plan->seam_points.first && plan->seam_points.second);
    expect_near(*plan->seam_points.first, {0, 0, 0});
    expect_near(*plan->seam_points.second, {0, 0, 1});
    // Lineage and ends keep the keys in the order given; turning and restarting a section doesn't
    // change which profile it came from.
    EXPECT_EQ(plan->lineage, (std::vector<topology::edit::EditKey>{run.profiles[0], run.profiles[1]}));
    EXPECT_EQ(plan->ends.first, OpenSection{run.profiles[0]});
    EXPECT_EQ(plan->ends.second, OpenSection{run.profiles[1]});
}

// Both squares run the same way here, so nothing needs turning. The loft still goes up while its
// first section runs clockwise seen from above, and that alone clears the flag.
TEST(LoftPlan, AClockwiseFirstSectionIsNotForward) {
    const auto run = one_model({closed_polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}),
                                closed_polygon({{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}})});
    const auto plan = Plan::read(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    EXPECT_FALSE(plan->forward);
}

TEST(LoftPlan, BadRunsGiveTheirErrors) {
    // The second profile is a circle only about 6.3e-10 mm round, which can't be read as a
    // section.
    const auto run = one_model({closed_polygon(square_points(1, 0)), circle_profile(1e-10, 1.0)});
    const std::string before = text_of(run.model);
    EXPECT_EQ(Plan::read(run.model, {}, std::nullopt).error(), LoftError(LoftError::TooFewSections{0}));
    EXPECT_EQ(Plan::read(run.model, {open_section(run.model, run.profiles[0])}, std::nullopt).error(),
              LoftError(LoftError::TooFewSections{1}));
    // The degree of 0 passed here isn't what gets reported: an unregistered section takes
    // precedence over it.
    const auto stale = Plan::read(run.model, {open_section(run.model, run.profiles[0]), OpenSection{{99, 3}}}, 0);
    EXPECT_EQ(stale.error(), LoftError(LoftError::UnregisteredSection{1}));
    // The degree is far too high as well, but the unreadable section is the error that comes back,
    // so sections are read before the degree is judged.
    const auto tiny = Plan::read(run.model, sections_of(run), std::numeric_limits<std::size_t>::max());
    ASSERT_FALSE(tiny.has_value());
    const auto* reason = tiny.error().get_if<LoftError::SectionNotOneTraversal>();
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->section, 1u);
    EXPECT_EQ(text_of(run.model), before);
}

}  // namespace
}  // namespace vorel::builders::loft
