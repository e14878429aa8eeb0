#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "exchange/step/part21/step_exchange.h"

namespace vorel::exchange::step::part21 {

// Why a text is not a Part 21 exchange structure: a grammar failure at a
// byte position, or a name that two instances share.
struct SyntaxError {
    struct Message {
        std::string message;
        // 1-based; the column counts bytes from the last line feed.
        std::uint32_t line = 1;
        std::uint32_t column = 1;
        friend bool operator==(const Message&, const Message&) = default;
    };

    std::variant<Message, DuplicateEntityId> value;

    // "line 5, column 7: expected ')' to close the parameter list", or
    // "entity #5 on line 12 was already defined on line 7".
    [[nodiscard]] std::string display() const;

    friend bool operator==(const SyntaxError&, const SyntaxError&) = default;
};

}  // namespace vorel::exchange::step::part21
