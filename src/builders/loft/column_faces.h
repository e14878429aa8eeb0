#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/loft/loft_error.h"
#include "builders/loft/loft_plan.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/edit/edit_key.h"

// The faces of a loft's columns, built inside the loft's open transaction.
// The skinned surface of a column runs u along the pieces (0 at the
// column's start) and v across the sections (0 at the first). Every cell
// registered here descends from the run's lineage keys and carries no
// payload data.
namespace vorel::builders::loft {

// What a column's face builder hands on to the sewing and the caps.
struct LoftColumnFace {
    enum class Kind { Band, Quad };
    Kind kind = Kind::Quad;
    // Quad only: the darts at the first section of the u = 0 and u = 1 edges.
    topology::Dart start_side;
    topology::Dart end_side;
    topology::FaceKey face;
    // Darts of the face's edges on the first and the last section, at the
    // column's start point.
    topology::Dart first_section;
    topology::Dart last_section;
    // The dart that seeds the face's boundary, and a sheet.
    topology::Dart seed;

    friend bool operator==(const LoftColumnFace&, const LoftColumnFace&) = default;
};

// A four-sided face over `surface`: edges e0 to e3 on v = 0, u = 1, v = 1 and
// u = 0 (the last two reversed) meet at the surface corners, its pcurves
// run counter-clockwise round the unit square. Errors: SkinningFailed (the
// NURBS error, `column`, the control points in v) for an isocurve;
// ModelEditFailed for a link.
[[nodiscard]] std::expected<LoftColumnFace, LoftError> add_loft_quad_face(
    model::edit::ModelEdit& edit, std::size_t column, geometry::dim3::nurbs::NurbsSurface surface,
    std::span<const topology::edit::EditKey> lineage);

// A face that wraps round `surface` along u between two closed loop edges on
// v = 0 and v = 1, each with a vertex at its section's seam point when
// there is one and else owned by its own edge, joined by a cut into one
// boundary cycle. Errors as for the quad, and ModelEditFailed for the cut.
[[nodiscard]] std::expected<LoftColumnFace, LoftError> add_loft_band_face(
    model::edit::ModelEdit& edit, std::size_t column, geometry::dim3::nurbs::NurbsSurface surface,
    std::pair<std::optional<geometry::Point3>, std::optional<geometry::Point3>> seam_points,
    std::span<const topology::edit::EditKey> lineage);

}  // namespace vorel::builders::loft
