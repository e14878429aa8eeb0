#include "geometry/dim3/nurbs/knot_vector.h"

#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {

std::expected<KnotVector, NurbsError> KnotVector::create(std::vector<double> knots) {
    if (knots.empty()) return std::unexpected(NurbsError::EmptyKnotVector{});
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        if (knots[i] > knots[i + 1]) return std::unexpected(NurbsError::UnsortedKnots{});
    }
    return KnotVector(std::move(knots));
}

std::expected<KnotVector, NurbsError> KnotVector::averaged(std::span<const double> parameters, Degree p) {
    // The interior knots divide by p.
    if (p == 0) return std::unexpected(NurbsError::DegreeZero{});
    const std::size_t m = parameters.size();
    if (m <= p) return std::unexpected(NurbsError::InsufficientInterpolationPoints{p + 1, m});

    std::vector<double> knots;
    knots.reserve(m + p + 1);
    knots.insert(knots.end(), p + 1, parameters.front());
    const auto divisor = static_cast<double>(p);
    for (std::size_t j = 1; j + p < m; ++j) {
        double sum = -0.0;
        for (std::size_t i = j; i < j + p; ++i) sum += parameters[i];
        knots.push_back(sum / divisor);
    }
    knots.insert(knots.end(), p + 1, parameters.back());
    return create(std::move(knots));
}

std::size_t KnotVector::find_span(std::span<const double> knots, std::size_t n, Degree p, double t) {
    VOREL_CHECK(n + 1 < knots.size() && p < knots.size(), "knot index out of range");
    // The end rules step over empty spans: a knot vector that is not clamped
    // can repeat a domain end inside the index range [p, n + 1], and an empty
    // span has only zero basis functions. On a clamped vector both loops stop
    // at once.
    if (t >= knots[n + 1]) {
        std::size_t span = n;
        while (span > p && !(knots[span] < knots[span + 1])) --span;
        return span;
    }
    if (t <= knots[p]) {
        std::size_t span = p;
        while (span < n && !(knots[span] < knots[span + 1])) ++span;
        return span;
    }
    // Here k[p] < t < k[n + 1]: the span is the largest s in [p, n] with
    // k[s] <= t (the last copy of an interior knot equal to t). The halving
    // search picks each half without a branch, so that parameters in no
    // particular order (intersection, sampling) cost no mispredictions. It
    // stays inside [p, n] for any knots, and a NaN t gives p.
    // Only a NaN t, or knots out of order, get here with an empty range.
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
