#include "healing/passes/passes.h"

#include <algorithm>
#include <array>

#include "model/profile_iterator.h"
#include "model/views/edge.h"
#include "model/views/solid.h"

namespace vorel::healing::passes {

namespace {

using topology::Dart;
using topology::Dim;

constexpr std::array<std::size_t, 3> edge_involutions{0, 2, 3};

std::optional<topology::FaceKey> registered_face(const model::Model& model, Dart dart) {
    return model.get_key<model::Cell2>(model.topology().cell_representative(dart, Dim::Two));
}

}  // namespace

std::expected<std::vector<topology::EdgeKey>, HealingError> scoped_edges(const model::Model& model,
                                                                         const HealingOptions& options) {
    if (const auto* cells = options.scope.get_if<HealingScope::Cells>()) return cells->edges;
    std::vector<topology::EdgeKey> edges;
    if (const auto* scope = options.scope.get_if<HealingScope::Solid>()) {
        const auto* solid = model.solids().get(scope->solid);
        if (solid == nullptr) return std::unexpected(HealingError::UnregisteredScopeSolid{scope->solid});
        for (const auto& edge : model::views::Solid(model, scope->solid, solid->outer_shell).edges()) {
            edges.push_back(edge.core().key());
        }
        return edges;
    }
    for (const auto& [key, edge] : model.edges()) edges.push_back(key);
    return edges;
}

std::vector<topology::FaceKey> incident_faces(const model::Model& model, Dart dart) {
    std::vector<topology::FaceKey> faces;
    for (Dart d : model.topology().orbit(dart, edge_involutions)) {
        const auto face = registered_face(model, d);
        if (!face) continue;
        const auto survivor = model.staged_face_survivor(*face);
        if (std::ranges::find(faces, survivor) == faces.end()) faces.push_back(survivor);
    }
    return faces;
}

std::optional<Dart> edge_dart_in_face(const model::Model& model, Dart dart, topology::FaceKey face) {
    for (Dart d : model.topology().orbit(dart, edge_involutions)) {
        if (registered_face(model, d) == face) return d;
    }
    return std::nullopt;
}

std::vector<EdgeUse> face_edge_uses(const model::Model& model, topology::FaceKey face) {
    std::vector<EdgeUse> uses;
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return uses;
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr) return uses;
    for (const auto& loop : *loops) {
        model::ProfileIterator walk(model, loop.seed());
        for (auto next = walk.next(); next; next = walk.nth(1)) {
            const Dart representative = model.topology().cell_representative(*next, Dim::One);
            uses.push_back({*next, model.get_key<model::Cell1>(representative)});
        }
    }
    return uses;
}

}  // namespace vorel::healing::passes
