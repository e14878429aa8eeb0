#pragma once

#include "python/frame/python.h"

namespace vorel::python::visualization {

// Adds the viewer export `_to_tcv_json` to `module`.
void register_functions(PyObject* module);

}  // namespace vorel::python::visualization
