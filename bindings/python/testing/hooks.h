#pragma once

#include "python/frame/python.h"

namespace vorel::python::testing {

// Sets `core._testing`, a module of factories that build geometry values the
// public surface only hands out from topology (NURBS curves and surfaces,
// lines, circles), so that the tests can reach every class. Compiled into
// test builds only; never listed in `__all__` or `sys.modules`.
void attach_hooks(PyObject* core);

}  // namespace vorel::python::testing
