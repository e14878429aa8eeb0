#pragma once

// Supports shared by the tessellation tests.

#include <cstddef>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"
#include "geometry/point3.h"

namespace vorel::tessellate::fixtures {

// The flat bilinear patch S(u, v) = (u, v, 0) over [0, nu] x [0, nv] with a
// knot at every whole number: its support step and its grid step are 1 both
// ways, so slab cuts show in the positions directly.
inline geometry::dim3::nurbs::NurbsSurface unit_knot_patch(std::size_t nu, std::size_t nv) {
    namespace nurbs = geometry::dim3::nurbs;
    const auto knots = [](std::size_t spans) {
        std::vector<double> k{0.0};
        for (std::size_t i = 0; i <= spans; ++i) k.push_back(static_cast<double>(i));
        k.push_back(static_cast<double>(spans));
        return k;
    };
    std::vector<geometry::Point3> points;
    for (std::size_t j = 0; j <= nv; ++j) {
        for (std::size_t i = 0; i <= nu; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    }
    const std::vector<double> weights(points.size(), 1.0);
    return nurbs::NurbsSurface::create(1, 1, nurbs::ControlNet::from_cartesian(points, weights, nu + 1, nv + 1).value(),
                                       nurbs::KnotVector::create(knots(nu)).value(),
                                       nurbs::KnotVector::create(knots(nv)).value())
        .value();
}

}  // namespace vorel::tessellate::fixtures
