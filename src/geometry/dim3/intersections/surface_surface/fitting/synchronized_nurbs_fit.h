#pragma once

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The three curves of one fitted branch on one shared parameter t: the 3D
// curve and the pcurves in the (u, v) planes of the first and second
// surface. Each trace point has the same t on all three.
struct SynchronizedNurbsFit {
    nurbs::NurbsCurve curve;
    dim2::NurbsCurve2 pcurve_a;
    dim2::NurbsCurve2 pcurve_b;
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
