/*
 * Builds control nets from cartesian points with weights or from homogeneous points, admitting
 * only a point count that equals nu times nv. Both factories compare against the same saturated
 * product, and they differ in how they treat an empty net.
 */
#include "geometry/dim3/nurbs/control_net.h"

#include <limits>

namespace vorel::geometry::dim3::nurbs {

namespace {

// nu * nv, saturated at the largest size so that huge counts from outside
// never wrap into a count that matches.
std::size_t entry_count(std::size_t nu, std::size_t nv) {
    std::size_t product = 0;
    // With a 64-bit size, nu = nv = 2^32 would wrap to 0 and match an empty list of points; the
    // saturated value does not.
    if (__builtin_mul_overflow(nu, nv, &product)) return std::numeric_limits<std::size_t>::max();
    return product;
}

}  // namespace

std::expected<ControlNet, NurbsError> ControlNet::from_cartesian(std::vector<Point3> points,
                                                                 std::span<const double> weights, std::size_t nu,
                                                                 std::size_t nv) {
    // Tested first because the loop below reads weights by the index of the points.
    if (weights.size() != points.size()) {
        return std::unexpected(NurbsError::WeightCountMismatch{points.size(), weights.size()});
    }
    const std::size_t expected = entry_count(nu, nv);
    if (points.size() != expected) {
        return std::unexpected(NurbsError::ControlNetDimensionMismatch{expected, points.size()});
    }
    std::vector<HPoint> homogeneous;
    homogeneous.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        homogeneous.push_back(HPoint::from_cartesian(points[i], weights[i]));
    }
    return ControlNet(std::move(homogeneous), nu, nv);
}

std::expected<ControlNet, NurbsError> ControlNet::from_homogeneous(std::vector<HPoint> points, std::size_t nu,
                                                                   std::size_t nv) {
    // Needs its own test: a zero count makes the product 0, which an empty list of points would
    // satisfy.
    if (nu == 0 || nv == 0) return std::unexpected(NurbsError::EmptyControlPolygon{});
    const std::size_t expected = entry_count(nu, nv);
    if (points.size() != expected) {
        return std::unexpected(NurbsError::ControlNetDimensionMismatch{expected, points.size()});
    }
    return ControlNet(std::move(points), nu, nv);
}

}  // namespace vorel::geometry::dim3::nurbs
