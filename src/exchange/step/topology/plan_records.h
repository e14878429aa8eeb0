#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim2/domain_side.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "support/variant_access.h"

namespace vorel::exchange::step::topology {

// One use of an edge by a loop, oriented along the loop.
struct PlannedUse {
    // The edge's 3D curve as read, whole and in its own parametrisation.
    geometry::dim3::Curve curve;
    // The use in the support's parameter space, from its start to its end.
    geometry::dim2::TrimmedCurve2 pcurve;
    part21::EntityId edge;
    part21::EntityId start_vertex;
    part21::EntityId end_vertex;
    // The vertices' positions (mm).
    geometry::Point3 start_point;
    geometry::Point3 end_point;
    // True when the use runs along the curve's parametrisation.
    bool forward = true;

    friend bool operator==(const PlannedUse&, const PlannedUse&) = default;

    // The use run the other way: vertices, points and the pcurve's ends
    // swapped, `forward` negated, the curve kept.
    [[nodiscard]] PlannedUse reversed() const;
};

// A closed chain of uses, each ending where the next starts, with the
// signed area it encloses in parameter space (counter-clockwise positive).
struct PlannedLoop {
    std::vector<PlannedUse> uses;
    double area = 0.0;

    friend bool operator==(const PlannedLoop&, const PlannedLoop&) = default;

    // The uses in the opposite order, each reversed, and the area negated.
    [[nodiscard]] PlannedLoop reversed() const;
};

// A face of an exchange planned before any model exists.
struct PlannedFace : support::VariantAccess<PlannedFace> {
    struct Bounded {
        geometry::dim3::Surface surface;
        std::vector<PlannedLoop> loops;
        // The outer loop's index; none for a face on a closed support that
        // every loop bounds as a hole.
        std::optional<std::size_t> outer = 0;
        // For a band between loops that each go once around the support,
        // the periodic direction they go around; the face then has no outer
        // loop.
        std::optional<geometry::dim2::Axis2> band = std::nullopt;
        // For a lone loop that goes once around the support in a periodic
        // direction round a pole the face covers (laid through one chart it
        // does not close), that direction and the end of the other
        // parameter's range the face reaches; the face then has no outer
        // loop.
        struct Cap {
            geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
            geometry::dim2::DomainSide side = geometry::dim2::DomainSide::Low;
            friend bool operator==(const Cap&, const Cap&) = default;
        };
        std::optional<Cap> cap = std::nullopt;
        friend bool operator==(const Bounded&, const Bounded&) = default;
    };
    // No usable bound, on a support that closes on itself; `reversed` when
    // the face's same_sense is false.
    struct Boundaryless {
        geometry::dim3::Surface surface;
        bool reversed = false;
        friend bool operator==(const Boundaryless&, const Boundaryless&) = default;
    };

    using Variant = std::variant<Bounded, Boundaryless>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, PlannedFace>)
    PlannedFace(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const PlannedFace&, const PlannedFace&) = default;

    // The face used the other way: a boundaryless face toggles `reversed`; a
    // bounded one keeps its surface, loop order and outer index and reverses
    // every loop.
    [[nodiscard]] PlannedFace reversed() const;
};

}  // namespace vorel::exchange::step::topology
