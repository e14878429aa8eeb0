/*
 * Turns a face's boundary cycle, held as a list of darts, into rotated or reversed cycles and into
 * edge and vertex views. Rotation and reversal build new loops on the same model and leave this
 * one as it was. Edges and vertices are looked up in the model on each call, so the model must
 * still be the one the darts came from.
 */
#include "model/views/loop.h"

#include <algorithm>

#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

// `darts` rotated left so that the first occurrence of `dart` comes first,
// or none when it does not occur.
std::optional<std::vector<topology::Dart>> rotated_to(std::vector<topology::Dart> darts, topology::Dart dart) {
    const auto found = std::ranges::find(darts, dart);
    if (found == darts.end()) return std::nullopt;
    // With darts a, b, c, d and c sought, the result is c, d, a, b: the cyclic order stays.
    std::ranges::rotate(darts, found);
    return darts;
}

}  // namespace

std::optional<Loop> Loop::starting_at(topology::Dart dart) const {
    // The loop's own direction is tried first, so a dart found in both cycles keeps it.
    if (auto rotated = rotated_to(darts_, dart)) return Loop(*model_, std::move(*rotated), kind_);
    if (auto rotated = rotated_to(reversed().darts_, dart)) return Loop(*model_, std::move(*rotated), kind_);
    return std::nullopt;
}

Loop Loop::reversed() const {
    const auto& map = model_->topology();
    std::vector<topology::Dart> darts;
    darts.reserve(darts_.size());
    // Reversing the order alone would break the chain: alpha_0 moves each dart to its edge's other
    // end, so a, b becomes alpha_0(b), alpha_0(a).
    for (auto dart = darts_.rbegin(); dart != darts_.rend(); ++dart) darts.push_back(map.alpha(0, *dart));
    return Loop(*model_, std::move(darts), kind_);
}

std::vector<Edge> Loop::edges() const {
    std::vector<Edge> edges;
    edges.reserve(darts_.size());
    for (topology::Dart dart : darts_) {
        const auto key = edge_at(*model_, dart);
        VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
        edges.push_back(EdgeCore(*model_, *key, dart).classify());
    }
    return edges;
}

std::vector<Vertex> Loop::vertices() const {
    std::vector<Vertex> vertices;
    for (topology::Dart dart : darts_) {
        if (const auto key = vertex_at(*model_, dart)) vertices.emplace_back(*model_, *key, dart);
    }
    return vertices;
}

}  // namespace vorel::model::views
