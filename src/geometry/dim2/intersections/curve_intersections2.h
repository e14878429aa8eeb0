#pragma once

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/point2.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim2::intersections {

using dim3::intersections::IncompleteReasons;
using dim3::intersections::IntersectionIncompleteReason;

// A range of normalised parameters on a pcurve. In an overlap the start is
// the end that matches the start of the other pcurve's range, so it may run
// downwards.
struct NormalizedRange {
    double start = 0.0;
    double end = 0.0;

    friend constexpr bool operator==(const NormalizedRange&, const NormalizedRange&) = default;
};

// One hit of two pcurves, in parameters normalised to each pcurve's interval
// (0 at its start, 1 at its end).
struct CurveIntersection2 : support::VariantAccess<CurveIntersection2> {
    // The pcurves cross or touch at one point.
    struct Point {
        double t_a = 0.0;
        double t_b = 0.0;
        // The point in the parameter plane.
        Point2 point;
        friend constexpr bool operator==(const Point&, const Point&) = default;
    };
    // The pcurves coincide over these ranges, given end for end.
    struct Overlap {
        NormalizedRange range_a;
        NormalizedRange range_b;
        friend constexpr bool operator==(const Overlap&, const Overlap&) = default;
    };

    using Variant = std::variant<Point, Overlap>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, CurveIntersection2>)
    CurveIntersection2(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend constexpr bool operator==(const CurveIntersection2&, const CurveIntersection2&) = default;
};

// The answer of a pcurve intersection: the hits, and why the answer is
// partial when it is (no reasons: the search was complete).
struct CurveIntersections2 {
    std::vector<CurveIntersection2> intersections;
    IncompleteReasons incomplete;

    friend bool operator==(const CurveIntersections2&, const CurveIntersections2&) = default;

    [[nodiscard]] bool is_complete() const { return incomplete.empty(); }
};

}  // namespace vorel::geometry::dim2::intersections
