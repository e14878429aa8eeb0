/*
 * Guards the size and indexing of a borrowed coefficient net and picks a direction in which its
 * values run one way.
 */
#include "geometry/dim3/intersections/surface_surface/coefficient_net.h"

#include "support/check.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

CoefficientNet::CoefficientNet(std::span<const double> values, std::size_t nu, std::size_t nv)
    : values_(values), nu_(nu), nv_(nv) {
    // Division rather than nu * nv, which could wrap around.
    const bool fits = nu == 0 ? values.empty() : values.size() % nu == 0 && values.size() / nu == nv;
    // With nu = 0 only an empty list fits, whatever nv is.
    VOREL_CHECK(fits, "coefficient net size must be nu * nv");
}

double CoefficientNet::at(std::size_t i_u, std::size_t i_v) const {
    VOREL_CHECK(i_u < nu_ && i_v < nv_, "coefficient index out of range");
    // With nu = 3, value (1, 2) sits at 2 * 3 + 1 = 7.
    return values_[i_v * nu_ + i_u];
}

std::optional<dim2::Axis2> monotone_direction(const CoefficientNet& net, double tolerance) {
    // The walks are lazy, so no v difference is computed once u passes.
    if (is_monotone(u_differences(net), tolerance)) return dim2::Axis2::U;
    if (is_monotone(v_differences(net), tolerance)) return dim2::Axis2::V;
    return std::nullopt;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
