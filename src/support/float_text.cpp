#include "support/float_text.h"

#include <charconv>
#include <cmath>

#include "support/check.h"

namespace vorel::support {

DecimalDigits shortest_digits(double value) {
    DecimalDigits result;
    result.negative = std::signbit(value);
    if (value == 0.0) {
        result.digits.push_back('0');
        result.exponent = 1;
        return result;
    }
    // Scientific shortest form: "d.ddde[+-]xx".
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    VOREL_CHECK(error == std::errc{}, "float formatting failed");
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') result.digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    result.exponent = exponent + 1;
    return result;
}

void append_positional(std::string& out, const DecimalDigits& d, bool force_fraction) {
    if (d.negative) out.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += d.digits;
        return;
    }
    if (d.exponent >= n) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.exponent - n), '0');
        if (force_fraction) out += ".0";
        return;
    }
    out.append(d.digits, 0, static_cast<std::size_t>(d.exponent));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(d.exponent));
}

void append_exponential(std::string& out, const DecimalDigits& d, bool plus_sign) {
    if (d.negative) out.push_back('-');
    out.push_back(d.digits.front());
    if (d.digits.size() > 1) {
        out.push_back('.');
        out.append(d.digits, 1);
    }
    out.push_back('e');
    const int exponent = d.exponent - 1;
    if (plus_sign && exponent >= 0) out.push_back('+');
    out += std::to_string(exponent);
}

namespace {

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
    if (!append_non_finite(out, value)) append_positional(out, shortest_digits(value), false);
    return out;
}

std::string debug_float(double value) {
    std::string out;
    if (append_non_finite(out, value)) return out;
    const double magnitude = std::fabs(value);
    const DecimalDigits digits = shortest_digits(value);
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
    return error == std::errc{} && end == last;
}

}  // namespace vorel::support
