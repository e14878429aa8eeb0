#pragma once

#include <expected>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_segment.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/nurbs/prepared_curve_evaluator.h"

namespace vorel::geometry::dim3::intersections {

// A curve made ready for curve-surface intersection once and reused: its
// NURBS form, the prepared evaluator of that form for the Newton steps, and
// the Bezier spans of that form, each a piece of depth 0 with its box.
// Search parameters are those of the NURBS form.
class PreparedCurve {
public:
    // The NURBS form of `curve` (`Curve::to_nurbs`) split into spans; the
    // error of either step (a helix has no NURBS form).
    [[nodiscard]] static std::expected<PreparedCurve, geometry::nurbs::NurbsError> create(const Curve& curve);

    [[nodiscard]] const nurbs::NurbsCurve& nurbs() const { return nurbs_; }
    // The NURBS form prepared for repeated evaluation.
    [[nodiscard]] const nurbs::PreparedNurbsCurve& evaluator() const { return evaluator_; }
    // The spans in parameter order.
    [[nodiscard]] const std::vector<CurvePiece>& spans() const { return spans_; }
    // Whether every control point of the NURBS form has a finite, positive weight.
    [[nodiscard]] bool has_usable_weights() const { return usable_weights_; }

private:
    PreparedCurve(nurbs::NurbsCurve nurbs, std::vector<CurvePiece> spans);

    nurbs::NurbsCurve nurbs_;
    nurbs::PreparedNurbsCurve evaluator_;
    std::vector<CurvePiece> spans_;
    bool usable_weights_ = false;
};

// Whether `weight` can divide a homogeneous point: finite and above zero.
[[nodiscard]] bool is_usable_weight(double weight);

}  // namespace vorel::geometry::dim3::intersections
