// vorel.core.modeling.booleans: fuse, cut and intersect of a target solid
// with tool solids, and of a target planar face with tool faces in its
// plane, each on a clone of the target's model.
#include <span>
#include <utility>
#include <vector>

#include "binding_common/boolean_tools.h"
#include "binding_common/face_boolean_result.h"
#include "binding_common/result_handles.h"
#include "builders/boolean/inputs.h"
#include "builders/boolean/solid_boolean.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/one_or_many.h"
#include "python/modeling/booleans.h"
#include "python/modeling/common.h"

namespace vorel::python {

using binding_common::FaceBooleanResult;
using binding_common::SharedFace;
using binding_common::SharedSolid;
using builders::boolean::BooleanOperation;

namespace {

// The solid Boolean driver with the kernel's stages.
std::expected<builders::boolean::SolidBoolean, builders::boolean::BooleanError> solid_boolean(
    model::Model& model, topology::SolidKey target, std::span<const topology::SolidKey> tools,
    BooleanOperation operation, const builders::boolean::BooleanOptions& options) {
    return builders::boolean::operations::boolean(model, target, tools, operation, options, {});
}

// The routine of the three solid functions: the target's model cloned, the
// foreign tools copied into the clone in a committed transaction of their
// own, then the driver with a fresh options record on the clone.
SharedSolid combine(const SharedSolid& target, std::span<const SharedSolid> tools, BooleanOperation operation) {
    explored(target.view());
    model::Model working = target.model->clone();
    std::vector<model::views::Solid> views;
    views.reserve(tools.size());
    for (const SharedSolid& tool : tools) views.push_back(explored(tool.view()));
    const auto keys = modeling::value_or_raise(binding_common::merge_tool_solids(working, target.model, tools, views));
    const auto result = modeling::value_or_raise(
        solid_boolean(working, target.key, keys, operation, binding_common::boolean_call_options()));
    return modeling::value_or_raise(binding_common::py_solid(std::move(working), result.solid));
}

template <BooleanOperation operation>
PyObject* solid_function(const char* name, PyObject* args, PyObject* kwargs) {
    const Signature signature{name, {"target", "tools"}};
    const Arguments bound(signature, args, kwargs);
    const SharedSolid& target = bound.object<SharedSolid>(0);
    const std::vector<SharedSolid> tools = one_or_many<SharedSolid>(bound, 1);
    return wrap(combine(target, tools, operation));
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

// Until the face Boolean driver is wired: the arguments are extracted and
// the call refused.
binding_common::FaceBooleanResult combine_faces(const SharedFace&, std::span<const SharedFace>, BooleanOperation) {
    raise_value_error("face Booleans are not available yet");
}

template <BooleanOperation operation>
PyObject* face_function(const char* name, PyObject* args, PyObject* kwargs) {
    const Signature signature{name, {"target", "tools"}};
    const Arguments bound(signature, args, kwargs);
    const SharedFace& target = bound.object<SharedFace>(0);
    const std::vector<SharedFace> tools = one_or_many<SharedFace>(bound, 1);
    return wrap(combine_faces(target, tools, operation));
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
