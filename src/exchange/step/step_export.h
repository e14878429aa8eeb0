#pragma once

#include <expected>
#include <string>

#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/step_error.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::exchange::step {

// What a caller may set in an exported exchange.
struct StepWriteOptions {
    // Id and name of the product; first attribute of FILE_NAME.
    std::string name = "vorel";
    std::string description = "vorel model";
    std::string author;
    std::string organization;
    // Written as given; never read from a clock.
    std::string time_stamp = "1970-01-01T00:00:00";
    // Length uncertainty (mm), written unchecked.
    double uncertainty = 1e-7;
};

// The exchange of one solid of a committed model: units, uncertainty and
// context (#1 to #5), the shells (outer first, then the voids), the solid's
// boundary representation, the product structure, the representation and
// the header. The model is only read. Errors: UnregisteredSolid for a key
// that names no live solid, before any shell; the first error of a shell.
[[nodiscard]] std::expected<part21::StepExchange, StepError> map_to_exchange(const model::Model& model,
                                                                             vorel::topology::SolidKey solid,
                                                                             const StepWriteOptions& options);

}  // namespace vorel::exchange::step
