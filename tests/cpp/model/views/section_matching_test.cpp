/*
 * Checks how the sections of a run are brought into line with each other: which fractions of a
 * curve are probed, when a section is reversed so that all turn the same way, and where a closed
 * section's start is moved to match the first section. The helpers build shapes with the modeling
 * functions and turn their edges into profile curves. Both alignment functions change the run in
 * place, so a test copies the earlier state or rebuilds the expected curve from the same shape.
 * Seam alignment can also fail, and then it reports the edge that could not be split.
 */
#include "model/views/section_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "model/views/shape.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::model::views {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

// The first point is repeated at the end, which is what closes the polyline; callers list each
// corner once. The curve starts at the first point given, and the seam tests rely on that.
Shape<ProfileTag> closed_polygon(std::vector<Point3> points) {
    points.push_back(points.front());
    auto shape = modeling::polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The walk starts at the profile's registered dart, so the order of the parts follows the shape as
// it was built. Whether the chain is closed is passed on from the profile and not worked out again
// from the points.
ProfileCurve curve_of(const Shape<ProfileTag>& shape) {
    const Profile profile(shape.model, shape.model.profiles().get(shape.key)->dart);
    return *ProfileCurve::from_edges(profile.edges(), profile.is_closed());
}

Shape<EdgeTag> circle_edge(const dim3::Frame& frame, double radius) {
    auto shape = modeling::circle_edge_with(frame, radius);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

Edge edge_of(const Shape<EdgeTag>& shape) {
    return EdgeCore(shape.model, shape.key, shape.model.edges().get(shape.key)->dart).classify();
}

// A whole circle is a chain of one edge, so it has to be declared closed here.
ProfileCurve circle_curve(const Shape<EdgeTag>& shape) { return *ProfileCurve::from_edges({edge_of(shape)}, true); }

// A circle in this frame starts in the direction of x and turns counter-clockwise about z.
// Negating z reverses the turn but keeps the start point.
dim3::Frame frame_at(const Point3& origin, const Vector3& x, const Vector3& z) {
    return dim3::Frame::from_xz(origin, x, z);
}

void expect_near(const Point3& actual, const Point3& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The parts of two curves agree in order, curve and corner flag.
void expect_same_chain(const ProfileCurve& actual, const ProfileCurve& expected) {
    // The sizes are asserted first because the loop indexes both lists. A failed assertion leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(actual.parts().size(), expected.parts().size());
    for (std::size_t k = 0; k < actual.parts().size(); ++k) {
        EXPECT_EQ(actual.parts()[k].curve, expected.parts()[k].curve);
        EXPECT_EQ(actual.parts()[k].starts_at_vertex, expected.parts()[k].starts_at_vertex);
    }
}

TEST(SectionMatching, ProbeFractionsListCornersThenTheOpenEndThenRegularSteps) {
    auto open = modeling::polyline_with(std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}});
    ASSERT_TRUE(open.has_value());
    const auto fractions = probe_fractions(curve_of(*open));
    // The sides measure 1 and 3, so the corners lie at 0 and 1/4 of the length. With the open end
    // at 1 that makes three entries, followed by the 32 steps 0/32 to 31/32. Zero appears twice,
    // once as a corner and once as a step.
    ASSERT_EQ(fractions.size(), 35u);
    EXPECT_EQ(fractions[0], 0.0);
    EXPECT_DOUBLE_EQ(fractions[1], 0.25);
    EXPECT_EQ(fractions[2], 1.0);
    EXPECT_EQ(fractions[3], 0.0);
    EXPECT_EQ(fractions[34], 31.0 / 32.0);

    const auto circle = circle_edge(dim3::Frame::xyz(), 1.0);
    const auto round = probe_fractions(circle_curve(circle));
    // A circle contributes neither a corner nor an open end, so only the 32 regular steps are
    // left.
    ASSERT_EQ(round.size(), 32u);
    EXPECT_EQ(round[1], 1.0 / 32.0);
}

TEST(SectionMatching, AgreeDirectionsReversesSectionsTurningTheOtherWay) {
    const auto lower = circle_edge(dim3::Frame::xyz(), 1.0);
    const auto upper_same = circle_edge(frame_at({0, 0, 2}, {1, 0, 0}, {0, 0, 1}), 2.0);
    const auto upper_other = circle_edge(frame_at({0, 0, 2}, {1, 0, 0}, {0, 0, -1}), 2.0);
    const auto flat_other = circle_edge(frame_at({0, 0, 0}, {1, 0, 0}, {0, 0, -1}), 2.0);
    struct Row {
        const char* name;
        const Shape<EdgeTag>* second;
        bool reversed;
    };
    // The last row turns the other way too, yet it stays as it is: its centre coincides with that
    // of the first circle, whereas the reversed circle lies two units above it.
    const Row rows[] = {{"other sense", &upper_other, true},
                        {"same sense", &upper_same, false},
                        {"same centre", &flat_other, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ProfileCurve> run{circle_curve(lower), circle_curve(*row.second)};
        // Copied before the call, which may replace the section in the run.
        const ProfileCurve before = run[1];
        agree_directions(run);
        expect_same_chain(run[0], circle_curve(lower));
        if (row.reversed) {
            expect_same_chain(run[1], before.reversed());
            EXPECT_GT(run[1].turning_normal().z, 0.0);
            // Reversal maps fraction t to 1 - t, so the quarter point of the new curve is the
            // three-quarter point of the old one.
            expect_near(run[1].point_at(0.25), before.point_at(0.75));
        } else {
            expect_same_chain(run[1], before);
        }
    }
}

TEST(SectionMatching, AReversedPartTakesTheCornerFlagOfThePartAfterIt) {
    const auto square = closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const ProfileCurve chain = curve_of(square);
    std::vector<ProfileCurve::Part> parts;
    const bool flags[] = {true, false, true, true};
    for (std::size_t k = 0; k < 4; ++k) {
        // The square's own edges and curves are kept and only the corner flags are replaced. The
        // single false flag makes it visible where each flag goes.
        parts.push_back({chain.parts()[k].edge, chain.parts()[k].curve, flags[k]});
    }
    const auto flagged = ProfileCurve::from_parts(parts, true);
    ASSERT_TRUE(flagged.has_value());
    const auto back = flagged->reversed();
    // New part k comes from old part 3 - k and takes the flag of old part (4 - k) mod 4.
    const bool expected[] = {true, true, true, false};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(back.parts()[k].starts_at_vertex, expected[k]);
        EXPECT_EQ(back.parts()[k].edge, chain.parts()[3 - k].edge);
    }
    expect_near(back.point_at(0.0), {0, 0, 0});
    expect_near(back.point_at(0.25), {0, 1, 0});
    EXPECT_EQ(back.length(), flagged->length());
}

TEST(SectionMatching, AlignSeamsLeavesARunWithAnOpenFirstSection) {
    auto open = modeling::polyline_with(std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_TRUE(open.has_value());
    // This square starts at the corner diagonally opposite the start of the open chain, so a
    // change of seam would show in the comparison below.
    const auto square = closed_polygon({{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}});
    std::vector<ProfileCurve> run{curve_of(*open), curve_of(square)};
    ASSERT_TRUE(align_seams(run).has_value());
    expect_same_chain(run[1], curve_of(square));
}

TEST(SectionMatching, AlignSeamsStartsAnEqualSquareAtTheMatchingCorner) {
    const auto first = closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const auto second = closed_polygon({{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}});
    std::vector<ProfileCurve> run{curve_of(first), curve_of(second)};
    ASSERT_TRUE(align_seams(run).has_value());
    const ProfileCurve original = curve_of(second);
    ASSERT_EQ(run[1].parts().size(), 4u);
    // The corner at (0, 0, 1) was the start of the third part: the chain
    // now starts with that whole edge.
    for (std::size_t k = 0; k < 4; ++k) {
        // Moving the start from (1, 1, 1) to (0, 0, 1) rotates the list by two: new part 0 is old
        // part 2 and new part 3 is old part 1. No edge is split, so the count stays at four and
        // each part still starts at a corner.
        EXPECT_EQ(run[1].parts()[k].curve, original.parts()[(k + 2) % 4].curve);
        EXPECT_TRUE(run[1].parts()[k].starts_at_vertex);
    }
    expect_near(run[1].point_at(0.0), {0, 0, 1});
}

TEST(SectionMatching, AlignSeamsShiftsAWholeCircleAlongItsPeriod) {
    const auto first = circle_edge(dim3::Frame::xyz(), 1.0);
    // Starts at (0, -1, 1), a quarter turn before the first circle's seam.
    const auto second = circle_edge(frame_at({0, 0, 1}, {0, -1, 0}, {0, 0, 1}), 1.0);
    std::vector<ProfileCurve> run{circle_curve(first), circle_curve(second)};
    // Taken by value before the call, because the interval in the run is about to be shifted.
    const auto before = run[1].parts()[0].curve.interval;
    ASSERT_TRUE(align_seams(run).has_value());
    // The circle stays in one piece. Both ends of its interval move on by a quarter of the width,
    // so the end passes the old end and no second part is needed.
    ASSERT_EQ(run[1].parts().size(), 1u);
    const auto& part = run[1].parts()[0];
    EXPECT_FALSE(part.starts_at_vertex);
    const double width = before.end.value - before.start.value;
    EXPECT_NEAR(part.curve.interval.start.value, before.start.value + 0.25 * width, 1e-12);
    EXPECT_NEAR(part.curve.interval.end.value - part.curve.interval.start.value, width, 1e-12);
    expect_near(run[1].point_at(0.0), {1, 0, 1});
}

TEST(SectionMatching, AlignSeamsShiftsACircleBetweenTheProbesWhereItMatchesBest) {
    // The second circle starts 1 rad on from the first's seam, between the
    // probes 5/32 and 6/32 of a turn; its seam moves to the first's exactly.
    const auto first = circle_edge(dim3::Frame::xyz(), 1.0);
    const auto second = circle_edge(frame_at({0, 0, 1}, {std::cos(1.0), std::sin(1.0), 0}, {0, 0, 1}), 0.5);
    std::vector<ProfileCurve> run{circle_curve(first), circle_curve(second)};
    ASSERT_TRUE(align_seams(run).has_value());
    const Point3 seam = run[1].point_at(0.0);
    // Measured along the second circle, the matching point lies at 1 - 1 / (2 pi), about 0.8408,
    // between the probes 26/32 and 27/32. The bound on y is looser because y changes in proportion
    // to a small error in angle, while x changes only with its square.
    EXPECT_NEAR(seam.x, 0.5, 1e-12);
    EXPECT_NEAR(seam.y, 0.0, 1e-7);
    EXPECT_EQ(seam.z, 1.0);
}

TEST(SectionMatching, AlignSeamsSplitsAnEdgeWhoseInsideMatchesBest) {
    const auto first = circle_edge(dim3::Frame::xyz(), 1.0);
    // The square's best start is the middle of its edge from (1,-1) to (1,1).
    const auto second = closed_polygon({{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}});
    std::vector<ProfileCurve> run{circle_curve(first), curve_of(second)};
    ASSERT_TRUE(align_seams(run).has_value());
    const auto& parts = run[1].parts();
    // The new start is 7 of 8 units along the square, halfway through its last edge. The second
    // half of that edge comes first and starts at no corner, three whole edges follow, and the
    // first half closes the chain from the corner (1, -1, 1).
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_FALSE(parts.front().starts_at_vertex);
    EXPECT_TRUE(parts.back().starts_at_vertex);
    EXPECT_EQ(parts.front().edge, parts.back().edge);
    expect_near(run[1].point_at(0.0), {1, 0, 1});
    // An eighth of the perimeter of 8 is one unit, which is the remaining half of the split edge
    // up to its corner.
    expect_near(run[1].point_at(0.125), {1, 1, 1});
    EXPECT_NEAR(run[1].length(), 8.0, 1e-12);
}

TEST(SectionMatching, AlignSeamsKeepsASectionWhoseSeamAlreadyMatches) {
    const auto first = closed_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const auto second = closed_polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    const auto circle = circle_edge(dim3::Frame::xyz(), 1.0);
    const auto lifted = circle_edge(frame_at({0, 0, 3}, {1, 0, 0}, {0, 0, 1}), 1.0);
    std::vector<ProfileCurve> squares{curve_of(first), curve_of(second)};
    ASSERT_TRUE(align_seams(squares).has_value());
    // When the start already matches, the parts come back with equal curves and flags: nothing is
    // split, rotated or shifted by a period.
    expect_same_chain(squares[1], curve_of(second));
    std::vector<ProfileCurve> circles{circle_curve(circle), circle_curve(lifted)};
    ASSERT_TRUE(align_seams(circles).has_value());
    expect_same_chain(circles[1], circle_curve(lifted));
}

TEST(SectionMatching, AReseamFailureKeepsTheSectionsAlreadyReseamed) {
    // The reference starts at angle pi; the third section is a circle of
    // two arcs whose corner lies 1.5e-10 of the chain before the half, so
    // that its best candidate 0.5 leaves a head of under 1e-9 mm.
    const auto reference = circle_edge(frame_at({0, 0, 0}, {-1, 0, 0}, {0, 0, 1}), 1.0);
    // All in one plane, so that the costs differ by the shift alone.
    const auto whole = circle_edge(dim3::Frame::xyz(), 1.0);
    const auto keys = circle_edge(dim3::Frame::xyz(), 1.0);
    const dim3::Circle arc{dim3::Plane{dim3::Frame::xyz()}, 1.0};
    // The second arc starts 1.5e-10 of a turn before pi. A cut at the half would leave a head of 2
    // pi * 1.5e-10, about 9.4e-10, on that arc.
    const double corner = pi - 2.0 * pi * 1.5e-10;
    const auto split = ProfileCurve::from_parts({{edge_of(keys), TrimmedCurve{arc, {{0.0}, {corner}}}, true},
                                                 {edge_of(whole), TrimmedCurve{arc, {{corner}, {2.0 * pi}}}, true}},
                                                true);
    ASSERT_TRUE(split.has_value());
    std::vector<ProfileCurve> run{circle_curve(reference), circle_curve(whole), *split};
    const auto aligned = align_seams(run);
    ASSERT_FALSE(aligned.has_value());
    // The error names the edge of the second arc, the one in which the cut at the half would fall.
    EXPECT_EQ(aligned.error(), ProfileCurveError(ProfileCurveError::DegenerateEdge{whole.key}));
    // Sections are handled in order and nothing is rolled back: the second already starts at the
    // reference's seam, while the third, on which the call failed, keeps its parts.
    expect_near(run[1].point_at(0.0), {-1, 0, 0});
    expect_same_chain(run[2], *split);
}

}  // namespace
}  // namespace vorel::model::views
