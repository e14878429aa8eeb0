#pragma once

#include <algorithm>
#include <expected>
#include <span>
#include <vector>

#include "builders/boolean/arrangement.h"
#include "builders/boolean/classify.h"
#include "builders/boolean/errors.h"
#include "builders/boolean/operand.h"
#include "builders/boolean/options.h"
#include "builders/boolean/result.h"
#include "builders/boolean/solid_boolean.h"
#include "builders/boolean/tolerance.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/edge_core.h"
#include "topology/cell_key.h"

// Operands that meet only along whole faces or edges, already cut along
// every section: their arrangement is found by matching coincident edges.
namespace vorel::builders::boolean::fixtures {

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
    return {arrange_precut, classify::run, std::move(assemble)};
}

}  // namespace vorel::builders::boolean::fixtures
