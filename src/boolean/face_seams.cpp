/*
 * Joins the kept fragments of a fused Boolean along their section edges, in two steps on one edit.
 * The sewing step turns paired edges into single ones and records which key absorbed which. The
 * healing step runs after it: it starts from the same section keys, follows those records to the
 * surviving edges, and hands only those edges and their vertices to the removal of redundant
 * cells. It therefore needs the merges that sewing the same sections returned.
 */
#include "boolean/face_seams.h"

#include <unordered_set>

#include "boolean/sew.h"
#include "healing/options.h"
#include "healing/remove_redundant_cells.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"

namespace vorel::builders::boolean::face_boolean {

namespace {

using topology::EdgeKey;

// The healing scope: the live seam edges, each once, and their vertices.
healing::HealingScope::Cells seam_cells(const model::Model& model, std::span<const BooleanSection> sections,
                                        const SeamMerges& merges) {
    healing::HealingScope::Cells cells;
    std::unordered_set<EdgeKey> taken;
    for (const EdgeKey listed : section_edges(sections)) {
        // Duplicates must be caught after resolving: if e2 was sewn into e1, both are still
        // listed, both resolve to e1, and only the first is taken. An edge no longer in the model
        // is skipped, which lets the next loop dereference its lookup unchecked.
        const EdgeKey edge = assemble::resolve(listed, merges.edges);
        if (model.edges().get(edge) != nullptr && taken.insert(edge).second) cells.edges.push_back(edge);
    }
    for (const EdgeKey edge : cells.edges) {
        const model::views::EdgeCore core(model, edge, model.edges().get(edge)->dart);
        // A vertex shared by two seam edges is listed once for each of them.
        for (const auto& vertex : core.classify().core().vertices()) cells.vertices.push_back(vertex.key());
    }
    return cells;
}

}  // namespace

std::vector<EdgeKey> section_edges(std::span<const BooleanSection> sections) {
    std::vector<EdgeKey> edges;
    std::unordered_set<EdgeKey> seen;
    for (const BooleanSection& section : sections) {
        for (const auto& side : section.edges) {
            for (const EdgeKey edge : side) {
                // The set only filters repeats; the vector keeps the order of first appearance, so
                // the result does not depend on hashing.
                if (seen.insert(edge).second) edges.push_back(edge);
            }
        }
    }
    return edges;
}

std::expected<SeamMerges, BooleanError> sew_union(model::edit::ModelEdit& edit,
                                                  std::span<const BooleanSection> sections,
                                                  std::span<const topology::FaceKey> kept,
                                                  std::span<const topology::FaceKey> dropped,
                                                  const BooleanTolerances& tolerances) {
    const std::unordered_set<topology::FaceKey> kept_set(kept.begin(), kept.end());
    const double tolerance = tolerances.linear_tolerance;
    // Where a tool's boundary runs along the target's, the kept side of the
    // seam is the union's own boundary and needs no partner.
    const auto plan = assemble::section_pairs(sections, edit.model(), kept_set, tolerance,
                                              assemble::UnpairedEdges::Kept);
    if (!plan) return std::unexpected(plan.error());
    if (auto removed = edit.remove_faces(dropped); !removed) {
        return std::unexpected(
            BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(removed.error()))});
    }
    SeamMerges merges;
    for (const auto& pair : *plan) {
        // The pairs were planned before any sewing, so the merges gathered so far go into each
        // call and a later pair can be traced past earlier ones.
        auto sewn = assemble::sew_pair(edit, pair.span, pair.first, pair.second, merges.edges, tolerance,
                                       merges.vertices);
        // A failure here returns with the dropped faces already removed and earlier pairs sewn;
        // nothing is undone in this function.
        if (!sewn) return std::unexpected(std::move(sewn.error()));
    }
    return merges;
}

std::expected<std::vector<std::pair<topology::FaceKey, topology::FaceKey>>, BooleanError> fuse_seams(
    model::edit::ModelEdit& edit, std::span<const BooleanSection> sections, const SeamMerges& merges,
    const BooleanTolerances& tolerances) {
    healing::HealingOptions options;
    options.scope = seam_cells(edit.model(), sections, merges);
    options.linear_tolerance = tolerances.linear_tolerance;
    options.angular_tolerance = tolerances.angular_tolerance;
    options.max_iterations = 16;
    auto report = healing::remove_redundant_cells_edit(edit, options);
    if (!report) {
        return std::unexpected(
            BooleanError::HealingFailed{Owned<healing::HealingError>::make(std::move(report.error()))});
    }
    return std::move(report->merged_faces);
}

}  // namespace vorel::builders::boolean::face_boolean
