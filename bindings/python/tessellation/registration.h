#pragma once

#include "python/frame/python.h"

namespace vorel::python::tessellation {

// Adds Range, Tessellation and tessellate to `module`, in order.
void register_members(PyObject* module);

}  // namespace vorel::python::tessellation
