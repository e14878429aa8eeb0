#pragma once

#include <string_view>

namespace vorel::exchange::step::part21 {

// How far the first bytes of a text can be the opening of an exchange
// structure: white space and closed comments, then the start keyword
// "ISO-10303-21" in any ASCII case.
enum class Opening {
    // Every byte so far fits; more may still complete the keyword.
    Possible,
    // The start keyword is there.
    Complete,
    // A byte that can begin no exchange structure: the parser would fail on
    // it whatever follows, so a reader can stop there.
    Impossible,
};

// The opening that `text`, the first bytes of a stream, has reached.
[[nodiscard]] Opening opening_of(std::string_view text);

}  // namespace vorel::exchange::step::part21
