#include "support/json/json_writer.h"

#include <charconv>
#include <cmath>

#include "support/check.h"
#include "support/float_text.h"
#include "support/json/detail/utf8.h"

namespace vorel::support {

namespace {

// Plain notation for leading-digit exponents -5..15, exponent form beyond.
constexpr int lowest_plain_exponent = -5;
constexpr int highest_plain_exponent = 15;

void append_number(std::string& out, double value) {
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    const DecimalDigits digits = shortest_digits(value);
    // DecimalDigits counts the exponent for 0.d1d2..., one above the
    // exponent of the leading digit.
    const int leading_exponent = digits.exponent - 1;
    if (leading_exponent >= lowest_plain_exponent && leading_exponent <= highest_plain_exponent) {
        append_positional(out, digits, true);
    } else {
        append_exponential(out, digits, true);
    }
}

void append_decimal(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    VOREL_CHECK(error == std::errc{}, "integer formatting failed");
    out.append(buffer, end);
}

}  // namespace

std::string JsonWriteError::display() const {
    switch (kind) {
        case Kind::non_finite_number:
            return "cannot write the non-finite number " + debug_float(value) + " as JSON";
        case Kind::invalid_utf8:
            return "cannot write a string that is not valid UTF-8 as JSON";
    }
    fail("unknown JSON write error");
}

JsonWriter::JsonWriter() { out_.reserve(128); }

void JsonWriter::before_value() {
    VOREL_CHECK(!complete_, "JSON writer: a second value after the complete one");
    if (open_.empty()) return;
    if (open_.back() == Container::object) {
        VOREL_CHECK(after_key_, "JSON writer: a value inside an object needs a key first");
        after_key_ = false;
        return;
    }
    if (need_comma_) out_.push_back(',');
}

void JsonWriter::after_value() {
    need_comma_ = true;
    if (open_.empty()) complete_ = true;
}

void JsonWriter::open(Container container, char bracket) {
    before_value();
    out_.push_back(bracket);
    open_.push_back(container);
    need_comma_ = false;
}

void JsonWriter::close(Container container, char bracket) {
    VOREL_CHECK(!open_.empty() && open_.back() == container, "JSON writer: end without a matching begin");
    VOREL_CHECK(!after_key_, "JSON writer: a member name without a value");
    open_.pop_back();
    out_.push_back(bracket);
    after_value();
}

void JsonWriter::begin_object() { open(Container::object, '{'); }
void JsonWriter::end_object() { close(Container::object, '}'); }
void JsonWriter::begin_array() { open(Container::array, '['); }
void JsonWriter::end_array() { close(Container::array, ']'); }

void JsonWriter::key(std::string_view name) {
    VOREL_CHECK(!open_.empty() && open_.back() == Container::object && !after_key_,
                "JSON writer: a member name outside an object or twice in a row");
    if (need_comma_) out_.push_back(',');
    append_quoted(name);
    out_.push_back(':');
    after_key_ = true;
}

void JsonWriter::key(std::uint64_t number) {
    VOREL_CHECK(!open_.empty() && open_.back() == Container::object && !after_key_,
                "JSON writer: a member name outside an object or twice in a row");
    if (need_comma_) out_.push_back(',');
    out_.push_back('"');
    append_decimal(out_, number);
    out_ += "\":";
    after_key_ = true;
}

void JsonWriter::number(double value) {
    before_value();
    if (std::isfinite(value)) {
        append_number(out_, value);
    } else {
        refuse({JsonWriteError::Kind::non_finite_number, value});
        out_ += "null";  // keeps the structure; the text is never handed out
    }
    after_value();
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    append_decimal(out_, value);
    after_value();
}

void JsonWriter::string(std::string_view text) {
    before_value();
    append_quoted(text);
    after_value();
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    after_value();
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
    after_value();
}

std::expected<std::string, JsonWriteError> JsonWriter::finish() && {
    VOREL_CHECK(complete_, "JSON writer: finished before the value was complete");
    if (error_) return std::unexpected(*error_);
    return std::move(out_);
}

void JsonWriter::append_quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out_.push_back('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;  // start of the bytes copied unchanged
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t length = detail::utf8_sequence_length(p, end);
            if (length == 0) {
                refuse({JsonWriteError::Kind::invalid_utf8, 0.0});
                ++p;
            } else {
                p += length;
            }
            continue;
        }
        out_.append(run, p);
        out_.push_back('\\');
        switch (c) {
            case '"': out_.push_back('"'); break;
            case '\\': out_.push_back('\\'); break;
            case '\b': out_.push_back('b'); break;
            case '\f': out_.push_back('f'); break;
            case '\n': out_.push_back('n'); break;
            case '\r': out_.push_back('r'); break;
            case '\t': out_.push_back('t'); break;
            default:
                out_ += "u00";
                out_.push_back(hex[c >> 4]);
                out_.push_back(hex[c & 0xF]);
        }
        run = ++p;
    }
    out_.append(run, p);
    out_.push_back('"');
}

void JsonWriter::refuse(JsonWriteError error) {
    if (!error_) error_ = error;
}

}  // namespace vorel::support
