#pragma once

#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "builders/removal/cell_removal_error.h"
#include "builders/removal/merge_plan.h"
#include "builders/removal/profile_lookup.h"
#include "builders/removal/removal_pairs.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::builders::removal {

// The validated plan of one vertex or edge removal, made without touching
// the model.
struct Preflight {
    // The cell's darts breadth-first from the given dart, then the darts of
    // absorbed cut edges in the order they were found.
    std::vector<Dart> darts;
    // The new links, smaller dart first.
    std::vector<DartPair> pairs;
    // The vertices where a dangling cut was re-attached, ascending, once each.
    std::vector<topology::VertexKey> rejoined_vertices;
    MergePlan plan;
    // The same darts as `darts`, for membership.
    DartSet removed;
    // Each removed dart's removal partner, or none.
    std::unordered_map<Dart, std::optional<Dart>> partners;

    // Checks that the dim-cell (Zero or One) at `dart` can go and plans its
    // removal; the first refusal is returned.
    [[nodiscard]] static std::expected<Preflight, CellRemovalError> resolve(const model::Model& model, Dart dart,
                                                                            Dim dim);
    // The same, reading profiles through `profiles`, a lookup over the model
    // as it stands that the caller shares between plans.
    [[nodiscard]] static std::expected<Preflight, CellRemovalError> resolve(const model::Model& model, Dart dart,
                                                                            Dim dim, ProfileLookup& profiles);
};

// Whether the loop of `face` that `darts` run along is its outer loop: none
// when no dart of `darts` on that face has a profile or the face is not live.
// A live face without outer loop is an internal failure.
[[nodiscard]] std::optional<bool> incident_loop_is_outer(const model::Model& model, std::span<const Dart> darts,
                                                         topology::FaceKey face);
[[nodiscard]] std::optional<bool> incident_loop_is_outer(const model::Model& model, ProfileLookup& profiles,
                                                         std::span<const Dart> darts, topology::FaceKey face);

}  // namespace vorel::builders::removal
