#pragma once

#include "measure/measured_properties.h"
#include "python/frame/class.h"
#include "python/frame/python.h"

namespace vorel::python {

// The class MeasuredProperties, defined in its binding file.
template <> ClassDef Binding<vorel::measure::MeasuredProperties>::def();

namespace measurement {

// Adds MeasuredProperties and the measuring functions to the submodule
// `measurement`, in order.
void register_members(PyObject* module);

}  // namespace measurement
}  // namespace vorel::python
