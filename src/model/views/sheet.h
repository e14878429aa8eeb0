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
class Vertex;

// A registered sheet met through one of its darts, which fixes the
// orientation in which its faces are read. A copyable value that borrows
// the model: meaningful only while the model stays unchanged.
class Sheet {
public:
    Sheet(const Model& model, topology::SheetKey key, topology::Dart dart) : model_(&model), key_(key), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::SheetKey key() const { return key_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }

    // The faces of the sheet's shell, each once, in the order the shell's
    // darts come, each oriented alike with the view's dart.
    [[nodiscard]] std::vector<Face> faces() const;
    // The edges of `faces` in face order, each once, read in the
    // orientation of the first face that meets it.
    [[nodiscard]] std::vector<Edge> edges() const;
    // The vertices of `faces` in face order, each once, read at their first
    // occurrence.
    [[nodiscard]] std::vector<Vertex> vertices() const;
    // Whether no dart of the shell is free along alpha_0, alpha_1 or
    // alpha_2: a closed shell, which can bound a solid.
    [[nodiscard]] bool is_closed() const;

    // Views are equal when they read the same model (by identity) through
    // the same key and dart.
    friend bool operator==(const Sheet&, const Sheet&) = default;

private:
    const Model* model_;
    topology::SheetKey key_;
    topology::Dart dart_;
};

}  // namespace vorel::model::views
