/*
 * Builds compact JSON text in one string while a stack of open containers and three flags track
 * what may come next. Each value passes through before_value(), which checks the position and
 * writes any comma, and then after_value(), which records that a sibling now needs one. Misplaced
 * calls fail a check at once, whereas unwritable data is only remembered and writing goes on.
 * finish() then yields either the text or the first such refusal.
 */
#include "support/json/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "support/check.h"
#include "support/float_text.h"
#include "support/json/detail/utf8.h"

namespace vorel::support {

namespace {

// Plain notation holds exactly the magnitudes [1e-5, 1e16): a double at or
// above the double nearest 1e-5 has shortest digits of at least 1e-5, and
// 1e16 is exact. Longest plain text: "-0.0000" and 17 digits.
constexpr double lowest_plain_magnitude = 1e-5;
constexpr double plain_magnitude_bound = 1e16;
constexpr std::size_t longest_plain_text = 24;

// Expects a finite value. Picks the notation by magnitude: 3.0 gives "3.0" through the plain
// branch, 1e-6 gives "1e-6" through the exponent branch.
void append_number(std::string& out, double value) {
    if (value == 0.0) {
        // Zero lies below the plain range and would otherwise take the exponent branch. -0.0 ==
        // 0.0 holds, so only signbit tells the two apart.
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    const double magnitude = std::fabs(value);
    if (magnitude >= lowest_plain_magnitude && magnitude < plain_magnitude_bound) {
        // The shortest fixed form has the shortest round-trip digits laid
        // out positionally; written straight into the buffer, since this runs
        // once per number of a whole model text.
        const std::size_t old_size = out.size();
        // The two extra characters leave room for the ".0" added below, since to_chars may fill
        // its whole range.
        out.resize_and_overwrite(old_size + longest_plain_text + 2, [&](char* buffer, std::size_t) {
            char* const first = buffer + old_size;
            const auto [end, error] = std::to_chars(first, first + longest_plain_text, value, std::chars_format::fixed);
            VOREL_CHECK(error == std::errc{}, "number formatting failed");
            char* last = end;
            // Fixed form writes 100.0 as "100"; the suffix makes it "100.0".
            if (std::find(first, last, '.') == last) {
                *last++ = '.';
                *last++ = '0';
            }
            // The returned length becomes the string's size, so it counts the text before this
            // number too and cuts off the unused tail.
            return static_cast<std::size_t>(last - buffer);
        });
        return;
    }
    const DecimalDigits digits = shortest_digits(value);
    append_exponential(out, digits, true);
}

void append_decimal(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the buffer cannot run out.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    VOREL_CHECK(error == std::errc{}, "integer formatting failed");
    out.append(buffer, end);
}

}  // namespace

std::string JsonWriteError::display() const {
    switch (kind) {
        case Kind::non_finite_number: return "cannot write the non-finite number " + debug_float(value) + " as JSON";
        case Kind::invalid_utf8: return "cannot write a string that is not valid UTF-8 as JSON";
    }
    fail("unknown JSON write error");
}

JsonWriter::JsonWriter(NonFinite non_finite) : non_finite_(non_finite) { out_.reserve(128); }

// Must run before any byte of the value is written. Inside an object the comma was already placed
// by key(), so only arrays get one here.
void JsonWriter::before_value() {
    VOREL_CHECK(!complete_, "JSON writer: a second value after the complete one");
    if (open_.empty()) return;
    if (open_.back() == Container::object) {
        VOREL_CHECK(after_key_, "JSON writer: a value inside an object needs a key first");
        // The name is used up, so a second value needs another key first.
        after_key_ = false;
        return;
    }
    if (need_comma_) out_.push_back(',');
}

// One comma flag serves every depth: closing a container ends a value in the outer one, which then
// needs a comma. In [[1],2] the inner "]" sets the flag, and 2 is written as ",2".
void JsonWriter::after_value() {
    need_comma_ = true;
    if (open_.empty()) complete_ = true;
}

// before_value() has to see the enclosing container, so the new one is pushed only afterwards. Its
// first element or member takes no comma.
void JsonWriter::open(Container container, char bracket) {
    before_value();
    out_.push_back(bracket);
    open_.push_back(container);
    need_comma_ = false;
}

void JsonWriter::close(Container container, char bracket) {
    VOREL_CHECK(!open_.empty() && open_.back() == container, "JSON writer: end without a matching begin");
    VOREL_CHECK(!after_key_, "JSON writer: a member name without a value");
    // Popped before after_value(), which must find the stack empty to mark the outermost value
    // complete.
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

// Digits need no escaping, so the quotes are written directly instead of through append_quoted().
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
        // As null either way: refused, it only keeps the structure, since
        // the text is never handed out.
        if (non_finite_ == NonFinite::refuse) refuse({JsonWriteError::Kind::non_finite_number, value});
        out_ += "null";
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

// Consumes the writer, since the buffer is moved out. The structure must be complete even when a
// refusal is reported.
std::expected<std::string, JsonWriteError> JsonWriter::finish() && {
    VOREL_CHECK(complete_, "JSON writer: finished before the value was complete");
    if (error_) return std::unexpected(*error_);
    return std::move(out_);
}

// Copies unescaped bytes in runs: `run` marks the start of what is not yet copied, and the run is
// flushed only before an escape and at the end. For a"b it appends a, then \", then b.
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
                // Stepping over a single byte lets the scan go on to the closing quote, so the
                // structure stays intact although the text will be withheld.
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
        // The escaped byte is left out of the next run.
        run = ++p;
    }
    out_.append(run, p);
    out_.push_back('"');
}

// Later refusals are dropped, so the error reported is the earliest in writing order.
void JsonWriter::refuse(JsonWriteError error) {
    if (!error_) error_ = error;
}

}  // namespace vorel::support
