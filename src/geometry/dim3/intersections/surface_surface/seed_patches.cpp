/*
 * Bisects a Bezier patch in u and then in v, and supplies the weight check and the bounding box
 * that go with such a subdivision. The weight check takes a whole NURBS surface, the other two
 * functions a single patch.
 */
#include "geometry/dim3/intersections/surface_surface/seed_patches.h"

#include <algorithm>

#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/nurbs/bezier.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

std::expected<std::array<nurbs::BezierSurface, 4>, geometry::nurbs::NurbsError> quarters(
    const nurbs::BezierSurface& patch) {
    const auto [u_min, u_max] = patch.domain_u();
    const auto [v_min, v_max] = patch.domain_v();
    const double u_mid = u_min + (u_max - u_min) * 0.5;
    const double v_mid = v_min + (v_max - v_min) * 0.5;
    // The u cut comes first and both halves then take the same v_mid: a domain of [0, 1] by [0, 2]
    // is cut at u = 0.5 and v = 1.
    auto halves = patch.subdivide_u(u_mid);
    if (!halves) return std::unexpected(std::move(halves.error()));
    auto low = halves->first.subdivide_v(v_mid);
    if (!low) return std::unexpected(std::move(low.error()));
    auto high = halves->second.subdivide_v(v_mid);
    if (!high) return std::unexpected(std::move(high.error()));
    return std::array<nurbs::BezierSurface, 4>{std::move(low->first), std::move(low->second), std::move(high->first),
                                               std::move(high->second)};
}

bool has_usable_weights(const nurbs::NurbsSurface& surface) {
    const auto points = surface.control_points().points();
    // An empty list of points passes.
    return std::ranges::all_of(points, [](const nurbs::HPoint& p) { return is_usable_weight(p.w); });
}

BBox patch_box(const nurbs::BezierSurface& patch) { return nurbs::Bezier::bbox(patch.control_points().points()); }

}  // namespace vorel::geometry::dim3::intersections::surface_surface
