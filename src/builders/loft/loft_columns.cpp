/*
 * Builds the walls of a loft, one face for each column of the plan, and sews neighbours along
 * their sides. The faces are kept in column order, which the sewing relies on to find neighbours.
 * The first failure ends the work and is returned.
 */
#include "builders/loft/loft_columns.h"

#include "builders/loft/sew_edges.h"
#include "geometry/dim3/nurbs/skinning.h"

namespace vorel::builders::loft {
namespace {

bool is_quad(const LoftColumnFace& face) { return face.kind == LoftColumnFace::Kind::Quad; }

}  // namespace

template <class Section>
std::expected<LoftColumns, LoftError> add_column_faces(model::edit::ModelEdit& edit, const LoftPlan<Section>& plan,
                                                       ClosedColumn closed) {
    LoftColumns columns;
    columns.faces.reserve(plan.columns.size());
    for (std::size_t j = 0; j < plan.columns.size(); ++j) {
        const auto& curves = plan.columns[j];
        auto surface = geometry::dim3::nurbs::skinned_at(curves, plan.v_degree, plan.v_parameters);
        if (!surface) return std::unexpected(LoftError::SkinningFailed{surface.error(), j, curves.size()});
        // `closed` matters for a lone column alone; with several columns quads are built whatever
        // it says.
        auto face = plan.single_column && closed == ClosedColumn::Band
                        ? add_loft_band_face(edit, j, std::move(*surface), plan.seam_points, plan.lineage)
                        : add_loft_quad_face(edit, j, std::move(*surface), plan.lineage);
        if (!face) return std::unexpected(face.error());
        columns.faces.push_back(*face);
    }
    return columns;
}

// The template's body is in this source file, so each section type that callers use is
// instantiated here by hand; a new type needs its own line.
template std::expected<LoftColumns, LoftError> add_column_faces(model::edit::ModelEdit&, const LoftPlan<OpenSection>&,
                                                                ClosedColumn);
template std::expected<LoftColumns, LoftError> add_column_faces(model::edit::ModelEdit&, const LoftPlan<CappedSection>&,
                                                                ClosedColumn);

std::expected<void, LoftError> sew_columns(model::edit::ModelEdit& edit, const LoftColumns& columns, bool ring) {
    const auto& faces = columns.faces;
    for (std::size_t k = 1; k < faces.size(); ++k) {
        if (!is_quad(faces[k - 1]) || !is_quad(faces[k])) continue;
        if (auto sewn = sew_edges(edit, faces[k - 1].end_side, faces[k].start_side); !sewn) return sewn;
    }
    // Four quads are sewn 0 to 1, 1 to 2 and 2 to 3, and here 3 to 0. A ring needs at least one
    // face, as `back` and `front` are read.
    if (ring && is_quad(faces.back()) && is_quad(faces.front())) {
        return sew_edges(edit, faces.back().end_side, faces.front().start_side);
    }
    return {};
}

}  // namespace vorel::builders::loft
