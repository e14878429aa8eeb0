/*
 * Converts a curve to its NURBS form, cuts that into Bezier spans and keeps both with an
 * evaluator, so that repeated searches pay for the conversion once.
 */
#include "geometry/dim3/intersections/prepared_curve.h"

#include <algorithm>
#include <cmath>

namespace vorel::geometry::dim3::intersections {

bool is_usable_weight(double weight) { return std::isfinite(weight) && weight > 0.0; }

// The evaluator is built from the member nurbs_, not the parameter, which has been moved from by
// then; nurbs_ must therefore stay declared before evaluator_.
PreparedCurve::PreparedCurve(nurbs::NurbsCurve nurbs, std::vector<CurvePiece> spans)
    : nurbs_(std::move(nurbs)), evaluator_(nurbs_), spans_(std::move(spans)) {
    const auto points = nurbs_.control_points().points();
    usable_weights_ = std::ranges::all_of(points, [](const nurbs::HPoint& point) { return is_usable_weight(point.w); });
}

std::expected<PreparedCurve, geometry::nurbs::NurbsError> PreparedCurve::create(const Curve& curve) {
    auto nurbs = curve.to_nurbs();
    if (!nurbs) return std::unexpected(std::move(nurbs.error()));
    auto spans = CurvePiece::pieces_of(*nurbs);
    if (!spans) return std::unexpected(std::move(spans.error()));
    return PreparedCurve{std::move(*nurbs), std::move(*spans)};
}

}  // namespace vorel::geometry::dim3::intersections
