// The model's queries of faces, orientation and points, and disowning a vertex
// cell.
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/model.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::model {

using topology::Dim;

views::Face Model::face_unchecked(topology::FaceKey key) const {
    VOREL_CHECK(faces_.contains(key), "face should be in the model");
    return views::Face(*this, key, false);
}

namespace {

// The orientation of every dart of the dim-cell of `seed` relative to it
// (none outside the cell), walked breadth-first; the walk stops once
// `target` has its colour.
std::vector<std::optional<bool>> orientation_walk(const topology::GMap& map, Dart seed, Dim dim,
                                                  std::optional<Dart> target) {
    const std::size_t cell_dim = topology::index_of(dim);
    const auto involutions = topology::orbit_indices(dim);
    std::vector<std::optional<bool>> colours(map.dart_count());
    colours[seed.value] = false;
    // First in, first out: `head` is the front of the queue.
    std::vector<Dart> queue{seed};
    for (std::size_t head = 0; head < queue.size() && !(target && colours[target->value].has_value()); ++head) {
        const Dart dart = queue[head];
        const std::optional<bool> colour = colours[dart.value];
        VOREL_CHECK(colour.has_value(), "queued dart must have an orientation");
        for (std::size_t involution : involutions) {
            const Dart image = map.alpha(involution, dart);
            if (image == dart || colours[image.value].has_value()) continue;
            colours[image.value] = involution > cell_dim ? *colour : !*colour;
            queue.push_back(image);
        }
    }
    return colours;
}

// The orientation of `target` relative to `seed` within their dim-cell, or
// none when it lies outside: the same breadth-first walk, with colours kept
// for the darts reached only, so that a query costs the cell and not the map.
// This form keeps any image, those outside the map included.
std::optional<bool> orientation_to_target_hashed(const topology::GMap& map, Dart seed, Dim dim, Dart target) {
    const std::size_t cell_dim = topology::index_of(dim);
    std::unordered_map<std::size_t, bool> colours{{seed.value, false}};
    std::deque<Dart> queue{seed};
    while (!queue.empty() && !colours.contains(target.value)) {
        const Dart dart = queue.front();
        queue.pop_front();
        const bool colour = colours.at(dart.value);
        for (std::size_t involution : topology::orbit_indices(dim)) {
            const Dart image = map.alpha(involution, dart);
            if (image == dart || colours.contains(image.value)) continue;
            colours.emplace(image.value, involution > cell_dim ? colour : !colour);
            queue.push_back(image);
        }
    }
    const auto found = colours.find(target.value);
    if (found == colours.end()) return std::nullopt;
    return found->second;
}

// The same walk over colour and queue buffers that the thread keeps between
// queries, cleared dart by dart after use, so that a query allocates
// nothing once warm. An image outside the map hands the query to the hashed
// walk, which meets it as it always did.
std::optional<bool> orientation_to_target(const topology::GMap& map, Dart seed, Dim dim, Dart target) {
    // 0 not reached, 1 alike, 2 opposite.
    thread_local std::vector<std::uint8_t> colours;
    thread_local std::vector<Dart> reached;
    const std::size_t count = map.dart_count();
    if (colours.size() < count) colours.resize(count, 0);
    reached.clear();
    struct Clear {
        ~Clear() {
            for (Dart dart : reached) colours[dart.value] = 0;
            reached.clear();
        }
    } clear_on_exit;
    const std::size_t cell_dim = topology::index_of(dim);
    const auto involutions = topology::orbit_indices(dim);
    colours[seed.value] = 1;
    reached.push_back(seed);
    for (std::size_t next = 0; next < reached.size() && colours[target.value] == 0; ++next) {
        const Dart dart = reached[next];
        const bool opposite = colours[dart.value] == 2;
        for (std::size_t involution : involutions) {
            const Dart image = map.alpha(involution, dart);
            if (image.value >= count) return orientation_to_target_hashed(map, seed, dim, target);
            if (image == dart || colours[image.value] != 0) continue;
            const bool flipped = involution > cell_dim ? opposite : !opposite;
            colours[image.value] = flipped ? 2 : 1;
            reached.push_back(image);
        }
    }
    if (colours[target.value] == 0) return std::nullopt;
    return colours[target.value] == 2;
}

}  // namespace

std::optional<bool> Model::cell_orientation_from_seed(Dart seed, Dart target, Dim dim) const {
    const std::size_t count = topology_.dart_count();
    VOREL_CHECK(seed.value < count, "index out of range: orientation seed " + seed.debug());
    VOREL_CHECK(target.value < count, "index out of range: orientation target " + target.debug());
    return orientation_to_target(topology_, seed, dim, target);
}

std::vector<std::optional<bool>> Model::cell_orientations_from_seed(Dart seed, Dim dim) const {
    VOREL_CHECK(seed.value < topology_.dart_count(), "index out of range: orientation seed " + seed.debug());
    return orientation_walk(topology_, seed, dim, std::nullopt);
}

std::optional<geometry::Point3> Model::point_at_dart(Dart dart) const {
    if (const auto* vertex = get(Cell0{}, cell_representative(dart, Dim::Zero))) return vertex->point;
    const auto key = get_key<Cell1>(cell_representative(dart, Dim::One));
    if (!key) return std::nullopt;
    const auto* edge = edges_.get(*key);
    if (edge == nullptr) return std::nullopt;
    // Lines and helices start at minus infinity; they have no point to give.
    const double start = edge->curve.domain().first;
    if (!std::isfinite(start)) return std::nullopt;
    return edge->curve.point_at(start);
}

void Model::disown_cell(Dart dart) {
    drop_derived(ModelParts::Embedding);
    auto& vertex_records = embedding_.cells[0];
    for (Dart walked : topology_.cell(dart, Dim::Zero)) vertex_records.erase(walked);
}

}  // namespace vorel::model
