/*
 * Reads JSON as a pull parser: callers ask for the value they expect, and a single cursor, p_,
 * moves forward over their text. A typed read calls peek_kind, which skips blanks and judges the
 * value by one byte, and then a scanner consumes the token or an error carries its place. Open
 * arrays and objects are tracked in open_ and depth_, while at_first_ tells advance whether a
 * comma is due. The caller opens a container, alternates next_element or a key call with reading a
 * value, and calls finish last. Decoded escapes share scratch_, so a string view may not outlive
 * the next scan.
 */
#include "support/json/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "support/check.h"
#include "support/float_text.h"
#include "support/json/detail/utf8.h"

namespace vorel::support {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Returns -1 for any other character, which read_hex4 turns into an "invalid escape" error.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte carries the top bits and each further byte six more: U+20AC becomes E2 82 AC. The
// caller must pass no surrogate and nothing above U+10FFFF; append_escape rules out both.
void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// The string as it appears in an error: in double quotes, with quotes,
// backslashes and control characters escaped.
std::string quoted_for_message(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Without the cast, a UTF-8 byte would be negative where char is signed and would
                // be taken for a control character.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u{" + std::to_string(static_cast<int>(c)) + "}";
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

// Decimal exponent of the leading significant digit plus one, for a number
// that is not zero; saturates far beyond the range of doubles. Tells an
// overflow (positive) from an underflow (zero or below).
long long leading_exponent(const char* first, const char* last) {
    // The cap keeps exponent * 10 + digit far inside long long, however many digits the text has.
    constexpr long long saturation = 1'000'000'000;
    const char* q = first;
    if (*q == '-') ++q;
    long long lead = 0;
    if (*q != '0') {
        const char* integer_begin = q;
        while (q != last && is_digit(*q)) ++q;
        // Counts the integer digits: 123.4 is 0.1234 x 10^3, so lead is 3.
        lead = std::min<long long>(q - integer_begin, saturation);
    } else {
        ++q;
        if (q != last && *q == '.') {
            ++q;
            long long zeros = 0;
            while (q != last && *q == '0') {
                ++q;
                if (zeros < saturation) ++zeros;
            }
            // Zeros after the point push the first significant digit down: 0.00123 is 0.123 x
            // 10^-2, so lead is -2.
            lead = -zeros;
        }
    }
    while (q != last && *q != 'e' && *q != 'E') ++q;
    long long exponent = 0;
    if (q != last) {
        ++q;
        bool negative = false;
        // Reading *q without a bounds check relies on scan_number, which accepts an exponent mark
        // only when a digit follows it or its sign.
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        while (q != last) {
            if (exponent < saturation) exponent = exponent * 10 + (*q - '0');
            ++q;
        }
        if (negative) exponent = -exponent;
    }
    return lead + exponent;
}

}  // namespace

// Keeps pointers into the text without copying it, so the text must outlive the reader and the
// views it hands out.
JsonReader::JsonReader(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()), p_(text.data()) {}

// ---- positions and errors

JsonError JsonReader::error_at(const char* stop, std::string text) const {
    JsonError result{std::move(text), 1, 0};
    for (const char* q = begin_; q != stop; ++q) {
        if (*q == '\n') {
            ++result.line;
            result.column = 0;
        } else if ((static_cast<unsigned char>(*q) & 0xC0u) != 0x80u) {
            ++result.column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return result;
}

// Counts the offending character itself, hence p_ + 1. At the end of input there is none, and
// stepping further would pass the text. For a multi-byte character the lead byte is enough, as
// continuation bytes add no column.
JsonError JsonReader::peek_error(std::string text) const {
    return error_at(p_ == end_ ? end_ : p_ + 1, std::move(text));
}

// For faults noticed after the input was consumed: the column is that of the last character read.
JsonError JsonReader::error(std::string text) const { return error_at(p_, std::move(text)); }

// After next_element has reported the end, p_ is past the bracket, so "[1,2]" read as three
// elements fails at column 5.
JsonError JsonReader::invalid_length(std::size_t found, std::string_view expected) const {
    return error("invalid length " + std::to_string(found) + ", expected " + std::string(expected));
}

// Consumes a scalar in order to describe it and to place the error at its end. A malformed value
// therefore reports its own syntax error instead of a wrong type. For an array or object the error
// stops at the opening bracket, whose contents are not examined.
JsonError JsonReader::invalid_type(std::string_view expected) {
    const auto kind = peek_kind();
    if (!kind) return kind.error();
    std::string found;
    const char* stop = p_ + 1;
    switch (*kind) {
        case JsonKind::null:
        case JsonKind::boolean: {
            const std::string_view word = *p_ == 'n' ? "null" : *p_ == 't' ? "true" : "false";
            // The word was picked from its first letter alone; reading it confirms the rest, so
            // "nul]" fails as an invalid literal.
            if (auto read = read_literal(word); !read) return read.error();
            found = word == "null" ? "null" : "boolean `" + std::string(word) + "`";
            stop = p_;
            break;
        }
        case JsonKind::number: {
            const auto number = scan_number();
            if (!number) return number.error();
            if (!number->integral) {
                // A number such as 1e999 has no double to show, so its range error takes
                // precedence over the type error.
                if (const auto value = value_of(*number); !value) return value.error();
            }
            found = describe_number(*number);
            stop = p_;
            break;
        }
        case JsonKind::string: {
            const auto text = scan_string();
            if (!text) return text.error();
            found = "string " + quoted_for_message(*text);
            stop = p_;
            break;
        }
        case JsonKind::array: found = "sequence"; break;
        case JsonKind::object: found = "map"; break;
    }
    return error_at(stop, "invalid type: " + found + ", expected " + std::string(expected));
}

std::string JsonReader::describe_number(const Number& number) const {
    // Integers are quoted from the source, so their digits survive at any length. Other numbers go
    // through a double and appear normalised: 1.50 becomes `1.5`.
    if (number.integral) return "integer `" + std::string(number.first, number.last) + "`";
    const auto value = value_of(number);
    return "floating point `" + (value ? debug_float(*value) : std::string(number.first, number.last)) + "`";
}

// ---- blanks and kinds

void JsonReader::skip_blanks() {
    while (p_ != end_ && is_blank(*p_)) ++p_;
}

// Leaves p_ on the first byte of the value, where the scanners expect it. That byte alone decides,
// so "tree" counts as a boolean here and fails later in read_literal.
JsonResult<JsonKind> JsonReader::peek_kind() {
    skip_blanks();
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a value"));
    switch (*p_) {
        case 'n': return JsonKind::null;
        case 't':
        case 'f': return JsonKind::boolean;
        case '"': return JsonKind::string;
        case '[': return JsonKind::array;
        case '{': return JsonKind::object;
        default:
            if (*p_ == '-' || is_digit(*p_)) return JsonKind::number;
            return std::unexpected(peek_error("expected value"));
    }
}

// ---- scalars

JsonResult<void> JsonReader::read_literal(std::string_view word) {
    // Comparing one character at a time places the error on the first mismatch. What follows the
    // word is not checked here: in "nullx" the x is refused by the next structural step, such as
    // advance or finish.
    for (char c : word) {
        if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a value"));
        if (*p_ != c) return std::unexpected(peek_error("invalid literal"));
        ++p_;
    }
    return {};
}

JsonResult<void> JsonReader::read_null(std::string_view expected) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::null) return std::unexpected(invalid_type(expected));
    return read_literal("null");
}

JsonResult<bool> JsonReader::read_bool() {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::boolean) return std::unexpected(invalid_type("a boolean"));
    const bool value = *p_ == 't';
    if (auto read = read_literal(value ? "true" : "false"); !read) return std::unexpected(read.error());
    return value;
}

