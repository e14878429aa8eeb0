// vorel.core.modeling.profiles: profiles on models of their own, made from
// sizes, points or copies of existing edges and profiles.
#include <utility>

#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedEdge;
using binding_common::SharedProfile;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using ProfileShape = model::views::Shape<model::views::ProfileTag>;

// Single exit for the profile builders: the model is moved into the new handle, and the key names
// the profile within it.
PyObject* profile_object(ProfileShape shape) {
    return result_object(binding_common::py_profile(std::move(shape.model), shape.key));
}

PyObject* rectangle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The 2 makes the sizes required and the plane optional. The positions in this list are
        // the indices read below.
        static const Signature signature{"rectangle", {"x_size", "y_size", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double x = bound.number(0);
        const double y = bound.number(1);
        const Frame frame = plane_frame(bound, 2);
        // The builder ends in a profile, not a face, so the result is the boundary alone. The
        // function of the same name in faces.cpp takes the same arguments and gives the filled
        // rectangle.
        return profile_object(value_or_raise(vorel::modeling::rectangle_profile_with(frame, x, y)));
    });
}

PyObject* square(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"square", {"size", "plane"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double size = bound.number(0);
        const Frame frame = plane_frame(bound, 1);
        // Passing the size twice makes the square a special case of the rectangle, with the same
        // corner at the origin and the same errors.
        return profile_object(value_or_raise(vorel::modeling::rectangle_profile_with(frame, size, size)));
    });
}

PyObject* polyline(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"polyline", {"points"}};
        const Arguments bound(signature, args, kwargs);
        const auto points = bound.points(0);
        // The run of edges is left open: the points (0,0,0), (1,0,0) and (1,1,0) give two edges,
        // where polygon adds a third from the last point back to the first.
        return profile_object(value_or_raise(vorel::modeling::polyline_with(points)));
    });
}

PyObject* polygon(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"polygon", {"points"}};
        const Arguments bound(signature, args, kwargs);
        const auto points = bound.points(0);
        return profile_object(value_or_raise(vorel::modeling::polygon_profile_with(points)));
    });
}

PyObject* arc(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The plane comes first and is required here, while rectangle and square take it last and
        // may do without it.
        static const Signature signature{"arc", {"plane", "radius", "start_angle", "end_angle"}};
        const Arguments bound(signature, args, kwargs);
        // As the plane must be present, it is read as an object and its frame used directly,
        // without the fallback that plane_frame offers.
        const Plane& plane = bound.object<Plane>(0);
        const double radius = bound.number(1);
        const double start = bound.number(2);
        const double end = bound.number(3);
        // The arc is first built as an edge on a model of its own, and that model is then moved
        // into the profile. Only the first step can fail with an error: into_profile returns the
        // shape directly, so it has no value_or_raise around it.
        auto edge = value_or_raise(vorel::modeling::arc_with(plane.frame, radius, start, end));
        return profile_object(vorel::modeling::into_profile(std::move(edge)));
    });
}

// Every edge copied alone, in order, then merged into one new model.
PyObject* from_edges(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_edges", {"edges"}};
        const Arguments bound(signature, args, kwargs);
        // The handles are collected in the caller's order, and the chain is built from the copies
        // in that same order.
        const auto handles = bound.objects<SharedEdge>(0);
        // Failures to copy are dealt with here by explored, before the builder runs; edges that do
        // not meet are refused by the builder on the next line.
        const auto copies = explored(binding_common::isolated_shapes(handles));
        return profile_object(value_or_raise(vorel::modeling::profile_from_edges_with(copies)));
    });
}

PyObject* from_edge(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_edge", {"edge"}};
        const Arguments bound(signature, args, kwargs);
        const SharedEdge& edge = bound.object<SharedEdge>(0);
        // The copy is not const because its whole model is moved into the profile. The caller's
        // edge keeps its own model and stays usable.
        auto copy = explored(binding_common::isolated_shape(edge));
        // Unlike into_profile in arc, this conversion can refuse the edge, so its result goes
        // through value_or_raise.
        return profile_object(value_or_raise(vorel::modeling::edge_into_profile(std::move(copy))));
    });
}

// The profile and the edge each copied alone; the edge joins the profile's copy.
PyObject* appended(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"appended", {"profile", "edge"}};
        const Arguments bound(signature, args, kwargs);
        const SharedProfile& profile = bound.object<SharedProfile>(0);
        const SharedEdge& edge = bound.object<SharedEdge>(1);
        // This copy is moved into the builder and grows into the result, so it is not const, while
        // the edge's copy is only read. The caller's profile is left as it was, and the longer one
        // comes back as a new handle.
        auto profile_copy = explored(binding_common::isolated_shape(profile));
        const auto edge_copy = explored(binding_common::isolated_shape(edge));
        return profile_object(value_or_raise(vorel::modeling::appended_with(std::move(profile_copy), edge_copy)));
    });
}

PyMethodDef rectangle_def =
    function("rectangle", &rectangle, "(x_size, y_size, plane=None)",
             "The closed rectangular `Profile` of `x_size` by `y_size` (mm), one corner at the plane's origin.");
PyMethodDef square_def = function("square", &square, "(size, plane=None)",
                                  "The closed square `Profile` with sides of `size` (mm).");
PyMethodDef polyline_def = function("polyline", &polyline, "(points)",
                                    "The open `Profile` of straight edges through the point tuples `points`.");
PyMethodDef polygon_def =
    function("polygon", &polygon, "(points)",
             "The closed `Profile` of straight edges through `points`, the last joined to the first.");
PyMethodDef arc_def =
    function("arc", &arc, "(plane, radius, start_angle, end_angle)",
             "The open `Profile` of one circular arc of `radius` (mm) from `start_angle` to `end_angle` (rad).");
// The text promises a ValueError for edges that do not meet; it comes from the builder's error by
// way of value_or_raise in from_edges.
PyMethodDef from_edges_def = function(
    "from_edges", &from_edges, "(edges)",
    "The `Profile` chaining copies of `edges` end to end in a new model. Edges that do not meet raise ValueError.");
PyMethodDef from_edge_def = function("from_edge", &from_edge, "(edge)",
                                     "Promotes an owned edge to a one-edge profile.");
PyMethodDef appended_def = function("appended", &appended, "(profile, edge)",
                                    "Returns a profile with one connected edge appended.");

}  // namespace

void register_profiles(PyObject* module) {
    // The list holds pointers so that add_function receives the namespace-scope definitions
    // themselves. A list of values would hold copies that die with the loop, while CPython keeps
    // pointing at the definition it was given.
    for (PyMethodDef* def : {&rectangle_def, &square_def, &polyline_def, &polygon_def, &arc_def, &from_edges_def,
                             &from_edge_def, &appended_def}) {
        add_function(module, *def);
    }
}

}  // namespace vorel::python::modeling
