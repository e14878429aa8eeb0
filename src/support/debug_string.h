#pragma once

#include <string>
#include <string_view>

namespace vorel::support {

// A UTF-8 text between double quotes, as debug forms show texts:
// - a double quote and a backslash get a backslash before them;
// - tab, carriage return, line feed and the zero character become \t, \r,
//   \n and \0;
// - every other character that does not print becomes \u{hex}, its code
//   point in lower-case hexadecimal: the remaining controls (U+0001-U+001F,
//   U+007F-U+009F) and the invisible characters that break lines, join,
//   separate or reorder text or mark byte order (U+00AD, U+061C, U+180E,
//   U+200B-U+200F, U+2028-U+202E, U+2060-U+2064, U+2066-U+206F, U+FEFF,
//   U+FFF9-U+FFFB);
// - a byte that does not begin a well-formed UTF-8 sequence shows as
//   \u{fffd}, the replacement character;
// - everything else, a single quote and letters such as U+00E9 included,
//   stays as it is.
[[nodiscard]] std::string debug_string(std::string_view text);

}  // namespace vorel::support
