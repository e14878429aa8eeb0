#include <cmath>
#include <utility>

#include "boolean/assemble.h"
#include "geometry/tolerance.h"
#include "healing/errors.h"
#include "healing/options.h"
#include "healing/remove_redundant_cells.h"
#include "measure/shell_orientation.h"
#include "model/solid_validation.h"
#include "model/views/edge.h"
#include "model/views/loop.h"
#include "model/views/solid.h"
#include "support/check.h"
#include "topology/validation.h"

namespace vorel::builders::boolean::assemble {

namespace {

using topology::EdgeKey;
using topology::FaceKey;

template <class Key>
MergeMap<Key> merges_of(const std::vector<std::pair<Key, Key>>& merged) {
    MergeMap<Key> merges;
    for (const auto& [survivor, removed] : merged) merges[removed] = survivor;
    return merges;
}

// Every edge closed at its one vertex runs a stretch of its curve: a curve
// without period closed elsewhere has its start and end both at the
// vertex, and the edge would have no length, which the solid's measures
// pass over but which leaves its faces' meshes and exchange text open.
std::expected<void, model::SolidValidationError> validate_edge_stretches(const model::Model& model,
                                                                         topology::SolidKey solid) {
    const auto* record = model.solids().get(solid);
    VOREL_CHECK(record != nullptr, "a validated solid should be registered");
    for (const auto& edge : model::views::Solid(model, solid, record->outer_shell).edges()) {
        if (!edge.is<model::views::Edge::ClosedAtVertex>()) continue;
        const auto stretch = edge.core().parameter_interval();
        if (std::fabs(stretch.end.value - stretch.start.value) > geometry::tolerance::parameter) continue;
        return std::unexpected(model::SolidValidationError{model::SolidValidationError::Kind::EdgeWithoutStretch,
                                                           {},
                                                           solid,
                                                           edge.core().dart(),
                                                           {}});
    }
    return {};
}

// Every face with loops of every shell, read through the dart the solid
// holds the shell by, as meshing and exchange read it, runs in its stored
// sense. The orientation check measures the faces in their stored sense
// (a face without loops has no other sense than the one it is read in), so
// it would pass a shell whose faces all point outwards while the solid
// holds it from inside, turned inside out for every reader of the shell.
std::expected<void, model::SolidValidationError> validate_shells_held_as_stored(const model::Model& model,
                                                                                topology::SolidKey solid) {
    const auto* record = model.solids().get(solid);
    VOREL_CHECK(record != nullptr, "a validated solid should be registered");
    for (const auto& shell : model::views::Solid(model, solid, record->outer_shell).shells()) {
        for (const auto& face : shell.faces()) {
            if (!face.is_reversed() || face.loops().empty()) continue;
            return std::unexpected(
                model::SolidValidationError{model::SolidValidationError::Kind::InconsistentOrientation,
                                            {},
                                            solid,
                                            shell.dart(),
                                            face.key()});
        }
    }
    return {};
}

}  // namespace

std::expected<void, model::SolidValidationError> validate_manifold(const model::Model& model,
                                                                   topology::SolidKey solid) {
    const auto* record = model.solids().get(solid);
    if (record == nullptr) {
        return std::unexpected(
            model::SolidValidationError{model::SolidValidationError::Kind::UnregisteredSolid, {}, solid, {}, {}});
    }
    if (auto outer = model::validate_solid_shell(model, solid, record->outer_shell); !outer) return outer;
    if (record->inner_shells) {
        for (const topology::Dart inner : *record->inner_shells) {
            if (auto checked = model::validate_solid_shell(model, solid, inner); !checked) return checked;
        }
    }
    return {};
}

std::expected<void, BooleanError> validate_result(const model::Model& model, topology::SolidKey solid,
                                                  std::span<const measure::MeasuredShell> measured) {
    if (auto map = topology::validate_gmap(model.topology()); !map) {
        return std::unexpected(BooleanError::ValidationFailed{std::move(map.error())});
    }
    auto valid = validate_manifold(model, solid);
    if (valid) valid = validate_edge_stretches(model, solid);
    if (valid) valid = measure::validate_manifold_solid_orientation(model, solid, measured);
    if (valid) valid = validate_shells_held_as_stored(model, solid);
    if (!valid) return std::unexpected(BooleanError::ValidationFailed{std::move(valid.error())});
    return {};
}

std::expected<void, BooleanError> heal_result(model::edit::ModelEdit& edit, topology::SolidKey solid,
                                              Arrangement& arrangement, double linear_tolerance,
                                              double angular_tolerance) {
    healing::HealingOptions options;
    options.scope = healing::HealingScope::Solid{solid};
    options.linear_tolerance = linear_tolerance;
    options.angular_tolerance = angular_tolerance;
    // The lineage reads what healing removed and merged, never what it kept.
    auto report = healing::remove_redundant_cells_edit(edit, options, healing::SkipListing::Omitted);
    if (!report) {
        return std::unexpected(
            BooleanError::HealingFailed{Owned<healing::HealingError>::make(std::move(report.error()))});
    }
    if (report->changes() == 0) return {};

    const model::Model& model = edit.model();
    const auto faces = merges_of(report->merged_faces);
    const auto edges = merges_of(report->merged_edges);
    for (BooleanLineage& lineage : arrangement.lineages) {
        for (auto& [source, list] : lineage.faces) remap_live_keys(list, faces, model);
        for (auto& [source, list] : lineage.edges) remap_live_keys(list, edges, model);
        for (auto& [source, list] : lineage.vertices) keep_registered(list, model);
    }
    for (BooleanSection& section : arrangement.sections) {
        for (auto& side : section.edges) remap_live_keys(side, edges, model);
    }
    return validate_result(model, solid);
}

}  // namespace vorel::builders::boolean::assemble
