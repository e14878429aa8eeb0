#pragma once

#include "python/frame/python.h"

namespace vorel::python::exchange {

// Adds the STEP writing and reading functions and then the class
// StepImport to `core`, in order.
void register_step(PyObject* module);

}  // namespace vorel::python::exchange
