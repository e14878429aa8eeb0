#pragma once

#include <expected>

#include "builders/extrude_error.h"
#include "geometry/vector3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/profile.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Extrusion of a profile into an open sheet: one face per edge of the
// profile, each with its own four edges and corners, neighbours glued along
// the side edges they share.
namespace vorel::builders::solids {

// One face of an extruded profile: darts 0 to 7 laid out as a
// quadrilateral lateral, the side edges at darts 7 (start) and 2 (end).
struct ExtrudedFace {
    topology::FaceKey face;
    topology::Dart start_side;
    topology::Dart end_side;

    friend bool operator==(const ExtrudedFace&, const ExtrudedFace&) = default;
};

// Sweeps every edge of the live profile `profile` along `vector` (mm)
// inside the edit's open transaction: a plane for a line, a ruled surface
// for any other curve (a circle included), glued to its neighbours, the
// last to the first for a closed profile. The sheet is registered on the
// top edge above the end of the profile's seed dart, with the profile as
// origin; the profile itself is left as it is. Errors: ZeroDirection,
// NonFiniteDirection, then those of the faces in profile order
// (MissingEdgeCurve, ZeroLengthEdge, DegenerateSweep, SewFailed) and of the
// gluing (MissingEdgeCurve, MissingVertexPoint, SewFailed).
[[nodiscard]] std::expected<topology::SheetKey, ExtrudeError> add_extruded_profile_edit(
    model::edit::ModelEdit& edit, topology::ProfileKey profile, const geometry::Vector3& vector);

// A sheet with the model that holds it.
struct ProfileSheet {
    model::Model model;
    topology::SheetKey sheet;
};

// The profile of `profile` copied alone into a fresh model and extruded
// there in one committed transaction; the profile's own model is only
// read, and the copy stays beside the sheet as a separate wire. Errors
// those of `add_extruded_profile_edit`, and ModelEditFailed for a refused
// commit.
[[nodiscard]] std::expected<ProfileSheet, ExtrudeError> extrude_profile(const model::views::Profile& profile,
                                                                        const geometry::Vector3& vector);

}  // namespace vorel::builders::solids
