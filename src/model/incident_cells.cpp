/*
 * Answers which registered cells meet a vertex or an edge. The queries share one template: the
 * map's walk yields darts, and a lookup turns each of them into a key or none. They differ in the
 * containing dimension, the target dimension and the lookup, which goes through the cell's
 * representative for vertices, edges and faces, and through a table per dart for sheets.
 */
#include "model/incident_cells.h"

#include <unordered_set>

#include "model/model.h"

namespace vorel::model {
namespace {

using topology::Dart;
using topology::Dim;

// The key the index `find` gives each dart that `GMap::incident_cells`
// yields, in its order; with `once`, a key met again is passed over.
template <class Key, class Find>
std::vector<IncidentCell<Key>> incident(const Model& model, Dart dart, Dim container, Dim target, Find find,
                                        bool once = false) {
    std::vector<IncidentCell<Key>> cells;
    std::unordered_set<Key> seen;
    for (Dart met : model.topology().incident_cells(dart, container, target)) {
        const std::optional<Key> key = find(met);
        if (!key) continue;
        // The insertion fails for a key already seen, so a key stays paired with the first dart
        // that met it.
        if (once && !seen.insert(*key).second) continue;
        cells.push_back({*key, met});
    }
    return cells;
}

// The representative serves the lookup alone; the result still carries the dart that was met.
template <class Cell>
auto key_at_representative(const Model& model, Dim dim) {
    return [&model, dim](Dart met) { return model.get_key<Cell>(model.cell_representative(met, dim)); };
}

// No representative is needed here: `sheet_key` reads its table at the dart itself.
auto sheet_at(const Model& model) {
    return [&model](Dart met) { return model.sheet_key(met); };
}

}  // namespace

std::vector<IncidentCell<topology::EdgeKey>> vertex_edges(const Model& model, Dart dart) {
    return incident<topology::EdgeKey>(model, dart, Dim::Zero, Dim::One, key_at_representative<Cell1>(model, Dim::One));
}

std::vector<IncidentCell<topology::FaceKey>> vertex_faces(const Model& model, Dart dart) {
    // The last argument drops repeated face keys; `edge_faces` leaves them in.
    return incident<topology::FaceKey>(model, dart, Dim::Zero, Dim::Two, key_at_representative<Cell2>(model, Dim::Two),
                                       true);
}

std::vector<IncidentCell<topology::SheetKey>> vertex_sheets(const Model& model, Dart dart) {
    return incident<topology::SheetKey>(model, dart, Dim::Zero, Dim::Three, sheet_at(model));
}

std::vector<IncidentCell<topology::VertexKey>> edge_vertices(const Model& model, Dart dart) {
    return incident<topology::VertexKey>(model, dart, Dim::One, Dim::Zero,
                                         key_at_representative<Cell0>(model, Dim::Zero));
}

std::vector<IncidentCell<topology::FaceKey>> edge_faces(const Model& model, Dart dart) {
    return incident<topology::FaceKey>(model, dart, Dim::One, Dim::Two, key_at_representative<Cell2>(model, Dim::Two));
}

std::vector<IncidentCell<topology::SheetKey>> edge_sheets(const Model& model, Dart dart) {
    return incident<topology::SheetKey>(model, dart, Dim::One, Dim::Three, sheet_at(model));
}

}  // namespace vorel::model
