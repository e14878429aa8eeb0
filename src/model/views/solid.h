#pragma once

#include <optional>
#include <vector>

#include "model/views/sheet.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
class Face;
class Vertex;

// A registered solid: one outer shell and optional inner shells (voids),
// each a sheet. The dart is the one a copy of the solid starts from. A
// copyable value that borrows the model: meaningful only while the model
// stays unchanged. A key that is not live, or a shell dart that carries no
// sheet, is an internal failure.
class Solid {
public:
    Solid(const Model& model, topology::SolidKey key, topology::Dart dart) : model_(&model), key_(key), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::SolidKey key() const { return key_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }

    // The outer shell, then the inner shells in stored order, each read
    // through the dart the solid record stores for it.
    [[nodiscard]] std::vector<Sheet> shells() const;
    // The inner shells in stored order; none when the record holds no list,
    // empty when it holds an empty one.
    [[nodiscard]] std::optional<std::vector<Sheet>> inner_shells() const;

    // The faces, edges and vertices of the shells, shell by shell, each cell
    // once at its first occurrence.
    [[nodiscard]] std::vector<Face> faces() const;
    [[nodiscard]] std::vector<Edge> edges() const;
    [[nodiscard]] std::vector<Vertex> vertices() const;

    friend bool operator==(const Solid&, const Solid&) = default;

private:
    const Model* model_;
    topology::SolidKey key_;
    topology::Dart dart_;
};

}  // namespace vorel::model::views
