#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::intersections {

// One Bezier span of a curve in a recursive intersection search, with the
// number of halvings since it came out of its curve (0 for a span of the
// curve itself) and the box of its control points, fitted once when the
// piece is made: a search meets each piece in many pairs. A plain value:
// every visit owns its pieces.
class CurvePiece {
public:
    CurvePiece(nurbs::Bezier span, std::size_t depth);

    // The Bezier spans of `curve` in parameter order, each a piece of depth 0,
    // or the error of `NurbsCurve::bezier_spans`.
    [[nodiscard]] static std::expected<std::vector<CurvePiece>, geometry::nurbs::NurbsError> pieces_of(
        const nurbs::NurbsCurve& curve);

    [[nodiscard]] const nurbs::Bezier& span() const { return span_; }
    [[nodiscard]] std::size_t depth() const { return depth_; }
    // The box of the span's control points (`Bezier::bbox`).
    [[nodiscard]] const BBox& bbox() const { return box_; }
    // The length (mm) of the diagonal of that box, 0 when it is empty.
    [[nodiscard]] double diagonal_length() const { return box_diagonal(box_); }

    // The halves on [start, mid] and [mid, end], mid the middle parameter,
    // each one level deeper; nothing when the span is at most 1e-9 long in
    // parameter or does not subdivide.
    [[nodiscard]] std::optional<std::pair<CurvePiece, CurvePiece>> split() const;

    // The diagonal (mm) of a box, the root of the sum of its squared full
    // extents; 0 for the empty box.
    [[nodiscard]] static double box_diagonal(const BBox& box);

    friend bool operator==(const CurvePiece&, const CurvePiece&) = default;

private:
    nurbs::Bezier span_;
    std::size_t depth_ = 0;
    BBox box_;
};

}  // namespace vorel::geometry::dim3::intersections