// Checks the grammar and marks the span; conversion is left to value_of and unsigned_of. p_ must
// be on a minus sign or a digit, because the first byte is read without a bounds check.
JsonResult<JsonReader::Number> JsonReader::scan_number() {
    const char* const first = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    const auto digit_here = [&] { return p_ != end_ && is_digit(*p_); };
    const auto skip_digits = [&] {
        while (digit_here()) ++p_;
    };
    // Refuses a minus sign with no digit after it.
    if (!digit_here()) return std::unexpected(peek_error("invalid number"));
    // A zero must be the whole integer part: "0" and "0.5" pass, "01" does not.
    if (*p_ == '0') {
        ++p_;
        if (digit_here()) return std::unexpected(peek_error("invalid number"));  // leading zero
    } else {
        skip_digits();
    }
    // Decided by spelling, not by value: 1.0 and 1e3 are not integral, so the unsigned reads
    // refuse them.
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!digit_here()) return std::unexpected(peek_error("invalid number"));
        skip_digits();
        integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (!digit_here()) return std::unexpected(peek_error("invalid number"));
        skip_digits();
        integral = false;
    }
    return Number{first, p_, negative, integral};
}

JsonResult<double> JsonReader::value_of(const Number& number) const {
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.first, number.last, value, std::chars_format::general);
    if (error == std::errc{} && end == number.last) return value;
    // The scanned grammar leaves range as the one expected failure. By leading_exponent, 1e400
    // gives 401 and is an error, while 1e-400 gives -399 and becomes zero, with its sign kept.
    VOREL_CHECK(error == std::errc::result_out_of_range, "JSON number scanned but not converted");
    // The conversion reports both ends of the range alike; a value that
    // rounds to zero is zero, one beyond the largest double has no value.
    if (leading_exponent(number.first, number.last) <= 0) return number.negative ? -0.0 : 0.0;
    // Uses the end of the number rather than p_, which next_numeric_key has already moved past the
    // closing quote.
    return std::unexpected(error_at(number.last, "number out of range"));
}

