#include "geometry/dim3/nurbs/interpolation_system.h"

#include <array>
#include <cmath>
#include <vector>

#include "geometry/nurbs/basis.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

// Row i of the collocation matrix: the span of t[i] and its basis values.
struct CollocationRow {
    std::size_t span = 0;
    geometry::nurbs::BasisValues basis;
};

// The weighted coordinates solved one by one; the weight is handled apart.
constexpr std::array<double HPoint::*, 3> weighted_coordinates(const HPoint*) {
    return {&HPoint::x, &HPoint::y, &HPoint::z};
}
constexpr std::array<double HPoint2::*, 2> weighted_coordinates(const HPoint2*) { return {&HPoint2::x, &HPoint2::y}; }

}  // namespace

std::expected<InterpolationSystem, NurbsError> InterpolationSystem::create(std::span<const double> parameters, Degree p,
                                                                           const KnotVector& knots) {
    const std::size_t n = parameters.size();
    if (p >= n) return std::unexpected(NurbsError::InsufficientInterpolationPoints{p + 1, n});
    if (knots.size() != n + p + 1) return std::unexpected(NurbsError::KnotCountMismatch{n + p + 1, knots.size()});
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!(parameters[i] < parameters[i + 1])) return std::unexpected(NurbsError::InvalidInterpolationParameters{});
    }

    // Row i has its entries in the columns span - p .. span; the band must
    // reach from the diagonal to each of them.
    std::vector<CollocationRow> rows;
    rows.reserve(n);
    std::size_t lower = 0;
    std::size_t upper = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = parameters[i];
        const std::size_t span = KnotVector::find_span(knots, n - 1, p, t);
        const std::size_t first = span - p;
        if (first > i || span < i) {
            // The basis function of column i vanishes at t[i]: by the
            // Schoenberg-Whitney theorem no solution exists, and refusing
            // here keeps the band, and so the memory, linear in n.
            return std::unexpected(NurbsError::SingularInterpolationSystem{});
        }
        lower = std::max(lower, i - first);
        upper = std::max(upper, span - i);
        rows.push_back({span, geometry::nurbs::basis_functions(span, p, knots, t)});
    }

    support::BandMatrix matrix(n, lower, upper);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= p; ++j) matrix.set(i, rows[i].span - p + j, rows[i].basis[j]);
    }
    auto factors = support::factor_banded_lu(std::move(matrix));
    if (!factors) return std::unexpected(NurbsError::SingularInterpolationSystem{});
    return InterpolationSystem(knots, std::move(*factors), p, n);
}

template <class Polygon, class H>
std::expected<Polygon, NurbsError> InterpolationSystem::solve_points(std::span<const H> rhs) const {
    if (rhs.size() != n_) return std::unexpected(NurbsError::InterpolationParameterCountMismatch{n_, rhs.size()});

    std::vector<H> solved(n_, H::zero());
    std::vector<double> column(n_);
    auto solve_coordinate = [&](double H::* coordinate) {
        for (std::size_t i = 0; i < n_; ++i) column[i] = rhs[i].*coordinate;
        factors_.solve(column, column);
        for (std::size_t i = 0; i < n_; ++i) solved[i].*coordinate = column[i];
    };
    for (double H::* coordinate : weighted_coordinates(static_cast<const H*>(nullptr))) solve_coordinate(coordinate);

    // Equal weights stay exactly equal: a non-rational fit keeps weight 1.
    const double first_weight = rhs.front().w;
    bool uniform = true;
    for (const H& point : rhs) uniform = uniform && std::fabs(point.w - first_weight) <= 1e-9;
    if (uniform) {
        for (H& point : solved) point.w = first_weight;
    } else {
        solve_coordinate(&H::w);
    }
    return Polygon::from_homogeneous(std::move(solved));
}

std::expected<ControlPolygon, NurbsError> InterpolationSystem::solve(std::span<const HPoint> rhs) const {
    return solve_points<ControlPolygon>(rhs);
}

std::expected<ControlPolygon2, NurbsError> InterpolationSystem::solve(std::span<const HPoint2> rhs) const {
    return solve_points<ControlPolygon2>(rhs);
}

}  // namespace vorel::geometry::dim3::nurbs
