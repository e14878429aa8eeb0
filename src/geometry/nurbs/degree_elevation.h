#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/nurbs/curve_operations.h"
#include "support/check.h"

// Degree elevation of a clamped rational B-spline curve, for any homogeneous
// point type.
namespace vorel::geometry::nurbs {

// binomial(n, k) in floating point. Every partial product is itself a
// binomial coefficient, so the value is exact while it stays below 2^53.
[[nodiscard]] inline double binomial(std::size_t n, std::size_t k) {
    double value = 1.0;
    for (std::size_t i = 1; i <= k; ++i) value = value * static_cast<double>(n - k + i) / static_cast<double>(i);
    return value;
}

// The coefficients that raise a Bezier segment from degree p to p + t:
// point i of the raised segment is the sum over j of
// binomial(p, j) binomial(t, i - j) / binomial(p + t, i) times point j, for
// max(0, i - t) <= j <= min(p, i). Only those entries are stored.
class ElevationCoefficients {
public:
    ElevationCoefficients(Degree p, std::size_t t) : p_(p), t_(t), width_(std::min(p, t) + 1) {
        const std::size_t ph = p + t;
        values_.assign((ph + 1) * width_, 0.0);
        // The table is symmetric, (i, j) equal to (ph - i, p - j): the first
        // half is computed and mirrored.
        at(0, 0) = 1.0;
        at(ph, p) = 1.0;
        for (std::size_t i = 1; i <= ph / 2; ++i) {
            const double inverse = 1.0 / binomial(ph, i);
            for (std::size_t j = first(i); j <= last(i); ++j) at(i, j) = inverse * binomial(p, j) * binomial(t, i - j);
        }
        for (std::size_t i = ph / 2 + 1; i < ph; ++i) {
            for (std::size_t j = first(i); j <= last(i); ++j) at(i, j) = at(ph - i, p - j);
        }
    }

    // The range of j with a coefficient in row i.
    [[nodiscard]] std::size_t first(std::size_t i) const { return i > t_ ? i - t_ : 0; }
    [[nodiscard]] std::size_t last(std::size_t i) const { return std::min(p_, i); }
    [[nodiscard]] double operator()(std::size_t i, std::size_t j) const { return values_[i * width_ + j - first(i)]; }

private:
    [[nodiscard]] double& at(std::size_t i, std::size_t j) { return values_[i * width_ + j - first(i)]; }

