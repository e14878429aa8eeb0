/*
 * Judges from the first bytes whether a text can still become an exchange structure. It skips
 * white space and closed comments, then compares the start keyword byte by byte. No state is kept,
 * so a caller with more bytes passes the longer text from its beginning.
 */
#include "exchange/step/part21/opening.h"

#include <cstddef>

namespace vorel::exchange::step::part21 {
namespace {

constexpr std::string_view start_keyword = "ISO-10303-21";

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Opening opening_of(std::string_view text) {
    std::size_t pos = 0;
    // Leading trivia, as the parser skips it.
    while (pos < text.size()) {
        if (is_space(text[pos])) {
            ++pos;
        } else if (text[pos] == '/') {
            if (pos + 1 == text.size()) return Opening::Possible;
            if (text[pos + 1] != '*') return Opening::Impossible;
            const std::size_t close = text.find("*/", pos + 2);
            if (close == std::string_view::npos) return Opening::Possible;
            pos = close + 2;
        } else {
            break;
        }
    }
    for (std::size_t i = 0; i < start_keyword.size(); ++i) {
        // The text ran out before any mismatch: "iso-103" is Possible, "ISO-2" Impossible.
        if (pos + i == text.size()) return Opening::Possible;
        if (folded(text[pos + i]) != start_keyword[i]) return Opening::Impossible;
    }
    return Opening::Complete;
}

}  // namespace vorel::exchange::step::part21
