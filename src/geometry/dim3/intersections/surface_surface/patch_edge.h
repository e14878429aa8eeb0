#pragma once

#include <array>
#include <cstddef>
#include <ranges>
#include <utility>

#include "geometry/dim3/intersections/surface_surface/boundary_side.h"
#include "geometry/dim3/intersections/surface_surface/coefficient_net.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// One boundary edge of a Bezier patch: it runs along u (at v = v_min, or
// v_max when `at_end`) or along v (at u = u_min, or u_max when `at_end`).
struct PatchEdge {
    bool varies_u = true;
    bool at_end = false;

    friend constexpr bool operator==(const PatchEdge&, const PatchEdge&) = default;

    // The four edges in the order every seed step takes them: v = v_min,
    // v = v_max, u = u_min, u = u_max.
    static constexpr std::array<PatchEdge, 4> all() {
        return {PatchEdge{true, false}, PatchEdge{true, true}, PatchEdge{false, false}, PatchEdge{false, true}};
    }

    // The patch boundary the edge lies on, code 2 varies_u + at_end.
    [[nodiscard]] constexpr BoundarySide side() const {
        return static_cast<BoundarySide>(2 * static_cast<int>(varies_u) + static_cast<int>(at_end));
    }

    // Whether control point (i_u, i_v) of an nu by nv net lies on the edge:
    // its index in the constant parameter is 0, or the last when `at_end`.
    [[nodiscard]] constexpr bool holds(std::size_t i_u, std::size_t i_v, std::size_t nu, std::size_t nv) const {
        if (varies_u) return i_v == (at_end ? nv - 1 : 0);
        return i_u == (at_end ? nu - 1 : 0);
    }

    // The domain of the varying parameter: the patch's u domain when the
    // edge runs along u, else its v domain.
    [[nodiscard]] std::pair<double, double> varying(const nurbs::BezierSurface& patch) const;
    // The patch parameters (u, v) of the edge point at varying parameter t.
    [[nodiscard]] Point2 parameters(const nurbs::BezierSurface& patch, double t) const;

    // The values of the net whose control point lies on the edge, in
    // storage order. Lazy.
    [[nodiscard]] auto coefficients(const CoefficientNet& net) const {
        return indexed_coefficients(net) |
               std::views::filter([edge = *this, nu = net.nu(), nv = net.nv()](const IndexedCoefficient& c) {
                   return edge.holds(c.i_u, c.i_v, nu, nv);
               }) |
               std::views::transform([](const IndexedCoefficient& c) { return c.value; });
    }
    // The other values of the net, in storage order. Lazy.
    [[nodiscard]] auto complement(const CoefficientNet& net) const {
        return indexed_coefficients(net) |
               std::views::filter([edge = *this, nu = net.nu(), nv = net.nv()](const IndexedCoefficient& c) {
                   return !edge.holds(c.i_u, c.i_v, nu, nv);
               }) |
               std::views::transform([](const IndexedCoefficient& c) { return c.value; });
    }
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
