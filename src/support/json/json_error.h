#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace vorel::support {

// A failed JSON read: what went wrong and where reading stopped.
struct JsonError {
    // The sentence without the position, e.g. "missing field `origin`".
    std::string text;
    // 1-based line of the character at which reading stopped.
    std::size_t line = 1;
    // Characters from the start of that line up to and including the one at
    // which reading stopped; 0 when it stopped before the line's first one.
    std::size_t column = 0;
    // Whether the error has a place in the text: a fault of what was read,
    // found once reading is done, has none.
    bool positioned = true;

    // "missing field `origin` at line 1 column 42"; the text alone when not
    // positioned.
    [[nodiscard]] std::string display() const;

    friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

}  // namespace vorel::support
