/*
 * Turns plain Python numbers, sequences and handles into geometry and topology objects that tests
 * can hold. A hook runs its body inside `guard`, binds its arguments to a static `Signature`,
 * converts them by position, builds a C++ value and passes it to `curve_to_py`, `surface_to_py`,
 * `wrap` or `object_list`. Failures travel as C++ exceptions from the helpers up to `guard`, so
 * the helpers can return plain values. The `PyMethodDef` objects at the end tie names to hooks,
 * and `attach_hooks` turns them into function objects on a new module.
 */
#include "python/testing/hooks.h"

#include <new>
#include <string>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/errors.h"
#include "python/frame/handle.h"
#include "python/frame/ref.h"
#include "python/geometry/registration.h"
#include "python/testing/solid_checks.h"
#include "python/topology/registration.h"
#include "support/check.h"

namespace vorel::python::testing {
namespace {

using vorel::geometry::dim3::nurbs::ControlNet;
using vorel::geometry::dim3::nurbs::ControlPolygon;
using vorel::geometry::dim3::nurbs::HPoint;
using vorel::geometry::dim3::nurbs::KnotVector;
using vorel::geometry::dim3::nurbs::NurbsCurve;
using vorel::geometry::dim3::nurbs::NurbsSurface;

// Copies the input into a new list first, so an iterator or generator works as well as a list or
// tuple, and the length and items read below belong to a list that the caller does not hold. Empty
// input gives an empty vector.
std::vector<double> floats(PyObject* sequence) {
    Ref items = Ref::steal(check(PySequence_List(sequence)));
    std::vector<double> values;
    for (Py_ssize_t i = 0; i < PyList_Size(items.get()); ++i) {
        const double value = PyFloat_AsDouble(PyList_GetItem(items.get(), i));
        // PyFloat_AsDouble returns -1.0 on failure, but -1.0 is also an ordinary value, so only
        // the pending Python error tells them apart: the input [-1.0] passes, while ["x"] throws.
        // The Python error stays set when PythonError is thrown.
        if (value == -1.0 && PyErr_Occurred() != nullptr) throw PythonError{};
        values.push_back(value);
    }
    return values;
}

// Homogeneous points from a sequence of (wx, wy, wz, w) sequences.
std::vector<HPoint> homogeneous_points(PyObject* sequence) {
    // The outer sequence is copied into a list here, and `floats` does the same for each inner
    // one, so both levels accept any iterable.
    Ref items = Ref::steal(check(PySequence_List(sequence)));
    std::vector<HPoint> points;
    for (Py_ssize_t i = 0; i < PyList_Size(items.get()); ++i) {
        // PyList_GetItem returns a borrowed reference, which needs no `Ref`: `items` keeps the
        // inner sequence alive while `floats` reads it.
        const std::vector<double> c = floats(PyList_GetItem(items.get(), i));
        // This has to come before the indexing below, which reads c[0] to c[3] without a bounds
        // check.
        if (c.size() != 4) raise_value_error("a homogeneous point has four coordinates");
        // The coordinates go in already multiplied by the weight: the point (1, 2, 3) with weight
        // 2 is passed as (2, 4, 6, 2).
        points.push_back({c[0], c[1], c[2], c[3]});
    }
    return points;
}

// Bridges factories that return std::expected to the exception style of the hooks. `E` needs a
// `message()`, whose text becomes that of the ValueError. The result is taken by value, so the
// contained object can be moved out and move-only types work too.
template <class T, class E>
T value_or_raise(std::expected<T, E> result) {
    // The dereference below is valid only because raise_value_error does not return.
    if (!result) raise_value_error(result.error().message());
    return std::move(*result);
}

// Builds the control polygon, then the knot vector, then the curve from both and the degree. Each
// step can fail by itself, so bad points are reported before bad knots, and a bad degree last.
PyObject* nurbs_curve(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The signature is built on the first call and reused afterwards. The positions used with
        // `bound` follow this list of names, so reordering the names means renumbering the reads
        // below.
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
        // The points come as one flat sequence, and `nu` and `nv` give the shape of the grid. C++
        // leaves the evaluation order of these three arguments open, so when several are bad,
        // which one is reported is not fixed.
        auto net = value_or_raise(ControlNet::from_homogeneous(homogeneous_points(bound[2]), bound.unsigned_integer(3),
                                                               bound.unsigned_integer(4)));
        // Each direction has its own knot vector, and a failure in `knots_u` is raised before
        // `knots_v` is read.
        auto knots_u = value_or_raise(KnotVector::create(floats(bound[5])));
        auto knots_v = value_or_raise(KnotVector::create(floats(bound[6])));
        return surface_to_py(
            value_or_raise(NurbsSurface::create(bound.unsigned_integer(0), bound.unsigned_integer(1), std::move(net),
                                                std::move(knots_u), std::move(knots_v))));
    });
}

