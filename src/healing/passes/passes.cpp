/*
 * Finds the cells a healing pass visits and the faces and darts around one edge or along one face,
 * reading the model without changing it. A pass first takes its edges and vertices from the scope,
 * then asks about each edge. Those questions start from one orbit walk that pairs each dart with
 * its registered face; the overloads taking a dart make that walk themselves, while those taking a
 * span reuse one already made. The results are copies of keys and darts, so they have to be read
 * again after an edit.
 */
#include "healing/passes/passes.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "model/profile_iterator.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::healing::passes {

namespace {

using topology::Dart;
using topology::Dim;

// Involution 1 is left out because it crosses to the neighbouring edge at the same vertex; the
// other three stay on one edge.
constexpr std::array<std::size_t, 3> edge_involutions{0, 2, 3};

std::optional<topology::FaceKey> registered_face(const model::Model& model, Dart dart) {
    // The key is looked up at the cell's representative, so each dart of a 2-cell gives the same
    // face.
    return model.get_key<model::Cell2>(model.cell_representative(dart, Dim::Two));
}

}  // namespace

std::expected<ScopedCells, HealingError> scoped_cells(const model::Model& model, const HealingOptions& options) {
    if (const auto* cells = options.scope.get_if<HealingScope::Cells>()) {
        // The lists are taken as given, neither looked up nor cleared of duplicates, so callers
        // must expect stale keys.
        return ScopedCells{cells->edges, cells->vertices};
    }
    ScopedCells scoped;
    if (const auto* scope = options.scope.get_if<HealingScope::Solid>()) {
        const auto* solid = model.solids().get(scope->solid);
        if (solid == nullptr) return std::unexpected(HealingError::UnregisteredScopeSolid{scope->solid});
        // Each face's loops are read once for both kinds, in the view the
        // shell gives the face, so that its cells come in the same order
        // as the solid's edge and vertex lists.
        std::unordered_set<topology::EdgeKey> edges;
        std::unordered_set<topology::VertexKey> vertices;
        for (const auto& shell : model::views::Solid(model, scope->solid, solid->outer_shell).shells()) {
            for (const auto& face : shell.faces()) {
                for (const auto& loop : face.loops()) {
                    for (const Dart dart : loop.darts()) {
                        const auto edge = model::views::edge_at(model, dart);
                        VOREL_CHECK(edge.has_value(), "a face's boundary dart names the edge it runs along");
                        // The set only tells whether a key is new; the vector keeps the order of
                        // first meeting.
                        if (edges.insert(*edge).second) scoped.edges.push_back(*edge);
                        const auto vertex = model::views::vertex_at(model, dart);
                        if (vertex && vertices.insert(*vertex).second) scoped.vertices.push_back(*vertex);
                    }
                }
            }
        }
        return scoped;
    }
    for (const auto& [key, edge] : model.edges()) scoped.edges.push_back(key);
    for (const auto& [key, vertex] : model.vertices()) scoped.vertices.push_back(key);
    return scoped;
}

std::expected<std::vector<topology::EdgeKey>, HealingError> scoped_edges(const model::Model& model,
                                                                         const HealingOptions& options) {
    auto cells = scoped_cells(model, options);
    if (!cells) return std::unexpected(cells.error());
    return std::move(cells->edges);
}

std::vector<EdgeDartFace> edge_dart_faces(const model::Model& model, Dart dart) {
    std::vector<EdgeDartFace> orbit;
    for (Dart d : model.topology().orbit(dart, edge_involutions)) orbit.push_back({d, registered_face(model, d)});
    return orbit;
}

std::vector<topology::FaceKey> incident_faces(const model::Model& model, std::span<const EdgeDartFace> orbit) {
    std::vector<topology::FaceKey> faces;
    for (const auto& [d, face] : orbit) {
        if (!face) continue;
        // Mapping comes before the duplicate test: with A, A, B, B around the edge and B absorbed
        // into A, the result is A alone.
        const auto survivor = model.staged_face_survivor(*face);
        if (std::ranges::find(faces, survivor) == faces.end()) faces.push_back(survivor);
    }
    return faces;
}

std::vector<topology::FaceKey> incident_faces(const model::Model& model, Dart dart) {
    return incident_faces(model, edge_dart_faces(model, dart));
}

std::optional<Dart> edge_dart_in_face(std::span<const EdgeDartFace> orbit, topology::FaceKey face) {
    for (const auto& [d, registered] : orbit) {
        // Keys are compared as registered, so a survivor from incident_faces may find no dart here
        // while the edge still belongs to the face it absorbed.
        if (registered == face) return d;
    }
    return std::nullopt;
}

std::optional<Dart> edge_dart_in_face(const model::Model& model, Dart dart, topology::FaceKey face) {
    return edge_dart_in_face(edge_dart_faces(model, dart), face);
}

std::vector<EdgeUse> face_edge_uses(const model::Model& model, topology::FaceKey face) {
    std::vector<EdgeUse> uses;
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return uses;
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr) return uses;
    for (const auto& loop : *loops) {
        model::ProfileIterator walk(model, loop.seed());
        // The first step takes dart 0 and each nth(1) skips one, so a triangle's six darts give 0,
        // 2 and 4.
        for (auto next = walk.next(); next; next = walk.nth(1)) {
            const Dart representative = model.cell_representative(*next, Dim::One);
            // An edge the loop runs along twice, such as a seam, gives two uses with the same key.
            uses.push_back({*next, model.get_key<model::Cell1>(representative)});
        }
    }
    return uses;
}

}  // namespace vorel::healing::passes
