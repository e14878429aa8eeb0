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
    if (t >= knots[n + 1]) return n;
    if (t <= knots[p]) return p;
    // Invariant: not (t < k[low]) and not (t >= k[high]); it holds for any
    // knots, so the search ends even on knots that were never checked.
    std::size_t low = p;
    std::size_t high = n + 1;
    // Only a NaN t, or knots out of order, get here with an empty range.
    VOREL_CHECK(low < high, "knot index out of range");
    std::size_t mid = (low + high) / 2;
    while (t < knots[mid] || t >= knots[mid + 1]) {
        if (t < knots[mid]) {
            high = mid;
        } else {
            low = mid;
        }
        mid = (low + high) / 2;
    }
    return mid;
}

}  // namespace vorel::geometry::dim3::nurbs
