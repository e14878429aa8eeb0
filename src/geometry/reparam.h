#pragma once

#include <variant>

namespace vorel::geometry {

// The map from a native parameter of a curve to the parameter of its NURBS
// form. Lines and NURBS curves need none; a conic arc's NURBS form is made of
// rational quadratic pieces whose parameter runs unevenly against the angle.
struct Reparam {
    // The native parameter already is the NURBS parameter.
    struct Identity {
        friend constexpr bool operator==(const Identity&, const Identity&) = default;
    };
    // A conic arc converted from the angles arc_start..arc_end (which are also
    // the ends of its knot range) in pieces of at most max_span rad, mapped
    // from the native range native_start..native_end.
    struct Arc {
        double max_span = 0.0;
        double native_start = 0.0;
        double native_end = 0.0;
        double arc_start = 0.0;
        double arc_end = 0.0;
        friend constexpr bool operator==(const Arc&, const Arc&) = default;
    };

    std::variant<Identity, Arc> kind;

    friend constexpr bool operator==(const Reparam&, const Reparam&) = default;

    [[nodiscard]] static constexpr Reparam identity() { return {Identity{}}; }
    [[nodiscard]] static constexpr Reparam arc(const Arc& arc) { return {arc}; }

    // The NURBS parameter of the point whose native parameter is `x`. An arc
    // whose piece angle is NaN or negative is an internal failure.
    [[nodiscard]] double map(double x) const;
};

}  // namespace vorel::geometry
