#pragma once

#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

// A registered sheet met through one of its darts, which fixes the
// orientation in which its faces are read. A copyable value that borrows
// the model: meaningful only while the model stays unchanged.
class Sheet {
public:
    Sheet(const Model& model, topology::SheetKey key, topology::Dart dart) : model_(&model), key_(key), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::SheetKey key() const { return key_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }

    // Views are equal when they read the same model (by identity) through
    // the same key and dart.
    friend bool operator==(const Sheet&, const Sheet&) = default;

private:
    const Model* model_;
    topology::SheetKey key_;
    topology::Dart dart_;
};

}  // namespace vorel::model::views
