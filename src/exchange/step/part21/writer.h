#pragma once

#include <expected>
#include <span>
#include <string>
#include <variant>

#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step::part21 {

// Why an exchange could not be written.
struct WriteError {
    // The byte sink refused a write.
    struct Write {
        friend constexpr bool operator==(Write, Write) = default;
    };
    // A real that is infinite or NaN.
    struct NonFiniteReal {
        double value = 0.0;
    };

    std::variant<Write, NonFiniteReal> value;

    // "failed to write the exchange structure", or "NaN has no Part 21
    // representation: a real literal must be finite".
    [[nodiscard]] std::string display() const;
};

// The whole exchange as Part 21 text: one instance per line, LF line ends,
// `#n = ` before each body, strings in printable ASCII. Fails on the first
// non-finite real in writing order; no partial text is returned.
[[nodiscard]] std::expected<std::string, WriteError> exchange_to_string(const StepExchange& exchange);

// Appends the parenthesised parameter list `(v1,v2,...)` to `out`.
[[nodiscard]] std::expected<void, WriteError> write_params(std::string& out, std::span<const Value> params);

// Appends the Part 21 literal of a finite real: shortest round-trip digits,
// always with a `.`, exponent form `1.5E-7` from 1e16 up and below 1e-4.
[[nodiscard]] std::expected<void, WriteError> append_real_literal(std::string& out, double value);

}  // namespace vorel::exchange::step::part21
