#pragma once

#include <compare>
#include <string>

namespace vorel::geometry {

// Marker of a parameter in a curve's or surface's own units: an angle in
// rad for conics, a multiple of the scale for lines, a knot value for NURBS.
struct Native {};
// Marker of a fraction in [0, 1] of some interval: 0 at its start, 1 at its end.
struct Normalized {};

// One curve or surface parameter, tagged with how to read it. The two kinds
// are distinct types so that they cannot be mixed without a conversion.
template <class Marker = Native>
struct Param {
    double value = 0.0;

    friend constexpr bool operator==(const Param&, const Param&) = default;
    friend constexpr std::partial_ordering operator<=>(const Param& a, const Param& b) { return a.value <=> b.value; }

    // Debug form of the value: at least one fractional digit ("1.0"),
    // exponent form from 1e16 up and below 1e-4.
    [[nodiscard]] std::string debug() const;
    // Display form of the value: shortest positional digits ("0.5", "1").
    [[nodiscard]] std::string display() const;
};

using NativeParam = Param<Native>;
using NormalizedParam = Param<Normalized>;

extern template struct Param<Native>;
extern template struct Param<Normalized>;

}  // namespace vorel::geometry
