#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "geometry/point2.h"
#include "geometry/vector2.h"

// The two sides of a 2D corner in the chart of the corner's plane, and the
// circles and lines on which a fillet's centre can lie.
namespace vorel::builders::blend::corner {

// One side of a corner in the chart: the line or the circle that carries
// the side's edge.
struct Support {
    struct Line {
        geometry::Point2 point;
        // Unit length.
        geometry::Vector2 direction;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Circle {
        geometry::Point2 center;
        double radius = 0.0;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    using Variant = std::variant<Line, Circle>;
    Variant value;

    friend bool operator==(const Support&, const Support&) = default;

    // The supports at signed distance +distance and then -distance (mm): two
    // parallel lines for a line (the first on the left of its direction);
    // for a circle the concentric circles of radius radius + distance and
    // |radius - distance|, each only when its radius exceeds 1e-9 mm (zero,
    // one or two circles).
    [[nodiscard]] std::vector<Support> offsets(double distance) const;

    // The point of this support nearest to `p`; none for a circle whose
    // centre lies within 1e-9 mm of `p`.
    [[nodiscard]] std::optional<geometry::Point2> foot(const geometry::Point2& p) const;
};

// The points where two supports meet, in a fixed order: two circles give
// the pair on either side of the line of centres (left first, seen from the
// first centre), a line and a circle the pair along the line (backwards
// first), two lines their one crossing. Touching circles give the one point
// twice; parallel lines and supports that miss each other by more than
// 1e-9 mm give nothing.
[[nodiscard]] std::vector<geometry::Point2> meeting_points(const Support& first, const Support& second);

}  // namespace vorel::builders::blend::corner
