#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <utility>

#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_json.h"
#include "model/views/face.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/face_attr.h"

// Helpers for the revolve tests: the transaction that the Python functions
// run around a builder, and the checks that every built face must pass.
namespace vorel::builders::revolve::fixtures {

inline geometry::Axis z_axis() { return {{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}; }

// The model's JSON text, which a rolled-back call must leave as it was.
inline std::string serialized(const model::Model& model) {
    auto text = model::serialize_model(model);
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string{};
}

// Runs `step` on an edit of `model` in a transaction of its own: committed
// when it succeeds (a refused commit becomes TopologyFailed), rolled back
// when it fails.
template <class Step>
auto run_committed(model::Model& model, Step&& step) {
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    auto result = step(edit);
    using Result = decltype(result);
    if (!result) {
        model.rollback_transaction();
        return result;
    }
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return Result(std::unexpected(RevolveError(std::move(committed.error()))));
    }
    return result;
}

// Every pcurve of `face`, evaluated on its support at both ends, meets the
// points at its dart and at the dart's alpha_0 image within 1e-9 mm.
inline void expect_pcurves_meet_their_points(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    ASSERT_NE(attr, nullptr);
    for (const auto& [dart, pcurve] : attr->pcurves) {
        SCOPED_TRACE(dart.debug());
        const auto start = model.point_at_dart(dart);
        const auto end = model.point_at_dart(model.topology().alpha(topology::Dim::Zero, dart));
        ASSERT_TRUE(start.has_value() && end.has_value());
        const auto p0 = pcurve.point_at(0.0);
        const auto p1 = pcurve.point_at(1.0);
        EXPECT_LE(geometry::distance(attr->surface.point_at(p0.x, p0.y), *start), 1e-9);
        EXPECT_LE(geometry::distance(attr->surface.point_at(p1.x, p1.y), *end), 1e-9);
    }
}

// The kinds of a face's loops, in the face record's order: 0 Outer, 1
// Inner, 2 Wrapping, 3 Capping.
inline std::vector<std::size_t> loop_kinds(const model::Model& model, topology::FaceKey face) {
    std::vector<std::size_t> kinds;
    const auto* loops = model.faces().get(face)->boundary.loop_list();
    if (loops == nullptr) return kinds;
    for (const auto& loop : *loops) kinds.push_back(loop.value.index());
    return kinds;
}

}  // namespace vorel::builders::revolve::fixtures
