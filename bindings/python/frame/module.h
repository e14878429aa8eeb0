#pragma once

#include <string>

#include "python/frame/python.h"
#include "python/frame/ref.h"

namespace vorel::python {

// Adds `value` to `module` under `name`: appends the name to the module's
// `__all__` (created empty on first use; an existing non-list fails) and then
// sets the attribute. Throws PythonError on failure.
void add_member(PyObject* module, const char* name, PyObject* value);

// Adds a function built from `def`, bound to `module` and recording the
// module's `__name__` as its `__module__`. `def` must outlive the process.
void add_function(PyObject* module, PyMethodDef& def);

// Adds a class under its Python name (the type's `__name__`).
void add_class(PyObject* module, PyTypeObject* type);

// Adds a submodule under its `__name__`.
void add_submodule(PyObject* parent, PyObject* child);

// Creates a module whose `__name__` is `name` and enters it in `sys.modules`
// under "<parent_path>.<name>". Adding it to its parent is left to the caller.
Ref new_submodule(const std::string& name, const std::string& parent_path);

}  // namespace vorel::python
