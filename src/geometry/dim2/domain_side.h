#pragma once

#include <cstdint>

namespace vorel::geometry::dim2 {

// An end of a parameter range of a face's domain: with `Axis2`, the side of
// the domain that a capping loop closes.
enum class DomainSide : std::uint8_t {
    Low,
    High,
};

}  // namespace vorel::geometry::dim2