// Integers are accepted too: 3 reads as 3.0, and one with more digits than a double holds is
// rounded.
JsonResult<double> JsonReader::read_f64() {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::number) return std::unexpected(invalid_type("f64"));
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    return value_of(*number);
}

// A fraction or exponent is a wrong type; a minus sign or a magnitude above max is a wrong value.
// Both messages quote the number and point at its end.
JsonResult<std::uint64_t> JsonReader::unsigned_of(const Number& number, std::uint64_t max, std::string_view expected) {
    if (!number.integral) {
        if (const auto value = value_of(number); !value) return std::unexpected(value.error());
        return std::unexpected(
            error_at(number.last, "invalid type: " + describe_number(number) + ", expected " + std::string(expected)));
    }
    const auto invalid_value = [&] {
        return std::unexpected(
            error_at(number.last, "invalid value: " + describe_number(number) + ", expected " + std::string(expected)));
    };
    // Must come before the loop, which would take the sign for a digit. It also refuses -0.
    if (number.negative) return invalid_value();
    std::uint64_t value = 0;
    for (const char* q = number.first; q != number.last; ++q) {
        const auto digit = static_cast<std::uint64_t>(*q - '0');
        // Tests before multiplying, so value cannot wrap even when max is the largest uint64. With
        // the u32 limit 4294967295 and value 429496729, a next digit 5 gives (max - 5) / 10 =
        // 429496729 and passes; a 6 gives 429496728 and fails.
        if (value > (max - digit) / 10) return invalid_value();
        value = value * 10 + digit;
    }
    return value;
}

JsonResult<std::uint64_t> JsonReader::read_unsigned(std::uint64_t max, std::string_view expected) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::number) return std::unexpected(invalid_type(expected));
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    return unsigned_of(*number, max, expected);
}

JsonResult<std::uint32_t> JsonReader::read_u32() {
    const auto value = read_unsigned(std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!value) return std::unexpected(value.error());
    // The limit passed above makes this narrowing lossless.
    return static_cast<std::uint32_t>(*value);
}

JsonResult<std::uint64_t> JsonReader::read_u64() {
    return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64");
}

JsonResult<std::size_t> JsonReader::read_usize() {
    const auto value = read_unsigned(std::numeric_limits<std::size_t>::max(), "usize");
    if (!value) return std::unexpected(value.error());
    return static_cast<std::size_t>(*value);
}

