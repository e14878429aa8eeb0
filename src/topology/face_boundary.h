#pragma once

#include <variant>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/domain_side.h"
#include "topology/dart.h"

namespace vorel::topology {

using geometry::dim2::Axis2;
using geometry::dim2::DomainSide;

// One boundary loop of a face, named by a seed dart of its boundary cycle.
struct OuterLoop {
    Dart seed;
    friend bool operator==(const OuterLoop&, const OuterLoop&) = default;
};
// A hole.
struct InnerLoop {
    Dart seed;
    friend bool operator==(const InnerLoop&, const InnerLoop&) = default;
};
// A loop that wraps around the surface in the periodic direction `axis`.
struct WrappingLoop {
    Dart seed;
    Axis2 axis = Axis2::U;
    friend bool operator==(const WrappingLoop&, const WrappingLoop&) = default;
};
// A wrapping loop that closes the end `side` of the parameter range.
struct CappingLoop {
    Dart seed;
    Axis2 axis = Axis2::U;
    DomainSide side = DomainSide::Low;
    friend bool operator==(const CappingLoop&, const CappingLoop&) = default;
};

// A loop of a face: Outer, Inner, Wrapping or Capping, in this order.
struct LoopDefinition {
    using Variant = std::variant<OuterLoop, InnerLoop, WrappingLoop, CappingLoop>;
    Variant value;

    friend bool operator==(const LoopDefinition&, const LoopDefinition&) = default;

    [[nodiscard]] static LoopDefinition outer(Dart seed) { return {OuterLoop{seed}}; }
    [[nodiscard]] static LoopDefinition inner(Dart seed) { return {InnerLoop{seed}}; }
    [[nodiscard]] static LoopDefinition wrapping(Dart seed, Axis2 axis) { return {WrappingLoop{seed, axis}}; }
    [[nodiscard]] static LoopDefinition capping(Dart seed, Axis2 axis, DomainSide side) {
        return {CappingLoop{seed, axis, side}};
    }

    [[nodiscard]] Dart seed() const {
        return std::visit([](const auto& loop) { return loop.seed; }, value);
    }
    void set_seed(Dart seed) {
        std::visit([seed](auto& loop) { loop.seed = seed; }, value);
    }
    [[nodiscard]] bool is_outer() const { return std::holds_alternative<OuterLoop>(value); }
    [[nodiscard]] bool is_inner() const { return std::holds_alternative<InnerLoop>(value); }
};

// A face's loops in order (never empty by invariant).
struct BoundaryLoops {
    std::vector<LoopDefinition> loops;
    friend bool operator==(const BoundaryLoops&, const BoundaryLoops&) = default;
};
// The seed of a face without boundary, one that covers a closed surface.
struct ClosedBoundary {
    Dart seed;
    friend bool operator==(const ClosedBoundary&, const ClosedBoundary&) = default;
};

// The boundary of a face: its loops, or closed at one seed.
struct FaceBoundary {
    using Variant = std::variant<BoundaryLoops, ClosedBoundary>;
    Variant value;

    friend bool operator==(const FaceBoundary&, const FaceBoundary&) = default;

    [[nodiscard]] static FaceBoundary loops(std::vector<LoopDefinition> loops) {
        return {BoundaryLoops{std::move(loops)}};
    }
    [[nodiscard]] static FaceBoundary closed(Dart seed) { return {ClosedBoundary{seed}}; }

    [[nodiscard]] bool is_closed() const { return std::holds_alternative<ClosedBoundary>(value); }
    // The loops, or null for a closed face.
    [[nodiscard]] const std::vector<LoopDefinition>* loop_list() const {
        const auto* loops = std::get_if<BoundaryLoops>(&value);
        return loops != nullptr ? &loops->loops : nullptr;
    }
};

}  // namespace vorel::topology
