#pragma once

#include "python/frame/python.h"

namespace vorel::python::testing {

// Adds to the `_testing` module the checks that a campaign of Booleans runs
// on every result: the validation of a solid and the classification of
// points against it.
void attach_solid_checks(PyObject* module);

}  // namespace vorel::python::testing