// ---- strings

JsonResult<std::uint32_t> JsonReader::read_hex4() {
    std::uint32_t value = 0;
    // Takes exactly four digits, so the result is at most 0xFFFF and a fifth hex digit is left as
    // ordinary text.
    for (int i = 0; i < 4; ++i) {
        if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a string"));
        const int digit = hex_value(*p_);
        if (digit < 0) return std::unexpected(peek_error("invalid escape"));
        value = value * 16 + static_cast<std::uint32_t>(digit);
        ++p_;
    }
    return value;
}

// Starts with p_ just past the backslash and ends past the whole escape. The decoded bytes are
// appended to scratch_, which scan_string must have cleared and filled with the preceding text
// first.
JsonResult<void> JsonReader::append_escape() {
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a string"));
    char decoded = 0;
    switch (*p_) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u': {
            ++p_;
            const auto unit = read_hex4();
            if (!unit) return std::unexpected(unit.error());
            std::uint32_t code_point = *unit;
            // A low surrogate cannot start a pair. The four digits are already consumed, so the
            // error points at the last of them.
            if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
                return std::unexpected(error("unpaired surrogate in string escape"));
            }
            if (code_point >= 0xD800 && code_point <= 0xDBFF) {
                // The length test comes first so that p_[1] stays inside the text.
                if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                    return std::unexpected(error("unpaired surrogate in string escape"));
                }
                p_ += 2;
                const auto low = read_hex4();
                if (!low) return std::unexpected(low.error());
                if (*low < 0xDC00 || *low > 0xDFFF) {
                    return std::unexpected(error("unpaired surrogate in string escape"));
                }
                code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
            }
            append_utf8(scratch_, code_point);
            // Returns here because read_hex4 has already moved p_ past the digits; the shared
            // ending below would skip one character too many.
            return {};
        }
        default: return std::unexpected(peek_error("invalid escape"));
    }
    scratch_.push_back(decoded);
    ++p_;
    return {};
}

// Expects p_ on the opening quote and leaves it past the closing one. Without escapes the result
// is a view of the input; otherwise it is a view of scratch_, valid until another string with an
// escape is scanned. Callers that keep the text must copy it, as read_string does.
JsonResult<std::string_view> JsonReader::scan_string() {
    ++p_;                  // opening quote
    const char* run = p_;  // start of the bytes not yet copied to scratch_
    bool escaped = false;
    for (;;) {
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            // Plain ASCII passes in this tight loop; these four cases need a decision below.
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p_;
        }
        if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a string"));
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            const char* const last = p_++;
            if (!escaped) return std::string_view(run, static_cast<std::size_t>(last - run));
            scratch_.append(run, last);
            return std::string_view(scratch_);
        }
        if (c >= 0x80) {
            const std::size_t length = detail::utf8_sequence_length(p_, end_);
            if (length == 0) return std::unexpected(peek_error("invalid UTF-8 in string"));
            // The sequence stays part of the current run, so it is copied later with its
            // neighbours or not at all.
            p_ += length;
            continue;
        }
        if (c < 0x20) return std::unexpected(peek_error("control character in string"));
        // Clearing waits for the first escape, so strings without one leave scratch_ untouched.
        if (!escaped) {
            scratch_.clear();
            escaped = true;
        }
        // The pending run must go in before the decoded character to keep the order: for a\nb, "a"
        // is copied here, then the newline, and "b" at the closing quote.
        scratch_.append(run, p_);
        ++p_;  // backslash
        if (auto decoded = append_escape(); !decoded) return std::unexpected(decoded.error());
        run = p_;
    }
}

JsonResult<std::string> JsonReader::read_string() {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::string) return std::unexpected(invalid_type("a string"));
    const auto text = scan_string();
    if (!text) return std::unexpected(text.error());
    return std::string(*text);
}

// ---- arrays and objects

JsonResult<void> JsonReader::open(Container container) {
    // Checked before the write, so open_ is not indexed at max_depth or beyond.
    if (depth_ >= max_depth) return std::unexpected(peek_error("recursion limit exceeded"));
    open_[depth_++] = container;
    ++p_;
    at_first_ = true;
    return {};
}

