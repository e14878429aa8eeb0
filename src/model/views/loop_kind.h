#pragma once

#include <variant>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/domain_side.h"
#include "support/variant_access.h"
#include "topology/face_boundary.h"

namespace vorel::model::views {

// The kind of a face loop: its loop definition without the seed. Outer,
// Inner, Wrapping or Capping, in this order.
struct LoopKind : support::VariantAccess<LoopKind> {
    struct Outer {
        friend bool operator==(const Outer&, const Outer&) = default;
    };
    struct Inner {
        friend bool operator==(const Inner&, const Inner&) = default;
    };
    // Wraps around the surface in the periodic direction `axis`.
    struct Wrapping {
        geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
        friend bool operator==(const Wrapping&, const Wrapping&) = default;
    };
    // Wraps around and closes the end `side` of the parameter range.
    struct Capping {
        geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
        geometry::dim2::DomainSide side = geometry::dim2::DomainSide::Low;
        friend bool operator==(const Capping&, const Capping&) = default;
    };

    using Variant = std::variant<Outer, Inner, Wrapping, Capping>;
    Variant value;

    friend bool operator==(const LoopKind&, const LoopKind&) = default;

    // The kind that `definition` declares.
    [[nodiscard]] static LoopKind of(const topology::LoopDefinition& definition);
    [[nodiscard]] bool is_outer() const { return is<Outer>(); }
};

}  // namespace vorel::model::views
