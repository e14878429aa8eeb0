/*
 * Builds knot vectors from a given list or from sample parameters; the averaged list passes
 * through the same order check as a given one.
 */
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
    // Parameters 0 1 2 3 4 with p = 2 give the interior knots 1.5 and 2.5, so 0 0 0 1.5 2.5 4 4 4
    // in all.
    for (std::size_t j = 1; j + p < m; ++j) {
        // Negative zero leaves every addend unchanged, its sign included; a start at 0.0 would
        // turn a sum of negative zeros positive.
        double sum = -0.0;
        for (std::size_t i = j; i < j + p; ++i) sum += parameters[i];
        knots.push_back(sum / divisor);
    }
    knots.insert(knots.end(), p + 1, parameters.back());
    return create(std::move(knots));
}

}  // namespace vorel::geometry::dim3::nurbs
