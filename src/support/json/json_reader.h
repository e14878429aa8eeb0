#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/json/json_error.h"

namespace vorel::support {

// The kind of the next JSON value, told by its first character.
enum class JsonKind { null, boolean, number, string, array, object };

// Single-pass pull reader over one JSON text, building no tree: the caller
// asks for the value it expects next and gets it or the error that ends the
// read. Every error carries the line and column at which reading stopped.
//
// Arrays and objects may nest at most `max_depth` levels; the reader's own
// state is a fixed stack, and skipping a value loops instead of recursing,
// so no input can exhaust memory or the call stack. Input drives no
// allocation beyond decoded strings and error texts.
//
// Error texts: "invalid type: {found}, expected {expected}", "invalid value:
// {found}, expected {expected}", "invalid length {n}, expected {expected}",
// "trailing characters", "trailing comma", "recursion limit exceeded" and
// the syntax errors of the text. {found} describes the value met: "null",
// "boolean `true`", "integer `-1`", "floating point `2.5`", "string \"a\"",
// "sequence" or "map".
class JsonReader {
public:
    static constexpr std::size_t max_depth = 127;

    explicit JsonReader(std::string_view text);

    // Kind of the next value, after skipping blanks; consumes nothing.
    [[nodiscard]] JsonResult<JsonKind> peek_kind();

    [[nodiscard]] JsonResult<void> read_null(std::string_view expected = "null");
    [[nodiscard]] JsonResult<bool> read_bool();
    // Any JSON number, correctly rounded (expectation "f64"); one that rounds
    // below the smallest subnormal reads as zero of its sign, one beyond the
    // largest double fails with "number out of range".
    [[nodiscard]] JsonResult<double> read_f64();
    // Integers without fraction or exponent (expectations "u32", "u64",
    // "usize"); a negative or too large one is an invalid value, a number
    // with fraction or exponent and any other value an invalid type.
    [[nodiscard]] JsonResult<std::uint32_t> read_u32();
    [[nodiscard]] JsonResult<std::uint64_t> read_u64();
    [[nodiscard]] JsonResult<std::size_t> read_usize();
    [[nodiscard]] JsonResult<std::string> read_string();

    // Opens an array; any other value fails as an invalid type against
    // `expected`.
    [[nodiscard]] JsonResult<void> begin_array(std::string_view expected);
    // Opens an array described as "an array of length {length}".
    [[nodiscard]] JsonResult<void> begin_array_of_length(std::size_t length);
    // True when the open array has another element to read; false when it
    // closed, which ends the array.
    [[nodiscard]] JsonResult<bool> next_element();
    // Closes an array whose wanted elements were all read: one more element
    // fails with "trailing characters".
    [[nodiscard]] JsonResult<void> end_array();

    // Opens an object; any other value fails as an invalid type.
    [[nodiscard]] JsonResult<void> begin_object(std::string_view expected);
    // Name of the next member, with its ":" consumed so that the member's
    // value is read next; nullopt when the object closed. The view lives
    // until the next call on the reader.
    [[nodiscard]] JsonResult<std::optional<std::string_view>> next_key();
    // As next_key for a member name that must be an unsigned integer in
    // quotes ("12"): anything else fails with "invalid value: expected key
    // to be a number in quotes", a negative or fractional number as for
    // read_usize, and text between the number and the quote with the
    // missing-quote error.
    [[nodiscard]] JsonResult<std::optional<std::uint64_t>> next_numeric_key();
    // Closes an object whose wanted members were all read; another member
    // fails with "expected `}`".
    [[nodiscard]] JsonResult<void> end_object();

    // Reads and discards the next value, whatever it is, checking its syntax
    // and the nesting limit as any other read.
    [[nodiscard]] JsonResult<void> skip_value();

    // Ends the read: only blanks may follow the value, else "trailing
    // characters".
    [[nodiscard]] JsonResult<void> finish();

    // Errors for the caller's own rules, placed where reading stopped.
    [[nodiscard]] JsonError error(std::string text) const;
    [[nodiscard]] JsonError invalid_length(std::size_t found, std::string_view expected) const;
    // "invalid type: {found}, expected {expected}" for the next value, which
    // it reads to describe it (or the syntax error met doing so).
    [[nodiscard]] JsonError invalid_type(std::string_view expected);

private:
    enum class Container : std::uint8_t { array, object };
    struct Number {
        const char* first;
        const char* last;
        bool negative;
        bool integral;  // no fraction and no exponent
    };

    void skip_blanks();
    [[nodiscard]] JsonError error_at(const char* stop, std::string text) const;
    // Error at the character just looked at but not consumed.
    [[nodiscard]] JsonError peek_error(std::string text) const;
    [[nodiscard]] JsonError end_of_input_error() const;

    [[nodiscard]] JsonResult<void> open(Container container);
    void close();
    // Moves to the next element or member of the innermost container: true
    // when one follows, false when `closing` ended the container.
    [[nodiscard]] JsonResult<bool> advance(char closing);
    // As advance for an object, with the next member's name at hand.
    [[nodiscard]] JsonResult<bool> advance_to_member();
    [[nodiscard]] JsonResult<void> read_colon();
    [[nodiscard]] JsonResult<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
    [[nodiscard]] JsonResult<std::uint64_t> unsigned_of(const Number& number, std::uint64_t max,
                                                        std::string_view expected);

    [[nodiscard]] JsonResult<void> read_literal(std::string_view word);
    [[nodiscard]] JsonResult<Number> scan_number();
    [[nodiscard]] JsonResult<double> value_of(const Number& number) const;
    // Reads a string at the opening quote; escapes are decoded into
    // scratch_, otherwise the view points into the text.
    [[nodiscard]] JsonResult<std::string_view> scan_string();
    [[nodiscard]] JsonResult<void> append_escape();
    [[nodiscard]] JsonResult<std::uint32_t> read_hex4();
    [[nodiscard]] std::string describe_number(const Number& number) const;

    const char* const begin_;
    const char* const end_;
    const char* p_;
    std::size_t depth_ = 0;
    // Whether the innermost open container has yet to give its first
    // element or member.
    bool at_first_ = false;
    std::array<Container, max_depth> open_{};
    std::string scratch_;
};

}  // namespace vorel::support
