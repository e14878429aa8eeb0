#pragma once

#include <vector>

#include "exchange/step/import_report.h"
#include "model/views/shape.h"

namespace vorel::exchange::step {

// What a read gives back: the solids, each in its own model, and the
// concessions made on the way.
struct StepImport {
    std::vector<model::views::Shape<model::views::SolidTag>> solids;
    ImportReport report;
};

}  // namespace vorel::exchange::step
