/*
 * Throws InternalFailure with the message of a failed VOREL_CHECK.
 */
#include "support/check.h"

namespace vorel::support {

void fail(const std::string& message) { throw InternalFailure(message); }

}  // namespace vorel::support
