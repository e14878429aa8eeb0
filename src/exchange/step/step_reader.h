#pragma once

#include <expected>
#include <string_view>

#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/step_error.h"
#include "exchange/step/step_import.h"

namespace vorel::exchange::step {

// The scales and tolerance a read works with.
struct ReadUnits {
    // Millimetres per file length unit, radians per file angle unit.
    double length_scale = 1.0;
    double angle_scale = 1.0;
    // The length tolerance (mm): the file's uncertainty in millimetres when
    // it is finite and above 0, else 1e-7.
    double tolerance = 1e-7;
};

// The units of the first three-dimensional GEOMETRIC_REPRESENTATION_CONTEXT
// (the defaults without one): its length and plane-angle units, a later one
// of a kind replacing an earlier one and undefined references passed over,
// and its first uncertainty measure. A failing unit or a malformed measure
// fails.
[[nodiscard]] std::expected<ReadUnits, StepError> read_units(const part21::StepExchange& exchange);

// Reads the solids of a whole STEP text, each into a fresh model, with the
// concessions made on the way (`report.lines()` renders them). Units and
// the length tolerance come from the first three-dimensional representation
// context (millimetres, radians and 1e-7 without one); MANIFOLD_SOLID_BREP
// solids come first, then BREP_WITH_VOIDS solids, each in file order. A
// solid or face that fails ends the read when `strict`, else it is left out
// and recorded.
[[nodiscard]] std::expected<StepImport, StepError> step_from_string(std::string_view text, bool strict);

}  // namespace vorel::exchange::step
