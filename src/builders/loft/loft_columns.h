#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "builders/loft/column_faces.h"
#include "builders/loft/loft_error.h"
#include "builders/loft/loft_plan.h"
#include "model/edit/model_edit.h"

namespace vorel::builders::loft {

// The column faces of one loft, in column order, until the sewing, the caps
// and the sheet are done.
struct LoftColumns {
    std::vector<LoftColumnFace> faces;
};

// How the single column of a closed run is built: as a band between two
// wrapping loops (a sheet's wall), or as a quad whose two sides are one
// seam edge once `sew_columns` sews them (a solid's wall, whose sections
// then cross its seam at vertices of that edge).
enum class ClosedColumn : std::uint8_t { Band, Seamed };

// Skins every column of the plan at its v degree and builds its face: for
// the single column of a closed run a band or a seamed quad (`closed`),
// quads otherwise. Errors: SkinningFailed (the NURBS error, the column, its
// curve count) and those of the face builders.
template <class Section>
[[nodiscard]] std::expected<LoftColumns, LoftError> add_column_faces(model::edit::ModelEdit& edit,
                                                                     const LoftPlan<Section>& plan,
                                                                     ClosedColumn closed);

// Sews neighbouring quads, each end side to the next start side, and in a
// `ring` the last to the first (a lone quad's end side to its start side). Errors: those of `sew_edges`.
[[nodiscard]] std::expected<void, LoftError> sew_columns(model::edit::ModelEdit& edit, const LoftColumns& columns,
                                                         bool ring);

}  // namespace vorel::builders::loft
