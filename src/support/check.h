#pragma once

#include <stdexcept>
#include <string>

namespace vorel::support {

// The one exception type of the kernel: a broken internal invariant. It is
// never a user error; the Python bindings turn it into their panic exception.
class InternalFailure : public std::logic_error {
public:
    explicit InternalFailure(const std::string& message) : std::logic_error(message) {}
};

// Ends the current call with an internal failure whose text is `message`.
[[noreturn]] void fail(const std::string& message);

}  // namespace vorel::support

// Always-on invariant check: throws InternalFailure with `message` when
// `condition` is false. Never compiled out.
#define VOREL_CHECK(condition, message)                    \
    do {                                                   \
        if (!(condition)) ::vorel::support::fail(message); \
    } while (false)