PyObject* line(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"line", {"origin", "direction", "scale"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::Axis;
        // Braced initializers are evaluated left to right, so a bad origin is reported before a
        // bad direction, and both before a bad scale.
        const Axis axis{bound.object<vorel::geometry::Point3>(0), bound.object<vorel::geometry::Vector3>(1)};
        return curve_to_py(vorel::geometry::dim3::Line{axis, bound.number(2)});
    });
}

PyObject* circle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"circle", {"frame", "radius"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::dim3::Frame;
        // The inner braces initialize the first part of the circle from the frame alone; the
        // radius is a separate value beside it.
        return curve_to_py(vorel::geometry::dim3::Circle{{bound.object<Frame>(0)}, bound.number(1)});
    });
}

PyObject* ellipse(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"ellipse", {"frame", "major_radius", "minor_radius"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::dim3::Frame;
        return curve_to_py(vorel::geometry::dim3::Ellipse{bound.object<Frame>(0), bound.number(1), bound.number(2)});
    });
}

// A surface of the given kind placed by `frame` with up to two sizes, or a
// ruled surface / surface of revolution over a curve object.
PyObject* surface(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The last two names may be left out, as the text signature of `surface_def` shows with
        // its None defaults; the 2 matches the two names that have none.
        static const Signature signature{"surface", {"kind", "frame", "a", "b"}, 2};
        Arguments bound(signature, args, kwargs);
        namespace dim3 = vorel::geometry::dim3;
        const std::string kind = bound.text(0);
        const dim3::Frame& frame = bound.object<dim3::Frame>(1);
        // A size given as None becomes 0.0. Both sizes are converted before the kind is looked at,
        // so a size of the wrong type is reported even when the kind is unknown too.
        const double a = bound.is_none(2) ? 0.0 : bound.number(2);
        const double b = bound.is_none(3) ? 0.0 : bound.number(3);
        // The match is exact and case-sensitive. Cylinder and sphere use only `a` and ignore `b`;
        // cone and torus take both, in that order. Other text falls through to the ValueError,
        // which quotes it.
        if (kind == "cylinder") return surface_to_py(dim3::Cylinder{frame, a});
        if (kind == "sphere") return surface_to_py(dim3::Sphere{frame, a});
        if (kind == "cone") return surface_to_py(dim3::Cone{frame, a, b});
        if (kind == "torus") return surface_to_py(dim3::Torus{frame, a, b});
        raise_value_error("unknown surface kind " + kind);
    });
}

// A ruled surface over a line from `origin` along `x` (scale 1) with `direction`.
PyObject* ruled_line(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"ruled_line", {"origin", "x", "direction"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::Point3;
        using vorel::geometry::Vector3;
        // The line is built completely before `direction` is converted, so errors in `origin` or
        // `x` come first.
        const vorel::geometry::dim3::Line line{{bound.object<Point3>(0), bound.object<Vector3>(1)}, 1.0};
        return surface_to_py(vorel::geometry::dim3::RuledSurface{line, bound.object<Vector3>(2)});
    });
}

