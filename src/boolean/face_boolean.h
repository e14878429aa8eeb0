#pragma once

#include <cstddef>
#include <expected>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/diagnostics.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "boolean/select.h"
#include "boolean/solid_boolean.h"
#include "boolean/tolerance.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/planar/planarity_error.h"

// Fuse, intersect and cut of a target face with tool faces in its plane.
namespace vorel::builders::boolean {

// What a face Boolean hands back.
struct FaceBoolean {
    // The result faces in ascending key order (index, then version).
    std::vector<topology::FaceKey> faces;
    // The target's faces map: its face to the result faces it became.
    BooleanLineage target_lineage;
    // One per caller tool, in the caller's order; a repeated tool, or one
    // that is the target face, gets a copy of its operand's lineage.
    std::vector<BooleanLineage> tool_lineages;
    BooleanDiagnostics diagnostics;
    BooleanOperation operation = BooleanOperation::Fuse;
};

namespace face_boolean {

// The arrangement of the operand pairs (by default `arrange`).
using Arrange = std::function<
    std::expected<Arrangement, BooleanError>(model::edit::ModelEdit&, std::span<const Operand<BooleanOperand>>,
                                             const BooleanOptions&, const BooleanTolerances&)>;

// Per result face, the (operand index, operand face) pairs it came from.
using FaceOrigins = std::unordered_map<topology::FaceKey, std::set<std::pair<std::size_t, topology::FaceKey>>>;

// The support plane of a face on a plane whose loop vertices and edge
// curves lie on that plane within 1e-9 mm, a bound that does not scale
// with the face. Errors: NonPlanarSurface, NonPlanarPoint, NonPlanarCurve.
// A key the model does not hold is an internal failure.
[[nodiscard]] std::expected<geometry::dim3::Frame, topology::planar::PlanarityError> admit(const model::Model& model,
                                                                                           topology::FaceKey face);

// Admits the target, then every other operand in order, as lying in the
// target's plane: origin within `linear_tolerance` of it and normal
// parallel within `angular_tolerance`, either way round. Errors:
// NotCoplanar naming the first operand that fails (the target, for the
// target itself).
[[nodiscard]] std::expected<void, BooleanError> admit_operands(const model::Model& model,
                                                               std::span<const Operand<topology::FaceKey>> operands,
                                                               const BooleanTolerances& tolerances);

// The result without faces: an empty lineage per operand, handed out per
// caller input.
[[nodiscard]] FaceBoolean no_face(const Operands<topology::FaceKey>& operands, BooleanOperation operation,
                                  BooleanDiagnostics diagnostics);

// One lineage per operand whose faces map lists, per source face, the
// faces of `faces` (in that order) that came from it. An operand index of
// `origins` at or above `operand_count` is an internal failure.
[[nodiscard]] std::vector<BooleanLineage> lineages_of(const FaceOrigins& origins,
                                                      std::span<const topology::FaceKey> faces,
                                                      std::size_t operand_count);

// Gives face `from` the geometry and owned cells of face `to` and the other
// way round, each keeping its own payload, straight on the model's stores:
// no edit event is logged. Both keys must be live.
void exchange_faces(model::Model& model, topology::FaceKey from, topology::FaceKey to);

// Arranges, classifies and selects the fragments of `operands` (target
// first) inside the open transaction of `edit`, removes the dropped ones
// and reports the result; the target's key names a result face when any
// remains. Errors: those of the arrangement, of the classification and of
// the seams; TransactionFailed when removing faces fails; EmptyResult when
// healing leaves no face.
[[nodiscard]] std::expected<FaceBoolean, BooleanError> run(
    model::edit::ModelEdit& edit, const Operands<topology::FaceKey>& operands, BooleanOperation operation,
    const BooleanOptions& options, const BooleanTolerances& tolerances,
    const Arrange& arrange = &::vorel::builders::boolean::arrange);

// `operation` of `target` with `tools` (possibly empty, possibly repeated),
// faces of `model`: collects and admits the operands, then cuts by the
// target itself (removing every operand face), returns the target alone,
// or runs the Boolean in a transaction that is committed or rolled back.
// Errors: UnregisteredInput; those of resolving the budgets; NotCoplanar;
// those of `run`; TransactionFailed when a commit refuses.
[[nodiscard]] std::expected<FaceBoolean, BooleanError> combine(
    model::Model& model, topology::FaceKey target, std::span<const topology::FaceKey> tools, BooleanOperation operation,
    const Arrange& arrange = &::vorel::builders::boolean::arrange);

}  // namespace face_boolean

}  // namespace vorel::builders::boolean
