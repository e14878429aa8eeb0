#pragma once

#include <cstddef>

namespace vorel::geometry::dim3::nurbs {

// The degree of a B-spline in one parameter direction. It carries no
// invariant of its own: 0 is representable, and the operations that need
// a degree of at least 1 say so.
using Degree = std::size_t;

}  // namespace vorel::geometry::dim3::nurbs