// The surface of revolution of a line segment from `start` to `end` about `axis`.
PyObject* revolved_line(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"revolved_line", {"start", "end", "axis"}};
        Arguments bound(signature, args, kwargs);
        using vorel::geometry::Axis;
        using vorel::geometry::Point3;
        const Point3& start = bound.object<Point3>(0);
        const Point3& end = bound.object<Point3>(1);
        // The axis gives the position and direction of the line and the distance between the
        // points its scale: from (0, 0, 0) to (3, 4, 0) the scale is 5.
        const vorel::geometry::dim3::Line line{Axis::from_points(start, end), distance(start, end)};
        return surface_to_py(vorel::geometry::dim3::SurfaceOfRevolution{line, bound.object<Axis>(2)});
    });
}

// Ends in an internal failure with `message`, or in std::bad_alloc for
// "bad_alloc" and a stray exception for "stray", to test the translation.
PyObject* fail(PyObject*, PyObject* args, PyObject* kwargs) {
    // The return type has to be spelled out: the body has no return statement, so it would
    // otherwise be deduced as void and not fit a hook that returns an object.
    return guard([&]() -> PyObject* {
        static const Signature signature{"fail", {"message"}};
        Arguments bound(signature, args, kwargs);
        const std::string message = bound.text(0);
        if (message == "bad_alloc") throw std::bad_alloc();
        // An int does not derive from std::exception, so only a catch-all handler, or one for int,
        // can stop it.
        if (message == "stray") throw 42;
        support::fail(message);
    });
}

// The loops of a face as Loop handles, outer loops first: the cell classes
// that hand loops out land separately.
PyObject* loops(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"loops", {"face"}};
        Arguments bound(signature, args, kwargs);
        const auto& face = bound.object<binding_common::SharedFace>(0);
        std::vector<binding_common::SharedLoop> handles;
        // `explored` unwraps the result of the view, so a face handle that fails validation raises
        // here, before a Loop handle is made.
        for (const auto& loop : explored(face.view()).loops()) {
            // The new handle is given the model of the face, so both refer to the same one.
            handles.push_back(binding_common::SharedLoop::from_view(face.model, loop));
        }
        return object_list(std::move(handles));
    });
}

// The Shell handle on a sheet's key and dart.
PyObject* shell(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"shell", {"sheet"}};
        Arguments bound(signature, args, kwargs);
        const auto& sheet = bound.object<binding_common::SharedSheet>(0);
        // This body copies the three fields and does not validate the sheet. A stale sheet
        // therefore still gives a Shell, and the failure shows up when that Shell is queried.
        return wrap(binding_common::SharedShell{sheet.model, sheet.key, sheet.dart});
    });
}

// A Loop handle on any dart of a model, keyed like a loop that starts
// there, so that tests reach the loop validation failures.
PyObject* loop(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"loop", {"model", "dart"}};
        Arguments bound(signature, args, kwargs);
        const auto& model = bound.object<binding_common::SharedModel>(0);
        const vorel::topology::Dart dart{static_cast<std::size_t>(bound.unsigned_integer(1))};
        // Stands in as the key when the dart has no profile key, so that a handle can be built in
        // every case.
        const vorel::topology::ProfileKey null_key{vorel::topology::ProfileKey::null_index, 1};
        // The range is tested before the dart is used for a lookup. In a model with 12 darts, dart
        // 11 is looked up, while dart 12 gets the null key without reaching profile_key.
        const bool held = dart.value < model->topology().dart_count();
        const vorel::topology::ProfileKey key = held ? model->profile_key(dart).value_or(null_key) : null_key;
        return wrap(binding_common::SharedLoop{model, key, dart});
    });
}

