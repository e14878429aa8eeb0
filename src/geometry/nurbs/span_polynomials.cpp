#include "geometry/nurbs/span_polynomials.h"

#include <algorithm>

#include "geometry/nurbs/basis.h"

namespace vorel::geometry::nurbs {

void span_basis_polynomials(std::span<const double> knots, std::size_t s, Degree p, double* out, double* scratch) {
    const std::size_t width = p + 1;
    std::fill(out, out + width * width, 0.0);
    out[0] = 1.0;
    if (p == 0) return;
    detail::check_span(s, p, knots);
    const double a = knots[s];
    const double w = knots[s + 1] - a;
    double* temp = scratch;
    double* saved = scratch + width;
    auto row = [out, width](std::size_t j) { return out + j * width; };
    // In x the differences of the triangle are linear: t - k[i] is
    // (a - k[i]) + w x and k[i] - t is (k[i] - a) - w x, so their sum is
    // the constant knot difference.
    for (std::size_t j = 1; j <= p; ++j) {
        std::fill(saved, saved + width, 0.0);
        for (std::size_t r = 0; r < j; ++r) {
            const double right0 = knots[s + r + 1] - a;
            const double left0 = a - knots[s + 1 + r - j];
            const double denominator = right0 + left0;
            double* n = row(r);
            for (std::size_t m = 0; m <= j; ++m) temp[m] = denominator == 0.0 ? 0.0 : n[m] / denominator;
            // n = saved + (right0 - w x) temp; saved = (left0 + w x) temp,
            // both of degree j.
            for (std::size_t m = j + 1; m-- > 0;) {
                const double shifted = m > 0 ? temp[m - 1] : 0.0;
                n[m] = saved[m] + right0 * temp[m] - w * shifted;
                saved[m] = left0 * temp[m] + w * shifted;
            }
        }
        std::copy(saved, saved + width, row(j));
    }
    // The x coefficients carry w; an empty span is constant.
    if (w == 0.0) {
        for (std::size_t j = 0; j <= p; ++j) std::fill(row(j) + 1, row(j) + width, 0.0);
    }
}

}  // namespace vorel::geometry::nurbs
