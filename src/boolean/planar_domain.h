#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "boolean/domain.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "boolean/select.h"
#include "boolean/tolerance.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/views/face_trim_domain.h"

// The classification of the fragments of a face Boolean in the plane that
// all its operands share, and their selection by the operation.
namespace vorel::builders::boolean {

// The region of one operand of a face Boolean: the plane of its fragments
// and the trim domain of each fragment.
struct PlanarOperandClassifier {
    // A copy of one fragment's surface; every fragment of an operand lies on
    // the operand's plane.
    geometry::dim3::Surface surface;
    std::vector<model::views::FaceTrimDomain> domains;

    // Whether `point` lies strictly inside one of the fragments; a point on
    // a fragment's boundary counts only when another fragment holds it.
    [[nodiscard]] bool contains(const geometry::Point3& point) const;
};

namespace classify {

// The planar side of the classification (fragments and probes as for
// solids): one classifier per lineage, in operand order, with trim domains built at
// the `step_tolerance` budget. Errors: MissingGeometry for a listed fragment
// that is not registered; MissingTrimCurve when a fragment's domain cannot
// be built; EmptyResult for an operand without any fragment.
[[nodiscard]] std::expected<std::vector<PlanarOperandClassifier>, BooleanError> planar_classifiers(
    std::span<const BooleanLineage> lineages, const model::Model& model, const BooleanTolerances& tolerances);

// The records of `fragments` (in that order): the interior probe of each,
// tested against the other operands' classifiers in index order until the
// operation's outcome is fixed. The first probe error ends the run.
[[nodiscard]] std::expected<std::vector<ClassRecords>, BooleanError> planar_records(
    std::span<const BoundaryFragment> fragments, std::span<const PlanarOperandClassifier> classifiers,
    const model::Model& model, const BooleanTolerances& tolerances, BooleanOperation operation);

}  // namespace classify

// Whether `record` ends the visit of a fragment of operand `own`: inside a
// lower operand (which keeps the shared region), outside another operand
// of an intersect, outside the target of a cut.
[[nodiscard]] bool is_planar_deciding(BooleanOperation operation, std::size_t own, ClassRecord record);

// Keeps or drops each fragment of a face Boolean of `operand_count`
// operands from its records (paired by position); nothing is reversed. A
// verdict other than inside or outside, or an index out of range, is an
// internal failure.
[[nodiscard]] SelectionPlan select_planar_fragments(BooleanOperation operation, std::size_t operand_count,
                                                    std::span<const BoundaryFragment> fragments,
                                                    std::span<const ClassRecords> records);

}  // namespace vorel::builders::boolean
