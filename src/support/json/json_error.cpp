/*
 * Turns a failed read into one message, with line and column when positioned.
 */
#include "support/json/json_error.h"

namespace vorel::support {

std::string JsonError::display() const {
    if (!positioned) return text;
    return text + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace vorel::support
