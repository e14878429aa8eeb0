#pragma once

#include <expected>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/assemble.h"
#include "boolean/errors.h"
#include "boolean/result.h"
#include "boolean/tolerance.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// The seams of a fused face Boolean: where the kept fragments of different
// operands meet along the section edges.
namespace vorel::builders::boolean::face_boolean {

// What sewing merged: a merged-away key to the key that absorbed it.
struct SeamMerges {
    assemble::MergeMap<topology::EdgeKey> edges;
    assemble::MergeMap<topology::VertexKey> vertices;
};

// Every edge of `sections` once, in section order, first side before
// second side.
[[nodiscard]] std::vector<topology::EdgeKey> section_edges(std::span<const BooleanSection> sections);

// Pairs the section edges of `sections` that border exactly one face of
// `kept` (while the dropped fragments still stand), removes `dropped`, and
// sews every pair into one edge, recording the merges. Errors:
// UnbalancedSpanEdges; TransactionFailed when removing faces fails; those
// of sewing a pair.
[[nodiscard]] std::expected<SeamMerges, BooleanError> sew_union(model::edit::ModelEdit& edit,
                                                                std::span<const BooleanSection> sections,
                                                                std::span<const topology::FaceKey> kept,
                                                                std::span<const topology::FaceKey> dropped,
                                                                const BooleanTolerances& tolerances);

// Heals the section edges (through the merges of `merges`) that are still
// registered, with their vertices, at the Boolean's linear and angular
// budgets; returns the (surviving, absorbed) face pairs of every face that
// healing joined into another, in the report's order. Errors:
// HealingFailed.
[[nodiscard]] std::expected<std::vector<std::pair<topology::FaceKey, topology::FaceKey>>, BooleanError> fuse_seams(
    model::edit::ModelEdit& edit, std::span<const BooleanSection> sections, const SeamMerges& merges,
    const BooleanTolerances& tolerances);

}  // namespace vorel::builders::boolean::face_boolean
