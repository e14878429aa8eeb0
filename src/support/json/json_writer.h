#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::support {

// A value the writer refused because the reader could not take it back.
struct JsonWriteError {
    enum class Kind {
        non_finite_number,  // NaN or an infinity: JSON has no such number
        invalid_utf8,       // a string or member name that is not UTF-8
    };
    Kind kind = Kind::non_finite_number;
    // The refused number (non_finite_number only).
    double value = 0.0;

    // "cannot write the non-finite number NaN as JSON".
    [[nodiscard]] std::string display() const;

    friend bool operator==(const JsonWriteError&, const JsonWriteError&) = default;
};

// Streaming writer of one compact JSON value (no blanks, no line breaks)
// into one growing buffer, without a document tree.
//
// Numbers use the shortest digits that read back to the same double, in
// plain notation with at least one fractional digit when the leading digit's
// decimal exponent lies in -5..15 ("1.0", "0.00001", "-0.0") and in
// exponent form with a sign otherwise ("1e-6", "1e+16").
//
// A value JSON cannot carry (a non-finite number, a string that is not
// UTF-8) is not written silently: the first one is kept and reported by
// finish(), so no text is handed out that the reader would reject. Calls out
// of structure (a value without a key in an object, unbalanced ends) are
// internal failures.
class JsonWriter {
public:
    // What a NaN or an infinity becomes: refused (the model document, which
    // must read back), or written as null (display documents that are only
    // ever read by others).
    enum class NonFinite : char { refuse, null };

    explicit JsonWriter(NonFinite non_finite = NonFinite::refuse);

    void begin_object();
    void end_object();
    // Member name inside an object; the member's value is written next.
    void key(std::string_view name);
    // Member name made of the decimal digits of `number` ("12").
    void key(std::uint64_t number);
    void begin_array();
    void end_array();

    // A finite number; a non-finite one is refused (see finish()) or
    // written as null, as the writer was made.
    void number(double value);
    void unsigned_integer(std::uint64_t value);
    void string(std::string_view text);
    void boolean(bool value);
    void null();

    // The text of the one complete value written, or the first refusal.
    [[nodiscard]] std::expected<std::string, JsonWriteError> finish() &&;

private:
    enum class Container : char { array, object };

    void before_value();
    void after_value();
    void open(Container container, char bracket);
    void close(Container container, char bracket);
    void append_quoted(std::string_view text);
    void refuse(JsonWriteError error);

    std::string out_;
    std::vector<Container> open_;
    bool need_comma_ = false;
    bool after_key_ = false;
    bool complete_ = false;
    NonFinite non_finite_;
    std::optional<JsonWriteError> error_;
};

}  // namespace vorel::support
