#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// The ordered, non-empty homogeneous control points of a NURBS curve or a
// Bezier span; point i pairs with basis function i. `Homogeneous` is the
// stored point, `Cartesian` the point it is built from.
template <class Homogeneous, class Cartesian>
class BasicControlPolygon {
public:
    // One homogeneous point per cartesian point and weight, in input order.
    // WeightCountMismatch { points, weights } when the counts differ (tested
    // first), then EmptyControlPolygon.
    [[nodiscard]] static std::expected<BasicControlPolygon, NurbsError> from_cartesian(
        std::vector<Cartesian> points, std::span<const double> weights) {
        if (weights.size() != points.size()) {
            return std::unexpected(NurbsError::WeightCountMismatch{points.size(), weights.size()});
        }
        std::vector<Homogeneous> homogeneous;
        homogeneous.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            homogeneous.push_back(Homogeneous::from_cartesian(points[i], weights[i]));
        }
        return from_homogeneous(std::move(homogeneous));
    }

    // Wraps points that are already homogeneous; EmptyControlPolygon for none.
    [[nodiscard]] static std::expected<BasicControlPolygon, NurbsError> from_homogeneous(
        std::vector<Homogeneous> points) {
        if (points.empty()) return std::unexpected(NurbsError::EmptyControlPolygon{});
        return BasicControlPolygon(std::move(points));
    }

    [[nodiscard]] std::size_t size() const { return points_.size(); }
    [[nodiscard]] const Homogeneous& operator[](std::size_t i) const { return points_[i]; }
    [[nodiscard]] const Homogeneous& front() const { return points_.front(); }
    [[nodiscard]] const Homogeneous& back() const { return points_.back(); }
    [[nodiscard]] auto begin() const { return points_.begin(); }
    [[nodiscard]] auto end() const { return points_.end(); }
    [[nodiscard]] std::span<const Homogeneous> points() const { return points_; }
    // Gives the points up, for an operation that edits and re-wraps them.
    [[nodiscard]] std::vector<Homogeneous> release() && { return std::move(points_); }

    friend bool operator==(const BasicControlPolygon&, const BasicControlPolygon&) = default;

private:
    explicit BasicControlPolygon(std::vector<Homogeneous> points) : points_(std::move(points)) {}

    std::vector<Homogeneous> points_;
};

// Control points of a 3D curve.
using ControlPolygon = BasicControlPolygon<HPoint, Point3>;
// Control points of a curve in a face's parameter plane.
using ControlPolygon2 = BasicControlPolygon<HPoint2, Point2>;

extern template class BasicControlPolygon<HPoint, Point3>;
extern template class BasicControlPolygon<HPoint2, Point2>;

}  // namespace vorel::geometry::dim3::nurbs
