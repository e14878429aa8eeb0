#pragma once

#include <cstdint>
#include <span>

#include "binding_common/shared_model.h"

namespace vorel::binding_common {

// SipHash-1-3 of `bytes` under the 128-bit key (k0, k1): one compression
// round per 8-byte word and three finalisation rounds.
[[nodiscard]] std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes);

// The identity hash of a handle: SipHash-1-3 under the all-zero key over the
// model object's address and then the key word (version * 2^32 + index),
// each as 8 little-endian bytes. The dart takes no part, so every handle of
// one cell of one model hashes alike. With the host's string hash seeded
// with zero this is the hash of those same 16 bytes as a bytes object.
[[nodiscard]] std::uint64_t hash_identity(std::uintptr_t model_address, std::uint64_t key_word);

template <class Key>
[[nodiscard]] std::uint64_t hash_identity(const SharedModel& model, Key key) {
    return hash_identity(model.address(), key.word());
}

// The hash as the host's hash slot returns it: signed, with -1 (its error
// value) replaced by -2.
[[nodiscard]] inline std::int64_t python_hash(std::uint64_t hash) {
    const auto value = static_cast<std::int64_t>(hash);
    return value == -1 ? -2 : value;
}

}  // namespace vorel::binding_common
