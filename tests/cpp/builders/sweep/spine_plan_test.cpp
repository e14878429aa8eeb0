/*
 * Runs spines with known points and tangents through `plan_wall_groups` and checks the plan or the
 * `SweepError` that comes back. A spine is a list of trimmed curves, planned together with a frame
 * rule, a sample count and a transition. A plan holds groups in running order, either sampled runs
 * or corners, along with the tangents at both ends and the motion to the end. Motions are measured
 * from the spine's start, so they act on a section already placed there. The fixed cases come
 * first, and random spines then check the same properties more widely.
 */
#include "builders/sweep/spine_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "builders/sweep/sweep_fixtures.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::builders::sweep {
namespace {

using fixtures::arc_segment;
using fixtures::line_segment;
using fixtures::polyline_segments;
using geometry::Point3;
using geometry::Rigid;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// The parameters are ordered by how often the tests vary them, while the braces below follow the
// field order of `SweepOptions`: frame, samples, transition.
SweepOptions options_with(SweepFrame frame, SweepTransition transition = SweepTransition::Smooth,
                          std::uint64_t samples = 8) {
    return {std::move(frame), samples, transition};
}

// Returns a reference into the group, so the plan that owns the group must outlive the result.
const WallGroup::Sampled& sampled(const WallGroup& group) {
    const auto* found = group.get_if<WallGroup::Sampled>();
    EXPECT_NE(found, nullptr);
    return *found;
}

// The tolerance is absolute and applies to each component separately, so a failure shows which
// coordinate is off.
void expect_near(const Vector3& a, const Vector3& b, double tolerance = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expect_near(const Point3& a, const Point3& b, double tolerance = 1e-12) {
    expect_near(a.to_vector(), b.to_vector(), tolerance);
}

// Stricter than comparing rotations: a quaternion with w = -1 turns nothing either, yet fails here
// because w must be near +1.
bool is_identity(const Rigid& motion) {
    const auto& q = motion.rotation;
    return std::fabs(q.i) <= 1e-15 && std::fabs(q.j) <= 1e-15 && std::fabs(q.k) <= 1e-15 &&
           std::fabs(q.w - 1.0) <= 1e-15 && motion.translation.length() <= 1e-15;
}

// The unit tangent of `segment` at `fraction` in its running direction.
Vector3 tangent_of(const TrimmedCurve& segment, double fraction) {
    // The width keeps its sign, so an interval that ends below its start has a negative width.
    const double width = segment.interval.end.value - segment.interval.start.value;
    const double t = segment.interval.start.value + width * fraction;
    // Multiplying by the signed width turns the derivative round when the parameter runs
    // downwards. Normalizing then removes the size of the width and leaves only its direction.
    return (segment.curve.derivative_at(t, 1) * width).normalized();
}

// With default options a straight segment needs only its two ends, since the parallel rule does
// not turn the section along it.
TEST(SpinePlan, StraightLineIsOneGroupOfTwoSamplesUnderTheParallelRule) {
    const std::vector<TrimmedCurve> spine{line_segment({1, 2, 3}, {1, 2, 8})};
    const auto plan = plan_wall_groups(spine, {});
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    ASSERT_EQ(plan->groups.size(), 1u);
    const auto& samples = sampled(plan->groups[0]).samples;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_FALSE(samples[0].mitred);
    EXPECT_TRUE(is_identity(samples[0].motion));
    // The line climbs from z = 3 to z = 8, so the last motion is a plain shift by 5. The section
    // point (4, -1, 0) becomes (4, -1, 5): the start point (1, 2, 3) is not added, because the
    // motion is relative to it.
    expect_near(samples[1].motion.apply({4, -1, 0}), {4, -1, 5});
    expect_near(samples[1].motion.apply_vector({1, 0, 0}), {1, 0, 0});
    expect_near(plan->end_motion.apply_vector({0, 1, 0}), {0, 1, 0});
    expect_near(plan->end_motion.translation, {0, 0, 5});
    expect_near(plan->start_tangent, {0, 0, 1});
    expect_near(plan->end_tangent, {0, 0, 1});
}

// A segment that needs sampling gets one more sample than it has steps, and at least two steps.
// Thus 8 gives 9 samples, 1024 gives 1025, and both 0 and 1 give 3. A straight line is exempt
// under the parallel rule but not under the axial rule, where it gets 9 samples like an arc.
TEST(SpinePlan, SampleCountsFollowTheFrameRuleAndTheSegmentKind) {
    const Frame xy = Frame::xyz();
    const geometry::Axis z_axis{{0, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        TrimmedCurve segment;
        SweepFrame frame;
        std::uint64_t samples;
        std::size_t expected;
    };
    const std::vector<Case> cases{
        {"line, parallel", line_segment({0, 0, 0}, {0, 0, 5}), {SweepFrame::Parallel{}}, 8, 2},
        {"line, axial", line_segment({1, 0, 0}, {1, 0, 5}), {SweepFrame::Axial{z_axis}}, 8, 9},
        {"line, axial, one sample", line_segment({1, 0, 0}, {1, 0, 5}), {SweepFrame::Axial{z_axis}}, 1, 3},
        {"arc, parallel", arc_segment(xy, 2.0, 0.0, 1.0), {SweepFrame::Parallel{}}, 8, 9},
        {"arc, no samples", arc_segment(xy, 2.0, 0.0, 1.0), {SweepFrame::Parallel{}}, 0, 3},
        {"arc, one sample", arc_segment(xy, 2.0, 0.0, 1.0), {SweepFrame::Frenet{}}, 1, 3},
        {"arc, most samples", arc_segment(xy, 2.0, 0.0, 1.0), {SweepFrame::Parallel{}}, 1024, 1025},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<TrimmedCurve> spine{row.segment};
        const auto plan = plan_wall_groups(spine, options_with(row.frame, SweepTransition::Smooth, row.samples));
        ASSERT_TRUE(plan.has_value()) << plan.error().display();
        ASSERT_EQ(plan->groups.size(), 1u);
        EXPECT_EQ(sampled(plan->groups[0]).samples.size(), row.expected);
    }
}

// The reference axis must not be nearly parallel to the tangent, or its perpendicular part would
// be too short to normalize reliably. The rows place the switch to y between an x component of
// about 0.707, which still uses x, and 0.95, which does not. The sign of the x component makes no
// difference.
TEST(SpinePlan, StartFrameTakesTheYReferenceForTangentsNearX) {
    struct Case {
        const char* name;
        Vector3 tangent;
        bool y_reference;
    };
    const std::vector<Case> cases{
        {"along x", {1, 0, 0}, true},
        {"against x", {-1, 0, 0}, true},
        {"near x", Vector3{0.95, std::sqrt(1 - 0.95 * 0.95), 0}, true},
        {"diagonal", Vector3{1, 1, 0}.normalized(), false},
        {"along z", {0, 0, 1}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Frame frame = parallel_start_frame({1, 2, 3}, row.tangent);
        expect_near(frame.z_dir, row.tangent);
        EXPECT_NEAR(dot(frame.x_dir, row.tangent), 0.0, 1e-15);
        EXPECT_NEAR(frame.x_dir.length(), 1.0, 1e-15);
        EXPECT_NEAR(frame.y_dir.length(), 1.0, 1e-15);
        EXPECT_NEAR(dot(frame.x_dir, frame.y_dir), 0.0, 1e-15);
        const Vector3 reference = row.y_reference ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
        // Subtracts the part of the reference that lies along the tangent and normalizes the rest.
        // For the diagonal row, (1, 0, 0) loses (0.5, 0.5, 0), leaving (0.5, -0.5, 0), which
        // normalizes to about (0.707, -0.707, 0).
        const Vector3 expected = (reference - dot(reference, row.tangent) * row.tangent).normalized();
        expect_near(frame.x_dir, expected, 1e-15);
    }
}

// One spine goes up z and then along x, so its only bend is a quarter turn at (0, 0, 5). Smooth
// refuses it, straight mitres it, and rounded puts a corner group between the two runs.
TEST(SpinePlan, RightAngleJunctionFollowsTheTransition) {
    const auto spine = polyline_segments({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}});
    const Vector3 t0{0, 0, 1};
    const Vector3 t1{1, 0, 0};

    const auto smooth = plan_wall_groups(spine, {});
    ASSERT_FALSE(smooth.has_value());
    // Junctions are numbered by the segment that starts there, so the first place where two
    // segments meet is junction 1.
    EXPECT_EQ(smooth.error(), SweepError(SweepError::SpineTurns{1, pi / 2}));
    EXPECT_EQ(smooth.error().display(), "the spine turns 1.5707963267948966 radians at junction 1");

    const auto straight = plan_wall_groups(spine, options_with({SweepFrame::Parallel{}}, SweepTransition::Straight));
    ASSERT_TRUE(straight.has_value()) << straight.error().display();
    ASSERT_EQ(straight->groups.size(), 2u);
    const auto& before = sampled(straight->groups[0]).samples;
    const auto& after = sampled(straight->groups[1]).samples;
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(before.back().mitred);
    // Both runs must hold an equal sample at the mitre, compared here without a tolerance;
    // otherwise the walls on either side would end on different sections.
    EXPECT_EQ(before.back(), after.front());
    // The mitre plane's normal is halfway between the two tangents, about (0.707, 0, 0.707), so
    // the plane cuts both runs at the same angle. The recorded direction is that of the incoming
    // run.
    expect_near(before.back().plane_normal, (t0 + t1).normalized());
    expect_near(before.back().direction, t0);
    expect_near(before.back().plane_origin, {0, 0, 5});
    expect_near(before.back().motion.translation, {0, 0, 5});
    EXPECT_FALSE(after.back().mitred);
    expect_near(straight->end_motion.apply_vector(t0), t1);
    // The motion covers the whole spine, turn included: the start goes to the last point, and z
    // has become x.
    expect_near(straight->end_motion.apply({0, 0, 0}), {5, 0, 5});

    const auto rounded = plan_wall_groups(spine, options_with({SweepFrame::Parallel{}}, SweepTransition::Rounded));
    ASSERT_TRUE(rounded.has_value()) << rounded.error().display();
    ASSERT_EQ(rounded->groups.size(), 3u);
    const auto* corner = rounded->groups[1].get_if<WallGroup::Corner>();
    ASSERT_NE(corner, nullptr);
    EXPECT_NEAR(corner->angle, pi / 2, 1e-15);
    expect_near(corner->turn, t1);
    EXPECT_NEAR(dot(corner->turn, t0), 0.0, 1e-15);
    expect_near(corner->axis.origin, {0, 0, 5});
    // z cross x is +y, so a positive angle about this axis turns the incoming tangent into the
    // outgoing one. With the order swapped the corner would turn the wrong way.
    expect_near(corner->axis.direction, cross(t0, t1));
    expect_near(corner->motion.translation, {0, 0, 5});
    // The run after the corner starts from the turned frame: the section's
    // point at (-2, 0, 0) has turned about the corner axis to above it.
    const auto& last = sampled(rounded->groups[2]).samples;
    expect_near(last.front().motion.apply({-2, 0, 0}), {0, 0, 7});
    expect_near(last.front().motion.apply_vector(t0), t1);
    EXPECT_FALSE(last.front().mitred);
    EXPECT_TRUE(rounded->groups[0].is<WallGroup::Sampled>());
}

// The transition matters only where the tangent jumps. Here the segments join smoothly, so each of
// the three gives one sampled group and no mitre, whichever transition is asked for.
TEST(SpinePlan, TangentContinuousJunctionAddsNoCornerUnderAnyTransition) {
    const auto spine = fixtures::line_arc_line();
    for (const auto transition : {SweepTransition::Smooth, SweepTransition::Straight, SweepTransition::Rounded}) {
        SCOPED_TRACE(static_cast<int>(transition));
        const auto plan = plan_wall_groups(spine, options_with({SweepFrame::Parallel{}}, transition));
        ASSERT_TRUE(plan.has_value()) << plan.error().display();
        ASSERT_EQ(plan->groups.size(), 3u);
        for (const auto& group : plan->groups) {
            ASSERT_TRUE(group.is<WallGroup::Sampled>());
            for (const auto& sample : sampled(group).samples) EXPECT_FALSE(sample.mitred);
        }
        expect_near(plan->end_tangent, {1, 0, 0});
        expect_near(plan->end_motion.apply({0, 0, 0}), {15, 0, 15}, 1e-12);
        expect_near(plan->end_motion.apply_vector({0, 0, 1}), {1, 0, 0});
    }
}

// A planar quadratic curve that runs out along x and straight back.
TrimmedCurve out_and_back() {
    namespace nurbs = geometry::dim3::nurbs;
    // With weights of 1 and these end knots, x(t) = 4t(1 - t): it rises to 1 at t = 0.5 and falls
    // back to 0. Its derivative, 4 - 8t, is zero only at the middle, where the curve has no
    // tangent.
    auto polygon = nurbs::ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 0, 1}});
    auto curve = nurbs::NurbsCurve::create(2, std::move(*polygon), *nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
    return {geometry::dim3::Curve(std::move(*curve)), {{0.0}, {1.0}}};
}

// Each row must fail with one exact error, including the fractions it reports, so moving a sample
// position can change the expected value.
TEST(SpinePlan, RefusesSpinesItCannotFrame) {
    const geometry::Axis z_axis{{0, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        std::vector<TrimmedCurve> spine;
        SweepOptions options;
        SweepError error;
    };
    // The last two rows use the same curve and differ only in sample count. Two steps sample 0,
    // 0.5 and 1 and land on the zero derivative at 0.5, so the spine has no direction there. Three
    // steps sample 1/3 and 2/3, where the derivative is about 1.33 and -1.33; the zero is stepped
    // over and only the reversal shows. The axial line from x = 1 to x = -1 likewise meets the
    // axis at the fourth of its 8 steps, fraction 0.5.
    const std::vector<Case> cases{
        {"doubles back at junction 1", polyline_segments({{0, 0, 0}, {0, 0, 5}, {0, 0, 2}}),
         options_with({SweepFrame::Parallel{}}, SweepTransition::Rounded), SweepError::SpineReverses{0.0, 1.0}},
        {"doubles back at junction 2", polyline_segments({{0, 0, 0}, {0, 0, 5}, {3, 0, 5}, {1, 0, 5}}),
         options_with({SweepFrame::Parallel{}}, SweepTransition::Straight), SweepError::SpineReverses{1.0, 2.0}},
        {"frenet on a straight start", polyline_segments({{0, 0, 0}, {0, 0, 5}}), options_with({SweepFrame::Frenet{}}),
         SweepError::StraightFrenetSpine{0.0}},
        {"axial through the axis", polyline_segments({{1, 0, 0}, {-1, 0, 0}}),
         options_with({SweepFrame::Axial{z_axis}}), SweepError::SpineMeetsAxis{0.5}},
        {"axial starting on the axis", polyline_segments({{0, 0, 0}, {1, 0, 0}}),
         options_with({SweepFrame::Axial{z_axis}}), SweepError::SpineMeetsAxis{0.0}},
        {"zero-length line",
         {TrimmedCurve{geometry::dim3::Line{{{0, 0, 0}, {0, 0, 1}}, 0.0}, {{0.0}, {1.0}}}},
         options_with({SweepFrame::Parallel{}}),
         SweepError::SpineWithoutDirection{0.0}},
        {"cusp at a sample",
         {out_and_back()},
         options_with({SweepFrame::Parallel{}}, SweepTransition::Smooth, 2),
         SweepError::SpineWithoutDirection{0.5}},
        {"reversal between samples",
         {out_and_back()},
         options_with({SweepFrame::Parallel{}}, SweepTransition::Smooth, 3),
         SweepError::SpineReverses{0.0, 2.0 / 3.0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto plan = plan_wall_groups(row.spine, row.options);
        ASSERT_FALSE(plan.has_value());
        EXPECT_EQ(plan.error(), row.error) << plan.error().display();
    }
}

// The count is refused whatever the frame rule, and the error returns it unchanged. The largest
// 64-bit value matters because adding one to it wraps to 0, so a limit tested after computing the
// number of samples would let it through.
TEST(SpinePlan, RefusesMoreThanTheMostSamplesForEveryFrameRule) {
    const geometry::Axis z_axis{{0, 0, 0}, {0, 0, 1}};
    const std::vector<TrimmedCurve> spine{arc_segment(Frame::xyz(), 2.0, 0.0, 1.0)};
    for (const std::uint64_t count :
         {std::uint64_t{1025}, std::uint64_t{1000000000}, std::numeric_limits<std::uint64_t>::max()}) {
        for (const SweepFrame& frame : {SweepFrame{SweepFrame::Parallel{}}, SweepFrame{SweepFrame::Frenet{}},
                                        SweepFrame{SweepFrame::Axial{z_axis}}}) {
            SCOPED_TRACE(std::to_string(count));
            const auto plan = plan_wall_groups(spine, options_with(frame, SweepTransition::Smooth, count));
            ASSERT_FALSE(plan.has_value());
            EXPECT_EQ(plan.error(), SweepError(SweepError::TooManySamples{count}));
        }
    }
}

// Every count up to the most, on a curved spine with a rounded corner and
// on a straight one: each plans, and no count ends in an internal failure.
TEST(SpinePlan, PlansEveryCountUpToTheMost) {
    auto spine = polyline_segments({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}});
    // A quarter arc from (2, 0, -2) arriving at the origin along +z.
    spine.insert(spine.begin(),
                 arc_segment(Frame::from_xz({2, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}), 2.0, -pi / 2, 0.0));
    // The upper bound is included, since the limit itself is a valid count.
    for (std::uint64_t count = 0; count <= max_samples_per_segment; ++count) {
        SCOPED_TRACE(std::to_string(count));
        const auto plan = plan_wall_groups(spine,
                                           options_with({SweepFrame::Parallel{}}, SweepTransition::Rounded, count));
        ASSERT_TRUE(plan.has_value()) << plan.error().display();
        // Arc, line, corner, line: the arc meets the first line smoothly, so only the right angle
        // adds a group.
        ASSERT_EQ(plan->groups.size(), 4u);
        // Counts 0, 1 and 2 all give 3 samples; from there each extra step adds one.
        const std::size_t expected = std::max<std::uint64_t>(count, 2) + 1;
        EXPECT_EQ(sampled(plan->groups.front()).samples.size(), expected);
    }
}

// Frames along random smooth spines: each sample's motion is a rotation
// (unit quaternion, orthonormal images of the axes), finite, and carries
// the start point and tangent onto the spine's point and tangent there.
TEST(SpinePlan, RandomSmoothSpinesGiveOrthonormalFrames) {
    // The fixed seed lets a given build draw the same spines on each run, so a failing trial can
    // be repeated.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto random_direction = [&] {
        for (;;) {
            const Vector3 v{unit(random), unit(random), unit(random)};
            // Very short draws are thrown away, because normalizing them would magnify rounding
            // error.
            if (v.length() > 0.2) return v.normalized();
        }
    };
    const auto random_frame = [&] {
        const Vector3 z = random_direction();
        // Both factors are unit vectors, so the length of the cross product is the sine of the
        // angle between them. Drawing again below 0.2 keeps the second direction well away from z.
        Vector3 x = cross(z, random_direction());
        while (x.length() < 0.2) x = cross(z, random_direction());
        return Frame::from_xz({unit(random) * 10, unit(random) * 10, unit(random) * 10}, x, z);
    };
    namespace nurbs = geometry::dim3::nurbs;
    // The remainder picks the curve kind, giving 20 trials each of arcs, helices and cubic curves.
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<TrimmedCurve> spine;
        switch (trial % 3) {
            case 0:
                // The radius lies between 1 and 9 and the sweep between 0.2 and 5.2 radians, short
                // of a full turn, so the arc does not close on itself.
                spine.push_back(arc_segment(random_frame(), 1.0 + 4.0 * (unit(random) + 1.0), 0.0,
                                            0.2 + 2.5 * (unit(random) + 1.0)));
                break;
            case 1: {
                const geometry::Axis axis{{0, 0, 0}, random_direction()};
                const auto helix = geometry::dim3::Helix::from_axis(axis, 2.0 + unit(random),
                                                                    1.0 + 3.0 * (unit(random) + 1.0));
                spine.push_back({helix, {{0.0}, {4.0 * pi}}});
                break;
            }
            default: {
                std::vector<nurbs::HPoint> points;
                for (int i = 0; i < 6; ++i) {
                    // Neighbouring x values differ by 2 with at most 0.5 of jitter on each, so x
                    // grows by at least 1 from point to point. The curve therefore always advances
                    // along x and cannot stop or reverse.
                    points.push_back({2.0 * i + 0.5 * unit(random), unit(random), 0.8 * unit(random), 1.0});
                }
                auto polygon = nurbs::ControlPolygon::from_homogeneous(std::move(points));
                // Six points of degree 3 need 6 + 3 + 1 = 10 knots. Repeating each end knot four
                // times makes the curve start and end on its outer points.
                auto curve = nurbs::NurbsCurve::create(3, std::move(*polygon),
                                                       *nurbs::KnotVector::create({0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1}));
                spine.push_back({geometry::dim3::Curve(std::move(*curve)), {{0.0}, {1.0}}});
                break;
            }
        }
        const auto options = options_with({SweepFrame::Parallel{}}, SweepTransition::Smooth, 32);
        const auto plan = plan_wall_groups(spine, options);
        ASSERT_TRUE(plan.has_value()) << plan.error().display();
        const auto& samples = sampled(plan->groups[0]).samples;
        const Point3 start = segment_point(spine[0], 0.0);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Samples are evenly spaced in the parameter, not in arc length: with 32 steps, sample
            // 8 sits at fraction 0.25.
            const double fraction = static_cast<double>(i) / static_cast<double>(samples.size() - 1);
            const auto& motion = samples[i].motion;
            const auto& q = motion.rotation;
            EXPECT_NEAR(q.i * q.i + q.j * q.j + q.k * q.k + q.w * q.w, 1.0, 1e-12);
            const Vector3 x = motion.apply_vector({1, 0, 0});
            const Vector3 y = motion.apply_vector({0, 1, 0});
            const Vector3 z = motion.apply_vector({0, 0, 1});
            // One sum covers nine components, because a NaN or an infinity in any of them leaves
            // the total not finite.
            EXPECT_TRUE(std::isfinite(x.x + x.y + x.z + y.x + y.y + y.z + z.x + z.y + z.z));
            EXPECT_NEAR(dot(x, y), 0.0, 1e-12);
            EXPECT_NEAR(dot(y, z), 0.0, 1e-12);
            EXPECT_NEAR(x.length(), 1.0, 1e-12);
            // The tolerance is looser than for the orthonormal checks, as this compares the
            // planned motion with a tangent evaluated separately from the curve.
            expect_near(motion.apply_vector(plan->start_tangent), tangent_of(spine[0], fraction), 1e-9);
            expect_near(motion.apply(start), segment_point(spine[0], fraction), 1e-9);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::sweep
