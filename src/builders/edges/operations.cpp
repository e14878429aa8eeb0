/*
 * Builds free edges inside a caller's transaction and lists which darts of a set are linked to
 * each other. Both builders check their input, take two linked darts from `edge_darts` and then
 * attach geometry to them, handing a refused link straight back as the error. The open edge gets a
 * vertex at each dart, while the circle gets none and lets the edge own its corner. `alpha_pairs`
 * stands apart: it only reads a map.
 */
#include "builders/edges/operations.h"

#include <cmath>
#include <unordered_set>

#include "geometry/tolerance.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::edges {
namespace {

using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;

// d0 and d1 linked along alpha_0, and also along alpha_1 when `closed`.
std::expected<std::pair<Dart, Dart>, EdgeCreationError> edge_darts(model::edit::ModelEdit& edit, bool closed) {
    const Dart d0 = edit.add_dart();
    const Dart d1 = edit.add_dart();
    if (auto linked = edit.link(Dim::Zero, d0, d1); !linked) return std::unexpected(EdgeCreationError(linked.error()));
    // With the alpha_1 link the edge's end meets its own start, so both darts lie in one 0-cell;
    // without it they lie in two.
    if (closed) {
        if (auto linked = edit.link(Dim::One, d0, d1); !linked) {
            return std::unexpected(EdgeCreationError(linked.error()));
        }
    }
    return std::pair{d0, d1};
}

}  // namespace

std::expected<topology::EdgeKey, EdgeCreationError> add_edge_edit(model::edit::ModelEdit& edit,
                                                                  const geometry::Point3& start,
                                                                  const geometry::Point3& end,
                                                                  geometry::dim3::Curve curve) {
    // The test compares squares and so needs no root: points 1e-10 apart give 1e-20 and are
    // refused, points 1e-8 apart give 1e-16 and pass.
    if (geometry::distance_squared(start, end) <= geometry::tolerance::squared_length) {
        return std::unexpected(EdgeCreationError::CoincidentPoints{start, end});
    }
    const auto darts = edge_darts(edit, false);
    if (!darts) return std::unexpected(darts.error());
    const auto [d0, d1] = *darts;
    static_cast<void>(edit.add_vertex_with_origin({d0, start, {}}, EditOrigin::fresh()));
    static_cast<void>(edit.add_vertex_with_origin({d1, end, {}}, EditOrigin::fresh()));
    return edit.add_edge_with_origin({d0, std::move(curve), {}}, EditOrigin::fresh());
}

std::expected<topology::EdgeKey, EdgeCreationError> add_circle_edit(model::edit::ModelEdit& edit,
                                                                    const geometry::dim3::Frame& frame, double radius) {
    if (!(std::isfinite(radius) && radius > 0.0)) return std::unexpected(EdgeCreationError::InvalidRadius{radius});
    const auto darts = edge_darts(edit, true);
    if (!darts) return std::unexpected(darts.error());
    const Dart d0 = darts->first;
    const auto key = edit.add_edge_with_origin({d0, geometry::dim3::Circle{{frame}, radius}, {}}, EditOrigin::fresh());
    // Ownership names the edge by its key, so the edge must be added first. Claiming the cell at
    // `d0` covers `d1` too, since alpha_1 joins them.
    edit.own_cell(Dim::Zero, d0, topology::embedding::EntityOwner::edge(key));
    return key;
}

std::vector<std::pair<Dart, Dart>> alpha_pairs(const topology::GMap& map, std::span<const Dart> darts,
                                               std::size_t dim) {
    const std::unordered_set<Dart> members(darts.begin(), darts.end());
    std::vector<std::pair<Dart, Dart>> pairs;
    for (const Dart d : darts) {
        const Dart e = map.alpha(dim, d);
        // A linked pair is met from both ends, and the strict comparison keeps one of them; it
        // also drops a free dart, whose alpha is itself. With darts 7, 3, 5 where 3 and 7 are
        // linked and 5 is free, only the visit to 3 adds a pair, (3, 7).
        if (d < e && members.contains(e)) pairs.emplace_back(d, e);
    }
    return pairs;
}

}  // namespace vorel::builders::edges
