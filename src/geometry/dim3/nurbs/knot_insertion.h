#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/nurbs/inline_doubles.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// The number of knots exactly equal to `value` (no tolerance).
[[nodiscard]] std::size_t knot_multiplicity(std::span<const double> knots, double value);

// One insertion of a knot t into a B-spline of degree p (Boehm's single knot
// insertion on homogeneous points). The blend factors depend only on the
// knots, so they are worked out once and applied to every list of control
// points that shares the knot vector: the points of a curve, or each row or
// column of a surface net. The shape of every list is unchanged.
class KnotInsertion {
public:
    // Plans the insertion of t, clamped first into the domain
    // [k[p], k[len - 1 - p]]. When t already has a multiplicity above p
    // nothing is inserted. Fails with ParameterOutOfRange { t, lo, hi } for a
    // NaN t, and with DegenerateInterval { lo, hi } when the knots leave no
    // span for t (only when the domain is empty or inverted, which needs
    // fewer than p + 1 control points). Requires at least p + 2 knots
    // (internal failure otherwise).
    [[nodiscard]] static std::expected<KnotInsertion, NurbsError> plan(std::span<const double> knots, Degree p,
                                                                       double t);

    // False when t already had a multiplicity above p.
    [[nodiscard]] bool inserts() const { return inserts_; }
    // The clamped parameter that is inserted.
    [[nodiscard]] double parameter() const { return t_; }

    // The knots after the insertion: t placed after the last knot not above it.
    [[nodiscard]] std::vector<double> inserted_into(std::span<const double> knots) const;

    // Appends the control points after the insertion to `out`: count + 1 of
    // them, or the count unchanged when nothing is inserted. `point(i)` is
    // control point i of the list, 0 <= i < count, where count is the number
    // of points of the knot vector that was planned on.
    template <class Point, class PointAt>
    void apply(std::size_t count, PointAt point, std::vector<Point>& out) const {
        if (!inserts_) {
            for (std::size_t i = 0; i < count; ++i) out.push_back(point(i));
            return;
        }
        // Q[i] = P[i] up to k - p, blends of P[i - 1] and P[i] up to k - s,
        // then P[i - 1].
        for (std::size_t i = 0; i <= count; ++i) {
            if (i + p_ <= span_) {
                out.push_back(point(i));
            } else if (i + multiplicity_ <= span_) {
                const double alpha = alphas_[i + p_ - span_ - 1];
                out.push_back((1.0 - alpha) * point(i - 1) + alpha * point(i));
            } else {
                out.push_back(point(i - 1));
            }
        }
    }

private:
    KnotInsertion(Degree p, double t, std::size_t span, std::size_t multiplicity, bool inserts)
        : p_(p), t_(t), span_(span), multiplicity_(multiplicity), inserts_(inserts) {}

    Degree p_;
    double t_;
    // The largest index k with k[k] <= t < ... and k[k] < k[k + 1].
    std::size_t span_;
    // The multiplicity s of t before the insertion.
    std::size_t multiplicity_;
    bool inserts_;
    // alpha of the points k - p + 1 .. k - s, in order.
    geometry::nurbs::InlineDoubles<8> alphas_;
};

}  // namespace vorel::geometry::dim3::nurbs
