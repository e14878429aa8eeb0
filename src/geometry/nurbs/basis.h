#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "geometry/nurbs/inline_doubles.h"
#include "support/check.h"

namespace vorel::geometry::nurbs {

// Degrees up to this one evaluate without heap allocation.
inline constexpr std::size_t max_inline_degree = 7;

// The p + 1 non-zero basis values N[0..p] at a parameter; N[j] belongs to
// the control point with index span - p + j.
using BasisValues = InlineDoubles<max_inline_degree + 1>;

// Basis values and their derivatives: row r, entry j is the r-th derivative
// of N[j]; row 0 holds the values.
class BasisDerivatives {
public:
    // rows x columns zeros.
    BasisDerivatives(std::size_t rows, std::size_t columns) : columns_(columns), entries_(rows * columns) {}
    // rows x columns entries that the caller writes before it reads them.
    BasisDerivatives(std::size_t rows, std::size_t columns, ForOverwrite)
        : columns_(columns), entries_(rows * columns, for_overwrite) {}

    [[nodiscard]] std::size_t rows() const { return columns_ == 0 ? 0 : entries_.size() / columns_; }
    [[nodiscard]] std::size_t columns() const { return columns_; }

    [[nodiscard]] std::span<const double> row(std::size_t r) const {
        return {entries_.data() + r * columns_, columns_};
    }
    [[nodiscard]] std::span<double> row(std::size_t r) { return {entries_.data() + r * columns_, columns_}; }
    [[nodiscard]] double operator()(std::size_t r, std::size_t j) const { return entries_[r * columns_ + j]; }
    [[nodiscard]] double& operator()(std::size_t r, std::size_t j) { return entries_[r * columns_ + j]; }

