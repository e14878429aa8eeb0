#pragma once

#include <cstddef>
#include <span>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"

// The pieces that prepared evaluators share: the span look-up with a hint
// for sweeps, and the basis functions of one knot span as polynomials.
namespace vorel::geometry::nurbs {

using dim3::nurbs::Degree;

// The span where the last evaluation of a sweep landed. A caller keeps one
// per curve (or per surface direction) it sweeps, so that the prepared
// evaluators stay read-only and can be shared between threads; any value is
// safe, a stale one only costs the binary search.
struct SpanHint {
    std::size_t span = 0;
};

// `KnotVector::find_span` (knots, n, p, t), answered from the hint when t
// lies in the hinted span or the one after it, and the hint moved to the
// span found. t must lie in the domain or be NaN; n + 1 < len and p < len.
[[nodiscard, gnu::always_inline]] inline std::size_t find_span_from(std::span<const double> knots, std::size_t n,
                                                                    Degree p, double t, SpanHint& hint) {
    // Inside the domain the span with k[s] <= t < k[s + 1] is unique; the
    // ends keep the search's own rule for repeated end knots.
    if (t > knots[p] && t < knots[n + 1]) {
        const std::size_t h = hint.span;
        if (h >= p && h <= n && knots[h] <= t) {
            if (t < knots[h + 1]) return h;
            if (h < n && t < knots[h + 2]) return hint.span = h + 1;
        }
    }
    return hint.span = dim3::nurbs::KnotVector::find_span(knots, n, p, t);
}

// The p + 1 basis functions that act on span s (knots k[s] <= t <=
// k[s + 1]), each as the coefficients of a polynomial of degree p in x =
// (t - k[s]) / (k[s + 1] - k[s]) (x = 0 throughout when the span is empty):
// entry [j * (p + 1) + m] is the coefficient of x^m in N[j], the function of
// control point s - p + j. The Cox-de Boor triangle of `basis_functions`
// run on polynomials, with the same zero rule for vanishing knot
// differences. `out` holds (p + 1)^2 entries and `scratch` 2 (p + 1).
void span_basis_polynomials(std::span<const double> knots, std::size_t s, Degree p, double* out, double* scratch);

}  // namespace vorel::geometry::nurbs
