#pragma once

#include <cstddef>

namespace vorel::support::detail {

// Length of the well-formed UTF-8 sequence that starts at `p` (a byte of
// 0x80 or above), or 0 when it is malformed: a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a sequence cut
// off by `end`.
[[nodiscard]] inline std::size_t utf8_sequence_length(const char* p, const char* end) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const auto is_continuation = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const std::size_t available = static_cast<std::size_t>(end - p);
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return available >= 2 && is_continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (available < 3 || !is_continuation(1) || !is_continuation(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (available < 4 || !is_continuation(1) || !is_continuation(2) || !is_continuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace vorel::support::detail
