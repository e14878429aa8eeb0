#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "python/frame/errors.h"
#include "python/frame/python.h"
#include "python/frame/ref.h"

namespace vorel::python {

// New Python float.
inline PyObject* to_python(double value) { return check(PyFloat_FromDouble(value)); }

// New tuple of floats.
PyObject* float_tuple(std::initializer_list<double> values);

// New int from an unsigned count.
inline PyObject* to_python(std::uint64_t value) { return check(PyLong_FromUnsignedLongLong(value)); }

// New list of floats.
PyObject* float_list(std::span<const double> values);

// New tuple of the given objects.
PyObject* tuple_of(std::initializer_list<Ref> items);

// New str from UTF-8 text.
inline PyObject* to_python(const std::string& text) {
    return check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace vorel::python
