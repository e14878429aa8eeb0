#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/span_polynomials.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"

namespace vorel::geometry::dim3::nurbs {

// The span hints of a sweep over a surface, one per direction.
struct SurfaceSpanHint {
    geometry::nurbs::SpanHint u;
    geometry::nurbs::SpanHint v;
};

// A `NurbsSurface` prepared for hot loops: tessellation, quadrature, the
// seed searches, the marching tracer and the Boolean stages evaluate one
// surface many times, mostly at nearby parameters, and build one of these
// first instead of calling `point_at`.
//
// Preparation turns every pair of knot spans into the tensor power form of
// the surface on it in x = (u - ku[s]) / (ku[s + 1] - ku[s]) and the same y
// in v, with the reciprocals of the knot differences, so that an evaluation
// is two span look-ups and Horner passes over (p + 1)(q + 1) coefficients;
// the first partial derivatives come from the same pass. When all weights
// are equal the coefficients are cartesian and no division happens. Memory
// is linear in the number of span pairs, allocated at preparation;
// evaluation allocates nothing.
//
// The values agree with the surface's `point_at` and
// `point_and_derivative_at` up to rounding (within 1e-12 of the control
// net's size on the surfaces of the tests; exact results belong to
// `point_at`). Parameters clamp into the domains as there; a NaN parameter,
// or a net of at most p (q) points along u (v), gives NaN. A read-only
// value: threads may share it, each with its own `SurfaceSpanHint`. It
// copies what it needs and does not refer to the surface afterwards.
class PreparedNurbsSurface {
public:
    explicit PreparedNurbsSurface(const NurbsSurface& surface);

    [[nodiscard]] std::pair<double, double> domain_u() const { return {u_.lo, u_.hi}; }
    [[nodiscard]] std::pair<double, double> domain_v() const { return {v_.lo, v_.hi}; }
    // Whether the weights differ, so that evaluation divides.
    [[nodiscard]] bool is_rational() const { return rational_; }

    // The point at (u, v); binary searches find the spans.
    [[nodiscard]] Point3 point_at(double u, double v) const {
        SurfaceSpanHint hint;
        return point_at(u, v, hint);
    }
    // The point at (u, v), the span look-ups starting from `hint`, which is
    // left at the spans found: cheap for monotone sweeps.
    [[nodiscard]] Point3 point_at(double u, double v, SurfaceSpanHint& hint) const;

    // The point with S_u and S_v.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const {
        SurfaceSpanHint hint;
        return point_and_derivative_at(u, v, hint);
    }
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v, SurfaceSpanHint& hint) const;

private:
    // One parameter direction: its knots, degree and the reciprocal widths
    // of its spans s = p..n.
    struct Direction {
        std::vector<double> knots_and_widths;
        std::size_t knot_count = 0;
        Degree degree = 0;
        std::size_t last = 0;
        double lo = 0.0;
        double hi = 0.0;

        // The span index (s - p) of t, clamped, and x on that span.
        [[nodiscard]] std::pair<std::size_t, double> locate(double t, geometry::nurbs::SpanHint& hint) const;
    };
    // The first coefficient of the patch of span indices (i, j).
    [[nodiscard]] const HPoint* patch(std::size_t i, std::size_t j) const;

    Direction u_;
    Direction v_;
    bool rational_ = true;
    bool evaluable_ = false;
    // Per span pair, v outer and u inner, (q + 1) rows of (p + 1)
    // coefficients: entry [l (p + 1) + k] multiplies x^k y^l.
    std::vector<HPoint> coefficients_;
};

}  // namespace vorel::geometry::dim3::nurbs
