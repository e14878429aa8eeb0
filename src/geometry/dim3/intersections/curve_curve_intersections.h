#pragma once

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/interval.h"
#include "geometry/point3.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim3::intersections {

// One hit of two 3D curves, in the curves' native parameters.
struct CurveCurveIntersection : support::VariantAccess<CurveCurveIntersection> {
    // The curves cross or touch at one point.
    struct Point {
        // The midpoint of the two curve points (mm).
        Point3 point;
        double t_a = 0.0;
        double t_b = 0.0;
        friend constexpr bool operator==(const Point&, const Point&) = default;
    };
    // The curves coincide over these ranges, given end for end: the start of
    // `range_b` is the parameter on the second curve of the point at the start
    // of `range_a`, so `range_b` runs downwards when the curves run opposite.
    struct Overlap {
        Interval range_a;
        Interval range_b;
        friend constexpr bool operator==(const Overlap&, const Overlap&) = default;
    };

    using Variant = std::variant<Point, Overlap>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, CurveCurveIntersection>)
    CurveCurveIntersection(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend constexpr bool operator==(const CurveCurveIntersection&, const CurveCurveIntersection&) = default;
};

// The answer of a curve-curve search: the hits found, and why the answer is
// partial when it is (no reasons: the search was complete).
struct CurveCurveIntersections {
    std::vector<CurveCurveIntersection> intersections;
    IncompleteReasons incomplete;

    friend bool operator==(const CurveCurveIntersections&, const CurveCurveIntersections&) = default;

    [[nodiscard]] bool is_complete() const { return incomplete.empty(); }
};

}  // namespace vorel::geometry::dim3::intersections
