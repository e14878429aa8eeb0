// vorel.core.modeling.edges: single edges on models of their own, and the
// split of an edge with its result class.
#include <utility>

#include "binding_common/edge_split_result.h"
#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "geometry/axis.h"
#include "geometry/dim3/plane.h"
#include "modeling/edges.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "python/modeling/common.h"

namespace vorel::python {

using binding_common::EdgeSplitResult;
using binding_common::SharedEdge;
using vorel::geometry::Axis;
using vorel::geometry::dim3::Plane;

namespace {

using EdgeShape = model::views::Shape<model::views::EdgeTag>;

// The common ending of the functions that create a single edge. The shape is taken by value so
// that its model can be moved into the handle; the key is a separate member and is unaffected by
// that move.
PyObject* edge_object(EdgeShape shape) {
    return modeling::result_object(binding_common::py_edge(std::move(shape.model), shape.key));
}

// The points are read in signature order, and that order gives the edge its direction. Errors from
// line_with, such as coincident points, turn into ValueError in value_or_raise, before any handle
// is made.
PyObject* line(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"line", {"start", "end"}};
        const Arguments bound(signature, args, kwargs);
        const auto start = bound.point(0);
        const auto end = bound.point(1);
        return edge_object(modeling::value_or_raise(vorel::modeling::line_with(start, end)));
    });
}

// The plane is required: it is read with `object` and not with plane_frame, so None does not stand
// for the world XY frame here. Only the plane's frame goes on to arc_with. With start 0 and end
// pi/2 the result is a quarter circle.
PyObject* arc(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"arc", {"plane", "radius", "start_angle", "end_angle"}};
        const Arguments bound(signature, args, kwargs);
        const Plane& plane = bound.object<Plane>(0);
        const double radius = bound.number(1);
        const double start = bound.number(2);
        const double end = bound.number(3);
        return edge_object(modeling::value_or_raise(vorel::modeling::arc_with(plane.frame, radius, start, end)));
    });
}

// Pitch is the rise per full turn, not the total height: with pitch 5, start 0 and end 4*pi, the
// edge makes two turns and rises 10 mm.
PyObject* helix(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"helix", {"axis", "radius", "pitch", "start_angle", "end_angle"}};
        const Arguments bound(signature, args, kwargs);
        const Axis& axis = bound.object<Axis>(0);
        const double radius = bound.number(1);
        const double pitch = bound.number(2);
        const double start = bound.number(3);
        const double end = bound.number(4);
        // The numbers are judged before the axis.
        modeling::value_or_raise(vorel::modeling::check_helix_numbers(radius, pitch, start, end));
        // Must stay between the number check and helix_with: when both a number and the axis are
        // bad, the caller is told about the number, and helix_with is not reached with an axis
        // that failed this test.
        require_usable_axis(axis);
        return edge_object(modeling::value_or_raise(vorel::modeling::helix_with(axis, radius, pitch, start, end)));
    });
}

// Gives one closed edge without a vertex. Splitting such an edge may only place a vertex on it,
// which is the case where `separated` is False.
PyObject* circle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"circle", {"plane", "radius"}};
        const Arguments bound(signature, args, kwargs);
        const Plane& plane = bound.object<Plane>(0);
        const double radius = bound.number(1);
        return edge_object(modeling::value_or_raise(vorel::modeling::circle_edge_with(plane.frame, radius)));
    });
}

// The edge copied alone into a model of its own and cut there.
PyObject* split(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"split", {"edge", "fraction"}};
        const Arguments bound(signature, args, kwargs);
        const SharedEdge& edge = bound.object<SharedEdge>(0);
        const double fraction = bound.number(1);
        // The caller's model is left alone: the cut is made on the isolated copy, which is then
        // moved into split_with. Handles the caller already holds therefore do not see the cut.
        auto shape = explored(binding_common::isolated_shape(edge));
        auto result = modeling::value_or_raise(vorel::modeling::split_with(std::move(shape), fraction));
        // The model that comes back from the split becomes the shared model of the result, and the
        // pieces and the vertex are looked up in it later. The empty last member is the face: an
        // edge copied alone bounds none, so `face` returns None for this result.
        return wrap(EdgeSplitResult{binding_common::SharedModel::make(std::move(result.model)), result.split, {}});
    });
}

PyObject* result_model(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<EdgeSplitResult>(self).model); });
}