// CPython keeps the pointer to a PyMethodDef inside the function object, so these definitions live
// at namespace scope and must outlast the functions made from them.
PyMethodDef loop_def = function("loop", &loop, "(model, dart)");

// The handle on the same model and dart with the next version of its key,
// which the model does not hold.
template <class Handle>
PyObject* stale(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"stale", {"handle"}};
        Arguments bound(signature, args, kwargs);
        const auto& handle = bound.object<Handle>(0);
        // Only the version changes: key 0v1 becomes 0v2 while model, index and dart stay. The
        // handle is built field by field and not checked here.
        return wrap(Handle{handle.model, {handle.key.index, handle.key.version + 1}, handle.dart});
    });
}

// The text signatures repeat the parameter names in the `Signature` of each hook and must be
// changed together with them.
PyMethodDef loops_def = function("loops", &loops, "(face)");
// A method definition holds a plain function pointer, so each handle class needs its own
// instantiation of `stale` and its own name.
PyMethodDef stale_edge_def = function("stale_edge", &stale<binding_common::SharedEdge>, "(edge)");
PyMethodDef stale_profile_def = function("stale_profile", &stale<binding_common::SharedProfile>, "(profile)");
PyMethodDef stale_face_def = function("stale_face", &stale<binding_common::SharedFace>, "(face)");
PyMethodDef stale_sheet_def = function("stale_sheet", &stale<binding_common::SharedSheet>, "(sheet)");
PyMethodDef stale_solid_def = function("stale_solid", &stale<binding_common::SharedSolid>, "(solid)");
PyMethodDef shell_def = function("shell", &shell, "(sheet)");
PyMethodDef fail_def = function("fail", &fail, "(message)");
PyMethodDef surface_def = function("surface", &surface, "(kind, frame, a=None, b=None)");
PyMethodDef ruled_line_def = function("ruled_line", &ruled_line, "(origin, x, direction)");
PyMethodDef revolved_line_def = function("revolved_line", &revolved_line, "(start, end, axis)");
PyMethodDef line_def = function("line", &line, "(origin, direction, scale)");
PyMethodDef circle_def = function("circle", &circle, "(frame, radius)");
PyMethodDef ellipse_def = function("ellipse", &ellipse, "(frame, major_radius, minor_radius)");
PyMethodDef nurbs_curve_def = function("nurbs_curve", &nurbs_curve, "(degree, points, knots)");
PyMethodDef nurbs_surface_def = function("nurbs_surface", &nurbs_surface,
                                         "(degree_u, degree_v, points, nu, nv, knots_u, knots_v)");

}  // namespace

// There is no `guard` here, unlike in the hooks, so a failure leaves as a C++ exception for the
// caller to handle.
void attach_hooks(PyObject* core) {
    Ref module = Ref::steal(check(PyModule_New("_testing")));
    // A new hook needs an entry in this list as well as its definition above; a definition that is
    // not listed is not reachable from Python.
    for (PyMethodDef* def :
         {&fail_def, &line_def, &circle_def, &ellipse_def, &nurbs_curve_def, &nurbs_surface_def, &surface_def,
          &ruled_line_def, &revolved_line_def, &loops_def, &loop_def, &shell_def, &stale_edge_def, &stale_profile_def,
          &stale_face_def, &stale_sheet_def, &stale_solid_def}) {
        // The module is passed as the `self` of the function, which is why the hooks leave their
        // first parameter unnamed. The function object holds its own reference to it.
        Ref function = Ref::steal(check(PyCFunction_NewEx(def, module.get(), nullptr)));
        // Setting an attribute takes a new reference, so `function` can drop its own at the end of
        // each round.
        check_status(PyObject_SetAttrString(module.get(), def->ml_name, function.get()));
    }
    attach_solid_checks(module.get());
    // Done last, so a failure while filling the module leaves `core` without a half-built
    // `_testing`.
    check_status(PyObject_SetAttrString(core, "_testing", module.get()));
}

}  // namespace vorel::python::testing
