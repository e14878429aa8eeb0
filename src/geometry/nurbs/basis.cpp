#include "geometry/nurbs/basis.h"

#include "support/check.h"

namespace vorel::geometry::nurbs {

namespace {

using Row = InlineDoubles<max_inline_degree + 1>;
using Table = InlineDoubles<(max_inline_degree + 1) * (max_inline_degree + 1)>;

// The knots k[span + 1 - p] .. k[span + p] read by both triangles.
void check_span(std::size_t span, std::size_t p, std::span<const double> knots) {
    VOREL_CHECK(span + 1 >= p && p < knots.size() && span < knots.size() - p, "knot index out of range");
}

// left[j] = t - k[span + 1 - j] and right[j] = k[span + j] - t for j = 1..p.
// The loops here and below work on raw pointers taken once, so that no
// access re-tests where an InlineDoubles keeps its entries.
void fill_differences(std::size_t span, std::size_t p, std::span<const double> knots, double t, Row& left_row,
                      Row& right_row) {
    const double* k = knots.data();
    double* left = left_row.data();
    double* right = right_row.data();
    for (std::size_t j = 1; j <= p; ++j) {
        left[j] = t - k[span + 1 - j];
        right[j] = k[span + j] - t;
    }
}

}  // namespace

BasisValues basis_functions(std::size_t span, std::size_t p, std::span<const double> knots, double t) {
    // Every entry of these rows is written before it is read.
    BasisValues n(p + 1, for_overwrite);
    n[0] = 1.0;
    if (p == 0) return n;
    check_span(span, p, knots);

    Row left_row(p + 1, for_overwrite);
    Row right_row(p + 1, for_overwrite);
    fill_differences(span, p, knots, t, left_row, right_row);
    const double* left = left_row.data();
    const double* right = right_row.data();
    double* values = n.data();
    for (std::size_t j = 1; j <= p; ++j) {
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0.0 ? 0.0 : values[r] / denominator;
            values[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        values[j] = saved;
    }
    return n;
}

BasisDerivatives basis_function_derivatives(std::size_t span, std::size_t p, std::span<const double> knots,
                                            std::size_t d, double t) {
    const std::size_t width = p + 1;
    // Derivatives above the degree vanish: their rows are zero.
    const std::size_t orders = d < p ? d : p;
    BasisDerivatives result(d + 1, width, for_overwrite);
    for (std::size_t k = orders + 1; k <= d; ++k) {
        for (double& value : result.row(k)) value = 0.0;
    }
    if (p == 0) {
        result(0, 0) = 1.0;
        return result;
    }
    check_span(span, p, knots);

    // ndu holds the basis values of every degree in its upper triangle and
    // the knot differences in its lower triangle.
    // The triangle writes every entry of ndu, left[1..p] and right[1..p]
    // before reading it, and the coefficient rows only read what the same
    // basis function's earlier orders wrote.
    Table ndu_table(width * width, for_overwrite);
    double* ndu_entries = ndu_table.data();
    auto ndu = [ndu_entries, width](std::size_t row, std::size_t column) -> double& {
        return ndu_entries[row * width + column];
    };
    Row left_row(width, for_overwrite);
    Row right_row(width, for_overwrite);
    fill_differences(span, p, knots, t, left_row, right_row);
    const double* left = left_row.data();
    const double* right = right_row.data();
    // Row k of the result starts at out + k * width.
    double* out = result.row(0).data();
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

    if (orders == 1) {
        // The recurrence below for order 1 alone: per basis function at most
        // two terms, 1 / ndu(p, r - 1) and -1 / ndu(p, r), formed by the same
        // operations in the same order. Surface evaluation and the tracer ask
        // for exactly this at every step.
        for (std::size_t r = 0; r <= p; ++r) {
            double dsum = 0.0;
            if (r >= 1) {
                const double first = 1.0 / ndu(p, r - 1);
                dsum = first * ndu(r - 1, p - 1);
            }
            if (r < p) {
                const double last = -1.0 / ndu(p, r);
                dsum += last * ndu(r, p - 1);
            }
            out[width + r] = dsum * static_cast<double>(p);
        }
        return result;
    }

    // Two alternating rows of derivative coefficients.
    Table a(2 * width, for_overwrite);
    double* coefficients = a.data();
    auto coefficient = [coefficients, width](std::size_t s, std::size_t j) -> double& {
        return coefficients[s * width + j];
    };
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
    return result;
}

}  // namespace vorel::geometry::nurbs
