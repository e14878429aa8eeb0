#include "python/testing/hooks.h"

#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/errors.h"
#include "python/frame/ref.h"
#include "python/geometry/registration.h"

namespace vorel::python::testing {
namespace {

using vorel::geometry::dim3::nurbs::ControlNet;
using vorel::geometry::dim3::nurbs::ControlPolygon;
using vorel::geometry::dim3::nurbs::HPoint;
using vorel::geometry::dim3::nurbs::KnotVector;
using vorel::geometry::dim3::nurbs::NurbsCurve;
using vorel::geometry::dim3::nurbs::NurbsSurface;

std::vector<double> floats(PyObject* sequence) {
    Ref items = Ref::steal(check(PySequence_List(sequence)));
    std::vector<double> values;
    for (Py_ssize_t i = 0; i < PyList_Size(items.get()); ++i) {
        const double value = PyFloat_AsDouble(PyList_GetItem(items.get(), i));
        if (value == -1.0 && PyErr_Occurred() != nullptr) throw PythonError{};
        values.push_back(value);
    }
    return values;
}

// Homogeneous points from a sequence of (wx, wy, wz, w) sequences.
std::vector<HPoint> homogeneous_points(PyObject* sequence) {
    Ref items = Ref::steal(check(PySequence_List(sequence)));
    std::vector<HPoint> points;
    for (Py_ssize_t i = 0; i < PyList_Size(items.get()); ++i) {
        const std::vector<double> c = floats(PyList_GetItem(items.get(), i));
        if (c.size() != 4) raise_value_error("a homogeneous point has four coordinates");
        points.push_back({c[0], c[1], c[2], c[3]});
    }
    return points;
}

template <class T, class E>
T value_or_raise(std::expected<T, E> result) {
    if (!result) raise_value_error(result.error().message());
    return std::move(*result);
}

PyObject* nurbs_curve(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"nurbs_curve", {"degree", "points", "knots"}};
        Arguments bound(signature, args, kwargs);
        auto polygon = value_or_raise(ControlPolygon::from_homogeneous(homogeneous_points(bound[1])));
        auto knots = value_or_raise(KnotVector::create(floats(bound[2])));
        return curve_to_py(
            value_or_raise(NurbsCurve::create(bound.unsigned_integer(0), std::move(polygon), std::move(knots))));
    });
}

PyObject* nurbs_surface(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"nurbs_surface",
                                         {"degree_u", "degree_v", "points", "nu", "nv", "knots_u", "knots_v"}};
        Arguments bound(signature, args, kwargs);
        auto net = value_or_raise(ControlNet::from_homogeneous(homogeneous_points(bound[2]),
                                                               bound.unsigned_integer(3), bound.unsigned_integer(4)));
        auto knots_u = value_or_raise(KnotVector::create(floats(bound[5])));
        auto knots_v = value_or_raise(KnotVector::create(floats(bound[6])));
        return wrap(value_or_raise(NurbsSurface::create(bound.unsigned_integer(0), bound.unsigned_integer(1),
                                                        std::move(net), std::move(knots_u), std::move(knots_v))));
    });
}

PyObject* line(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"line", {"origin", "direction", "scale"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::Axis;
        const Axis axis{bound.object<vorel::geometry::Point3>(0), bound.object<vorel::geometry::Vector3>(1)};
        return curve_to_py(vorel::geometry::dim3::Line{axis, bound.number(2)});
    });
}

PyObject* circle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"circle", {"frame", "radius"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::dim3::Frame;
        return curve_to_py(
            vorel::geometry::dim3::Circle{{bound.object<Frame>(0)}, bound.number(1)});
    });
}

PyObject* ellipse(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"ellipse", {"frame", "major_radius", "minor_radius"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::dim3::Frame;
        return curve_to_py(
            vorel::geometry::dim3::Ellipse{bound.object<Frame>(0), bound.number(1), bound.number(2)});
    });
}

PyMethodDef line_def = function("line", &line, "(origin, direction, scale)");
PyMethodDef circle_def = function("circle", &circle, "(frame, radius)");
PyMethodDef ellipse_def = function("ellipse", &ellipse, "(frame, major_radius, minor_radius)");
PyMethodDef nurbs_curve_def = function("nurbs_curve", &nurbs_curve, "(degree, points, knots)");
PyMethodDef nurbs_surface_def =
    function("nurbs_surface", &nurbs_surface, "(degree_u, degree_v, points, nu, nv, knots_u, knots_v)");

}  // namespace

void attach_hooks(PyObject* core) {
    Ref module = Ref::steal(check(PyModule_New("_testing")));
    for (PyMethodDef* def : {&line_def, &circle_def, &ellipse_def, &nurbs_curve_def, &nurbs_surface_def}) {
        Ref function = Ref::steal(check(PyCFunction_NewEx(def, module.get(), nullptr)));
        check_status(PyObject_SetAttrString(module.get(), def->ml_name, function.get()));
    }
    check_status(PyObject_SetAttrString(core, "_testing", module.get()));
}

}  // namespace vorel::python::testing