void JsonReader::close() {
    --depth_;
    ++p_;
    // The closed container was itself an item of its parent, so the parent now needs a comma
    // before its next one. That is why one flag serves all levels.
    at_first_ = false;
}

JsonResult<void> JsonReader::begin_array(std::string_view expected) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::array) return std::unexpected(invalid_type(expected));
    return open(Container::array);
}

// The length serves the error message alone; counting the elements is up to the caller, as in
// read_array_of_length.
JsonResult<void> JsonReader::begin_array_of_length(std::size_t length) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::array) return std::unexpected(invalid_type("an array of length " + std::to_string(length)));
    return open(Container::array);
}

// Returns true with p_ on the next item, or false once the closing bracket is consumed and the
// container popped. In [1,2] the first call finds no comma due, the second takes the comma, and
// the third closes the array.
JsonResult<bool> JsonReader::advance(char closing) {
    skip_blanks();
    const auto end_of_input = [&] {
        return std::unexpected(error_at(end_, closing == ']' ? "end of input while parsing an array"
                                                             : "end of input while parsing an object"));
    };
    if (p_ == end_) return end_of_input();
    // Tested before the comma, so an empty container ends the same way as one whose items are all
    // read.
    if (*p_ == closing) {
        close();
        return false;
    }
    if (!at_first_) {
        if (*p_ != ',') {
            return std::unexpected(peek_error(closing == ']' ? "expected `,` or `]`" : "expected `,` or `}`"));
        }
        ++p_;
        skip_blanks();
        if (p_ == end_) return end_of_input();
        if (*p_ == closing) return std::unexpected(peek_error("trailing comma"));
    }
    // The item's first byte is not judged here: in "[,1]" the comma is left for peek_kind to
    // refuse.
    at_first_ = false;
    return true;
}

JsonResult<bool> JsonReader::next_element() {
    VOREL_CHECK(depth_ > 0 && open_[depth_ - 1] == Container::array, "JSON reader: next element outside an array");
    return advance(']');
}

// For a caller that stops after a known number of elements. Once next_element has returned false
// the array is already closed, and this must not be called for it.
JsonResult<void> JsonReader::end_array() {
    VOREL_CHECK(depth_ > 0 && open_[depth_ - 1] == Container::array, "JSON reader: end of array outside an array");
    skip_blanks();
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing an array"));
    if (*p_ == ']') {
        close();
        return {};
    }
    // No element has been taken, so whatever stands here is surplus rather than a missing comma.
    if (at_first_) return std::unexpected(peek_error("trailing characters"));
    if (*p_ != ',') return std::unexpected(peek_error("expected `,` or `]`"));
    ++p_;
    skip_blanks();
    // Tells the two faults apart after two elements: [1,2,] has a trailing comma, [1,2,3] has
    // trailing characters.
    if (p_ != end_ && *p_ == ']') return std::unexpected(peek_error("trailing comma"));
    return std::unexpected(peek_error("trailing characters"));
}

JsonResult<void> JsonReader::begin_object(std::string_view expected) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::object) return std::unexpected(invalid_type(expected));
    return open(Container::object);
}

JsonResult<bool> JsonReader::advance_to_member() {
    VOREL_CHECK(depth_ > 0 && open_[depth_ - 1] == Container::object, "JSON reader: next member outside an object");
    const auto more = advance('}');
    if (!more || !*more) return more;
    // p_ stays on the quote, so next_key can scan a string and next_numeric_key a number from the
    // same point.
    if (*p_ != '"') return std::unexpected(peek_error("key must be a string"));
    return true;
}

JsonResult<void> JsonReader::read_colon() {
    skip_blanks();
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing an object"));
    if (*p_ != ':') return std::unexpected(peek_error("expected `:`"));
    ++p_;
    return {};
}