// Py_True and Py_False are borrowed here, while a getter must return a reference that the caller
// owns. Py_NewRef supplies it; without it the reference count would drop on each access.
PyObject* result_separated(PyObject* self, void*) {
    return guard(
        [&] { return Py_NewRef(self_value<EdgeSplitResult>(self).split.is_separated() ? Py_True : Py_False); });
}

// The list has two handles when the cut separated the edge and one when it only placed a vertex on
// a closed edge, so callers should not unpack two without checking `separated`.
PyObject* result_edges(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"edges", {}};
        const Arguments bound(signature, args, kwargs);
        return object_list(modeling::value_or_raise(self_value<EdgeSplitResult>(self).edges()));
    });
}

PyObject* result_vertex(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"vertex", {}};
        const Arguments bound(signature, args, kwargs);
        const EdgeSplitResult& result = self_value<EdgeSplitResult>(self);
        // The split stores only the vertex's key, so the handle is built on each call from that
        // key and the shared model. A key that cannot be resolved raises ValueError.
        return modeling::result_object(binding_common::vertex_handle(result.model, result.split.vertex()));
    });
}

PyObject* result_face(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"face", {}};
        const Arguments bound(signature, args, kwargs);
        const EdgeSplitResult& result = self_value<EdgeSplitResult>(self);
        // The face is optional and must be tested before it is dereferenced below. None is
        // returned as a new reference, as the caller will own it.
        if (!result.face) return Py_NewRef(Py_None);
        return modeling::result_object(binding_common::face_handle(result.model, *result.face));
    });
}

// The definitions have static storage because function objects keep pointing to them. The limits
// quoted in their doc strings are enforced by the modeling calls, not in this binding.
PyMethodDef line_def = function("line", &line, "(start, end)",
                                "The straight `Edge` from the point tuple `start` to `end`, alone in a new model. "
                                "Coincident points raise ValueError.");
PyMethodDef arc_def =
    function("arc", &arc, "(plane, radius, start_angle, end_angle)",
             "The circular `Edge` of `radius` (mm) about the plane's origin from `start_angle` to `end_angle` (rad), "
             "at most one turn. Bad radii and angles raise ValueError naming the value.");
PyMethodDef helix_def = function("helix", &helix, "(axis, radius, pitch, start_angle, end_angle)",
                                 "The helical `Edge` about `axis` from `start_angle` to `end_angle` (rad), rising "
                                 "`pitch` (mm) per turn at `radius` (mm).");
PyMethodDef circle_def =
    function("circle", &circle, "(plane, radius)",
             "The full circle of `radius` (mm) about the plane's origin, one closed `Edge` without vertex.");
PyMethodDef split_def =
    function("split", &split, "(edge, fraction)",
             "The edge copied into a new model and cut at `fraction` (0 at its start, 1 at its end). A cut within 1e-9 "
             "of an end, or leaving a piece shorter than 1e-9 mm, raises ValueError.");

}  // namespace

// The class has no constructor entry, unlike BlendTarget: its objects come from the binding
// functions. Values that need no lookup in the model are properties, while those that build
// handles and can raise are methods.
template <>
ClassDef Binding<EdgeSplitResult>::def() {
    return {.qualified_name = "vorel.EdgeSplitResult",
            .doc = "The outcome of an edge split: the model after the cut, the pieces and the vertex at the cut.",
            .methods = {method("edges", &result_edges, "($self)",
                               "The edges after the cut: the first piece, then the second where there is one."),
                        method("vertex", &result_vertex, "($self)", "The `Vertex` at the cut."),
                        method("face", &result_face, "($self)",
                               "The `Face` whose boundary was cut, or None for a free edge.")},
            .properties =
                {property("model", &result_model, "The `Model` holding the cut edges."),
                 property("separated", &result_separated,
                          "True when the cut made two edges, False when it placed a vertex on a closed edge.")}};
}

namespace modeling {

void register_edges(PyObject* module) {
    // The loop runs over pointers because a braced list of the definitions themselves would hold
    // copies, and add_function would then receive objects that vanish after the loop.
    for (PyMethodDef* def : {&line_def, &arc_def, &helix_def, &circle_def}) add_function(module, *def);
    add_class(module, type_object<EdgeSplitResult>());
    // Kept out of the loop so that the result class is added between the edge constructors and
    // `split`; this order is the fixed order of the submodule's members.
    add_function(module, split_def);
}

}  // namespace modeling
}  // namespace vorel::python
