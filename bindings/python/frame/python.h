#pragma once

// The one include of the CPython headers: the build defines Py_LIMITED_API so
// that only the stable ABI (3.12 and later) is visible.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
