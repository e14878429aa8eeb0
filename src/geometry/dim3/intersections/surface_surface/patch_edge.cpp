/*
 * Places points of a patch's boundary edge in the patch's own (u, v) domain, one parameter held at
 * a domain end while the other runs.
 */
#include "geometry/dim3/intersections/surface_surface/patch_edge.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

std::pair<double, double> PatchEdge::varying(const nurbs::BezierSurface& patch) const {
    return varies_u ? patch.domain_u() : patch.domain_v();
}

Point2 PatchEdge::parameters(const nurbs::BezierSurface& patch, double t) const {
    // t is passed through unclamped, so callers keep it within varying(patch).
    if (varies_u) {
        const auto [v_min, v_max] = patch.domain_v();
        return {t, at_end ? v_max : v_min};
    }
    const auto [u_min, u_max] = patch.domain_u();
    return {at_end ? u_max : u_min, t};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