    // The row-major entries, rows() x columns().
    [[nodiscard]] double* data() { return entries_.data(); }

private:
    std::size_t columns_;
    InlineDoubles<(max_inline_degree + 1) * (max_inline_degree + 1)> entries_;
};

// The p + 1 non-zero basis values at t for a span found by
// `KnotVector::find_span` (Cox-de Boor triangle). A knot difference that is
// exactly zero contributes a zero term. Degree 0 gives [1] for any span. A
// span whose knots k[span + 1 - p] .. k[span + p] are not all in `knots` is an
// internal failure. Allocates nothing for degrees up to 7.
[[nodiscard]] BasisValues basis_functions(std::size_t span, std::size_t p, std::span<const double> knots, double t);

// The basis values at t (row 0) and their derivatives of orders 1..d (rows
// 1..d), each row scaled by p!/(p - k)!. Rows above p are zero. The same span
// rule as `basis_functions`. Allocates nothing for p and d up to 7.
[[nodiscard]] BasisDerivatives basis_function_derivatives(std::size_t span, std::size_t p,
                                                          std::span<const double> knots, std::size_t d, double t);

// The triangles themselves, on storage that the caller provides, so that hot
// evaluators can keep it on the stack without zero-filling it; the two
// functions above run exactly these steps.
namespace detail {

// A degree or derivative order fixed at compile time, so that a hot caller
// can have the triangles unrolled for the common small degrees; the steps
// and their rounding are those of the run-time sizes.
template <std::size_t N>
using Fixed = std::integral_constant<std::size_t, N>;

// The knots k[span + 1 - p] .. k[span + p] read by both triangles.
inline void check_span(std::size_t span, std::size_t p, std::span<const double> knots) {
    VOREL_CHECK(span + 1 >= p && p < knots.size() && span < knots.size() - p, "knot index out of range");
}

// left[j] = t - k[span + 1 - j] and right[j] = k[span + j] - t for j = 1..p.
inline void fill_differences(std::size_t span, std::size_t p, std::span<const double> knots, double t, double* left,
                             double* right) {
    for (std::size_t j = 1; j <= p; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
    }
}

// Writes N[0..p] into n; left and right hold p + 1 entries of scratch. The
// degree is a size or a `Fixed` size.
template <class DegreeValue>
void basis_triangle(std::size_t span, DegreeValue degree, std::span<const double> knots, double t, double* n,
                    double* left, double* right) {
    const std::size_t p = degree;
    n[0] = 1.0;
    if (p == 0) return;
    check_span(span, p, knots);
    fill_differences(span, p, knots, t, left, right);
    for (std::size_t j = 1; j <= p; ++j) {
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0.0 ? 0.0 : n[r] / denominator;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
}

// Scratch of `basis_derivative_triangle` for degree p: the (p + 1)^2 table
// ndu, two coefficient rows and the knot differences.
[[nodiscard]] constexpr std::size_t derivative_scratch_size(std::size_t p) { return (p + 1) * (p + 1) + 4 * (p + 1); }

// Writes the (d + 1) x (p + 1) row-major result into out (rows above p
// zero); scratch holds `derivative_scratch_size` (p) entries. The degree
// and the order are sizes or `Fixed` sizes.
template <class DegreeValue, class OrderValue>
void basis_derivative_triangle(std::size_t span, DegreeValue degree, std::span<const double> knots, OrderValue order,
                               double t, double* out, double* scratch) {
    const std::size_t p = degree;
    const std::size_t d = order;
    const std::size_t width = p + 1;
    // Derivatives above the degree vanish: rows past min(d, p) are zero, and
    // the ones up to it are written in full below.
    const std::size_t orders = d < p ? d : p;
    for (std::size_t i = (orders + 1) * width; i < (d + 1) * width; ++i) out[i] = 0.0;
    if (p == 0) {
        out[0] = 1.0;
        return;
    }
    check_span(span, p, knots);

    // ndu holds the basis values of every degree in its upper triangle and
    // the knot differences in its lower triangle.
    double* ndu_entries = scratch;
    double* a = ndu_entries + width * width;
    double* left = a + 2 * width;
    double* right = left + width;
    // The row length is copied into the closures under a name of its own: for a
    // fixed degree `width` is a constant that needs no capture, for a run-time
    // degree it does.
    auto ndu = [ndu_entries, stride = width](std::size_t row, std::size_t column) -> double& {
        return ndu_entries[row * stride + column];
    };
    fill_differences(span, p, knots, t, left, right);
    ndu(0, 0) = 1.0;
    for (std::size_t j = 1; j <= p; ++j) {
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            ndu(j, r) = right[r + 1] + left[j - r];
            const double temp = ndu(j, r) == 0.0 ? 0.0 : ndu(r, j - 1) / ndu(j, r);
            ndu(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu(j, j) = saved;
    }
    for (std::size_t j = 0; j <= p; ++j) out[j] = ndu(j, p);

    // Two alternating rows of derivative coefficients; each step reads only
    // entries that the step before wrote.
    auto coefficient = [a, stride = width](std::size_t s, std::size_t j) -> double& { return a[s * stride + j]; };
    for (std::size_t r = 0; r <= p; ++r) {
        const auto ri = static_cast<std::ptrdiff_t>(r);
        std::size_t s1 = 0;
        std::size_t s2 = 1;
        coefficient(0, 0) = 1.0;
        for (std::size_t k = 1; k <= orders; ++k) {
            const auto ki = static_cast<std::ptrdiff_t>(k);
            const std::ptrdiff_t rk = ri - ki;
            const std::size_t pk = p - k;
            double dsum = 0.0;
            if (r >= k) {
                coefficient(s2, 0) = coefficient(s1, 0) / ndu(pk + 1, r - k);
                dsum = coefficient(s2, 0) * ndu(r - k, pk);
            }
            const std::size_t j1 = rk >= -1 ? 1 : static_cast<std::size_t>(-rk);
            const std::size_t j2 = r <= pk + 1 ? k - 1 : p - r;
            for (std::size_t j = j1; j <= j2; ++j) {
                const auto column = static_cast<std::size_t>(rk + static_cast<std::ptrdiff_t>(j));
                coefficient(s2, j) = (coefficient(s1, j) - coefficient(s1, j - 1)) / ndu(pk + 1, column);
                dsum += coefficient(s2, j) * ndu(column, pk);
            }
            if (r <= pk) {
                coefficient(s2, k) = -coefficient(s1, k - 1) / ndu(pk + 1, r);
                dsum += coefficient(s2, k) * ndu(r, pk);
            }
            out[k * width + r] = dsum;
            std::swap(s1, s2);
        }
    }

    // Scale row k by p!/(p - k)!.
    double factor = static_cast<double>(p);
    for (std::size_t k = 1; k <= orders; ++k) {
        for (std::size_t j = 0; j < width; ++j) out[k * width + j] *= factor;
        factor *= static_cast<double>(p - k);
    }
}

}  // namespace detail

}  // namespace vorel::geometry::nurbs
