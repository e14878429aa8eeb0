#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

#include "topology/dart.h"
#include "topology/embedding/embedding.h"
#include "topology/embedding/embedding_index.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology {
class GMap;
}

namespace vorel::topology::embedding {

// One step along alpha_i (i in 0 to 2) that passes over the cuts entities own:
// where the reached i-cell is a cut (held by a face for i = 0 or 1, by a solid
// for any i) the walk crosses it along alpha_(i+1) and steps again. So
// `turn(.., 2, d)` from a face's boundary dart reaches the neighbouring face
// through any cut faces a solid owns, and `turn(.., 1, d)` turns about a
// vertex over the cut edges of the face. None at a free dart or when the walk
// comes back to a dart it passed. A dart or involution outside the map is an
// internal failure.
[[nodiscard]] std::optional<Dart> turn(const GMap& map, const EmbeddingIndex& index, std::size_t involution, Dart dart);

// The step of a wire walk: `turn` along alpha_1, except that a reached edge
// is a cut when `is_embedded_cell` finds it among the embedding's own records
// of dimension 1 (not the index), and a cut is crossed along alpha_2.
[[nodiscard]] std::optional<Dart> turn_where(const GMap& map, const Embedding& embedding, Dart dart);
// The same step with the cut test given by the caller, for callers that keep
// their own table of the edges `is_embedded_cell` accepts.
[[nodiscard]] std::optional<Dart> turn_where_by(const GMap& map, Dart dart,
                                                const std::function<bool(Dart)>& is_embedded);

// Whether the 1-cell of `dart` is a cut or seam: a dart of it has a record in
// `records` owned by a face or a solid. Records of vertices and edges do not
// count.
[[nodiscard]] bool is_embedded_cell(const GMap& map, const std::map<Dart, EntityOwner>& records, Dart dart);

}  // namespace vorel::topology::embedding
