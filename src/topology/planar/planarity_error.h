#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "topology/dart.h"

namespace vorel::topology::planar {

// Fewer than two distinct points (0: none at all, 1: all coincide).
struct TooFewDistinctPoints {
    std::size_t count = 0;
    friend bool operator==(const TooFewDistinctPoints&, const TooFewDistinctPoints&) = default;
};
// A point farther than `tolerance` (mm) from the plane.
struct NonPlanarPoint {
    Dart dart;
    double distance = 0.0;
    double tolerance = 0.0;
    friend bool operator==(const NonPlanarPoint&, const NonPlanarPoint&) = default;
};
// A sample of an edge's curve farther than `tolerance` (mm) from the plane.
struct NonPlanarCurve {
    Dart dart;
    double distance = 0.0;
    double tolerance = 0.0;
    friend bool operator==(const NonPlanarCurve&, const NonPlanarCurve&) = default;
};
// A face whose support is not a plane.
struct NonPlanarSurface {
    friend bool operator==(const NonPlanarSurface&, const NonPlanarSurface&) = default;
};

// Why an entity has no plane.
struct PlanarityError {
    using Variant = std::variant<TooFewDistinctPoints, NonPlanarPoint, NonPlanarCurve, NonPlanarSurface>;
    Variant value;

    friend bool operator==(const PlanarityError&, const PlanarityError&) = default;

    // "point at dart Dart(4) is not planar: distance 0.000001 exceeds
    // tolerance 0.000000001", numbers in plain positional form.
    [[nodiscard]] std::string display() const;
    // "NonPlanarPoint { dart: Dart(4), distance: 1e-6, tolerance: 1e-9 }".
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::topology::planar
