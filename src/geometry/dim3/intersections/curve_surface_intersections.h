#pragma once

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/point3.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim3::intersections {

// One hit of a 3D curve with a surface, in their native parameters.
struct CurveSurfaceIntersection : support::VariantAccess<CurveSurfaceIntersection> {
    // The curve meets the surface at one point.
    struct Point {
        // The midpoint of the curve point and the surface point (mm).
        Point3 point;
        double t = 0.0;
        double u = 0.0;
        double v = 0.0;
        friend constexpr bool operator==(const Point&, const Point&) = default;
    };
    // The curve lies on the surface over the curve parameters [start, end],
    // start <= end.
    struct Overlap {
        double start = 0.0;
        double end = 0.0;
        friend constexpr bool operator==(const Overlap&, const Overlap&) = default;
    };

    using Variant = std::variant<Point, Overlap>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, CurveSurfaceIntersection>)
    CurveSurfaceIntersection(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend constexpr bool operator==(const CurveSurfaceIntersection&, const CurveSurfaceIntersection&) = default;
};

// The answer of a curve-surface search: all point hits first, then the
// overlaps in increasing `start`; and why the answer is partial when it is.
struct CurveSurfaceIntersections {
    std::vector<CurveSurfaceIntersection> intersections;
    IncompleteReasons incomplete;

    friend bool operator==(const CurveSurfaceIntersections&, const CurveSurfaceIntersections&) = default;

    [[nodiscard]] bool is_complete() const { return incomplete.empty(); }
};

}  // namespace vorel::geometry::dim3::intersections
