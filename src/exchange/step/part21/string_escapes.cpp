/*
 * Converts string bodies between the escaped form of the exchange text and UTF-8. Decoding walks
 * the raw bytes; at a backslash it tries one escape, whose result also reports how many raw bytes
 * to skip, and a failed try consumes just the backslash. Encoding collects characters outside
 * printable ASCII into a run of UTF-16 units, which must be flushed before the next printable
 * character and once more at the end. Both directions share the UTF-8 reader and writer below.
 */
#include "exchange/step/part21/string_escapes.h"

#include <optional>

namespace vorel::exchange::step::part21 {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

constexpr bool is_surrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }
constexpr bool is_scalar(char32_t code) { return code <= 0x10FFFF && !is_surrogate(code); }

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at the start of `text`.
std::optional<std::uint32_t> read_hex(std::string_view text, std::size_t count) {
    // Checked first so that the loop can index freely. Callers ask for at most 8 digits, which
    // exactly fill the 32 bits of the result.
    if (text.size() < count) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The closing directive is matched with its X in either case, while the opening ones in
// decode_escape need a capital.
bool starts_with_end_directive(std::string_view text) {
    return text.size() >= 4 && text[0] == '\\' && (text[1] == 'X' || text[1] == 'x') && text[2] == '0' &&
           text[3] == '\\';
}

// An escape recognised at a backslash: the characters it gives and how many
// raw bytes it spans.
struct Escape {
    std::string decoded;
    std::size_t length = 0;
};

// `\X2\` (unit_digits 4, UTF-16 units) or `\X4\` (8, code points) runs,
// `rest` starting after the opening directive.
std::optional<Escape> decode_extended(std::string_view rest, std::size_t unit_digits) {
    std::vector<std::uint32_t> units;
    std::size_t at = 0;
    // Text that ends without a closing directive leaves too few digits for read_hex, so an
    // unterminated run is refused rather than read past its end.
    while (!starts_with_end_directive(rest.substr(at))) {
        const auto unit = read_hex(rest.substr(at), unit_digits);
        if (!unit) return std::nullopt;
        units.push_back(*unit);
        at += unit_digits;
    }
    Escape escape;
    // Opening directive, digits, closing directive: `\X2\00E9\X0\` spans 4 + 4 + 4 = 12 bytes.
    escape.length = 4 + at + 4;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        // Surrogate pairs exist only among the four-digit units; a surrogate in an eight-digit run
        // falls through to the scalar check and is refused.
        if (unit_digits == 4 && is_surrogate(code)) {
            // A high surrogate must be followed by a low one.
            if (code > 0xDBFF || i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        // One bad code refuses the whole run, so no partly decoded text reaches the caller.
        if (!is_scalar(code)) return std::nullopt;
        append_utf8(escape.decoded, code);
    }
    return escape;
}

// The escape starting at the backslash at the front of `text`, if any.
std::optional<Escape> decode_escape(std::string_view text) {
    if (text.size() >= 2 && text[1] == '\\') return Escape{"\\", 2};
    if (text.size() >= 4 && text[1] == 'S' && text[2] == '\\') {
        // A quote here is the first of a doubled pair, which stands for one.
        const bool quote = text[3] == '\'';
        // The character's code is raised by 128: `\S\i` is 0x69 + 0x80 = U+00E9. A doubled quote
        // counts as one character but spans two raw bytes, so its escape is 5 bytes long.
        const Utf8Char c = quote ? Utf8Char{'\'', 2} : decode_utf8(text.substr(3));
        const char32_t code = c.code + 128;
        // Adding 128 can carry a valid code out of range, as U+D7FF does by landing among the
        // surrogates.
        if (c.length == 0 || !is_scalar(code)) return std::nullopt;
        Escape escape{{}, 3 + c.length};
        append_utf8(escape.decoded, code);
        return escape;
    }
    if (text.size() >= 3 && text[1] == 'X' && text[2] == '\\') {
        // Two digits reach at most U+00FF, so no scalar check is needed here.
        const auto code = read_hex(text.substr(3), 2);
        if (!code) return std::nullopt;
        Escape escape{{}, 5};
        append_utf8(escape.decoded, *code);
        return escape;
    }
    if (text.size() >= 4 && text[1] == 'X' && (text[2] == '2' || text[2] == '4') && text[3] == '\\') {
        return decode_extended(text.substr(4), text[2] == '2' ? 4 : 8);
    }
    return std::nullopt;
}

}  // namespace

// Does not check its argument, so callers must rule out surrogates and too large codes first.
// U+00E9 takes the two-byte form: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

Utf8Char decode_utf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest code that needs the chosen length. A result below it is overlong: C0 AF would
    // give 0x2F, which fits in one byte.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8.
    if (code < minimum || !is_scalar(code)) return {};
    return {code, length};
}

std::string decode_string(std::string_view raw) {
    std::string out;
    // A first estimate, not a bound: an invalid byte grows to the three bytes of U+FFFD.
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\'') {
            // The raw body holds quotes only as doubled pairs.
            out += '\'';
            // For an unpaired quote at the very end this steps past the size, which simply ends
            // the loop.
            i += 2;
        } else if (c == '\\') {
            if (auto escape = decode_escape(raw.substr(i))) {
                out += escape->decoded;
                i += escape->length;
            } else {
                // Only the backslash is consumed; what follows is read again as ordinary text.
                out += '\\';
                ++i;
            }
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
            ++i;
        } else {
            const Utf8Char character = decode_utf8(raw.substr(i));
            if (character.length == 0) {
                append_utf8(out, replacement_character);
                // Advances a single byte, so a valid character starting right after the bad one is
                // still found.
                ++i;
            } else {
                out.append(raw.substr(i, character.length));
                i += character.length;
            }
        }
    }
    return out;
}

void flush_run(std::vector<std::uint16_t>& run, std::string& out) {
    // Callers flush before each printable character, mostly with nothing pending; without this
    // test they would emit empty directives.
    if (run.empty()) return;
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\X2\\";
    for (const std::uint16_t unit : run) {
        out += digits[(unit >> 12) & 0xF];
        out += digits[(unit >> 8) & 0xF];
        out += digits[(unit >> 4) & 0xF];
        out += digits[unit & 0xF];
    }
    out += "\\X0\\";
    run.clear();
}

void append_escaped(std::string& out, std::string_view text) {
    std::vector<std::uint16_t> run;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= ' ' && c <= '~') {
            // Written first to keep the character order.
            flush_run(run, out);
            if (c == '\'') {
                out += "''";
            } else if (c == '\\') {
                out += "\\\\";
            } else {
                out += c;
            }
            ++i;
            continue;
        }
        Utf8Char character = decode_utf8(text.substr(i));
        // Counts as one byte long, so the loop still advances over invalid input.
        if (character.length == 0) character = {replacement_character, 1};
        if (character.code > 0xFFFF) {
            // Splits the code into a surrogate pair: U+1F600 has offset 0xF600, giving D83D and
            // DE00.
            const char32_t offset = character.code - 0x10000;
            run.push_back(static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
            run.push_back(static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            run.push_back(static_cast<std::uint16_t>(character.code));
        }
        i += character.length;
    }
    // Text that ends in an escaped character still has its run open here.
    flush_run(run, out);
}

}  // namespace vorel::exchange::step::part21
