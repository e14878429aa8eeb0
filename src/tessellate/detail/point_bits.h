#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "geometry/point2.h"
#include "tessellate/detail/flat_table.h"

// Parameter points as keys of flat tables, by their exact bits: equal keys
// for the same point, however it was reached, and no tolerance.
namespace vorel::tessellate::detail {

using PointBits = std::array<std::uint64_t, 2>;

[[nodiscard]] inline PointBits bits_of(geometry::Point2 p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
}

struct PointBitsHash {
    [[nodiscard]] std::size_t operator()(const PointBits& bits) const {
        return std::hash<std::uint64_t>{}(bits[0] ^ (bits[1] * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL));
    }
};

// Word by word, without a call to memcmp: the tables compare keys on every
// probe.
struct PointBitsEqual {
    [[nodiscard]] bool operator()(const PointBits& a, const PointBits& b) const {
        return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
    }
};

template <class Value>
using FlatPointTable = FlatTable<PointBits, Value, PointBitsHash, PointBitsEqual>;

using FlatPointSet = FlatSet<PointBits, PointBitsHash, PointBitsEqual>;

}  // namespace vorel::tessellate::detail
