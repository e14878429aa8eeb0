#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "exchange/step/part21/instance.h"
#include "exchange/step/part21/syntax_error.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step::part21 {

// Lists and typed parameters nest at most this deep; opening one more `(`
// is a syntax error, which also bounds every recursion over parsed values.
inline constexpr std::size_t max_nesting = 256;

// The header records and the instances of all DATA sections, in text order.
struct ParsedFile {
    std::vector<Record> header;
    std::vector<ParsedInstance> instances;
};

// Parses a whole Part 21 text, taken as bytes with its explicit length (it
// may hold NUL bytes). Fails with a `SyntaxError::Message` naming the line
// and byte column where parsing stopped; repeated names are left to
// `StepExchange::make`.
[[nodiscard]] std::expected<ParsedFile, SyntaxError> exchange_file(std::string_view text);

// Parses the text and builds the exchange; a repeated name becomes the
// `SyntaxError::Duplicate` variant.
[[nodiscard]] std::expected<StepExchange, SyntaxError> parse_exchange(std::string_view text);

}  // namespace vorel::exchange::step::part21
