/*
 * Turns a UTF-8 text into a quoted form with escapes, one code point at a time. Each pass decodes
 * the front of the remaining text, appends a short escape, a hexadecimal escape or the original
 * bytes, and then drops what it consumed. At least one byte goes each time, so the loop ends on
 * ill-formed input too.
 */
#include "support/debug_string.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vorel::support {

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`
// and its length in bytes; nothing for an ill-formed start (an overlong
// form, a surrogate, a value past U+10FFFF, a missing continuation byte).
std::optional<std::pair<char32_t, std::size_t>> decode(std::string_view text) {
    // Plain char may be signed, and a byte such as 0xE9 would then turn negative and pass the test
    // for one-byte characters.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty; the loop in debug_string ensures that.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        // The minimum is the smallest value that needs this length. The bytes C0 80 decode to 0,
        // below 0x80, and are refused as overlong.
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair{value, length};
}

bool is_hidden(char32_t c) {
    constexpr std::array<std::pair<char32_t, char32_t>, 11> ranges{{
        {0x0000, 0x001F},
        {0x007F, 0x009F},
        {0x00AD, 0x00AD},
        {0x061C, 0x061C},
        {0x180E, 0x180E},
        {0x200B, 0x200F},
        {0x2028, 0x202E},
        {0x2060, 0x2064},
        {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},
        {0xFFF9, 0xFFFB},
    }};
    // Both ends of a range count as hidden. Tab, line feed, carriage return and zero match too,
    // but the switch in debug_string handles them first.
    for (const auto& [first, last] : ranges) {
        if (c >= first && c <= last) return true;
    }
    return false;
}

void append_code_point_escape(std::string& out, char32_t c) {
    constexpr char digits[] = "0123456789abcdef";
    char buffer[8];
    std::size_t n = 0;
    // Digits come out lowest first and are written back in reverse, so 0x200B is stored as b002
    // and appended as 200b. The loop body runs once even for zero, and eight digits hold 32 bits.
    do {
        buffer[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    out += "\\u{";
    while (n > 0) out += buffer[--n];
    out += '}';
}

}  // namespace

std::string debug_string(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    while (!text.empty()) {
        const auto decoded = decode(text);
        if (!decoded) {
            append_code_point_escape(out, 0xFFFD);
            // Only one byte is dropped, so decoding resumes at the next possible start: E2 82 41
            // gives two replacement escapes and then the letter A.
            text.remove_prefix(1);
            continue;
        }
        const auto [c, length] = *decoded;
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\t': out += "\\t"; break;
            case U'\r': out += "\\r"; break;
            case U'\n': out += "\\n"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (is_hidden(c)) {
                    append_code_point_escape(out, c);
                } else {
                    out.append(text.substr(0, length));
                }
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

}  // namespace vorel::support
