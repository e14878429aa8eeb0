#pragma once

#include <utility>

#include "model/views/edge_core.h"

namespace vorel::model::views {

// An edge view whose two ends carry two different registered vertices.
class BoundedEdge {
public:
    explicit BoundedEdge(EdgeCore core) : core_(core) {}

    [[nodiscard]] const EdgeCore& core() const { return core_; }

    // (start, end): the vertex at the view's dart and the one at its alpha_0
    // image, each met at that dart. Ends that are not two distinct vertices
    // are an internal failure.
    [[nodiscard]] std::pair<Vertex, Vertex> vertices() const;

    friend bool operator==(const BoundedEdge&, const BoundedEdge&) = default;

private:
    EdgeCore core_;
};

}  // namespace vorel::model::views
