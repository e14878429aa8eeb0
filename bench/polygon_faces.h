#pragma once

// A registered polygon face for the removal and healing benchmarks.

#include <cstddef>

#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"

namespace vorel::bench {

using vorel::geometry::Point3;
using vorel::model::Model;
using vorel::topology::Dart;
using vorel::topology::Dim;

// The unit square's boundary split into `n` straight edges (n a multiple of
// 4), as one registered face with its profile: edge e holds darts 2e and
// 2e + 1, its start vertex seeded at 2e.
inline Model subdivided_square(std::size_t n) {
    Model model;
    auto& map = model.edit_topology();
    for (std::size_t d = 0; d < 2 * n; ++d) map.add_dart();
    for (std::size_t e = 0; e < n; ++e) {
        map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
        map.link(Dim::One, Dart{2 * e + 1}, Dart{(2 * e + 2) % (2 * n)});
    }
    const std::size_t side = n / 4;
    const auto corner = [&](std::size_t e) {
        const double t = static_cast<double>(e % side) / static_cast<double>(side);
        switch (e / side % 4) {
            case 0: return Point3{t, 0.0, 0.0};
            case 1: return Point3{1.0, t, 0.0};
            case 2: return Point3{1.0 - t, 1.0, 0.0};
            default: return Point3{0.0, 1.0 - t, 0.0};
        }
    };
    for (std::size_t e = 0; e < n; ++e) {
        const Point3 a = corner(e);
        const Point3 b = corner((e + 1) % n);
        (void)model.edit_vertices().insert({Dart{2 * e}, a, {}});
        (void)model.edit_edges().insert(
            {Dart{2 * e}, vorel::geometry::dim3::Line{{a, (b - a).normalized()}, vorel::geometry::distance(a, b)}, {}});
    }
    (void)model.edit_faces().insert(
        vorel::topology::FaceAttr::with_pcurves(vorel::geometry::dim3::Plane{vorel::geometry::dim3::Frame::xyz()},
                                                Dart{0}, {}, {}));
    (void)model.edit_profiles().insert({Dart{0}, {}});
    return model;
}

}  // namespace vorel::bench
