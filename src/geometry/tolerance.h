#pragma once

// Fixed geometric tolerances of the kernel. Only the healing options let a
// caller choose tolerances; everything else compares against these.
namespace vorel::geometry::tolerance {

// Lengths in mm: two points closer than this are the same point.
inline constexpr double length = 1e-9;
// Squared lengths in mm^2: a vector whose squared length is at most this is zero.
inline constexpr double squared_length = 1e-18;
// Angles in rad, and the sine or cosine slack of direction tests.
inline constexpr double angle = 1e-9;
// Curve and surface parameters.
inline constexpr double parameter = 1e-9;

}  // namespace vorel::geometry::tolerance
