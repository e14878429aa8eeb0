#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "topology/dart.h"
#include "topology/dart_set.h"

namespace vorel::model {

class Model;

// The step of a wire walk at the vertex of `dart` on the model's map: along
// alpha_1, over the edges that the model's embedding records as cuts or
// seams of a face or solid (crossed along alpha_2). None where the walk
// finds no dart or comes back to one it passed.
[[nodiscard]] std::optional<topology::Dart> turn_where(const Model& model, topology::Dart dart);

// The walk along a wire from a start dart: the start, then alternately the
// other end of the last edge (alpha_0; the walk ends at a dart free along
// it) and the next edge at the last vertex (a turn along alpha_1 over the
// cut edges faces and solids own; the walk ends where none is found). It
// ends before any dart it has already yielded. The model must outlive the
// walk and stay unchanged.
class ProfileIterator {
public:
    ProfileIterator(const Model& model, topology::Dart start);

    // The next dart of the walk, or none when it has ended.
    [[nodiscard]] std::optional<topology::Dart> next();
    // Passes over the next n darts and gives the one after them, or none
    // when the walk ends first.
    [[nodiscard]] std::optional<topology::Dart> nth(std::size_t n);
    // The remaining darts of the walk, in walk order.
    [[nodiscard]] std::vector<topology::Dart> collect();

    // The darts of the wire component that holds `dart`, each once: the walk
    // from the dart (the part ahead of it), then the darts of the walk from
    // its alpha_0 image not yet listed (the part behind it). Never empty for a
    // dart of the map, and its smallest dart names the component. A dart
    // outside the map is an internal failure.
    [[nodiscard]] static std::vector<topology::Dart> component(const Model& model, topology::Dart dart);

private:
    const Model* model_;
    std::optional<topology::Dart> pending_;
    std::optional<topology::Dart> last_;
    bool along_edge_ = true;
    topology::DartSet yielded_;
};

}  // namespace vorel::model
