// vorel.core.modeling.faces: the planar faces, each wrapped as a Face on a
// model of its own.
#include "binding_common/result_handles.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "modeling/faces.h"
#include "python/frame/arguments.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using geometry::dim3::Frame;
using geometry::dim3::Plane;
using vorel::modeling::FaceShape;

// The frame of the plane argument at `i`: the world XY frame when omitted
// or None.
Frame plane_frame(const Arguments& bound, std::size_t i) {
    return bound.is_none(i) ? Frame::xyz() : bound.object<Plane>(i).frame;
}

PyObject* face_object(FaceShape shape) {
    return result_object(binding_common::py_face(std::move(shape.model), shape.key));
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

PyMethodDef annulus_def = function("annulus", &annulus, "(outer_radius, inner_radius, plane=None)");

}  // namespace

void register_faces(PyObject* module) { add_function(module, annulus_def); }

}  // namespace vorel::python::modeling
