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
#include "builders/boolean/inputs.h"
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

// The value of a Boolean call, or ValueError with its error's text.
template <class T>
T boolean_value(std::expected<T, BindingBooleanError> result) {
    return modeling::value_or_raise(std::move(result),
                                    [](const BindingBooleanError& error) { return error.to_string(); });
}

template <BooleanOperation operation>
PyObject* solid_function(const char* name, PyObject* args, PyObject* kwargs) {
    const Signature signature{name, {"target", "tools"}};
    const Arguments bound(signature, args, kwargs);
    const SharedSolid& target = bound.object<SharedSolid>(0);
    const std::vector<SharedSolid> tools = one_or_many<SharedSolid>(bound, 1);
    auto outcome = boolean_value(bc::modeling::combine(target, tools, operation));
    return modeling::result_object(bc::py_solid(std::move(outcome.model), outcome.solid));
}

PyObject* fuse(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return solid_function<BooleanOperation::Fuse>("fuse", args, kwargs); });
}

PyObject* cut(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return solid_function<BooleanOperation::Cut>("cut", args, kwargs); });
}

PyObject* intersect(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return solid_function<BooleanOperation::Intersect>("intersect", args, kwargs); });
}

template <BooleanOperation operation>
PyObject* face_function(const char* name, PyObject* args, PyObject* kwargs) {
    const Signature signature{name, {"target", "tools"}};
    const Arguments bound(signature, args, kwargs);
    const SharedFace& target = bound.object<SharedFace>(0);
    const std::vector<SharedFace> tools = one_or_many<SharedFace>(bound, 1);
    auto outcome = boolean_value(bc::modeling::combine_faces(target, tools, operation));
    return wrap(FaceBooleanResult{std::move(outcome.faces), bc::SharedModel::make(std::move(outcome.model))});
}

PyObject* fuse_faces(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return face_function<BooleanOperation::Fuse>("fuse_faces", args, kwargs); });
}

PyObject* cut_faces(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return face_function<BooleanOperation::Cut>("cut_faces", args, kwargs); });
}

PyObject* intersect_faces(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return face_function<BooleanOperation::Intersect>("intersect_faces", args, kwargs); });
}

PyObject* result_model(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<FaceBooleanResult>(self).model); });
}

PyObject* result_faces(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"faces", {}};
        const Arguments bound(signature, args, kwargs);
        return object_list(modeling::value_or_raise(self_value<FaceBooleanResult>(self).face_handles()));
    });
}

}  // namespace

template <>
ClassDef Binding<FaceBooleanResult>::def() {
    return {.qualified_name = "vorel.FaceBooleanResult",
            .doc = "A face Boolean result whose handles share one model.",
            .methods = {method("faces", &result_faces, "($self)")},
            .properties = {property("model", &result_model)}};
}

namespace modeling::booleans {

PyMethodDef fuse_def = function("fuse", &fuse, "(target, tools)");
PyMethodDef cut_def = function("cut", &cut, "(target, tools)");
PyMethodDef intersect_def = function("intersect", &intersect, "(target, tools)");

PyTypeObject* face_boolean_result_type() { return type_object<FaceBooleanResult>(); }

PyMethodDef fuse_faces_def = function("fuse_faces", &fuse_faces, "(target, tools)");
PyMethodDef cut_faces_def = function("cut_faces", &cut_faces, "(target, tools)");
PyMethodDef intersect_faces_def = function("intersect_faces", &intersect_faces, "(target, tools)");

}  // namespace modeling::booleans
}  // namespace vorel::python
