#pragma once

#include <vector>

#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
class Face;
class Sheet;

// A registered vertex read through one dart of its 0-cell, the dart at which
// its producer met it; the walks below start there, so the first edge, face
// or sheet listed is the one on that dart's side. A copyable value that
// borrows the model: meaningful only while the model stays unchanged.
class Vertex {
public:
    Vertex(const Model& model, topology::VertexKey key, topology::Dart dart) : model_(&model), key_(key), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::VertexKey key() const { return key_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }

    // One classified view per registered 1-cell at the vertex, each starting
    // here; an edge closed at this vertex is listed once.
    [[nodiscard]] std::vector<Edge> edges() const;
    // The faces at the vertex, each once, oriented by the dart at which the
    // walk met them.
    [[nodiscard]] std::vector<Face> faces() const;
    // The sheets at the vertex, one entry per 3-cell that carries one.
    [[nodiscard]] std::vector<Sheet> sheets() const;

    friend bool operator==(const Vertex&, const Vertex&) = default;

private:
    const Model* model_;
    topology::VertexKey key_;
    topology::Dart dart_;
};

}  // namespace vorel::model::views
