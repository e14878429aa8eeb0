#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point2.h"

namespace vorel::tessellate {

// A closed polygon of a parameter plane: its points in order, the last
// joined back to the first (no repeated closing point).
using PlaneLoop = std::vector<geometry::Point2>;

// The extent of a loop's points: NaN coordinates skipped, +inf minima and
// -inf maxima without points.
struct PlaneBounds {
    geometry::Point2 min;
    geometry::Point2 max;
};

[[nodiscard]] PlaneBounds bounds_of(const PlaneLoop& loop);

// Half the shoelace sum over every edge, the closing one included:
// positive for a counter-clockwise loop, 0 below three points.
[[nodiscard]] double signed_area(const PlaneLoop& loop);

// The even-odd rule with a ray towards +u and strict comparisons: an edge
// (p, q) counts when it straddles the point's v and the point lies left of
// the edge's crossing.
[[nodiscard]] bool point_in_polygon(const PlaneLoop& loop, geometry::Point2 point);

// The edges of one loop filed by the rows of v they straddle, for loops
// tested against many points: `contains` gives `point_in_polygon`'s answer
// (the same count of the same edges, in another order) from the edges of
// the point's row alone. A short loop, or one whose edges would fill the
// rows many times over, is not filed and every edge is tested.
class LoopRows {
public:
    LoopRows() = default;
    explicit LoopRows(const PlaneLoop& loop);

    // `point_in_polygon(loop, point)`, `loop` being the loop the rows were
    // made from.
    [[nodiscard]] bool contains(const PlaneLoop& loop, geometry::Point2 point) const;

private:
    [[nodiscard]] std::size_t row_of(double v) const;

    bool filed_ = false;
    double low_ = 0.0;
    double high_ = 0.0;
    double height_ = 1.0;
    std::size_t rows_ = 0;
    // The edges of row r, by their first point, at [starts_[r], starts_[r + 1])
    // of `edges_`; those with a v that is not finite apart.
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> edges_;
    std::vector<std::uint32_t> unfiled_;
};

}  // namespace vorel::tessellate
