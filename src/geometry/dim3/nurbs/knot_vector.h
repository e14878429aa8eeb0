#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// A non-empty, non-decreasing list of knots; repeated knots express
// multiplicity. A B-spline of degree p with N control points has N + p + 1
// knots and the domain [k[p], k[len - 1 - p]].
//
// Only adjacent pairs with k[i] > k[i + 1] are rejected, so a NaN knot is not;
// a knot vector holding a NaN is outside the contract of every NURBS
// operation.
class KnotVector {
public:
    // Checks, in this order: EmptyKnotVector, then UnsortedKnots for the first
    // decreasing adjacent pair.
    [[nodiscard]] static std::expected<KnotVector, NurbsError> create(std::vector<double> knots);

    // The clamped knot vector of an interpolating B-spline of degree p through
    // samples at `parameters` (knot averaging): p + 1 copies of the first
    // parameter, the averages of each p consecutive parameters from the second
    // on, and p + 1 copies of the last. DegreeZero for p = 0;
    // InsufficientInterpolationPoints { p + 1, m } when there are m <= p
    // parameters; UnsortedKnots when the parameters decrease.
    [[nodiscard]] static std::expected<KnotVector, NurbsError> averaged(std::span<const double> parameters, Degree p);

    // Takes the knots as they are, without any check; for values read back
    // from a stored form, which the kernel does not validate.
    [[nodiscard]] static KnotVector unchecked(std::vector<double> knots) { return KnotVector(std::move(knots)); }

    // The span index s, p <= s <= n, with k[s] <= t < k[s + 1]. The end of the
    // domain and anything beyond it belong to the last span that is not empty
    // (n on a clamped knot vector), the start and anything before it to the
    // first one that is not empty (p on a clamped knot vector); at an
    // interior knot the span that starts there. Requires n + 1 < len and p < len (internal failure
    // otherwise, never reached when len = n + p + 2).
    [[nodiscard]] static std::size_t find_span(std::span<const double> knots, std::size_t n, Degree p, double t);

    [[nodiscard]] std::size_t size() const { return knots_.size(); }
    [[nodiscard]] double operator[](std::size_t i) const { return knots_[i]; }
    [[nodiscard]] double front() const { return knots_.front(); }
    [[nodiscard]] double back() const { return knots_.back(); }
    [[nodiscard]] auto begin() const { return knots_.begin(); }
    [[nodiscard]] auto end() const { return knots_.end(); }

    [[nodiscard]] std::span<const double> values() const { return knots_; }
    // Gives the knots up, for an operation that edits and re-checks them.
    [[nodiscard]] std::vector<double> release() && { return std::move(knots_); }
    operator std::span<const double>() const { return knots_; }

    friend bool operator==(const KnotVector&, const KnotVector&) = default;

private:
    explicit KnotVector(std::vector<double> knots) : knots_(std::move(knots)) {}

    std::vector<double> knots_;
};

// Inline: it runs for every point evaluation.
inline std::size_t KnotVector::find_span(std::span<const double> knots, std::size_t n, Degree p, double t) {
    VOREL_CHECK(n + 1 < knots.size() && p < knots.size(), "knot index out of range");
    // The domain ends belong to the nearest span that is not empty: n and p
    // on a clamped knot vector, further in where an unclamped end knot is
    // repeated (an empty span has no basis function that is not zero).
    if (t >= knots[n + 1]) {
        std::size_t span = n;
        while (span > p && knots[span] == knots[span + 1]) --span;
        return span;
    }
    if (t <= knots[p]) {
        std::size_t span = p;
        while (span < n && knots[span] == knots[span + 1]) ++span;
        return span;
    }
    // Here k[p] < t < k[n + 1]: the span is the largest s in [p, n] with
    // k[s] <= t (the last copy of an interior knot equal to t). The halving
    // search picks each half without a branch, so that parameters in no
    // particular order (intersection, sampling) cost no mispredictions. It
    // stays inside [p, n] for any knots, and a NaN t gives p.
    VOREL_CHECK(p <= n, "knot index out of range");
    std::size_t base = p;
    std::size_t count = n + 1 - p;
    while (count > 1) {
        const std::size_t half = count / 2;
        base = knots[base + half] <= t ? base + half : base;
        count -= half;
    }
    return base;
}

}  // namespace vorel::geometry::dim3::nurbs
