// vorel.core.modeling.faces: the planar faces, each wrapped as a Face on a
// model of its own.
#include "modeling/faces.h"
#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedProfile;
using geometry::dim3::Frame;
using vorel::modeling::FaceShape;

PyObject* face_object(FaceShape shape) {
    return result_object(binding_common::py_face(std::move(shape.model), shape.key));
}

PyObject* rectangle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"rectangle", {"x_size", "y_size", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double x = bound.number(0);
        const double y = bound.number(1);
        const Frame frame = plane_frame(bound, 2);
        return face_object(value_or_raise(vorel::modeling::rectangle_with(frame, x, y)));
    });
}

PyObject* square(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"square", {"size", "plane"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double size = bound.number(0);
        const Frame frame = plane_frame(bound, 1);
        return face_object(value_or_raise(vorel::modeling::rectangle_with(frame, size, size)));
    });
}

PyObject* polygon(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"polygon", {"points"}};
        const Arguments bound(signature, args, kwargs);
        const auto points = bound.points(0);
        return face_object(value_or_raise(vorel::modeling::polygon_with(points)));
    });
}

PyObject* polygon_with_holes(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"polygon_with_holes", {"outer", "holes", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const auto outer = bound.points(0);
        const auto holes = bound.point_lists(1);
        const Frame frame = plane_frame(bound, 2);
        return face_object(value_or_raise(vorel::modeling::polygon_with_holes_with(frame, outer, holes)));
    });
}

PyObject* circle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"circle", {"radius", "plane"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double radius = bound.number(0);
        const Frame frame = plane_frame(bound, 1);
        return face_object(value_or_raise(vorel::modeling::circle_with(frame, radius)));
    });
}

PyObject* annulus(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"annulus", {"outer_radius", "inner_radius", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double outer = bound.number(0);
        const double inner = bound.number(1);
        const Frame frame = plane_frame(bound, 2);
        return face_object(value_or_raise(vorel::modeling::annulus_with(frame, outer, inner)));
    });
}

PyObject* from_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_profile", {"profile"}};
        const Arguments bound(signature, args, kwargs);
        const SharedProfile& profile = bound.object<SharedProfile>(0);
        const auto shape = explored(binding_common::isolated_shape(profile));
        return face_object(value_or_raise(vorel::modeling::from_profile_with(shape)));
    });
}

PyMethodDef rectangle_def =
    function("rectangle", &rectangle, "(x_size, y_size, plane=None)",
             "The planar `Face` of `x_size` by `y_size` (mm) with one corner at the plane's origin (world XY without a "
             "plane). A size that is not finite or not above 1e-9 mm raises ValueError.");
PyMethodDef square_def = function("square", &square, "(size, plane=None)",
                                  "The rectangle face with both sides `size` (mm).");
PyMethodDef polygon_def =
    function("polygon", &polygon, "(points)",
             "The planar `Face` bounded by the closed polygon through the point tuples `points`. Fewer than three "
             "points, or a loop that crosses or touches itself, raise ValueError.");
PyMethodDef polygon_with_holes_def = function("polygon_with_holes", &polygon_with_holes, "(outer, holes, plane=None)",
                                              "Builds a planar face from an outer polygon and zero or more holes.");
PyMethodDef circle_def = function("circle", &circle, "(radius, plane=None)",
                                  "The disc `Face` of `radius` (mm) centred on the plane's origin.");
PyMethodDef annulus_def =
    function("annulus", &annulus, "(outer_radius, inner_radius, plane=None)",
             "The ring `Face` between `outer_radius` and `inner_radius` (mm) centred on the plane's origin.");
PyMethodDef from_profile_def = function("from_profile", &from_profile, "(profile)",
                                        "The planar `Face` bounded by a closed `Profile`, built from a copy of the "
                                        "profile alone. An open profile raises ValueError.");

}  // namespace

void register_faces(PyObject* module) {
    add_function(module, rectangle_def);
    add_function(module, square_def);
    add_function(module, polygon_def);
    add_function(module, polygon_with_holes_def);
    add_function(module, circle_def);
    add_function(module, annulus_def);
    add_function(module, from_profile_def);
}

}  // namespace vorel::python::modeling
