/*
 * Keeps the reasons for a partial answer as an insertion-ordered set in a fixed array, and names
 * them as text. Single additions and merges both go through `push`, which rejects unknown codes
 * and drops repeats. Lookup, comparison and printing read just the filled front of the array.
 */
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"

#include <algorithm>

#include "support/check.h"

namespace vorel::geometry::dim3::intersections {

std::string_view debug_name(IntersectionIncompleteReason reason) {
    switch (reason) {
        case IntersectionIncompleteReason::SeedDepthLimit: return "SeedDepthLimit";
        case IntersectionIncompleteReason::CoincidentPatch: return "CoincidentPatch";
        case IntersectionIncompleteReason::UnresolvedTangency: return "UnresolvedTangency";
        case IntersectionIncompleteReason::TraceStalled: return "TraceStalled";
        case IntersectionIncompleteReason::TraceIncomplete: return "TraceIncomplete";
        case IntersectionIncompleteReason::FitNotAccepted: return "FitNotAccepted";
        case IntersectionIncompleteReason::InvalidWeights: return "InvalidWeights";
        case IntersectionIncompleteReason::SearchLimitReached: return "SearchLimitReached";
    }
    // Reached only by a value cast from outside the named codes.
    support::fail("unknown intersection incomplete reason");
}

void IncompleteReasons::push(IntersectionIncompleteReason reason) {
    // Only the eight named codes are pushed, each once, so the array never overflows.
    VOREL_CHECK(static_cast<std::size_t>(reason) < code_count, "unknown intersection incomplete reason");
    // Must come before the size check: a repeat pushed into a full set is a no-op, not a failure.
    if (contains(reason)) return;
    VOREL_CHECK(size_ < code_count, "incomplete reasons hold more than eight codes");
    reasons_[size_++] = reason;
}

void IncompleteReasons::merge(const IncompleteReasons& other) {
    for (const IntersectionIncompleteReason reason : other) push(reason);
}

bool IncompleteReasons::contains(IntersectionIncompleteReason reason) const {
    return std::find(begin(), end(), reason) != end();
}

IntersectionIncompleteReason IncompleteReasons::operator[](std::size_t index) const {
    // Slots past `size_` are zero-filled and would read as SeedDepthLimit, a real reason.
    VOREL_CHECK(index < size_, "incomplete reason index out of range");
    return reasons_[index];
}

bool operator==(const IncompleteReasons& a, const IncompleteReasons& b) {
    // Order counts: [TraceStalled, InvalidWeights] and [InvalidWeights, TraceStalled] compare
    // unequal, as do sets of different sizes.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string IncompleteReasons::debug() const {
    std::string text = "[";
    for (std::size_t i = 0; i < size_; ++i) {
        if (i > 0) text += ", ";
        text += debug_name(reasons_[i]);
    }
    text += "]";
    return text;
}

void push_reason(IncompleteReasons& reasons, IntersectionIncompleteReason reason) { reasons.push(reason); }

}  // namespace vorel::geometry::dim3::intersections
