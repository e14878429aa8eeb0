#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::geometry::dim3::intersections {

// Why an intersection answer is partial. The values are the one-byte codes
// that results carry.
enum class IntersectionIncompleteReason : std::uint8_t {
    // A pair of surface patches was still undecided at the depth limit.
    SeedDepthLimit = 0,
    // A surface patch, or a whole analytic surface, lies on the other surface.
    CoincidentPatch = 1,
    // A touching configuration was neither resolved nor shown to be an overlap.
    UnresolvedTangency = 2,
    // A trace direction ended abnormally, by stalling.
    TraceStalled = 3,
    // A trace direction ended abnormally before reaching an end.
    TraceIncomplete = 4,
    // A branch's fit stayed outside tolerance, also after denser retraces.
    FitNotAccepted = 5,
    // An operand has a weight that is not finite and positive; nothing was searched.
    InvalidWeights = 6,
    // A recursive search used up its budget of visits.
    SearchLimitReached = 7,
};

// The reason's name ("TraceStalled").
[[nodiscard]] std::string_view debug_name(IntersectionIncompleteReason reason);

// The reasons of one answer as an ordered set: in the order in which they were
// first raised, each at most once. Empty means the answer is complete; there
// is no separate "present but empty" state. Holds every code without allocating.
class IncompleteReasons {
public:
    using const_iterator = const IntersectionIncompleteReason*;

    IncompleteReasons() = default;

    // Appends `reason` unless it is already held.
    void push(IntersectionIncompleteReason reason);
    // Pushes each reason of `other` in its order.
    void merge(const IncompleteReasons& other);

    [[nodiscard]] bool contains(IntersectionIncompleteReason reason) const;
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] IntersectionIncompleteReason operator[](std::size_t index) const;
    [[nodiscard]] const_iterator begin() const { return reasons_.data(); }
    [[nodiscard]] const_iterator end() const { return reasons_.data() + size_; }

    friend bool operator==(const IncompleteReasons& a, const IncompleteReasons& b);

    // "[TraceStalled, SearchLimitReached]", "[]" when complete.
    [[nodiscard]] std::string debug() const;

private:
    static constexpr std::size_t code_count = 8;

    std::array<IntersectionIncompleteReason, code_count> reasons_{};
    std::size_t size_ = 0;
};

// Appends `reason` to `reasons` unless they hold it already.
void push_reason(IncompleteReasons& reasons, IntersectionIncompleteReason reason);

}  // namespace vorel::geometry::dim3::intersections
