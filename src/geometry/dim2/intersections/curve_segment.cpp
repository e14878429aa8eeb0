/*
 * Cuts a pcurve into Bezier pieces that carry their own boxes, so that a search can drop pairs
 * whose boxes are apart and halve the rest. The box is computed once, when a piece is built, and a
 * split builds new pieces, so span and box stay in step.
 */
#include "geometry/dim2/intersections/curve_segment.h"

#include <cmath>
#include <limits>

#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2::intersections {

CurvePiece::CurvePiece(Bezier2 span, std::size_t depth) : span_(std::move(span)), depth_(depth) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    low_ = {infinity, infinity};
    high_ = {-infinity, -infinity};
    // Reads the member, since the parameter has already been moved from. The inverted infinite box
    // gives way to the first number met on each axis.
    for (const HPoint2& h : span_.control_points) {
        const Point2 p = h.cartesian();
        low_ = {support::min_ignoring_nan(low_.x, p.x), support::min_ignoring_nan(low_.y, p.y)};
        high_ = {support::max_ignoring_nan(high_.x, p.x), support::max_ignoring_nan(high_.y, p.y)};
    }
}

std::expected<std::vector<CurvePiece>, geometry::nurbs::NurbsError> CurvePiece::pieces_of(const NurbsCurve2& curve) {
    auto spans = curve.bezier_spans();
    if (!spans) return std::unexpected(spans.error());
    std::vector<CurvePiece> pieces;
    pieces.reserve(spans->size());
    for (Bezier2& span : *spans) pieces.emplace_back(std::move(span), 0);
    return pieces;
}

double CurvePiece::diagonal_length() const {
    // Each coordinate is empty on its own when it had no number at all.
    const double dx = high_.x >= low_.x ? high_.x - low_.x : 0.0;
    // Without the test an empty axis would give minus infinity, whose square makes the diagonal
    // infinite instead of 0.
    const double dy = high_.y >= low_.y ? high_.y - low_.y : 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

bool CurvePiece::overlaps(const CurvePiece& other, double margin) const {
    // The margin widens the gap allowed between the boxes once, not once per box: with 0.1, a box
    // ending at 1 meets one starting at 1.05 but not one at 1.15. Touching boxes overlap even at
    // margin 0.
    return other.low_.x <= high_.x + margin && other.low_.y <= high_.y + margin && low_.x <= other.high_.x + margin &&
           low_.y <= other.high_.y + margin;
}

std::optional<std::pair<CurvePiece, CurvePiece>> CurvePiece::split() const {
    // The depth limit is not checked here; callers compare `depth` themselves.
    if (std::fabs(span_.end - span_.start) <= tolerance::parameter) return std::nullopt;
    const double middle = (span_.start + span_.end) / 2.0;
    auto halves = span_.subdivide(middle);
    if (!halves) return std::nullopt;
    return std::pair<CurvePiece, CurvePiece>(CurvePiece(std::move(halves->first), depth_ + 1),
                                             CurvePiece(std::move(halves->second), depth_ + 1));
}

}  // namespace vorel::geometry::dim2::intersections
