#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/diagnostics.h"
#include "boolean/face_boolean.h"
#include "boolean/lineage.h"
#include "geometry/point3.h"
#include "measure/integrate/face_integrals.h"
#include "measure/measured_properties.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "modeling/faces.h"
#include "topology/cell_key.h"

// Planar faces of a face Boolean brought into one model.
namespace vorel::builders::boolean::fixtures {

// The polygon face through `points`.
inline modeling::FaceShape polygon(std::vector<geometry::Point3> points) {
    auto shape = modeling::polygon_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The polygon through `corners` (all at one height z) on the plane of the
// world frame moved to that height, so that faces of one height share one
// plane as the fragments of a split face do.
inline modeling::FaceShape flat_polygon(const std::vector<geometry::Point3>& corners) {
    const double z = corners.front().z;
    const auto frame = geometry::dim3::Frame::from_xy({0.0, 0.0, z}, geometry::Vector3{1.0, 0.0, 0.0},
                                                      geometry::Vector3{0.0, 1.0, 0.0});
    auto shape = modeling::polygon_with_holes_with(frame, corners, {});
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The axis-aligned square with its lower corner at (x, y, z).
inline modeling::FaceShape square(double x, double y, double side, double z = 0.0) {
    return flat_polygon({{x, y, z}, {x + side, y, z}, {x + side, y + side, z}, {x, y + side, z}});
}

// Copies `shape` into `model` in its own committed transaction and returns
// the copy's key.
inline topology::FaceKey copy_face_into(model::Model& model, const modeling::FaceShape& shape) {
    std::vector<topology::FaceKey> before;
    for (const auto& [key, face] : model.faces()) before.push_back(key);
    const auto copied = model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(model::views::Face(shape.model, shape.key, false));
        });
    EXPECT_TRUE(copied.has_value());
    for (const auto& [key, face] : model.faces()) {
        if (std::ranges::find(before, key) == before.end()) return key;
    }
    ADD_FAILURE() << "the copy registered no face";
    return {};
}

// Area (mm^2) and centroid of `faces` of `model` taken together.
inline measure::MeasuredProperties area_of(const model::Model& model, const std::vector<topology::FaceKey>& faces) {
    std::vector<model::views::Face> views;
    for (const auto key : faces) views.emplace_back(model, key, false);
    auto measured = measure::integrate::sheet_faces_surface_properties(views);
    EXPECT_TRUE(measured.has_value());
    return measured.value_or(measure::MeasuredProperties{});
}

// An arrangement stage that splits nothing itself but reports the given
// face lineages (one per operand), as if the operands had been cut into
// those faces already.
inline face_boolean::Arrange fixed_arrangement(std::vector<BooleanLineage> lineages) {
    return [lineages = std::move(
                lineages)](model::edit::ModelEdit&, std::span<const Operand<BooleanOperand>>, const BooleanOptions&,
                           const BooleanTolerances& tolerances) -> std::expected<Arrangement, BooleanError> {
        return Arrangement{lineages, {}, BooleanDiagnostics::fresh(tolerances)};
    };
}

// A lineage whose one operand face became `fragments`.
inline BooleanLineage face_lineage(topology::FaceKey face, std::vector<topology::FaceKey> fragments) {
    BooleanLineage lineage;
    lineage.faces.emplace(face, std::move(fragments));
    return lineage;
}

}  // namespace vorel::builders::boolean::fixtures
