#pragma once

#include <expected>
#include <string>
#include <utility>

#include "geometry/dim3/curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "topology/cell_key.h"

namespace vorel::builders::edges {

// A curve of an edge that could not be trimmed at a split parameter.
struct CurveTrimFailure {
    geometry::nurbs::NurbsError error;
    topology::EdgeKey edge;
    // The native split parameter.
    double parameter = 0.0;

    friend bool operator==(const CurveTrimFailure&, const CurveTrimFailure&) = default;

    // "failed to trim edge EdgeKey(3v1) at split parameter 0.25".
    [[nodiscard]] std::string display() const;
};

// The curves of the two pieces of the edge `edge` over [start, end] cut at
// the native parameter `t`, which the caller has checked: a line, circle or
// ellipse is not cut (both pieces get the whole curve, their vertices bound
// them); a helix or NURBS curve gives its pieces over [start, t] and [t, end]
// as NURBS curves over [0, 1] (`Curve::trimmed_native`). A piece that cannot
// be made ends the call with the trim failure (always for a helix).
[[nodiscard]] std::expected<std::pair<geometry::dim3::Curve, geometry::dim3::Curve>, CurveTrimFailure>
split_curve_at_parameter(topology::EdgeKey edge, const geometry::dim3::Curve& curve, double start, double end,
                         double t);

}  // namespace vorel::builders::edges
