/*
 * Turns the error held in a StepError into one line of text: display() visits the variant, and the
 * overload picked by the held type adds a layer prefix or, for a file error, the path.
 */
#include "exchange/step/step_error.h"

namespace vorel::exchange::step {

namespace {

// std::visit needs a call that fits each alternative, so a type added to StepError's variant needs
// an overload here before this compiles.
struct Display {
    std::string operator()(const part21::SyntaxError& e) const { return "STEP syntax: " + e.display(); }
    std::string operator()(const part21::WriteError& e) const { return "STEP output: " + e.display(); }
    std::string operator()(const schema::SchemaError& e) const { return "STEP schema: " + e.display(); }
    std::string operator()(const GeometryError& e) const { return "STEP geometry: " + e.display(); }
    std::string operator()(const TopologyError& e) const { return "STEP topology: " + e.display(); }
    // Non-Unicode paths print lossily: the bytes are passed on as they are.
    std::string operator()(const IoError& e) const { return e.path.string() + ": " + e.error.message(); }
};

}  // namespace

std::string StepError::display() const { return std::visit(Display{}, value); }

}  // namespace vorel::exchange::step
