#pragma once

#include <initializer_list>
#include <string>

#include "python/frame/errors.h"
#include "python/frame/python.h"

namespace vorel::python {

// New Python float.
inline PyObject* to_python(double value) { return check(PyFloat_FromDouble(value)); }

// New tuple of floats.
PyObject* float_tuple(std::initializer_list<double> values);

// New str from UTF-8 text.
inline PyObject* to_python(const std::string& text) {
    return check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace vorel::python
