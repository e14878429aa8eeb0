#pragma once

// The members of vorel.core.modeling.booleans, which the module function
// adds to the submodule itself, in its fixed order.

#include "python/frame/python.h"

namespace vorel::python::modeling::booleans {

extern PyMethodDef fuse_def;
extern PyMethodDef cut_def;
extern PyMethodDef intersect_def;
// The class FaceBooleanResult.
PyTypeObject* face_boolean_result_type();
extern PyMethodDef fuse_faces_def;
extern PyMethodDef cut_faces_def;
extern PyMethodDef intersect_faces_def;

}  // namespace vorel::python::modeling::booleans
