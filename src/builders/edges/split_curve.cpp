/*
 * Gives each half of a split edge its curve, by sharing the whole curve or by trimming it on
 * either side of the parameter, and words the failure of a trim.
 */
#include "builders/edges/split_curve.h"

#include "builders/message_text.h"

namespace vorel::builders::edges {

std::string CurveTrimFailure::display() const {
    return "failed to trim edge " + key_text(edge) + " at split parameter " + float_text(parameter);
}

std::expected<std::pair<geometry::dim3::Curve, geometry::dim3::Curve>, CurveTrimFailure> split_curve_at_parameter(
    topology::EdgeKey edge, const geometry::dim3::Curve& curve, double start, double end, double t) {
    if (curve.is<geometry::dim3::Line>() || curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        return std::pair{curve, curve};
    }
    // The first failed trim ends the call before the second is tried; either failure carries `t`,
    // not the range of its piece.
    auto first = curve.trimmed_native(start, t);
    if (!first) return std::unexpected(CurveTrimFailure{first.error(), edge, t});
    auto second = curve.trimmed_native(t, end);
    if (!second) return std::unexpected(CurveTrimFailure{second.error(), edge, t});
    return std::pair{std::move(*first), std::move(*second)};
}

}  // namespace vorel::builders::edges
