// vorel.core.modeling.blend: the blend target, and fillets and chamfers of
// profiles, faces and solids, each on a clone of the shape's model.
#include <utility>

#include "binding_common/blend_calls.h"
#include "binding_common/blend_target.h"
#include "binding_common/explore.h"
#include "binding_common/result_handles.h"
#include "blend/kind.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"
#include "python/topology/registration.h"

namespace vorel::python {

using binding_common::BlendSelection;
using binding_common::SharedBlendTarget;

namespace {

// Creates an empty target; selections come later through the add methods. Nothing is read from
// `bound`: it is built only to match the call against a signature without parameters. Passing
// `type` on to wrap_as, and not a fixed class, lets the new object have the type that Python asked
// for.
PyObject* target_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"BlendTarget", {}};
        const Arguments bound(signature, args, kwargs);
        return wrap_as(type, SharedBlendTarget{});
    });
}

// The target behind `self`: the one binding class whose value changes after
// construction, so it is reached for writing here alone.
SharedBlendTarget& target_of(PyObject* self) { return reinterpret_cast<Object<SharedBlendTarget>*>(self)->value; }

// Appends the selection of the handle argument, or raises ValueError when
// the handle belongs to another model than the target's.
template <class Handle>
PyObject* add_selection(PyObject* self, PyObject* args, PyObject* kwargs, const Signature& signature) {
    // The shared body of the four add methods. It binds the single argument as a Handle, offers
    // its model and key to the target, and returns None, so calls from Python cannot be chained.
    return guard([&] {
        const Arguments bound(signature, args, kwargs);
        const Handle& handle = bound.object<Handle>(0);
        // A true result from `add` means refusal, not success. The selection is built from the key
        // alone, which does not say which model it belongs to, so the model is passed beside it
        // for the target to compare.
        if (target_of(self).add(handle.model, BlendSelection{handle.key})) {
            raise_value_error(
                binding_common::modeling::BindingBlendError(binding_common::modeling::BindingBlendError::OtherModel{})
                    .display());
        }
        // Reached only when the selection was accepted. The macro returns a new reference to None,
        // as a method without a result must.
        Py_RETURN_NONE;
    });
}

// The signature lives in each wrapper and not in add_selection, because the method name and the
// parameter name differ between the kinds of handle. Being static, it is built once, on the first
// call, and outlives the reference passed down.
PyObject* add_vertex(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"add_vertex", {"vertex"}};
    return add_selection<binding_common::SharedVertex>(self, args, kwargs, signature);
}

PyObject* add_edge(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"add_edge", {"edge"}};
    return add_selection<binding_common::SharedEdge>(self, args, kwargs, signature);
}

// A profile is stored as one selection under its own key. It is not split here into corners or
// edges; which of them get blended is settled when the target is used.
PyObject* add_profile(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"add_profile", {"profile"}};
    return add_selection<binding_common::SharedProfile>(self, args, kwargs, signature);
}

// Like a profile, a face goes in whole, by its key, and is not expanded at this point.
PyObject* add_face(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"add_face", {"face"}};
    return add_selection<binding_common::SharedFace>(self, args, kwargs, signature);
}

}  // namespace

template <>
ClassDef Binding<SharedBlendTarget>::def() {
    // The class has a constructor because Python code makes targets itself. It exposes no
    // properties and no way to remove a selection, so a target only grows; a different selection
    // needs a new BlendTarget.
    return {.qualified_name = "vorel.modeling.blend.BlendTarget",
            .doc = "A mixed selection of vertices, edges, profiles, and faces from one model.",
            .text_signature = "()",
            .constructor = &target_new,
            .methods = {method("add_vertex", &add_vertex, "($self, vertex)", "Selects a vertex to blend."),
                        method("add_edge", &add_edge, "($self, edge)", "Selects an edge to blend."),
                        method("add_profile", &add_profile, "($self, profile)",
                               "Selects the corners or edges of a profile to blend."),
                        method("add_face", &add_face, "($self, face)",
                               "Selects the corners or edges of a face to blend.")}};
}

