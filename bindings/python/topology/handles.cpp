// The Python cell classes: the members that every handle class shares, in
// the order each class lists them (`model`, `key`, `dart_id`).
#include <string>

#include "binding_common/isolated.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/topology/registration.h"
#include "support/float_text.h"

namespace vorel::python {

using binding_common::SharedEdge;
using binding_common::SharedFace;
using binding_common::SharedLoop;
using binding_common::SharedProfile;
using binding_common::SharedShell;
using binding_common::SharedSheet;
using binding_common::SharedSolid;
using binding_common::SharedVertex;

template <>
const char* const handle_name<SharedVertex> = "Vertex";
template <>
const char* const handle_name<SharedEdge> = "Edge";
template <>
const char* const handle_name<SharedProfile> = "Profile";
template <>
const char* const handle_name<SharedLoop> = "Loop";
template <>
const char* const handle_name<SharedFace> = "Face";
template <>
const char* const handle_name<SharedSheet> = "Sheet";
template <>
const char* const handle_name<SharedShell> = "Shell";
template <>
const char* const handle_name<SharedSolid> = "Solid";

namespace {

// The cell alone, copied into a fresh model, as a handle of the same class.
template <class Handle>
PyObject* handle_isolated(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"isolated", {}};
        Arguments bound(signature, args, kwargs);
        return wrap(explored(binding_common::isolated(self_value<Handle>(self))));
    });
}

template <class Handle>
PyMethodDef isolated_method() {
    return method("isolated", &handle_isolated<Handle>, "($self)",
                  "This entity, copied into a model holding nothing else.");
}

// The protocol's part of a class: its shared properties, `isolated` where
// the class has it, hashing and comparison; `repr` where the class has its
// own.
template <class Handle>
ClassDef handle_class(const char* qualified_name, reprfunc repr = nullptr) {
    std::vector<PyMethodDef> methods;
    if constexpr (requires(const Handle& handle) { binding_common::isolated(handle); }) {
        methods.push_back(isolated_method<Handle>());
    }
    return {.qualified_name = qualified_name,
            .methods = std::move(methods),
            .properties = handle_properties<Handle>(),
            .repr = repr,
            .compare = &handle_compare<Handle>,
            .hash = &handle_hash<Handle>};
}

// "Vertex(key=VertexKey(0v1), point=(1, 0.5, 0))": the only representation
// that reads the model, so a stale vertex fails it with its validation error.
PyObject* vertex_repr(PyObject* self) {
    return guard([&] {
        const SharedVertex& handle = self_value<SharedVertex>(self);
        const model::views::Vertex vertex = explored(handle.view());
        const vorel::topology::VertexAttr* record = vertex.model().vertices().get(vertex.key());
        VOREL_CHECK(record != nullptr, "vertex key should be in map");
        const geometry::Point3& p = record->point;
        return to_python("Vertex(key=" + handle.key.debug() + ", point=(" + support::display_float(p.x) + ", " +
                         support::display_float(p.y) + ", " + support::display_float(p.z) + "))");
    });
}

PyObject* solid_repr(PyObject* self) {
    return guard([&] { return to_python("Solid(key=" + self_value<SharedSolid>(self).key.debug() + ")"); });
}

}  // namespace

template <>
ClassDef Binding<SharedSolid>::def() {
    return handle_class<SharedSolid>("vorel.Solid", &solid_repr);
}

template <>
ClassDef Binding<SharedShell>::def() {
    return handle_class<SharedShell>("vorel.Shell", &handle_repr<SharedShell>);
}

template <>
ClassDef Binding<SharedSheet>::def() {
    return handle_class<SharedSheet>("vorel.Sheet");
}

template <>
ClassDef Binding<SharedProfile>::def() {
    return handle_class<SharedProfile>("vorel.Profile");
}

template <>
ClassDef Binding<SharedFace>::def() {
    return handle_class<SharedFace>("vorel.Face", &handle_repr<SharedFace>);
}

template <>
ClassDef Binding<SharedLoop>::def() {
    return handle_class<SharedLoop>("vorel.Loop");
}

template <>
ClassDef Binding<SharedEdge>::def() {
    return handle_class<SharedEdge>("vorel.Edge", &handle_repr<SharedEdge>);
}

template <>
ClassDef Binding<SharedVertex>::def() {
    return handle_class<SharedVertex>("vorel.Vertex", &vertex_repr);
}

namespace topology {

void register_classes(PyObject* module) {
    add_class(module, type_object<binding_common::SharedModel>());
    add_class(module, type_object<SharedSolid>());
    add_class(module, type_object<SharedShell>());
    add_class(module, type_object<SharedSheet>());
    add_class(module, type_object<SharedProfile>());
    add_class(module, type_object<SharedFace>());
    add_class(module, type_object<SharedLoop>());
    add_class(module, type_object<SharedEdge>());
    add_class(module, type_object<SharedVertex>());
}

}  // namespace topology
}  // namespace vorel::python
