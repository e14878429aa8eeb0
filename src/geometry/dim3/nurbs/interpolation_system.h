#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/banded_lu.h"

namespace vorel::geometry::dim3::nurbs {

// The factorised collocation system of one interpolation: row i holds the
// basis values at parameter t[i], so that solving it for the sample
// coordinates gives control points through which the B-spline passes at
// those parameters. Factorised once and solved for any number of
// right-hand sides (the coordinates of a curve, the columns of a loft).
//
// The matrix is stored as a band: row i has its p + 1 non-zero entries in
// the columns of the span of t[i]. A system that can be solved keeps them
// within p of the diagonal (Schoenberg-Whitney: the diagonal basis value
// must be non-zero), so the factors take n (3p + 1) values however many
// samples there are, and the solutions are those of the dense elimination
// with the same pivots.
class InterpolationSystem {
public:
    // Checks, in this order: InsufficientInterpolationPoints { p + 1, n } when
    // p >= n; KnotCountMismatch { n + p + 1, knots } when the knot count
    // differs; InvalidInterpolationParameters unless the parameters strictly
    // increase (a NaN does not). SingularInterpolationSystem when an
    // elimination step meets an exactly zero pivot, or when a row's entries
    // miss the diagonal (the matrix is then singular in exact arithmetic).
    [[nodiscard]] static std::expected<InterpolationSystem, NurbsError> create(std::span<const double> parameters,
                                                                               Degree p, const KnotVector& knots);

    // The control points whose curve passes through each right-hand side at
    // its parameter, solving the weighted coordinates one by one with the
    // stored factors. When all weights lie within 1e-9 of the first one,
    // every solved weight is exactly that first weight; otherwise the
    // weights are solved too. InterpolationParameterCountMismatch { n, got }
    // for a wrong number of right-hand sides.
    [[nodiscard]] std::expected<ControlPolygon, NurbsError> solve(std::span<const HPoint> rhs) const;
    // The same for points of a parameter plane.
    [[nodiscard]] std::expected<ControlPolygon2, NurbsError> solve(std::span<const HPoint2> rhs) const;

    [[nodiscard]] const KnotVector& knots() const { return knots_; }
    [[nodiscard]] Degree degree() const { return p_; }
    // The number of samples, unknowns and equations.
    [[nodiscard]] std::size_t size() const { return n_; }

private:
    InterpolationSystem(KnotVector knots, support::BandedLuFactors factors, Degree p, std::size_t n)
        : knots_(std::move(knots)), factors_(std::move(factors)), p_(p), n_(n) {}

    template <class Polygon, class H>
    [[nodiscard]] std::expected<Polygon, NurbsError> solve_points(std::span<const H> rhs) const;

    KnotVector knots_;
    support::BandedLuFactors factors_;
    Degree p_ = 0;
    std::size_t n_ = 0;
};

}  // namespace vorel::geometry::dim3::nurbs
