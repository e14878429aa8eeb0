#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::exchange::step::part21 {

// Decodes the raw body of a Part 21 string (between its quotes, doubled
// quotes still doubled) into UTF-8: `''`, `\\`, `\S\c`, `\X\hh`, and the
// `\X2\`/`\X4\` runs closed by `\X0\`. A backslash that starts no
// well-formed escape is kept literally; a byte that is not part of a valid
// UTF-8 sequence becomes U+FFFD, so decoded texts are always valid UTF-8.
[[nodiscard]] std::string decode_string(std::string_view raw);

// Appends `text` (UTF-8) as the body of a Part 21 string in plain printable
// ASCII: quotes and backslashes doubled, every other character outside
// space..tilde gathered into `\X2\` runs of UTF-16 code units.
void append_escaped(std::string& out, std::string_view text);

// Writes the pending run of UTF-16 code units as one `\X2\...\X0\`
// directive and empties it; nothing for an empty run.
void flush_run(std::vector<std::uint16_t>& run, std::string& out);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF, not a
// surrogate).
void append_utf8(std::string& out, char32_t code);

// Decodes the UTF-8 sequence at the start of `text`: its code point and
// byte length, or length 0 when the bytes there are not valid UTF-8.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
[[nodiscard]] Utf8Char decode_utf8(std::string_view text);

}  // namespace vorel::exchange::step::part21
