#include "support/json/json_error.h"

namespace vorel::support {

std::string JsonError::display() const {
    return text + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace vorel::support
