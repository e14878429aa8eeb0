#pragma once

#include "exchange/step/part21/step_exchange.h"

namespace vorel::exchange::step::convert {

// What every geometry reader of an import needs, built once per file.
struct ReadContext {
    // The exchange being read; borrowed for the whole read.
    const part21::StepExchange& exchange;
    // Millimetres per file length unit.
    double length_scale = 1.0;
    // Radians per file plane-angle unit.
    double angle_scale = 1.0;
    // The length tolerance (mm) from the file's uncertainty.
    double tolerance = 0.0;
};

}  // namespace vorel::exchange::step::convert