    Degree p_;
    std::size_t t_;
    std::size_t width_;
    std::vector<double> values_;
};

// The lists of the clamped curve of degree p raised to degree p + t, with
// the same shape and domain: algorithm A5.9 of Piegl and Tiller, The NURBS
// Book. Each Bezier segment is extracted by knot insertion, raised with
// `ElevationCoefficients`, and the knots inserted for it are removed again,
// so every distinct knot's multiplicity grows by exactly t. The curve must
// be clamped with a domain of positive width and a matching knot count
// (internal failure otherwise).
//
// Unlike the book, a knot run longer than p + 1 (at an end, or inside where
// the curve breaks) is taken as p + 1 copies: the control points that only
// such runs leave without effect are dropped, so the shape stays exact.
template <class H>
[[nodiscard]] CurveLists<H> elevate_degree(Degree p, std::span<const H> points, std::span<const double> knots,
                                           std::size_t t) {
    VOREL_CHECK(!points.empty() && knots.size() == required_knot_count(points.size(), p) && is_clamped(knots, p) &&
                    knots.front() < knots.back(),
                "degree elevation needs a clamped curve with a domain");
    if (t == 0) return {{points.begin(), points.end()}, {knots.begin(), knots.end()}};

    // Signed indices as in the book, whose removal loops compare
    // differences of them.
    using Index = std::ptrdiff_t;
    const auto q = static_cast<Index>(p);
    const auto ts = static_cast<Index>(t);
    const Index ph = q + ts;
    const auto m = static_cast<Index>(knots.size()) - 1;
    const ElevationCoefficients coefficients(p, t);

    std::vector<H> segment(p + 1);
    std::vector<H> next_segment(p + 1);
    std::vector<H> raised(p + t + 1);
    std::vector<double> alphas(p + 1);
    CurveLists<H> out;
    auto& result = out.points;
    auto& result_knots = out.knots;
    result_knots.assign(p + t + 1, knots.front());

    // The first segment acts after the last copy of the first knot.
    Index a = q;
    while (knots[a + 1] == knots[a]) ++a;
    for (Index j = 0; j <= q; ++j) segment[j] = points[a - q + j];
    double ua = knots[a];
    Index b = a + 1;
    Index r = -1;
    bool first_segment = true;

    // One pass per distinct knot after the first, the last one included
    // (for degree 0 it is a single knot at index m).
    for (;;) {
        const Index run_start = b;
        while (b < m && knots[b] == knots[b + 1]) ++b;
        const Index multiplicity = std::min(b - run_start + 1, q + 1);
        const double ub = knots[b];
        const Index old_r = r;
        r = q - multiplicity;
        // The raised points shared with the previous segment (none after a
        // break, where the knot has multiplicity p + 1) and those the next
        // one will recompute.
        const Index lbz = old_r > 0 ? (old_r + 2) / 2 : (old_r == 0 ? 1 : 0);
        const Index rbz = r > 0 ? ph - (r + 1) / 2 : ph;

        // Insert ub r times to make [ua, ub] a Bezier segment.
        if (r > 0) {
            const double numerator = ub - ua;
            for (Index k = q; k > multiplicity; --k) alphas[k - multiplicity - 1] = numerator / (knots[a + k] - ua);
            for (Index j = 1; j <= r; ++j) {
                const Index save = r - j;
                const Index s = multiplicity + j;
                for (Index k = q; k >= s; --k) {
                    segment[k] = alphas[k - s] * segment[k] + (1.0 - alphas[k - s]) * segment[k - 1];
                }
                next_segment[save] = segment[q];
            }
        }

        for (Index i = lbz; i <= ph; ++i) {
            H sum = H::zero();
            for (auto j = static_cast<Index>(coefficients.first(i)); j <= static_cast<Index>(coefficients.last(i));
                 ++j) {
                sum = sum + coefficients(i, j) * segment[j];
            }
            raised[i] = sum;
        }

        // Remove ua old_r - 1 times again: it was inserted to split off the
        // previous segment.
        if (old_r > 1) {
            Index first = static_cast<Index>(result_knots.size()) - 2;
            Index last = static_cast<Index>(result_knots.size());
            const Index kind = last;
            const auto cind = static_cast<Index>(result.size());
            const double den = ub - ua;
            const double bet = (ub - result_knots[kind - 1]) / den;
            for (Index tr = 1; tr < old_r; ++tr) {
                Index i = first;
                Index j = last;
                Index kj = j - kind + 1;
                while (j - i > tr) {
                    if (i < cind) {
                        const double alf = (ub - result_knots[i]) / (ua - result_knots[i]);
                        result[i] = alf * result[i] + (1.0 - alf) * result[i - 1];
                    }
                    if (j >= lbz) {
                        if (j - tr <= kind - ph + old_r) {
                            const double gam = (ub - result_knots[j - tr]) / den;
                            raised[kj] = gam * raised[kj] + (1.0 - gam) * raised[kj + 1];
                        } else {
                            raised[kj] = bet * raised[kj] + (1.0 - bet) * raised[kj + 1];
                        }
                    }
                    ++i;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }

        if (!first_segment) result_knots.insert(result_knots.end(), ph - old_r, ua);
        for (Index j = lbz; j <= rbz; ++j) result.push_back(raised[j]);

        if (b < m) {
            for (Index j = 0; j < r; ++j) segment[j] = next_segment[j];
            for (Index j = std::max<Index>(r, 0); j <= q; ++j) segment[j] = points[b - q + j];
            a = b;
            ++b;
            ua = ub;
            first_segment = false;
        } else {
            result_knots.insert(result_knots.end(), ph + 1, ub);
            break;
        }
    }
    VOREL_CHECK(result_knots.size() == required_knot_count(result.size(), p + t),
                "degree elevation keeps the knot count of its points");
    return out;
}

}  // namespace vorel::geometry::nurbs
