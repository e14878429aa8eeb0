#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "exchange/step/geometry_error.h"
#include "exchange/step/part21/syntax_error.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/schema/schema_error.h"
#include "exchange/step/topology_error.h"

namespace vorel::exchange::step {

// A file that could not be read or written.
struct IoError {
    std::filesystem::path path;
    std::error_code error;
};

// The one failure of every STEP operation: the layer it arose in and that
// layer's error. Each layer error converts implicitly, so a layer result can
// be passed up with one conversion.
struct StepError {
    std::variant<part21::SyntaxError, part21::WriteError, schema::SchemaError, GeometryError, TopologyError, IoError>
        value;

    StepError(part21::SyntaxError error) : value(std::move(error)) {}
    StepError(part21::WriteError error) : value(std::move(error)) {}
    StepError(schema::SchemaError error) : value(std::move(error)) {}
    StepError(GeometryError error) : value(std::move(error)) {}
    StepError(TopologyError error) : value(std::move(error)) {}
    StepError(IoError error) : value(std::move(error)) {}

    // The layer prefix ("STEP syntax: ", "STEP output: ", "STEP schema: ",
    // "STEP geometry: ", "STEP topology: ") and the layer error's text; a
    // file error is "{path}: {system text}".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::exchange::step