// Gives nullopt when the object has ended, which also closes it. A key with escapes is a view of
// scratch_, so compare or copy it before reading the value, whose own escapes would overwrite it.
JsonResult<std::optional<std::string_view>> JsonReader::next_key() {
    const auto more = advance_to_member();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::nullopt;
    const auto name = scan_string();
    if (!name) return std::unexpected(name.error());
    if (auto colon = read_colon(); !colon) return std::unexpected(colon.error());
    return *name;
}

// Scans the number directly between the quotes, so blanks or escapes inside the key are refused.
JsonResult<std::optional<std::uint64_t>> JsonReader::next_numeric_key() {
    const auto more = advance_to_member();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::nullopt;
    ++p_;  // opening quote
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a string"));
    if (!(*p_ == '-' || is_digit(*p_))) {
        return std::unexpected(peek_error("invalid value: expected key to be a number in quotes"));
    }
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing a string"));
    if (*p_ != '"') return std::unexpected(peek_error("expected `\"` after the number"));
    ++p_;
    // Converted after the quote is checked, so a malformed key such as "12a" is reported as such
    // before any fault of its value.
    const auto value = unsigned_of(*number, std::numeric_limits<std::size_t>::max(), "usize");
    if (!value) return std::unexpected(value.error());
    if (auto colon = read_colon(); !colon) return std::unexpected(colon.error());
    return *value;
}

// Accepts nothing but the closing brace: a further member fails here. Not to be called after a key
// call has returned nullopt, since that has already closed the object.
JsonResult<void> JsonReader::end_object() {
    VOREL_CHECK(depth_ > 0 && open_[depth_ - 1] == Container::object, "JSON reader: end of object outside an object");
    skip_blanks();
    if (p_ == end_) return std::unexpected(error_at(end_, "end of input while parsing an object"));
    if (*p_ != '}') return std::unexpected(peek_error("expected `}`"));
    close();
    return {};
}

// ---- skipping and the end

JsonResult<void> JsonReader::skip_value() {
    // A loop over the reader's own container stack instead of recursion: the
    // depth of what is skipped is bounded by max_depth like everything else.
    const std::size_t base = depth_;
    for (;;) {
        const auto kind = peek_kind();
        if (!kind) return std::unexpected(kind.error());
        JsonResult<void> step;
        switch (*kind) {
            case JsonKind::null: step = read_literal("null"); break;
            case JsonKind::boolean: step = read_literal(*p_ == 't' ? "true" : "false"); break;
            // Checks the grammar without converting, so 1e999 can be skipped although read_f64
            // would refuse it.
            case JsonKind::number:
                if (const auto number = scan_number(); !number) step = std::unexpected(number.error());
                break;
            case JsonKind::string:
                if (const auto text = scan_string(); !text) step = std::unexpected(text.error());
                break;
            case JsonKind::array: step = open(Container::array); break;
            case JsonKind::object: step = open(Container::object); break;
        }
        if (!step) return step;
        // Move on to the next value inside what is being skipped, closing
        // every container that ends on the way.
        for (;;) {
            // Back at the starting depth the value is complete; a scalar gets here at once. For
            // [1,{"a":2}] the depth rises to base + 2, and after the 2 this loop closes the object
            // and then the array.
            if (depth_ == base) return {};
            if (open_[depth_ - 1] == Container::array) {
                const auto more = next_element();
                if (!more) return std::unexpected(more.error());
                if (*more) break;
            } else {
                const auto more = advance_to_member();
                if (!more) return std::unexpected(more.error());
                if (*more) {
                    // The name is scanned to validate it and move past it. An escape in it
                    // overwrites scratch_, so a key view held by the caller may not survive the
                    // skip.
                    if (auto name = scan_string(); !name) return std::unexpected(name.error());
                    if (auto colon = read_colon(); !colon) return colon;
                    break;
                }
            }
        }
    }
}

// To be called after the top-level value: blanks may follow it, a second value may not. It does
// not check that a value was read, so blank input passes.
JsonResult<void> JsonReader::finish() {
    VOREL_CHECK(depth_ == 0, "JSON reader: finished inside an open array or object");
    skip_blanks();
    if (p_ != end_) return std::unexpected(peek_error("trailing characters"));
    return {};
}

}  // namespace vorel::support
