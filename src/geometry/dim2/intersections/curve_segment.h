#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/bezier2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim2::intersections {

// One Bezier span of a pcurve in the recursive intersection search, with the
// axis-aligned box of its control points and the number of halvings since
// it came out of its curve (0 for a span of the curve itself). A plain
// value: every visit owns its pieces.
class CurvePiece {
public:
    // The piece of `span` at `depth`, with the box of its control points
    // divided by their weights; NaN coordinates are left out, and a span
    // without a single number has the empty box (low above high).
    CurvePiece(Bezier2 span, std::size_t depth);

    // The Bezier spans of `curve` in parameter order, each a piece of depth
    // 0, or the error of `NurbsCurve2::bezier_spans`.
    [[nodiscard]] static std::expected<std::vector<CurvePiece>, geometry::nurbs::NurbsError> pieces_of(
        const NurbsCurve2& curve);

    [[nodiscard]] const Bezier2& span() const { return span_; }
    [[nodiscard]] std::size_t depth() const { return depth_; }
    // The smallest x and y of the box.
    [[nodiscard]] const Point2& low() const { return low_; }
    // The largest x and y of the box.
    [[nodiscard]] const Point2& high() const { return high_; }

    // The length of the box's diagonal; 0 for the empty box.
    [[nodiscard]] double diagonal_length() const;
    // Whether the boxes overlap with `margin` of slack in each direction.
    [[nodiscard]] bool overlaps(const CurvePiece& other, double margin) const;

    // The halves on [start, mid] and [mid, end], mid the middle parameter,
    // each one level deeper; nothing when the span is at most 1e-9 long in
    // parameter or does not subdivide there.
    [[nodiscard]] std::optional<std::pair<CurvePiece, CurvePiece>> split() const;

    friend bool operator==(const CurvePiece&, const CurvePiece&) = default;

private:
    Bezier2 span_;
    std::size_t depth_ = 0;
    Point2 low_;
    Point2 high_;
};

}  // namespace vorel::geometry::dim2::intersections
