#pragma once

#include "geometry/axis.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"
#include "python/frame/class.h"
#include "python/frame/python.h"

namespace vorel::python {

// The classes of the geometry values, defined in their binding files.
template <> ClassDef Binding<vorel::geometry::Point2>::def();
template <> ClassDef Binding<vorel::geometry::Vector2>::def();
template <> ClassDef Binding<vorel::geometry::Point3>::def();
template <> ClassDef Binding<vorel::geometry::Vector3>::def();
template <> ClassDef Binding<vorel::geometry::Axis>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Frame>::def();
template <> ClassDef Binding<vorel::geometry::Rigid>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Line>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Circle>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Ellipse>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Helix>::def();
template <> ClassDef Binding<vorel::geometry::dim3::nurbs::NurbsCurve>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Plane>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Cylinder>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Sphere>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Cone>::def();
template <> ClassDef Binding<vorel::geometry::dim3::Torus>::def();
template <> ClassDef Binding<vorel::geometry::dim3::RuledSurface>::def();
template <> ClassDef Binding<vorel::geometry::dim3::SurfaceOfRevolution>::def();
template <> ClassDef Binding<vorel::geometry::dim3::nurbs::NurbsSurface>::def();

// Refuses an axis whose direction is zero or not finite where it becomes a
// motion or geometry: ValueError "axis direction must be non-zero and finite".
void require_usable_axis(const vorel::geometry::Axis& axis);

// A new object of the curve's Python class: Line, Circle, Ellipse, Helix or
// NurbsCurve.
PyObject* curve_to_py(vorel::geometry::dim3::Curve curve);

// A new object of the surface's Python class, Plane to NurbsSurface.
PyObject* surface_to_py(vorel::geometry::dim3::Surface surface);

namespace geometry {

// Adds Point2, Vector2, Point, Vector, Axis and Frame to `module`, in order.
void register_values(PyObject* module);
// Adds Rigid to `module`.
void register_rigid(PyObject* module);
// Adds Line, Circle, Ellipse and Helix to `module`, in order.
void register_curves(PyObject* module);
// Adds the analytic surface classes to `module`, in order.
void register_surfaces(PyObject* module);
// Adds NurbsCurve to `module`.
void register_nurbs_curve(PyObject* module);
// Adds NurbsSurface to `module`.
void register_nurbs_surface(PyObject* module);

}  // namespace geometry
}  // namespace vorel::python
