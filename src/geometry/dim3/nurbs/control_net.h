#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// The control points of a NURBS surface: nu points along u by nv along v,
// the point (u, v) at index v * nu + u (u varies fastest, each v-row is
// contiguous). Built nets hold exactly nu * nv points; an empty net is
// representable.
class ControlNet {
public:
    // One homogeneous point per cartesian point and weight, in input order.
    // WeightCountMismatch first, then ControlNetDimensionMismatch { nu * nv,
    // points } when the count is not nu * nv. An empty net is accepted.
    [[nodiscard]] static std::expected<ControlNet, NurbsError> from_cartesian(std::vector<Point3> points,
                                                                              std::span<const double> weights,
                                                                              std::size_t nu, std::size_t nv);

    // Wraps points that are already homogeneous: EmptyControlPolygon when nu
    // or nv is 0, else ControlNetDimensionMismatch when the count is not nu * nv.
    [[nodiscard]] static std::expected<ControlNet, NurbsError> from_homogeneous(std::vector<HPoint> points,
                                                                                std::size_t nu, std::size_t nv);

    [[nodiscard]] std::span<const HPoint> points() const { return points_; }
    [[nodiscard]] std::size_t nu() const { return nu_; }
    [[nodiscard]] std::size_t nv() const { return nv_; }
    // The point with index u along u and v along v.
    [[nodiscard]] const HPoint& at(std::size_t u, std::size_t v) const { return points_[v * nu_ + u]; }

    friend bool operator==(const ControlNet&, const ControlNet&) = default;

private:
    ControlNet(std::vector<HPoint> points, std::size_t nu, std::size_t nv)
        : points_(std::move(points)), nu_(nu), nv_(nv) {}

    std::vector<HPoint> points_;
    std::size_t nu_ = 0;
    std::size_t nv_ = 0;
};

}  // namespace vorel::geometry::dim3::nurbs
