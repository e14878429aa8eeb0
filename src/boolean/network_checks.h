#pragma once

#include <expected>

#include "boolean/diagnostics.h"
#include "boolean/errors.h"
#include "boolean/graph.h"
#include "boolean/operations.h"
#include "model/model.h"

// The tests that the network of a solid operand pair must pass before its
// operands are cut along it.
namespace vorel::builders::boolean {

// IncompleteCoverage holding a copy of `diagnostics` when they record a
// coincident face pair, an incomplete search or an unaccepted branch.
[[nodiscard]] std::expected<void, BooleanError> check_coverage(const BooleanDiagnostics& diagnostics);

// The network of a pair of solids, tested in this order: every span has
// uses on both sides (OneSidedSpan) and face uses whose pcurves follow its
// curve within `simplification_tolerance` (mm) at nine samples
// (PcurveDisagreement), span by span; then no event that is neither
// tangential nor met by an edge-curve span ends an odd number of imprint
// spans (OpenIntersectionLoop); then every coincident region has a boundary
// (UnboundedCoincidence). A face use on a face the model does not hold is
// an internal failure.
[[nodiscard]] std::expected<void, BooleanError> check_solid_network(const model::Model& model,
                                                                    const IntersectionNetwork& network,
                                                                    double simplification_tolerance);

// The tests of one pair's plan before it is applied: its coverage, then,
// when its first operand is a solid, its network against the Boolean's
// `simplification_tolerance` (mm). Face Booleans skip the network tests.
[[nodiscard]] std::expected<void, BooleanError> check_pair_plan(const model::Model& model,
                                                                const CellIntersections& plan,
                                                                double simplification_tolerance);

}  // namespace vorel::builders::boolean
