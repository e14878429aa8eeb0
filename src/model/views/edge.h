#pragma once

#include <variant>

#include "model/views/bounded_edge.h"
#include "model/views/edge_core.h"
#include "support/variant_access.h"

namespace vorel::model::views {

// An edge view classified by its ends as seen from its dart (see
// `EdgeCore::classify`): Bounded, ClosedAtVertex or Vertexless, in this
// order. Every kind holds its `EdgeCore`.
struct Edge : support::VariantAccess<Edge> {
    // The dart's end carries a vertex; the other end the same one or none.
    struct ClosedAtVertex {
        EdgeCore core;
        friend bool operator==(const ClosedAtVertex&, const ClosedAtVertex&) = default;
    };
    // The dart's end carries no vertex.
    struct Vertexless {
        EdgeCore core;
        friend bool operator==(const Vertexless&, const Vertexless&) = default;
    };

    using Variant = std::variant<BoundedEdge, ClosedAtVertex, Vertexless>;
    Variant value;

    friend bool operator==(const Edge&, const Edge&) = default;

    // The plain view, whatever the kind.
    [[nodiscard]] const EdgeCore& core() const;
    // The bounded view, or null for the other kinds.
    [[nodiscard]] const BoundedEdge* bounded() const { return get_if<BoundedEdge>(); }
};

}  // namespace vorel::model::views
