/*
 * Turns a schema error into one sentence that starts with the instance it concerns. The variant is
 * visited with one overload per alternative, so adding an alternative without an overload here
 * does not compile.
 */
#include "exchange/step/schema/schema_error.h"

namespace vorel::exchange::step::schema {

namespace {

struct Display {
    std::string operator()(const SchemaError::UndefinedReference& e) const {
        return e.origin.display() + " refers to " + e.reference.display() + ", which is not defined";
    }
    std::string operator()(const SchemaError::WrongEntity& e) const {
        return e.origin.display() + " is a " + e.found + ", but " + e.expected + " was expected";
    }
    std::string operator()(const SchemaError::ComplexInstance& e) const {
        return e.origin.display() + " is a complex instance of " + std::to_string(e.records) + " records";
    }
    std::string operator()(const SchemaError::BadAttribute& e) const {
        return e.origin.display() + ": " + e.keyword + " attribute " + std::to_string(e.index) + " is not " +
               std::string(e.expected);
    }
    std::string operator()(const SchemaError::Frame& e) const { return e.origin.display() + ": " + e.error.message(); }
    std::string operator()(const SchemaError::Invalid& e) const { return e.origin.display() + ": " + e.detail; }
};

}  // namespace

std::string SchemaError::display() const { return std::visit(Display{}, value); }

}  // namespace vorel::exchange::step::schema
