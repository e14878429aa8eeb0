#pragma once

#include <cstdint>
#include <string>

#include "geometry/dim3/surface.h"

namespace vorel::healing::predicates::surface {

// How two supports compare.
enum class SurfaceMatch : std::uint8_t {
    // The same surface with the same parametrisation.
    Identical,
    // Two planes that are one geometric plane, with different frames.
    SameSupport,
    Different,
};

// Compares two planes, cylinders, spheres or cones within `linear_tolerance`
// (mm) and `angular_tolerance` (rad, for directions and cone angles).
// Other kinds are always Different, even when equal.
[[nodiscard]] SurfaceMatch surfaces_match(const geometry::dim3::Surface& a, const geometry::dim3::Surface& b,
                                          double linear_tolerance, double angular_tolerance);

}  // namespace vorel::healing::predicates::surface
