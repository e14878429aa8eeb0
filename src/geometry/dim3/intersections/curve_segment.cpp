/*
 * Cuts a NURBS curve into Bezier pieces and halves them on demand, each carrying the box that a
 * recursive search tests before it looks closer.
 */
#include "geometry/dim3/intersections/curve_segment.h"

#include <cmath>

#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections {

// The box is fitted from `span_`, as `span` has been moved from by then; this relies on `span_`
// being declared before `box_` in the class.
CurvePiece::CurvePiece(nurbs::Bezier span, std::size_t depth)
    : span_(std::move(span)), depth_(depth), box_(nurbs::Bezier::bbox(span_.control_points)) {}

std::expected<std::vector<CurvePiece>, geometry::nurbs::NurbsError> CurvePiece::pieces_of(
    const nurbs::NurbsCurve& curve) {
    auto spans = curve.bezier_spans();
    if (!spans) return std::unexpected(std::move(spans.error()));
    std::vector<CurvePiece> pieces;
    pieces.reserve(spans->size());
    for (nurbs::Bezier& span : *spans) pieces.emplace_back(std::move(span), 0);
    return pieces;
}

std::optional<std::pair<CurvePiece, CurvePiece>> CurvePiece::split() const {
    if (std::fabs(span_.end - span_.start) <= tolerance::parameter) return std::nullopt;
    // A piece of depth 2 on [0, 0.5] is cut at 0.25 into two of depth 3, each with a box of its
    // own.
    auto halves = span_.subdivide((span_.start + span_.end) / 2.0);
    if (!halves) return std::nullopt;
    return std::pair{CurvePiece{std::move(halves->first), depth_ + 1},
                     CurvePiece{std::move(halves->second), depth_ + 1}};
}

double CurvePiece::box_diagonal(const BBox& box) {
    const BBox::Box* b = box.box();
    if (b == nullptr) return 0.0;
    const auto& e = b->extents;
    return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

}  // namespace vorel::geometry::dim3::intersections
