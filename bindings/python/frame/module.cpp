/*
 * Fills Python modules and keeps `__all__` in step with their attributes. Functions, classes and
 * submodules each find their name and then go through one shared routine, so the order of calls
 * becomes the order of `__all__`. A new submodule enters `sys.modules` at once but reaches its
 * parent only through a separate call.
 */
#include "python/frame/module.h"

#include "python/frame/errors.h"

namespace vorel::python {

void add_member(PyObject* module, const char* name, PyObject* value) {
    Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        // Only a missing `__all__` is forgiven; another lookup error goes on to the caller.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonError{};
        PyErr_Clear();
        all = Ref::steal(check(PyList_New(0)));
        check_status(PyObject_SetAttrString(module, "__all__", all.get()));
    } else if (!PyList_Check(all.get())) {
        raise_type_error("`__all__` must be a list");
    }
    Ref text = Ref::steal(check(PyUnicode_FromString(name)));
    check_status(PyList_Append(all.get(), text.get()));
    check_status(PyObject_SetAttrString(module, name, value));
}

void add_function(PyObject* module, PyMethodDef& def) {
    Ref module_name = Ref::steal(check(PyObject_GetAttrString(module, "__name__")));
    Ref function = Ref::steal(check(PyCFunction_NewEx(&def, module, module_name.get())));
    add_member(module, def.ml_name, function.get());
}

void add_class(PyObject* module, PyTypeObject* type) {
    Ref name = Ref::steal(check(PyType_GetName(type)));
    // `name` must stay alive through this call, because the text belongs to that str.
    add_member(module, utf8(name.get()), reinterpret_cast<PyObject*>(type));
}

void add_submodule(PyObject* parent, PyObject* child) {
    const char* name = PyModule_GetName(child);
    if (name == nullptr) throw PythonError{};
    add_member(parent, name, child);
}

Ref new_submodule(const std::string& name, const std::string& parent_path) {
    Ref module = Ref::steal(check(PyModule_New(name.c_str())));
    const std::string key = parent_path + "." + name;
    Ref sys = Ref::steal(check(PyImport_ImportModule("sys")));
    Ref modules = Ref::steal(check(PyObject_GetAttrString(sys.get(), "modules")));
    // Parent path `a.b` and name `c` give the key `a.b.c`, which `import a.b.c` looks up.
    check_status(
        PyObject_SetItem(modules.get(), Ref::steal(check(PyUnicode_FromString(key.c_str()))).get(), module.get()));
    return module;
}

}  // namespace vorel::python
