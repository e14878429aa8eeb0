/*
 * Hashes a byte string with SipHash-1-3 and derives from it the identity hash of a model address
 * and key word. siphash13 seeds a SipState from the key, absorbs the message as 64-bit words and
 * folds the four lanes into one value; hash_identity packs its two words into 16 bytes and hands
 * them over. Words are read and written by shifts, so the byte order of the machine does not
 * affect the result.
 */
#include "binding_common/hash_identity.h"

#include <array>
#include <bit>

namespace vorel::binding_common {
namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    // The steps must stay in this order, since later ones read lanes that earlier ones changed.
    // Overflowing additions wrap modulo 2^64, as the algorithm requires.
    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // One message word with the single compression round of SipHash-1-3.
    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

// Takes at most 8 bytes, because a ninth would shift by 64, which is undefined. Missing high bytes
// stay zero: {0x01, 0x02} gives 0x0201 and an empty span gives 0.
std::uint64_t little_endian_word(std::span<const std::uint8_t> bytes) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return word;
}

void put_little_endian(std::uint64_t word, std::span<std::uint8_t, 8> out) {
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) {
    // The initial state: the key mixed with the constants of the algorithm.
    SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                   k1 ^ 0x7465646279746573ULL};
    // For 19 bytes this is 16: two full words, with 3 bytes left for the last word.
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) state.absorb(little_endian_word(bytes.subspan(at, 8)));
    // The last word holds the remaining bytes and the length's low byte on top.
    state.absorb(little_endian_word(bytes.subspan(whole)) | (static_cast<std::uint64_t>(bytes.size()) << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::uint64_t hash_identity(std::uintptr_t model_address, std::uint64_t key_word) {
    std::array<std::uint8_t, 16> bytes{};
    put_little_endian(static_cast<std::uint64_t>(model_address), std::span<std::uint8_t, 8>(bytes.data(), 8));
    put_little_endian(key_word, std::span<std::uint8_t, 8>(bytes.data() + 8, 8));
    return siphash13(0, 0, bytes);
}

}  // namespace vorel::binding_common
