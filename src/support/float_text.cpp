/*
 * Converts doubles to text and back. Finite values are first reduced to a sign, their shortest
 * round-trip digits and a decimal exponent, which the positional and exponential writers then lay
 * out. NaN and the infinities are written separately beforehand, because they have no such digits.
 * Parsing goes through std::from_chars and so does not depend on the locale.
 */
#include "support/float_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "support/check.h"

namespace vorel::support {

// The value must be finite. The exponent counts the digits before the decimal point: 1234.5 gives
// digits 12345 and exponent 4, and 0.00123 gives 123 and -2.
DecimalDigits shortest_digits(double value) {
    DecimalDigits result;
    // The sign bit also catches negative zero, which a comparison with zero would miss;
    // debug_float writes it as -0.0.
    result.negative = std::signbit(value);
    if (value == 0.0) {
        result.buffer[0] = '0';
        result.count = 1;
        result.exponent = 1;
        return result;
    }
    // Scientific shortest form: "d.ddde[+-]xx".
    char text[32] = {};
    const auto [end, error] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    VOREL_CHECK(error == std::errc{}, "float formatting failed");
    // The first digit, then the fraction's digits after the point if any;
    // the exponent is the short tail after the last 'e'.
    const char* p = end;
    while (p != text && *(p - 1) != 'e') --p;
    VOREL_CHECK(p - text >= 2, "float formatting gave no exponent");
    --p;
    // Here p stands on the 'e'. In 1.25e+03 it has index 4, which leaves two fraction digits after
    // the first digit and the point; in 5e+00 there are none.
    const std::size_t fraction_digits = p - text > 2 ? static_cast<std::size_t>(p - text - 2) : 0;
    VOREL_CHECK(fraction_digits < result.buffer.size(), "float formatting gave too many digits");
    result.buffer[0] = text[0];
    // A fixed-size copy is one move; the digits past the count are unused.
    static_assert(sizeof text >= 2 + 16);
    std::memcpy(result.buffer.data() + 1, text + 2, result.buffer.size() - 1);
    result.count = static_cast<std::uint8_t>(1 + fraction_digits);
    while (result.count > 1 && result.buffer[result.count - 1] == '0') --result.count;
    ++p;  // 'e'
    const bool negative_exponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int exponent = 0;
    for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
    // One is added because the scientific form has a digit before its point, while this exponent
    // places the point ahead of all digits: 1.2345e+03 gives 4.
    result.exponent = (negative_exponent ? -exponent : exponent) + 1;
    return result;
}

namespace {

// Appends exactly `length` characters that `write` puts at the pointer it
// gets, without zero-filling first: formatting runs once per number of a
// whole model text.
template <class Write>
void append_written(std::string& out, std::size_t length, Write write) {
    // The callback must fill exactly the announced length, so each caller's length sum has to
    // match the characters it writes.
    const std::size_t old_size = out.size();
    // The new size is returned from our own count: some library versions
    // pass the grown capacity as the second argument.
    out.resize_and_overwrite(old_size + length, [&](char* buffer, std::size_t) {
        // The buffer starts at the existing text, which must stay, so writing begins behind it.
        write(buffer + old_size);
        return old_size + length;
    });
}

// Returns the position after the last character, as fill_zeros does, so the calls can be chained.
char* copy_text(char* p, std::string_view text) {
    for (char c : text) *p++ = c;
    return p;
}

char* fill_zeros(char* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *p++ = '0';
    return p;
}

}  // namespace

void append_positional(std::string& out, const DecimalDigits& d, bool force_fraction) {
    const std::string_view digits = d.digits();
    const std::size_t n = digits.size();
    const std::size_t sign = d.negative ? 1 : 0;
    // No digit stands before the point, and a negative exponent adds zeros behind it: digits 123
    // with exponent -2 give 0.00123.
    if (d.exponent <= 0) {
        // 0.000ddd
        const auto zeros = static_cast<std::size_t>(-d.exponent);
        append_written(out, sign + 2 + zeros + n, [&](char* p) {
            if (d.negative) *p++ = '-';
            *p++ = '0';
            *p++ = '.';
            copy_text(fill_zeros(p, zeros), digits);
        });
        return;
    }
    const auto integer_digits = static_cast<std::size_t>(d.exponent);
    // The digits end at or before the point: 12 with exponent 4 gets two zeros and becomes 1200,
    // or 1200.0 with force_fraction. The other two layouts have a point anyway and ignore that
    // flag.
    if (integer_digits >= n) {
        // ddd000, optionally ".0"
        const std::size_t zeros = integer_digits - n;
        append_written(out, sign + integer_digits + (force_fraction ? 2 : 0), [&](char* p) {
            if (d.negative) *p++ = '-';
            p = fill_zeros(copy_text(p, digits), zeros);
            if (force_fraction) {
                *p++ = '.';
                *p++ = '0';
            }
        });
        return;
    }
    // dd.ddd
    append_written(out, sign + n + 1, [&](char* p) {
        if (d.negative) *p++ = '-';
        // With digits 12345 and exponent 4, 1234 goes before the point and 5 after it.
        p = copy_text(p, digits.substr(0, integer_digits));
        *p++ = '.';
        copy_text(p, digits.substr(integer_digits));
    });
}

void append_exponential(std::string& out, const DecimalDigits& d, bool plus_sign) {
    const std::string_view digits = d.digits();
    const int exponent = d.exponent - 1;
    char exponent_text[8];
    char* exponent_end = exponent_text;
    // std::to_chars writes a minus sign but no plus, so the plus is put in front by hand.
    if (plus_sign && exponent >= 0) *exponent_end++ = '+';
    const auto [end, error] = std::to_chars(exponent_end, exponent_text + sizeof exponent_text, exponent);
    VOREL_CHECK(error == std::errc{}, "exponent formatting failed");
    const std::string_view exponent_part(exponent_text, static_cast<std::size_t>(end - exponent_text));
    // The point counts only when digits follow it. Digits 15 with exponent 21 give 1.5e20: three
    // characters, the 'e' and two more.
    const std::size_t mantissa = digits.size() > 1 ? digits.size() + 1 : 1;
    append_written(out, (d.negative ? 1 : 0) + mantissa + 1 + exponent_part.size(), [&](char* p) {
        if (d.negative) *p++ = '-';
        *p++ = digits.front();
        if (digits.size() > 1) {
            *p++ = '.';
            p = copy_text(p, digits.substr(1));
        }
        *p++ = 'e';
        copy_text(p, exponent_part);
    });
}

namespace {

// Returns whether it wrote the value; on false the string is unchanged and the caller formats the
// digits. The sign of a NaN is not shown.
bool append_non_finite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

}  // namespace

std::string display_float(double value) {
    std::string out;
    // Large values are written out in full and whole numbers get no fraction: 1.0 becomes 1.
    if (!append_non_finite(out, value)) append_positional(out, shortest_digits(value), false);
    return out;
}

std::string debug_float(double value) {
    std::string out;
    if (append_non_finite(out, value)) return out;
    const double magnitude = std::fabs(value);
    const DecimalDigits digits = shortest_digits(value);
    // Zero is kept out of the small-value case and stays 0.0. At the limits, 1e16 becomes 1e16 and
    // 1e15 becomes 1000000000000000.0, while 0.0001 stays positional and 0.00001 becomes 1e-5.
    if (magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4)) {
        append_exponential(out, digits, false);
    } else {
        append_positional(out, digits, true);
    }
    return out;
}

bool parse_float(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') return false;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole text must be consumed, so trailing characters fail. For 1.5x the value is already
    // set to 1.5 when false is returned; use it only after true.
    return error == std::errc{} && end == last;
}

}  // namespace vorel::support
