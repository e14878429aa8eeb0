#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vorel::geometry::json {

// A geometry value that was not written because its text could not be read
// back: a number JSON cannot carry, or a value that breaks a rule the reader
// checks (sorted, non-empty knots; knot and point counts; degrees below the
// limit).
struct GeometryWriteError {
    enum class Kind : std::uint8_t {
        non_finite_number,  // NaN or an infinity
        invalid_value,      // a rule of the reader is broken
    };
    Kind kind = Kind::non_finite_number;
    // The value refused, as the reader names it: "struct Interval",
    // "a 3D point". A static text.
    std::string_view type_text;
    // The refused number (non_finite_number only).
    double value = 0.0;
    // The broken rule (invalid_value only), e.g. "knot vector is empty".
    std::string reason;

    // "cannot write the non-finite number -inf in struct Interval as JSON",
    // "cannot write struct NurbsCurve as JSON: knot vector is empty".
    [[nodiscard]] std::string display() const;
};

// What writing one geometry value gives: nothing, or why it was refused.
using WriteResult = std::expected<void, GeometryWriteError>;

}  // namespace vorel::geometry::json
