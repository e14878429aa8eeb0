#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/views/loop_kind.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
class Vertex;

// One boundary cycle of a face: one dart per edge use, each running along
// its edge from the loop's current corner to the next, with the loop's
// kind. An owned value that borrows the model: meaningful only while the
// model stays unchanged.
class Loop {
public:
    Loop(const Model& model, std::vector<topology::Dart> darts, LoopKind kind)
        : model_(&model), darts_(std::move(darts)), kind_(kind) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] const std::vector<topology::Dart>& darts() const { return darts_; }
    [[nodiscard]] const LoopKind& kind() const { return kind_; }

    // The same loop rotated to start at `dart`: at its first occurrence when
    // the loop holds it, else in the reversed cycle (each dart replaced by
    // its alpha_0 image, order reversed) when that holds it; none otherwise.
    [[nodiscard]] std::optional<Loop> starting_at(topology::Dart dart) const;
    // The reversed cycle: each dart replaced by its alpha_0 image, in
    // reverse order, with the same kind.
    [[nodiscard]] Loop reversed() const;

    // One classified view per dart, in loop order and direction. A dart on
    // no registered edge is an internal failure.
    [[nodiscard]] std::vector<Edge> edges() const;
    // The registered vertex at the start corner of each edge use, in loop
    // order; corners without a vertex are passed over, and a vertex met
    // twice is listed twice.
    [[nodiscard]] std::vector<Vertex> vertices() const;

    friend bool operator==(const Loop&, const Loop&) = default;

private:
    const Model* model_;
    std::vector<topology::Dart> darts_;
    LoopKind kind_;
};

}  // namespace vorel::model::views
