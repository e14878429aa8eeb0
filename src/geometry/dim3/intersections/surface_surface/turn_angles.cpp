/*
 * Converts turn fractions to radians in one stateless pass, so an empty span gives an empty
 * vector.
 */
#include "geometry/dim3/intersections/surface_surface/turn_angles.h"

#include <numbers>

namespace vorel::geometry::dim3::intersections::surface_surface {

std::vector<double> turn_angles(std::span<const double> fractions) {
    std::vector<double> angles;
    angles.reserve(fractions.size());
    // A fraction of 0.25 gives pi/2, while 1.25 gives 5pi/2.
    for (const double f : fractions) angles.push_back(f * (2.0 * std::numbers::pi));
    return angles;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
