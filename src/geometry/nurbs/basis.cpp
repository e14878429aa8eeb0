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
void fill_differences(std::size_t span, std::size_t p, std::span<const double> knots, double t, Row& left, Row& right) {
    for (std::size_t j = 1; j <= p; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
    }
}

}  // namespace

BasisValues basis_functions(std::size_t span, std::size_t p, std::span<const double> knots, double t) {
    BasisValues n(p + 1);
    n[0] = 1.0;
    if (p == 0) return n;
    check_span(span, p, knots);

    Row left(p + 1);
    Row right(p + 1);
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
    return n;
}

BasisDerivatives basis_function_derivatives(std::size_t span, std::size_t p, std::span<const double> knots,
                                            std::size_t d, double t) {
    const std::size_t width = p + 1;
    BasisDerivatives result(d + 1, width);
    if (p == 0) {
        result(0, 0) = 1.0;
        return result;
    }
    check_span(span, p, knots);

    // ndu holds the basis values of every degree in its upper triangle and
    // the knot differences in its lower triangle.
    Table ndu(width * width);
    auto at = [width](std::size_t row, std::size_t column) { return row * width + column; };
    Row left(width);
    Row right(width);
    fill_differences(span, p, knots, t, left, right);
    ndu[at(0, 0)] = 1.0;
    for (std::size_t j = 1; j <= p; ++j) {
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            ndu[at(j, r)] = right[r + 1] + left[j - r];
            const double temp = ndu[at(j, r)] == 0.0 ? 0.0 : ndu[at(r, j - 1)] / ndu[at(j, r)];
            ndu[at(r, j)] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[at(j, j)] = saved;
    }
    for (std::size_t j = 0; j <= p; ++j) result(0, j) = ndu[at(j, p)];

    // Derivatives above the degree vanish; their rows stay zero.
    const std::size_t orders = d < p ? d : p;
    // Two alternating rows of derivative coefficients.
    Table a(2 * width);
    auto coefficient = [&a, width](std::size_t s, std::size_t j) -> double& { return a[s * width + j]; };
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
                coefficient(s2, 0) = coefficient(s1, 0) / ndu[at(pk + 1, r - k)];
                dsum = coefficient(s2, 0) * ndu[at(r - k, pk)];
            }
            const std::size_t j1 = rk >= -1 ? 1 : static_cast<std::size_t>(-rk);
            const std::size_t j2 = r <= pk + 1 ? k - 1 : p - r;
            for (std::size_t j = j1; j <= j2; ++j) {
                const auto column = static_cast<std::size_t>(rk + static_cast<std::ptrdiff_t>(j));
                coefficient(s2, j) = (coefficient(s1, j) - coefficient(s1, j - 1)) / ndu[at(pk + 1, column)];
                dsum += coefficient(s2, j) * ndu[at(column, pk)];
            }
            if (r <= pk) {
                coefficient(s2, k) = -coefficient(s1, k - 1) / ndu[at(pk + 1, r)];
                dsum += coefficient(s2, k) * ndu[at(r, pk)];
            }
            result(k, r) = dsum;
            std::swap(s1, s2);
        }
    }

    // Scale row k by p!/(p - k)!.
    double factor = static_cast<double>(p);
    for (std::size_t k = 1; k <= orders; ++k) {
        for (double& value : result.row(k)) value *= factor;
        factor *= static_cast<double>(p - k);
    }
    return result;
}

}  // namespace vorel::geometry::nurbs
