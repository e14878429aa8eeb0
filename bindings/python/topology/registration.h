#pragma once

#include "binding_common/explore.h"
#include "binding_common/shared_model.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/python.h"

namespace vorel::python {

// The cell classes, defined in their binding files (the Model class is
// declared in handle.h).
template <> ClassDef Binding<binding_common::SharedSolid>::def();
template <> ClassDef Binding<binding_common::SharedShell>::def();
template <> ClassDef Binding<binding_common::SharedSheet>::def();
template <> ClassDef Binding<binding_common::SharedProfile>::def();
template <> ClassDef Binding<binding_common::SharedFace>::def();
template <> ClassDef Binding<binding_common::SharedLoop>::def();
template <> ClassDef Binding<binding_common::SharedEdge>::def();
template <> ClassDef Binding<binding_common::SharedVertex>::def();

namespace topology {

// Adds Model, Solid, Shell, Sheet, Profile, Face, Loop, Edge and Vertex to
// `module`, in order.
void register_classes(PyObject* module);

}  // namespace topology
}  // namespace vorel::python