namespace modeling {

namespace {

using builders::blend::BlendKind;

// The shape of class `Handle` blended by `kind` on a clone of its model,
// returned as the same cell of the clone by `wrapper`.
template <class Handle, class Wrapper>
PyObject* blended(PyObject* args, PyObject* kwargs, const Signature& signature, BlendKind kind, Wrapper wrapper) {
    // All six public functions end here. The positions read below, 0 for the shape, 1 for the
    // target and 2 for the amount, must match the order of names in the signature of each caller.
    return guard([&] {
        const Arguments bound(signature, args, kwargs);
        const Handle& shape = bound.object<Handle>(0);
        // The target is taken as a const reference, so blending does not alter the selection
        // through it, and the Python object is left holding what was added to it.
        const SharedBlendTarget& target = bound.object<SharedBlendTarget>(1);
        const double amount = bound.number(2);
        // A failure raises ValueError here, before any result object exists. On success the local
        // owns the blended model, which no Python object refers to yet.
        auto model = value_or_raise(binding_common::modeling::blended_model(shape.model, target, kind, amount));
        // The key comes from the input handle but is resolved on the new model. This holds only as
        // long as the blended model keeps the shape's cell under the same key. Moving `model` does
        // not touch `shape`, which still refers to the caller's own model.
        return result_object(wrapper(std::move(model), shape.key));
    });
}

// Each of these six functions fixes three things: the handle class that the first argument must
// have, the blend kind, and the wrapper that turns a model and a key into a handle of that same
// class. The handle class and the wrapper have to be changed together.
PyObject* filleted_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"filleted_profile", {"shape", "target", "amount"}};
    return blended<binding_common::SharedProfile>(args, kwargs, signature, BlendKind::Round,
                                                  binding_common::py_profile);
}

PyObject* filleted_face(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"filleted_face", {"shape", "target", "amount"}};
    return blended<binding_common::SharedFace>(args, kwargs, signature, BlendKind::Round, binding_common::py_face);
}

// For Round, `amount` is a radius: 2.0 asks for edges rounded to a radius of 2 mm.
PyObject* filleted_solid(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"filleted_solid", {"shape", "target", "amount"}};
    return blended<binding_common::SharedSolid>(args, kwargs, signature, BlendKind::Round, binding_common::py_solid);
}

PyObject* chamfered_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"chamfered_profile", {"shape", "target", "amount"}};
    return blended<binding_common::SharedProfile>(args, kwargs, signature, BlendKind::Bevel,
                                                  binding_common::py_profile);
}

PyObject* chamfered_face(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"chamfered_face", {"shape", "target", "amount"}};
    return blended<binding_common::SharedFace>(args, kwargs, signature, BlendKind::Bevel, binding_common::py_face);
}

// The name in the signature repeats the name given to the method definition further down. The two
// are separate strings, so renaming the Python function means changing both.
PyObject* chamfered_solid(PyObject*, PyObject* args, PyObject* kwargs) {
    static const Signature signature{"chamfered_solid", {"shape", "target", "amount"}};
    return blended<binding_common::SharedSolid>(args, kwargs, signature, BlendKind::Bevel, binding_common::py_solid);
}

// These definitions are separate named objects with static storage, since CPython keeps a pointer
// to a PyMethodDef for as long as the function object lives. Each must also be listed in
// register_blend, or Python does not see it.
PyMethodDef filleted_profile_def =
    function("filleted_profile", &filleted_profile, "(shape, target, amount)",
             "The profile with the target's corners rounded by arcs of radius `amount` (mm), on a copy of its model.");
PyMethodDef filleted_face_def =
    function("filleted_face", &filleted_face, "(shape, target, amount)",
             "The face with the target's corners rounded by arcs of radius `amount` (mm), on a copy of its model.");
PyMethodDef filleted_solid_def =
    function("filleted_solid", &filleted_solid, "(shape, target, amount)",
             "The solid with the target's edges rounded to radius `amount` (mm), on a copy of its model.");
PyMethodDef chamfered_profile_def =
    function("chamfered_profile", &chamfered_profile, "(shape, target, amount)",
             "The profile with the target's corners cut at distance `amount` (mm), on a copy of its model.");
PyMethodDef chamfered_face_def =
    function("chamfered_face", &chamfered_face, "(shape, target, amount)",
             "The face with the target's corners cut at distance `amount` (mm), on a copy of its model.");
PyMethodDef chamfered_solid_def =
    function("chamfered_solid", &chamfered_solid, "(shape, target, amount)",
             "The solid with the target's edges and vertices cut at distance `amount` (mm), on a copy of its model.");

}  // namespace

// Adds the target class first, then the fillets, then the chamfers, each group in the order
// profile, face, solid. A new function has to be added here by hand, as there is no table to loop
// over.
void register_blend(PyObject* module) {
    add_class(module, type_object<SharedBlendTarget>());
    add_function(module, filleted_profile_def);
    add_function(module, filleted_face_def);
    add_function(module, filleted_solid_def);
    add_function(module, chamfered_profile_def);
    add_function(module, chamfered_face_def);
    add_function(module, chamfered_solid_def);
}

}  // namespace modeling
}  // namespace vorel::python
