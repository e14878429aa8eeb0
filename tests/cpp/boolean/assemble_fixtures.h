#pragma once

#include <algorithm>
#include <expected>
#include <ostream>
#include <span>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/boolean_fixtures.h"
#include "boolean/classify.h"
#include "boolean/errors.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "boolean/result.h"
#include "boolean/solid_boolean.h"
#include "boolean/tolerance.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"
#include "topology/cell_key.h"
#include "topology/validation.h"

// Operands that meet only along whole faces or edges, already cut along
// every section: their arrangement is found by matching coincident edges.
namespace vorel::builders::boolean::fixtures {

inline modeling::SolidShape block(geometry::Point3 origin, double x, double y, double z) {
    return *modeling::block_at_with(frame_at(origin), x, y, z);
}

inline modeling::SolidShape cylinder(geometry::Point3 origin, double radius, double height) {
    return *modeling::cylinder_at_with(frame_at(origin), radius, height);
}

// Solids copied into one model, in the order given.
struct Scene {
    model::Model model;
    std::vector<topology::SolidKey> solids;

    explicit Scene(const std::vector<modeling::SolidShape>& shapes) {
        for (const auto& shape : shapes) solids.push_back(copy_solid_into(model, shape));
    }
};

inline model::views::Solid solid_view(const model::Model& model, topology::SolidKey solid) {
    return {model, solid, model.solids().get(solid)->outer_shell};
}

struct CellCount {
    std::size_t faces = 0;
    std::size_t edges = 0;
    std::size_t vertices = 0;
    std::size_t inner_shells = 0;

    friend bool operator==(const CellCount&, const CellCount&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CellCount& count) {
        return out << count.faces << " faces, " << count.edges << " edges, " << count.vertices << " vertices, "
                   << count.inner_shells << " inner shells";
    }
};

// The cells of `solid`, after checking the map.
inline CellCount cells_of(const model::Model& model, topology::SolidKey solid) {
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    const auto view = solid_view(model, solid);
    const auto inner = view.inner_shells();
    return {view.faces().size(), view.edges().size(), view.vertices().size(), inner ? inner->size() : 0};
}

// The edge of `solid` whose curve passes through `point`.
inline topology::EdgeKey edge_through(const model::Model& model, topology::SolidKey solid,
                                      const geometry::Point3& point) {
    for (const auto& edge : solid_view(model, solid).edges()) {
        if (edge.core().trimmed_curve().contains(point, 1e-9)) return edge.core().key();
    }
    ADD_FAILURE() << "no edge through the point";
    return topology::EdgeKey::null();
}

// The face of `solid` whose surface holds `point` within its trim box.
inline topology::FaceKey face_through(const model::Model& model, topology::SolidKey solid,
                                      const geometry::Point3& point) {
    for (const auto& face : solid_view(model, solid).faces()) {
        const auto& surface = model.faces().get(face.key())->surface;
        const auto uv = surface.param_at(point);
        if (uv && distance(surface.point_at(uv->x, uv->y), point) <= 1e-9) return face.key();
    }
    ADD_FAILURE() << "no face through the point";
    return topology::FaceKey::null();
}

// Whether two live edges lie on each other: their ends meet either way
// round (any two closed edges do) and the first's midpoint is on the second.
inline bool edges_coincide(const model::Model& model, topology::EdgeKey a, topology::EdgeKey b, double tolerance) {
    const auto curve = [&](topology::EdgeKey edge) {
        return model::views::EdgeCore(model, edge, model.edges().get(edge)->dart).trimmed_curve();
    };
    const auto ca = curve(a);
    const auto cb = curve(b);
    const auto at = [](const geometry::dim3::TrimmedCurve& c, double f) {
        return c.curve.point_at(c.interval.start.value + f * (c.interval.end.value - c.interval.start.value));
    };
    const auto meet = [&](const geometry::Point3& p, const geometry::Point3& q) { return distance(p, q) <= tolerance; };
    const bool closed_a = meet(at(ca, 0.0), at(ca, 1.0));
    const bool closed_b = meet(at(cb, 0.0), at(cb, 1.0));
    if (closed_a != closed_b) return false;
    const bool ends = closed_a || (meet(at(ca, 0.0), at(cb, 0.0)) && meet(at(ca, 1.0), at(cb, 1.0))) ||
                      (meet(at(ca, 0.0), at(cb, 1.0)) && meet(at(ca, 1.0), at(cb, 0.0)));
    return ends && cb.contains(at(ca, 0.5), tolerance);
}

// The arrangement of operands that need no cut: identity lineages, and per
// pair i < j one section for every edge of i that lies on an edge of j,
// numbered from 0 within the pair.
inline std::expected<Arrangement, BooleanError> arrange_precut(model::edit::ModelEdit& edit,
                                                               std::span<const Operand<BooleanOperand>> operands,
                                                               const BooleanOptions&,
                                                               const BooleanTolerances& tolerances) {
    const model::Model& model = edit.model();
    Arrangement arrangement{{}, {}, BooleanDiagnostics::fresh(tolerances)};
    std::vector<OperandCells> cells;
    for (const auto& operand : operands) {
        auto found = operand_cells(model, operand.key);
        if (!found) return std::unexpected(found.error());
        arrangement.lineages.push_back(lineage_for(*found, {}, {}));
        cells.push_back(std::move(*found));
    }
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (std::size_t j = i + 1; j < operands.size(); ++j) {
            std::size_t span = 0;
            for (const auto a : cells[i].edges) {
                for (const auto b : cells[j].edges) {
                    if (!edges_coincide(model, a, b, tolerances.linear_tolerance)) continue;
                    arrangement.sections.push_back(
                        {{operands[i].input, operands[j].input}, {{{a}, {b}}}, IntersectionSpanId{span++}});
                }
            }
        }
    }
    return arrangement;
}

// The precut arrangement with the real classification and the given
// assembly.
inline SolidBooleanStages precut_stages(SolidBooleanStages::Assemble assemble) {
    return {[](model::edit::ModelEdit& edit, std::span<const Operand<BooleanOperand>> operands,
               const std::vector<OperandCells>&, const BooleanOptions& options,
               const BooleanTolerances& tolerances) { return arrange_precut(edit, operands, options, tolerances); },
            classify::run, std::move(assemble)};
}

}  // namespace vorel::builders::boolean::fixtures
