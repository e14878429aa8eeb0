/*
 * Does arithmetic on polynomials over the unit square held as Bernstein coefficients: values,
 * sums, products, derivatives, halves, edges and sign tests. Coefficients lie row by row with the
 * s index running fastest, so entry (i, j) is at j * (degree_s_ + 1) + i, and the loops depend on
 * that layout. Operations leave their operands alone and build new patches, whose constructor
 * checks the count. Evaluation and halving share two one-dimensional helpers, run along a row or,
 * with a stride, along a column.
 */
#include "geometry/nurbs/bernstein_patch.h"

#include <algorithm>
#include <cmath>

#include "support/check.h"
#include "support/small_vector.h"

namespace vorel::geometry::nurbs {

namespace {

// The binomial coefficient C(n, k) as a double; exact for the degrees of
// products of low-degree patches.
double binomial(std::size_t n, std::size_t k) {
    double value = 1.0;
    // Multiplying before dividing keeps each step whole, since after step i the value is C(n - k +
    // i, i). C(4, 2) goes 1, 3, 6.
    for (std::size_t i = 1; i <= k; ++i) value = value * static_cast<double>(n - k + i) / static_cast<double>(i);
    return value;
}

// Room for the de Casteljau work of degrees up to 15 without allocating.
using Work = support::SmallVector<double, 16>;

// Splits `points` (a strided run of `count` coefficients) at 1/2 into the
// two halves' runs, written with the same stride.
void split_run(const double* points, std::size_t count, std::size_t stride, double* low, double* high) {
    Work work(count);
    for (std::size_t k = 0; k < count; ++k) work[k] = points[k * stride];
    for (std::size_t level = 0; level < count; ++level) {
        // The first entry of each level belongs to the low half and the last to the high half,
        // which therefore fills from its end. The run 0, 2, 4 gives low 0, 1, 2 and high 2, 3, 4,
        // sharing the value at 1/2.
        low[level * stride] = work[0];
        high[(count - 1 - level) * stride] = work[count - 1 - level];
        for (std::size_t k = 0; k + 1 < count - level; ++k) work[k] = 0.5 * (work[k] + work[k + 1]);
    }
}

// The value at t of the run of `count` coefficients from `points` with
// stride `stride`.
double run_value(const double* points, std::size_t count, std::size_t stride, double t) {
    Work work(count);
    for (std::size_t k = 0; k < count; ++k) work[k] = points[k * stride];
    for (std::size_t level = 1; level < count; ++level) {
        // Ascending k makes the update in place work: entry k + 1 still holds the previous level
        // when entry k reads it.
        for (std::size_t k = 0; k + level < count; ++k) work[k] = (1.0 - t) * work[k] + t * work[k + 1];
    }
    return work.front();
}

}  // namespace

BernsteinPatch::BernsteinPatch(std::size_t degree_s, std::size_t degree_t, std::vector<double> coefficients)
    : degree_s_(degree_s), degree_t_(degree_t), coefficients_(std::move(coefficients)) {
    // Degrees 2 and 1, for example, need 3 * 2 = 6 coefficients. Later indexing relies on this
    // count.
    VOREL_CHECK(coefficients_.size() == (degree_s_ + 1) * (degree_t_ + 1),
                "a Bernstein patch holds (m + 1)(n + 1) coefficients");
}

double BernsteinPatch::value_at(double s, double t) const {
    // Evaluating each row at s leaves one number per row, and these are the Bernstein coefficients
    // in t of the curve at that s.
    Work column(degree_t_ + 1);
    for (std::size_t j = 0; j <= degree_t_; ++j)
        column[j] = run_value(&coefficients_[j * (degree_s_ + 1)], degree_s_ + 1, 1, s);
    return run_value(column.data(), column.size(), 1, t);
}

BernsteinPatch BernsteinPatch::operator+(const BernsteinPatch& other) const {
    // Only with equal degrees does index k mean the same basis function in both patches.
    // Subtraction is held to this check too, as it goes through the sum.
    VOREL_CHECK(degree_s_ == other.degree_s_ && degree_t_ == other.degree_t_, "summed patches share one degree");
    std::vector<double> sum(coefficients_);
    for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += other.coefficients_[k];
    return {degree_s_, degree_t_, std::move(sum)};
}

BernsteinPatch BernsteinPatch::operator-(const BernsteinPatch& other) const { return *this + other.scaled(-1.0); }

BernsteinPatch BernsteinPatch::scaled(double factor) const {
    std::vector<double> result(coefficients_);
    for (double& c : result) c *= factor;
    return {degree_s_, degree_t_, std::move(result)};
}

BernsteinPatch BernsteinPatch::operator*(const BernsteinPatch& other) const {
    const std::size_t ds = degree_s_ + other.degree_s_;
    const std::size_t dt = degree_t_ + other.degree_t_;
    std::vector<double> product((ds + 1) * (dt + 1), 0.0);
    for (std::size_t j = 0; j <= degree_t_; ++j) {
        for (std::size_t i = 0; i <= degree_s_; ++i) {
            // Weighting by the binomials turns the coefficients into those of plain powers s^i (1
            // - s)^(m - i), whose products simply add their exponents.
            const double a = coefficient(i, j) * binomial(degree_s_, i) * binomial(degree_t_, j);
            for (std::size_t l = 0; l <= other.degree_t_; ++l) {
                for (std::size_t k = 0; k <= other.degree_s_; ++k) {
                    const double b = other.coefficient(k, l) * binomial(other.degree_s_, k) *
                                     binomial(other.degree_t_, l);
                    product[(j + l) * (ds + 1) + i + k] += a * b;
                }
            }
        }
    }
    for (std::size_t j = 0; j <= dt; ++j) {
        // Dividing by the binomials of the new degree returns to Bernstein form. In one variable,
        // 1, 1 times 0, 1 collects 0, 1, 1 and ends as 0, 0.5, 1.
        for (std::size_t i = 0; i <= ds; ++i) product[j * (ds + 1) + i] /= binomial(ds, i) * binomial(dt, j);
    }
    return {ds, dt, std::move(product)};
}

BernsteinPatch BernsteinPatch::magnitudes() const {
    std::vector<double> result(coefficients_);
    // Bernstein basis functions are non-negative on the unit square, so the resulting patch is
    // there at least as large as the absolute value of this one.
    for (double& c : result) c = std::fabs(c);
    return {degree_s_, degree_t_, std::move(result)};
}

BernsteinPatch BernsteinPatch::derivative_s() const {
    // A constant keeps degree 0 with zero coefficients, because degree_s_ - 1 would wrap around.
    if (degree_s_ == 0) return {0, degree_t_, std::vector<double>(degree_t_ + 1, 0.0)};
    const double m = static_cast<double>(degree_s_);
    std::vector<double> result;
    result.reserve(degree_s_ * (degree_t_ + 1));
    for (std::size_t j = 0; j <= degree_t_; ++j) {
        // The derivative's coefficients are the neighbour differences times the degree: 0, 0, 1,
        // which is s^2, gives 0, 2, which is 2s.
        for (std::size_t i = 0; i < degree_s_; ++i) result.push_back(m * (coefficient(i + 1, j) - coefficient(i, j)));
    }
    return {degree_s_ - 1, degree_t_, std::move(result)};
}

BernsteinPatch BernsteinPatch::derivative_t() const {
    if (degree_t_ == 0) return {degree_s_, 0, std::vector<double>(degree_s_ + 1, 0.0)};
    const double n = static_cast<double>(degree_t_);
    std::vector<double> result;
    result.reserve((degree_s_ + 1) * degree_t_);
    for (std::size_t j = 0; j < degree_t_; ++j) {
        // Differences run between neighbouring rows here, and j stays the outer loop so that the
        // entries are pushed in storage order.
        for (std::size_t i = 0; i <= degree_s_; ++i) result.push_back(n * (coefficient(i, j + 1) - coefficient(i, j)));
    }
    return {degree_s_, degree_t_ - 1, std::move(result)};
}

std::pair<BernsteinPatch, BernsteinPatch> BernsteinPatch::halves_s() const {
    std::vector<double> low(coefficients_.size());
    std::vector<double> high(coefficients_.size());
    for (std::size_t j = 0; j <= degree_t_; ++j) {
        const std::size_t row = j * (degree_s_ + 1);
        split_run(coefficients_.data() + row, degree_s_ + 1, 1, low.data() + row, high.data() + row);
    }
    return {BernsteinPatch{degree_s_, degree_t_, std::move(low)},
            BernsteinPatch{degree_s_, degree_t_, std::move(high)}};
}

std::pair<BernsteinPatch, BernsteinPatch> BernsteinPatch::halves_t() const {
    std::vector<double> low(coefficients_.size());
    std::vector<double> high(coefficients_.size());
    const std::size_t stride = degree_s_ + 1;
    for (std::size_t i = 0; i <= degree_s_; ++i) {
        // Column i starts at offset i and steps by one full row. The halves are written with the
        // same stride, so they keep the patch layout.
        split_run(coefficients_.data() + i, degree_t_ + 1, stride, low.data() + i, high.data() + i);
    }
    return {BernsteinPatch{degree_s_, degree_t_, std::move(low)},
            BernsteinPatch{degree_s_, degree_t_, std::move(high)}};
}

int BernsteinPatch::sign(double margin) const { return bernstein_sign(coefficients_, margin); }

double BernsteinPatch::max_magnitude() const {
    double largest = 0.0;
    for (const double c : coefficients_) largest = std::max(largest, std::fabs(c));
    return largest;
}

std::vector<double> BernsteinPatch::edge(SquareEdge which) const {
    std::vector<double> result;
    switch (which) {
        case SquareEdge::S0:
        case SquareEdge::S1: {
            // On an edge only the basis functions of its own row or column are non-zero, so these
            // coefficients alone are the edge polynomial, ordered by the growing free parameter.
            const std::size_t i = which == SquareEdge::S0 ? 0 : degree_s_;
            for (std::size_t j = 0; j <= degree_t_; ++j) result.push_back(coefficient(i, j));
            break;
        }
        case SquareEdge::T0:
        case SquareEdge::T1: {
            const std::size_t j = which == SquareEdge::T0 ? 0 : degree_t_;
            for (std::size_t i = 0; i <= degree_s_; ++i) result.push_back(coefficient(i, j));
            break;
        }
    }
    return result;
}

int bernstein_sign(std::span<const double> coefficients, double margin) {
    // The polynomial stays between its smallest and largest coefficient on the unit range, so a
    // nonzero answer holds everywhere there. Zero means undecided: 1, -0.5, 1 gives 0 at margin 0
    // although its minimum is 0.25. A NaN coefficient also gives 0, and an empty span gives 1.
    if (std::ranges::all_of(coefficients, [&](double c) { return c > margin; })) return 1;
    if (std::ranges::all_of(coefficients, [&](double c) { return c < -margin; })) return -1;
    return 0;
}

std::pair<std::vector<double>, std::vector<double>> bernstein_halves(std::span<const double> coefficients) {
    std::vector<double> low(coefficients.size());
    std::vector<double> high(coefficients.size());
    // Each half is expressed over its own 0 to 1 range, so t = 1 of the low half and t = 0 of the
    // high half are the same point.
    split_run(coefficients.data(), coefficients.size(), 1, low.data(), high.data());
    return {std::move(low), std::move(high)};
}

double bernstein_value(std::span<const double> coefficients, double t) {
    // The span must hold at least one coefficient, since the result is the front of the work run.
    return run_value(coefficients.data(), coefficients.size(), 1, t);
}

}  // namespace vorel::geometry::nurbs
