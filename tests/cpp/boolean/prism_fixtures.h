#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "boolean/operand.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/model.h"
#include "support/check.h"

// Prisms extruded from polygons, several in one model, for the tests and
// benchmarks of the contact stage of an operand pair. A failed construction
// is an internal failure.
namespace vorel::builders::boolean::fixtures {

// The prism over the polygon `corners` (counter-clockwise seen from +z)
// extruded by `height`, added to the edit's model.
inline topology::SolidKey add_prism(model::edit::ModelEdit& edit, const std::vector<geometry::Point3>& corners,
                                    const geometry::Vector3& height) {
    const auto profile = faces::add_polygon_edit(edit, corners);
    VOREL_CHECK(profile.has_value(), "the prism's polygon is built");
    const auto face = faces::add_face_edit(edit, *profile);
    VOREL_CHECK(face.has_value(), "the prism's face is built");
    const auto prism = solids::add_extruded_face_edit(edit, *face, height);
    VOREL_CHECK(prism.has_value(), "the prism is extruded");
    return prism->solid;
}

// The corners of the axis-aligned rectangle [x0, x1] x [y0, y1] at height z.
inline std::vector<geometry::Point3> rectangle(double x0, double y0, double x1, double y1, double z) {
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// The corners of the regular polygon of `sides` corners of radius `radius`
// about (cx, cy) at height z, the first on the +x side.
inline std::vector<geometry::Point3> regular_polygon(std::size_t sides, double radius, double cx, double cy, double z) {
    std::vector<geometry::Point3> corners;
    for (std::size_t k = 0; k < sides; ++k) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle), z});
    }
    return corners;
}

// The first of `faces` whose surface passes within 1e-12 of the three
// points; the null key when none does.
inline topology::FaceKey face_through(const model::Model& model, const std::vector<topology::FaceKey>& faces,
                                      const geometry::Point3& a, const geometry::Point3& b, const geometry::Point3& c) {
    for (const topology::FaceKey face : faces) {
        const auto& surface = model.faces().get(face)->surface;
        const auto on = [&](const geometry::Point3& p) {
            const auto at = surface.param_at(p);
            return at && geometry::distance(surface.point_at(at->x, at->y), p) < 1e-12;
        };
        if (on(a) && on(b) && on(c)) return face;
    }
    return topology::FaceKey::null();
}

// Two solids in one model and their cells.
struct PrismPair {
    model::Model model;
    std::array<topology::SolidKey, 2> solids;
    std::array<OperandCells, 2> cells;
};

// The prisms `first` and `second` (corners, height) in one fresh model.
inline PrismPair prism_pair(const std::vector<geometry::Point3>& first, const geometry::Vector3& first_height,
                            const std::vector<geometry::Point3>& second, const geometry::Vector3& second_height) {
    PrismPair pair;
    const auto built = pair.model.run_transaction([&](model::edit::ModelEdit& edit) {
        pair.solids = {add_prism(edit, first, first_height), add_prism(edit, second, second_height)};
        return std::expected<void, model::edit::ModelEditError>{};
    });
    VOREL_CHECK(built.has_value(), "the prisms are committed");
    for (std::size_t i = 0; i < 2; ++i) {
        auto cells = operand_cells(pair.model, BooleanOperand::of(pair.solids[i]));
        VOREL_CHECK(cells.has_value(), "a prism has cells");
        pair.cells[i] = std::move(*cells);
    }
    return pair;
}

}  // namespace vorel::builders::boolean::fixtures
