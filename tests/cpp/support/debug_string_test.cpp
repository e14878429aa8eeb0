#include "support/debug_string.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::support {
namespace {

TEST(DebugString, EscapesWhatDoesNotPrint) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The text with a zero character is built with its length, since a plain literal would end at
    // the zero. In the malformed rows each bad byte gives its own replacement: the cut sequence e2
    // 80 yields two, the three-byte surrogate three.
    const Row rows[] = {
        {"plain", "abc", "\"abc\""},
        {"empty", "", "\"\""},
        {"double quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"backslash", "a\\b", "\"a\\\\b\""},
        {"single quote stays", "it's", "\"it's\""},
        {"tab, CR, LF", "a\tb\rc\nd", "\"a\\tb\\rc\\nd\""},
        {"zero character", std::string("a\0b", 3), "\"a\\0b\""},
        {"other C0 controls", "\x01\x1b\x1f", "\"\\u{1}\\u{1b}\\u{1f}\""},
        {"delete", "\x7f", "\"\\u{7f}\""},
        {"C1 controls", "\xc2\x80\xc2\x85\xc2\x9f", "\"\\u{80}\\u{85}\\u{9f}\""},
        {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u{2028}\\u{2029}\""},
        {"byte order mark", "\xef\xbb\xbf", "\"\\u{feff}\""},
        {"reordering and zero-width marks", "\xe2\x80\xae\xe2\x80\x8b\xe2\x81\xa6", "\"\\u{202e}\\u{200b}\\u{2066}\""},
        {"soft hyphen", "\xc2\xad", "\"\\u{ad}\""},
        {"letters stay", "caf\xc3\xa9 \xce\xa9 \xe6\x97\xa5", "\"caf\xc3\xa9 \xce\xa9 \xe6\x97\xa5\""},
        {"no-break space stays", "\xc2\xa0", "\"\xc2\xa0\""},
        {"astral character stays", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"lone continuation byte", "a\x80z", "\"a\\u{fffd}z\""},
        {"truncated sequence", "a\xe2\x80", "\"a\\u{fffd}\\u{fffd}\""},
        {"overlong slash", "\xc0\xaf", "\"\\u{fffd}\\u{fffd}\""},
        {"surrogate", "\xed\xa0\x80", "\"\\u{fffd}\\u{fffd}\\u{fffd}\""},
        {"past the last code point", "\xf4\x90\x80\x80", "\"\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(debug_string(row.text), row.expected);
    }
}

}  // namespace
}  // namespace vorel::support
