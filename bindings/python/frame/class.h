#pragma once

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "python/frame/errors.h"
#include "python/frame/python.h"

namespace vorel::python {

// What a Python class is made of. `qualified_name` is "<__module__>.<name>",
// so that `__module__` and `__name__` read as the class tables say; the
// strings must have static storage (the host keeps pointers to them).
struct ClassDef {
    const char* qualified_name = nullptr;
    const char* doc = nullptr;             // null: no doc
    const char* text_signature = nullptr;  // null: no constructor
    newfunc constructor = nullptr;         // set exactly when text_signature is
    std::vector<PyMethodDef> methods = {};
    std::vector<PyGetSetDef> properties = {};
    reprfunc repr = nullptr;
    richcmpfunc compare = nullptr;
    hashfunc hash = nullptr;
    lenfunc length = nullptr;  // null: no len()
    bool subclassable = false;
};

// The layout of an object that holds one C++ value after the host's header.
template <class T>
struct Object {
    PyObject_HEAD
    T value;
};

// Specialised by each binding file for the C++ type it exposes:
//   template <> ClassDef Binding<T>::def();
template <class T>
struct Binding {
    static ClassDef def();
};

namespace detail {

PyTypeObject* make_type(const ClassDef& def, int basicsize, destructor dealloc);

template <class T>
void dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<Object<T>*>(self)->value.~T();
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

}  // namespace detail

// The class object of T, created once per process on first use.
template <class T>
PyTypeObject* type_object() {
    static PyTypeObject* type = detail::make_type(Binding<T>::def(), static_cast<int>(sizeof(Object<T>)),
                                                  &detail::dealloc<T>);
    return type;
}

// A new instance of `type` (T's class or a subclass) holding `value`.
template <class T>
PyObject* wrap_as(PyTypeObject* type, T value) {
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* object = check(alloc(type, 0));
    new (&reinterpret_cast<Object<T>*>(object)->value) T(std::move(value));
    return object;
}

// A new instance of T's class holding `value`.
template <class T>
PyObject* wrap(T value) {
    return wrap_as<T>(type_object<T>(), std::move(value));
}

// The value held by `object`, or null when it is not an instance of T's class.
template <class T>
const T* value_of(PyObject* object) {
    if (!PyObject_TypeCheck(object, type_object<T>())) return nullptr;
    return &reinterpret_cast<Object<T>*>(object)->value;
}

// The value held by `self`, the receiver of one of T's own methods.
template <class T>
const T& self_value(PyObject* self) {
    return reinterpret_cast<Object<T>*>(self)->value;
}

// The class's Python name (`__name__`).
std::string class_name(PyTypeObject* type);

// TypeError "'{given}' object cannot be converted to '{expected}'".
[[noreturn]] void raise_conversion_error(PyObject* given, const std::string& expected);

// The value of `object` as T, or the conversion TypeError.
template <class T>
const T& extract(PyObject* object) {
    if (const T* value = value_of<T>(object)) return *value;
    raise_conversion_error(object, class_name(type_object<T>()));
}

}  // namespace vorel::python
