#pragma once

// The regular polygon face of many sides for the extrusion and export
// benchmarks.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace vorel::bench {

// The regular polygon of `sides` corners on the unit circle, as a face of a
// fresh model whose key goes to `face`.
inline vorel::model::Model regular_polygon_face(std::size_t sides, vorel::topology::FaceKey& face) {
    std::vector<vorel::geometry::Point3> corners;
    corners.reserve(sides);
    for (std::size_t k = 0; k < sides; ++k) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    vorel::model::Model model;
    const auto built = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
        const auto profile = vorel::builders::faces::add_polygon_edit(edit, corners);
        return vorel::builders::faces::add_face_edit(edit, *profile);
    });
    face = *built;
    return model;
}

}  // namespace vorel::bench
