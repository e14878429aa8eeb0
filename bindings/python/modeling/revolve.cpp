// vorel.core.modeling.revolve: an edge, a profile or a face turned about an
// axis on a model of its own.
#include "binding_common/explore.h"
#include "binding_common/result_handles.h"
#include "binding_common/revolve_calls.h"
#include "geometry/axis.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedEdge;
using binding_common::SharedFace;
using binding_common::SharedProfile;
using vorel::geometry::Axis;

// Binds (shape, axis, angle), checks the axis and wraps the revolved cell of
// the new model; `name` is the first parameter's name and the function's.
template <typename Shared, auto revolve, auto wrap>
PyObject* revolved(const char* name, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // Static within a template, so there is one signature for each instantiation, built from
        // the name of its first call. This works because each instantiation is used by one wrapper
        // with one fixed name; two wrappers sharing one would both report the first name.
        static const Signature signature{name, {name, "axis", "angle"}};
        const Arguments bound(signature, args, kwargs);
        const Shared& shape = bound.object<Shared>(0);
        const Axis& axis = bound.object<Axis>(1);
        const double angle = bound.number(2);
        // Runs after all three arguments are read, so an argument of the wrong type is reported
        // before an unusable axis, and before the builder, which then gets only an axis that
        // passed.
        require_usable_axis(axis);
        auto outcome = value_or_raise(revolve(shape, axis, angle));
        // Here wrap is the template parameter, not the general wrap function. It must fit the kind
        // of cell that revolve makes, since the key is meaningful only as that kind.
        return result_object(wrap(std::move(outcome.model), outcome.key));
    });
}

// Turning raises the dimension by one: an edge sweeps out a face, a profile a sheet and a face a
// solid. The three wrappers pair each builder with the matching handle function.
PyObject* revolve_edge(PyObject*, PyObject* args, PyObject* kwargs) {
    return revolved<SharedEdge, &binding_common::modeling::revolve_edge, &binding_common::py_face>("edge", args,
                                                                                                   kwargs);
}

PyObject* revolve_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return revolved<SharedProfile, &binding_common::modeling::revolve_profile, &binding_common::py_sheet>("profile",
                                                                                                          args, kwargs);
}

PyObject* revolve_face(PyObject*, PyObject* args, PyObject* kwargs) {
    return revolved<SharedFace, &binding_common::modeling::revolve_face, &binding_common::py_solid>("face", args,
                                                                                                    kwargs);
}

// The registered name, the first parameter in the text signature and the string passed to revolved
// are all "edge" and have to be changed together; the same holds for profile and face.
PyMethodDef edge_def = function("edge", &revolve_edge, "(edge, axis, angle)",
                                "Revolves an edge around an axis to make one face.");
PyMethodDef profile_def = function("profile", &revolve_profile, "(profile, axis, angle)",
                                   "Revolves a profile around an axis to make a sheet.");
PyMethodDef face_def = function("face", &revolve_face, "(face, axis, angle)",
                                "Revolves a face around an axis to make a solid.");

}  // namespace

// The functions are published under the short names edge, profile and face, not under the names of
// the C++ wrappers.
void register_revolve(PyObject* module) {
    add_function(module, edge_def);
    add_function(module, profile_def);
    add_function(module, face_def);
}

}  // namespace vorel::python::modeling
