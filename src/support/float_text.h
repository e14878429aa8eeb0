#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::support {

// The shortest decimal digits that read back to the same double:
// |value| = 0.d1 d2 ... dn x 10^exponent, with d1 != 0 (digits "0" and
// exponent 1 for zero). Only meaningful for finite values. Held inline, so
// that formatting a number never allocates.
struct DecimalDigits {
    bool negative = false;
    // The digits d1..dn; a double never needs more than 17.
    std::array<char, 17> buffer{};
    std::uint8_t count = 0;
    int exponent = 0;

    [[nodiscard]] std::string_view digits() const { return {buffer.data(), count}; }
};
[[nodiscard]] DecimalDigits shortest_digits(double value);

// Display form of messages and Python representations: shortest round-trip
// digits, always positional, no fraction when integral: 1.0 -> "1",
// 1e-10 -> "0.0000000001", -0.0 -> "-0", "inf", "-inf", "NaN".
[[nodiscard]] std::string display_float(double value);

// Debug form: at least one fractional digit ("1.0", "-0.0"); exponent form
// without a plus sign for non-zero magnitudes from 1e16 up or below 1e-4
// ("1e16", "1.5e-5").
[[nodiscard]] std::string debug_float(double value);

// Appends `digits` laid out positionally (no exponent) to `out`; used by the
// float forms above and by the JSON writer.
void append_positional(std::string& out, const DecimalDigits& digits, bool force_fraction);

// Appends `digits` in exponent form, mantissa "d" or "d.ddd", then "e", an
// optional "+" for non-negative exponents, and the exponent.
void append_exponential(std::string& out, const DecimalDigits& digits, bool plus_sign);

// Locale-free parse of a whole decimal text into a double; false when the
// text is not exactly one number.
[[nodiscard]] bool parse_float(std::string_view text, double& value);

}  // namespace vorel::support
