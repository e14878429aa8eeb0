#include "model/views/sheet.h"

#include <unordered_set>
#include <vector>

#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/closeable.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {

static_assert(Closeable<Sheet>);

using topology::Dart;
using topology::Dim;

std::vector<Face> Sheet::faces() const {
    const auto& map = model_->topology();
    std::vector<Face> faces;
    std::unordered_set<topology::FaceKey> listed;
    const auto orientations = model_->cell_orientations_from_seed(dart_, Dim::Three);
    // Every dart of a 2-cell names the same face: look each 2-cell up once,
    // at its first dart met, known by the cell's representative.
    std::vector<bool> met(map.dart_count(), false);
    for (Dart dart : model_->sheet_component_darts(dart_)) {
        const Dart cell = model_->cell_representative(dart, Dim::Two);
        if (met[cell.value]) continue;
        met[cell.value] = true;
        const auto key = model_->get_key<Cell2>(cell);
        if (!key || listed.contains(*key)) continue;
        listed.insert(*key);
        // A dart of opposite colour to the view's dart within its volume
        // runs against the sheet's orientation; its alpha_0 partner runs
        // with it. Darts across a cut lie outside the volume and stay.
        const std::optional<bool> opposite = orientations[dart.value];
        const Dart oriented = opposite.value_or(false) ? map.alpha(Dim::Zero, dart) : dart;
        const auto face = Face::from_dart(*model_, oriented);
        VOREL_CHECK(face.has_value(), "registered face key must produce a face view");
        faces.push_back(*face);
    }
    return faces;
}

std::vector<Edge> Sheet::edges() const {
    std::vector<Edge> edges;
    std::unordered_set<topology::EdgeKey> listed;
    for (const auto& face : faces()) {
        for (auto& edge : face.edges()) {
            if (listed.insert(edge.core().key()).second) edges.push_back(std::move(edge));
        }
    }
    return edges;
}

std::vector<Vertex> Sheet::vertices() const {
    std::vector<Vertex> vertices;
    std::unordered_set<topology::VertexKey> listed;
    for (const auto& face : faces()) {
        for (const auto& vertex : face.vertices()) {
            if (listed.insert(vertex.key()).second) vertices.push_back(vertex);
        }
    }
    return vertices;
}

bool Sheet::is_closed() const {
    const auto& map = model_->topology();
    for (Dart dart : model_->sheet_component_darts(dart_)) {
        for (Dim dim : {Dim::Zero, Dim::One, Dim::Two}) {
            if (map.alpha(dim, dart) == dart) return false;
        }
    }
    return true;
}

}  // namespace vorel::model::views
