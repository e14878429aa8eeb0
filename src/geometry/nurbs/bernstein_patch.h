#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace vorel::geometry::nurbs {

// Which edge of the unit square: s = 0, s = 1, t = 0 or t = 1.
enum class SquareEdge : unsigned char { S0, S1, T0, T1 };

// A scalar polynomial of degree (m, n) in (s, t) over [0, 1] x [0, 1], held
// by its tensor Bernstein coefficients. Its values lie between its least and
// greatest coefficient, and its halves' coefficients close in on its values,
// so signs and monotonicity are proved by looking at coefficients and
// splitting.
class BernsteinPatch {
public:
    // Coefficient (i, j) at index j * (m + 1) + i, s running fastest; the
    // count must be (m + 1)(n + 1).
    BernsteinPatch(std::size_t degree_s, std::size_t degree_t, std::vector<double> coefficients);

    [[nodiscard]] std::size_t degree_s() const { return degree_s_; }
    [[nodiscard]] std::size_t degree_t() const { return degree_t_; }
    [[nodiscard]] std::span<const double> coefficients() const { return coefficients_; }
    [[nodiscard]] double coefficient(std::size_t i, std::size_t j) const {
        return coefficients_[j * (degree_s_ + 1) + i];
    }

    // The value at (s, t), by de Casteljau's rule.
    [[nodiscard]] double value_at(double s, double t) const;

    // The sum and difference of two patches of one degree.
    [[nodiscard]] BernsteinPatch operator+(const BernsteinPatch& other) const;
    [[nodiscard]] BernsteinPatch operator-(const BernsteinPatch& other) const;
    [[nodiscard]] BernsteinPatch scaled(double factor) const;
    // The product, of degree (m + m', n + n').
    [[nodiscard]] BernsteinPatch operator*(const BernsteinPatch& other) const;
    // The patch with every coefficient replaced by its magnitude: a bound on
    // the size of the terms that a sum or product of such patches adds up.
    [[nodiscard]] BernsteinPatch magnitudes() const;

    // The partial derivatives, of degree (m - 1, n) and (m, n - 1); a
    // direction of degree 0 gives the zero patch of the same degree.
    [[nodiscard]] BernsteinPatch derivative_s() const;
    [[nodiscard]] BernsteinPatch derivative_t() const;

    // The halves over s in [0, 1/2] and [1/2, 1], each stretched back over
    // [0, 1]; likewise along t.
    [[nodiscard]] std::pair<BernsteinPatch, BernsteinPatch> halves_s() const;
    [[nodiscard]] std::pair<BernsteinPatch, BernsteinPatch> halves_t() const;

    // +1 when every coefficient exceeds `margin`, -1 when every one lies
    // below -margin, 0 otherwise: the values then have that sign with room
    // for coefficient errors up to `margin`.
    [[nodiscard]] int sign(double margin) const;
    // The largest coefficient magnitude.
    [[nodiscard]] double max_magnitude() const;
    // The univariate Bernstein coefficients along one edge, from its
    // smaller-parameter end.
    [[nodiscard]] std::vector<double> edge(SquareEdge which) const;

private:
    std::size_t degree_s_;
    std::size_t degree_t_;
    std::vector<double> coefficients_;
};

// The sign of a univariate Bernstein polynomial as `BernsteinPatch::sign`.
[[nodiscard]] int bernstein_sign(std::span<const double> coefficients, double margin);

// The halves over [0, 1/2] and [1/2, 1] of a univariate Bernstein
// polynomial, each stretched back over [0, 1].
[[nodiscard]] std::pair<std::vector<double>, std::vector<double>> bernstein_halves(
    std::span<const double> coefficients);

// The value at t of a univariate Bernstein polynomial.
[[nodiscard]] double bernstein_value(std::span<const double> coefficients, double t);

}  // namespace vorel::geometry::nurbs
