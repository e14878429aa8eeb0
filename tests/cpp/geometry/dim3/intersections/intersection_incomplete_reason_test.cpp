/*
 * Exercises a small ordered set of reason codes that explains why an intersection result is not
 * complete. Reasons go in one at a time through push_reason or in bulk through merge, and both
 * skip a reason already held while keeping the order of first arrival. A result counts as complete
 * while its set is empty, so pushing one reason is enough to change the answer.
 */
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/dim3/intersections/curve_curve_intersections.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections {
namespace {

using R = IntersectionIncompleteReason;

// Copies the set through its iterators, so that contents and order can be compared with a plain
// vector in one step.
std::vector<R> listed(const IncompleteReasons& reasons) { return {reasons.begin(), reasons.end()}; }

TEST(IncompleteReasons, ReportsARepeatedReasonOnce) {
    IncompleteReasons reasons;
    for (int i = 0; i < 100; ++i) push_reason(reasons, R::SearchLimitReached);
    EXPECT_EQ(listed(reasons), std::vector<R>{R::SearchLimitReached});
}

TEST(IncompleteReasons, KeepsTheOrderOfFirstRaising) {
    IncompleteReasons reasons;
    push_reason(reasons, R::TraceStalled);
    push_reason(reasons, R::SeedDepthLimit);
    push_reason(reasons, R::TraceStalled);
    push_reason(reasons, R::FitNotAccepted);
    push_reason(reasons, R::SeedDepthLimit);
    EXPECT_EQ(listed(reasons), (std::vector<R>{R::TraceStalled, R::SeedDepthLimit, R::FitNotAccepted}));
    EXPECT_EQ(reasons.debug(), "[TraceStalled, SeedDepthLimit, FitNotAccepted]");
}

TEST(IncompleteReasons, MergeAppendsOnlyNewReasonsInTheirOrder) {
    IncompleteReasons own;
    push_reason(own, R::UnresolvedTangency);
    IncompleteReasons sub;
    push_reason(sub, R::SearchLimitReached);
    push_reason(sub, R::UnresolvedTangency);
    push_reason(sub, R::InvalidWeights);
    // Walks sub in its own order: SearchLimitReached is appended, UnresolvedTangency is skipped
    // because own holds it already, and InvalidWeights is appended.
    own.merge(sub);
    EXPECT_EQ(listed(own), (std::vector<R>{R::UnresolvedTangency, R::SearchLimitReached, R::InvalidWeights}));
}

TEST(IncompleteReasons, HoldsEveryCodeOnceWithoutOverflowing) {
    IncompleteReasons reasons;
    for (int pass = 0; pass < 2; ++pass) {
        // The test reads code before the decrement, so the body sees 7 down to 0. The second pass
        // repeats the same eight codes and must leave the size at 8.
        for (std::uint8_t code = 8; code-- > 0;) push_reason(reasons, static_cast<R>(code));
    }
    ASSERT_EQ(reasons.size(), 8u);
    // Code 7 was pushed first and code 0 last, so the indexes run opposite to the code values.
    EXPECT_EQ(reasons[0], R::SearchLimitReached);
    EXPECT_EQ(reasons[7], R::SeedDepthLimit);
    EXPECT_THROW((void)reasons[8], support::InternalFailure);
}

TEST(IncompleteReasons, RejectsACodeOutsideTheEightNamedOnes) {
    IncompleteReasons reasons;
    // The valid codes are 0 to 7, so 8 is the first one outside. The throw must leave the set
    // unchanged, which the next line checks.
    EXPECT_THROW(push_reason(reasons, static_cast<R>(8)), support::InternalFailure);
    EXPECT_TRUE(reasons.empty());
}

TEST(IncompleteReasons, AResultWithoutReasonsIsComplete) {
    CurveCurveIntersections result;
    result.intersections.push_back(CurveCurveIntersection::Point{{1.0, 2.0, 3.0}, 0.5, 0.25});
    EXPECT_TRUE(result.is_complete());
    EXPECT_EQ(result.incomplete.debug(), "[]");
    push_reason(result.incomplete, R::SearchLimitReached);
    EXPECT_FALSE(result.is_complete());
}

TEST(IntersectionIncompleteReason, CodesAreTheirOneByteValues) {
    EXPECT_EQ(static_cast<std::uint8_t>(R::SeedDepthLimit), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(R::InvalidWeights), 6);
    EXPECT_EQ(static_cast<std::uint8_t>(R::SearchLimitReached), 7);
    EXPECT_EQ(debug_name(R::CoincidentPatch), "CoincidentPatch");
    EXPECT_EQ(debug_name(R::TraceIncomplete), "TraceIncomplete");
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
