#pragma once

#include <cstdint>
#include <string>

namespace vorel::geometry::dim3 {

// Why a frame cannot be built from two directions.
struct FrameError {
    enum class Kind : std::uint8_t {
        Zero,              // "frame direction is zero"
        Parallel,          // "frame directions are parallel"
        NotPerpendicular,  // "frame directions are not perpendicular"
    };
    Kind kind;

    friend constexpr bool operator==(const FrameError&, const FrameError&) = default;

    // The fixed sentence of the kind, without a closing full stop.
    [[nodiscard]] std::string message() const;
    // The kind's name ("Parallel").
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::geometry::dim3
