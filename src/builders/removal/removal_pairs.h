#pragma once

#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/model.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/gmap.h"

namespace vorel::builders::removal {

using topology::Dart;
using topology::Dim;

// The darts being removed, for membership only.
using DartSet = std::unordered_set<Dart>;

// Two darts, the smaller first, that become alpha_i-linked by a removal.
using DartPair = std::pair<Dart, Dart>;

// The new links of a removal and the removed darts at which a dangling cut
// was re-attached at the far end of the removed edge.
struct RemovalPairs {
    std::vector<DartPair> pairs;
    std::vector<Dart> rejoined;
};

// Whether the dim-cell of `dart` has local degree two: alpha_{i+1} and
// alpha_{i+2} commute on every dart of it. Only Zero and One are meaningful.
[[nodiscard]] bool is_removable(const topology::GMap& map, Dart dart, Dim dim);

// The surviving dart that takes the place of `dart` once the removal set is
// gone: the first of s(dart), s(s(dart)), ... outside `removed`, with
// s(x) = alpha_i(alpha_{i+1}(x)). With an empty set s(dart) itself; none when
// set size + 1 candidates all lie in the set.
[[nodiscard]] std::optional<Dart> removal_partner(const topology::GMap& map, const DartSet& removed, Dim dim,
                                                  Dart dart);

// The alpha_dim links that close the gap left by `darts` (the removal set in
// a fixed order), each listed once from its smaller end in sequence order,
// with dangling cuts re-attached for an edge removal. None when some dart
// has no removal partner.
[[nodiscard]] std::optional<RemovalPairs> removal_pairs(const model::Model& model, std::span<const Dart> darts,
                                                        const DartSet& removed, Dim dim);

}  // namespace vorel::builders::removal
