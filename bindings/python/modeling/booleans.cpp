// vorel.core.modeling.booleans: fuse, cut and intersect of a target solid
// with tool solids, and of a target planar face with tool faces in its
// plane, each on a clone of the target's model.
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "binding_common/face_boolean_result.h"
#include "binding_common/face_booleans.h"
#include "binding_common/result_handles.h"
#include "binding_common/solid_booleans.h"
#include "boolean/inputs.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/one_or_many.h"
#include "python/modeling/booleans.h"
#include "python/modeling/common.h"

namespace vorel::python {

namespace bc = binding_common;
using binding_common::FaceBooleanResult;
using binding_common::modeling::BindingBooleanError;
using binding_common::SharedFace;
using binding_common::SharedSolid;
using builders::boolean::BooleanOperation;

namespace {

// The value of a Boolean call, or ValueError with its error's text, caused
// by the errors it wraps.
template <class T>
T boolean_value(std::expected<T, BindingBooleanError> result) {
    // Differs from modeling::value_or_raise, which reports one sentence only: here the wrapped
    // reasons are passed along as well, so that the Python exception carries them as its cause.
    // The expected is taken by value so that the model inside can be moved out, not copied.
    if (!result) raise_value_error_caused_by(result.error().to_string(), result.error().reasons());
    return std::move(*result);
}

// The one result solid, wrapped on the working model.
PyObject* boolean_result(const SharedSolid& target, std::span<const SharedSolid> tools, BooleanOperation operation) {
    // The outcome pairs a new model with the solid's key in it. The key means nothing without that
    // model, so py_solid receives both at once.
    auto outcome = boolean_value(bc::modeling::combine(target, tools, operation));
    return modeling::result_object(bc::py_solid(std::move(outcome.model), outcome.solid));
}

// The result faces on the working model, which becomes their shared model.
PyObject* boolean_result(const SharedFace& target, std::span<const SharedFace> tools, BooleanOperation operation) {
    // There can be several result faces, so they are not wrapped one by one as the solid is. They
    // are stored beside a single shared model, and handles are made later, when Python calls
    // `faces`.
    auto outcome = boolean_value(bc::modeling::combine_faces(target, tools, operation));
    return wrap(FaceBooleanResult{std::move(outcome.faces), bc::SharedModel::make(std::move(outcome.model))});
}

// "<name>(target, tools)": the target as a Handle, the tools as one Handle or
// a sequence of them.
template <class Handle, BooleanOperation operation, const char* name>
PyObject* boolean_function(PyObject*, PyObject* args, PyObject* kwargs) {
    // One body serves all six operations. The handle class selects the boolean_result overload:
    // SharedSolid leads to a single solid, SharedFace to a FaceBooleanResult. Because `name` is a
    // template parameter, each operation has its own instantiation and with it its own static
    // signature.
    return guard([&] {
        static const Signature signature{name, {"target", "tools"}};
        const Arguments bound(signature, args, kwargs);
        const Handle& target = bound.object<Handle>(0);
        // The tools are collected into a vector even when one handle was given, so the overloads
        // see a span in both cases. The vector owns the handles and outlives the call that reads
        // the span.
        const std::vector<Handle> tools = one_or_many<Handle>(bound, 1);
        return boolean_result(target, tools, operation);
    });
}

// A string literal cannot be a template argument, but an array with static storage can. The names
// are therefore declared as arrays here, and both the signature and the method definition use
// them.
constexpr char fuse_name[] = "fuse";
constexpr char cut_name[] = "cut";
constexpr char intersect_name[] = "intersect";
constexpr char fuse_faces_name[] = "fuse_faces";
constexpr char cut_faces_name[] = "cut_faces";
constexpr char intersect_faces_name[] = "intersect_faces";

// Uses the same `name` for the method definition and for the function's signature, so the name
// Python looks up and the one given to the signature cannot drift apart.
template <class Handle, BooleanOperation operation, const char* name>
PyMethodDef boolean_def(const char* doc) {
    return function(name, &boolean_function<Handle, operation, name>, "(target, tools)", doc);
}

// Returns the model shared by the result's faces, so what Python gets here and what the face
// handles refer to are one and the same.
PyObject* result_model(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<FaceBooleanResult>(self).model); });
}

PyObject* result_faces(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"faces", {}};
        const Arguments bound(signature, args, kwargs);
        // The handles are made on request, so a failure to make one raises ValueError from `faces`
        // and not from the Boolean call that produced the result.
        return object_list(modeling::value_or_raise(self_value<FaceBooleanResult>(self).face_handles()));
    });
}

}  // namespace

template <>
ClassDef Binding<FaceBooleanResult>::def() {
    return {.qualified_name = "vorel.FaceBooleanResult",
            .doc = "A face Boolean result whose handles share one model.",
            .methods = {method("faces", &result_faces, "($self)",
                               "The faces of the result as `Face` handles on one model.")},
            .properties = {property("model", &result_model, "The `Model` holding the result's faces.")}};
}

namespace modeling::booleans {

// These definitions stand outside the unnamed namespace because booleans.h declares them extern.
// They are filled in by a call to a function that is not constexpr, so static initialisers in
// other source files should not read them.
PyMethodDef fuse_def = boolean_def<SharedSolid, BooleanOperation::Fuse, fuse_name>(
    "The union of the `Solid` `target` with every solid of `tools` (one or a list), on a copy of the target's model.");
PyMethodDef cut_def = boolean_def<SharedSolid, BooleanOperation::Cut, cut_name>(
    "The `Solid` `target` with every solid of `tools` (one or a list) taken away, on a copy of the target's model.");
PyMethodDef intersect_def = boolean_def<SharedSolid, BooleanOperation::Intersect, intersect_name>(
    "The common part of the `Solid` `target` and the solids of `tools` (one or a list), on a copy of the target's "
    "model.");

// Gives the module function access to the class without needing the binding itself. The header
// lists it between the solid and the face functions, which is its place in the submodule.
PyTypeObject* face_boolean_result_type() { return type_object<FaceBooleanResult>(); }

PyMethodDef fuse_faces_def = boolean_def<SharedFace, BooleanOperation::Fuse, fuse_faces_name>(
    "The union of the coplanar `Face` `target` with the faces of `tools`, as a `FaceBooleanResult`.");
PyMethodDef cut_faces_def = boolean_def<SharedFace, BooleanOperation::Cut, cut_faces_name>(
    "The `Face` `target` with the faces of `tools` taken away, as a `FaceBooleanResult`.");
PyMethodDef intersect_faces_def = boolean_def<SharedFace, BooleanOperation::Intersect, intersect_faces_name>(
    "The common part of the `Face` `target` and the faces of `tools`, as a `FaceBooleanResult`.");

}  // namespace modeling::booleans
}  // namespace vorel::python
