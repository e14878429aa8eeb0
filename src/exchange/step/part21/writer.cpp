/*
 * Serialises a whole exchange structure into one string. Parameter lists, values and records call
 * each other recursively, all appending to the same output, and the first non-finite real stops
 * the walk and passes its error up through each level. The appending functions may leave partial
 * text behind on failure; the top-level function owns its string and drops it.
 */
#include "exchange/step/part21/writer.h"

#include <charconv>
#include <cmath>

#include "exchange/step/part21/string_escapes.h"
#include "support/check.h"
#include "support/float_text.h"

namespace vorel::exchange::step::part21 {

std::string WriteError::display() const {
    if (std::holds_alternative<Write>(value)) return "failed to write the exchange structure";
    return support::display_float(std::get<NonFiniteReal>(value).value) +
           " has no Part 21 representation: a real literal must be finite";
}

std::expected<void, WriteError> append_real_literal(std::string& out, double value) {
    if (!std::isfinite(value)) return std::unexpected(WriteError{WriteError::NonFiniteReal{value}});
    const support::DecimalDigits digits = support::shortest_digits(value);
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below the lower bound. Thus 0.0001 is written
    // positionally, while 0.00001 and 1e16 take the exponent form.
    if (magnitude == 0.0 || (magnitude < 1e16 && magnitude >= 1e-4)) {
        support::append_positional(out, digits, true);
        return {};
    }
    // "1.5e-7" -> "1.5E-7", "1e-7" -> "1.E-7".
    const std::size_t start = out.size();
    support::append_exponential(out, digits, false);
    // Searching from `start` skips text already in the output, which may hold other letters e and
    // points.
    const std::size_t e = out.find('e', start);
    // A missing point is found as npos, which is larger than any position, so the test is then
    // false.
    const bool has_point = out.find('.', start) < e;
    out[e] = 'E';
    if (!has_point) out.insert(e, 1, '.');
    return {};
}

namespace {

// The keyword is copied unescaped, with any leading `!` it was stored with.
std::expected<void, WriteError> write_record(std::string& out, const Record& record) {
    out += record.keyword;
    return write_params(out, record.params);
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
    // Enough for any 64-bit integer: the longest, the most negative signed one, takes 20
    // characters, and to_chars adds no terminator.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Lists and typed parameters recurse, so the call depth follows the nesting of the value.
std::expected<void, WriteError> write_value(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Integer: append_integer(out, *value.as_integer()); break;
        case Value::Kind::Real: return append_real_literal(out, *value.as_real());
        case Value::Kind::Text:
            out += '\'';
            append_escaped(out, *value.as_text());
            out += '\'';
            break;
        case Value::Kind::Enum:
            out += '.';
            out += value.as_enum()->name;
            out += '.';
            break;
        case Value::Kind::Ref:
            out += '#';
            append_integer(out, value.as_ref()->value);
            break;
        case Value::Kind::Null: out += '$'; break;
        case Value::Kind::Derived: out += '*'; break;
        case Value::Kind::List: return write_params(out, *value.as_list());
        case Value::Kind::Typed: return write_record(out, *value.as_typed());
    }
    return {};
}

// Strings are escaped to ASCII; keywords and enumeration names are written
// as stored, so only they could carry other bytes.
bool is_utf8(std::string_view text) {
    // ASCII bytes are stepped over without decoding; the full decoder runs just for lead bytes of
    // 0x80 and up.
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = decode_utf8(text.substr(i)).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::expected<void, WriteError> write_params(std::string& out, std::span<const Value> params) {
    out += '(';
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) out += ',';
        // Returns before the closing parenthesis, leaving what was written so far in `out`.
        if (auto written = write_value(out, params[i]); !written) return written;
    }
    out += ')';
    return {};
}

std::expected<std::string, WriteError> exchange_to_string(const StepExchange& exchange) {
    std::string out;
    out += "ISO-10303-21;\nHEADER;\n";
    for (const Record& record : exchange.header()) {
        // The error is wrapped anew because this function's result holds a string, not void.
        if (auto written = write_record(out, record); !written) return std::unexpected(written.error());
        out += ";\n";
    }
    out += "ENDSEC;\nDATA;\n";
    for (const ParsedInstance& instance : exchange.instances()) {
        out += '#';
        append_integer(out, instance.id.value);
        out += " = ";
        const auto& records = instance.instance.records;
        // A single record is written bare, as in `#5 = A(1);`. Several are wrapped together with
        // no separator, as in `#5 = (A(1)B(2));`, and an instance without records becomes `()`.
        if (records.size() != 1) out += '(';
        for (const Record& record : records) {
            if (auto written = write_record(out, record); !written) return std::unexpected(written.error());
        }
        if (records.size() != 1) out += ')';
        out += ";\n";
    }
    out += "ENDSEC;\nEND-ISO-10303-21;\n";
    VOREL_CHECK(is_utf8(out), "Part 21 output is written as UTF-8 text");
    return out;
}

}  // namespace vorel::exchange::step::part21
