/*
 * Gives each planned corner its vertex once the darts are linked, by finding the one 0-cell its
 * darts share and adding a vertex entry there; the returned map lets the caller look a corner up
 * by that cell.
 */
#include "blend/execute/corners.h"

#include "model/edit/model_edit.h"
#include "model/model.h"
#include "support/check.h"
#include "topology/cell_attrs.h"

namespace vorel::builders::blend::execute {

namespace {

using errors::BlendError;
using topology::Dart;
using topology::Dim;
using topology::edit::EditOrigin;

BlendError inconsistent(std::string_view reason) { return BlendError::InconsistentSurgery{reason}; }

}  // namespace

std::expected<std::map<Dart, std::size_t>, BlendError> register_corners(
    model::edit::ModelEdit& edit, const std::vector<surgery::PlannedCorner>& corners,
    const std::vector<std::vector<Dart>>& darts) {
    VOREL_CHECK(darts.size() == corners.size(), "one dart list per planned corner");
    std::map<Dart, std::size_t> registered;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& named = darts[i];
        if (named.empty()) return std::unexpected(inconsistent("a planned corner is named by nothing"));
        // The first dart fixes the cell, and the loop below holds the others to it.
        const Dart vertex = edit.model().cell_representative(named.front(), Dim::Zero);
        for (const Dart dart : named) {
            if (edit.model().cell_representative(dart, Dim::Zero) != vertex) {
                return std::unexpected(inconsistent("a planned corner spans several vertices"));
            }
        }
        // If corners 0 and 2 share a cell, emplace finds the key left by corner 0 and reports
        // false for corner 2.
        if (!registered.emplace(vertex, i).second) {
            return std::unexpected(inconsistent("two planned corners landed on one vertex"));
        }
        const auto& corner = corners[i];
        // A corner with no source cells is recorded as new, not as made from an empty list.
        const EditOrigin origin = corner.origin.empty() ? EditOrigin::fresh() : EditOrigin::from_many(corner.origin);
        static_cast<void>(edit.add_vertex_with_origin(topology::VertexAttr{vertex, corner.point, {}}, origin));
    }
    return registered;
}

}  // namespace vorel::builders::blend::execute
