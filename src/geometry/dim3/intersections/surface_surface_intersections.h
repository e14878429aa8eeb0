#pragma once

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/surface_surface_intersection.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim3::intersections {

// One hit of two surfaces: an isolated point, an intersection curve, or a
// region where they coincide, in that order of the alternatives.
struct SurfaceSurfaceIntersection : support::VariantAccess<SurfaceSurfaceIntersection> {
    using Point = SurfaceSurfacePoint;
    using Branch = SurfaceIntersectionBranch;
    using Coincident = SurfaceSurfaceCoincident;

    using Variant = std::variant<Point, Branch, Coincident>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, SurfaceSurfaceIntersection>)
    SurfaceSurfaceIntersection(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const SurfaceSurfaceIntersection&, const SurfaceSurfaceIntersection&) = default;
};

// The answer of a surface-surface intersection, and why it is partial when
// it is.
struct SurfaceSurfaceIntersections {
    std::vector<SurfaceSurfaceIntersection> intersections;
    IncompleteReasons incomplete;

    friend bool operator==(const SurfaceSurfaceIntersections&, const SurfaceSurfaceIntersections&) = default;

    [[nodiscard]] bool is_complete() const { return incomplete.empty(); }
};

}  // namespace vorel::geometry::dim3::intersections
