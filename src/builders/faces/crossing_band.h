#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "builders/faces/ring_split.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Cutting a band whose open imprints cross one another inside it, as the
// two section ellipses of equal cylinders with crossing axes do on each
// wall: no set of chains once around the band stays apart, so the band is
// cut along one cycle of pieces once around it, and the other pieces then
// cut the two bands they fall in.
namespace vorel::builders::faces {

// The position in `attr.wrapping()` of the wrapping loop with a pcurve
// through `uv` or its image whole `period`s along `axis`; none off them.
[[nodiscard]] std::optional<std::size_t> wrapping_loop_through(const model::Model& model,
                                                               const topology::FaceAttr& attr, geometry::Point2 uv,
                                                               geometry::dim2::Axis2 axis, double period);

// Splits the band `face` (two wrapping loops about one axis) along `placed`
// (open imprints on one periodic image; sections name positions in it)
// when their pieces between crossings meet only at nodes (equal up to whole
// periods along the axis) off the band's loops where an even number of
// piece ends meet, four or more at one of them at least, and a cycle of
// pieces runs once around: the band is cut along the first such cycle
// found, and each other piece is imprinted, as a piece of its imprint (the
// sections' ranges are fractions of the whole imprint), on the part whose
// trim holds its middle. Nothing when the face or the imprints are not so
// (nothing changed then). Errors: ImprintNotRealized (face, the imprint)
// for a piece that neither part holds, TrimDomainFailed, those of the
// imprint graph and of the splits; the edit is then left half done for the
// transaction's rollback. `join` (in the face's parameters) is that of the
// imprints' crossings (see `imprint_split_parameters`).
[[nodiscard]] std::expected<std::optional<std::vector<FaceImprintSplit>>, FaceImprintSplitError>
split_band_along_crossing_imprints(model::edit::ModelEdit& edit, topology::FaceKey face,
                                   std::span<const FaceImprint> placed, double join = imprint_tolerance);

}  // namespace vorel::builders::faces
