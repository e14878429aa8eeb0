/*
 * Builds Python tuples and lists from C++ values. Each function keeps the new container in a Ref
 * until it is full, so a throw halfway releases it, and then hands the only reference to the
 * caller.
 */
#include "python/frame/convert.h"

#include "python/frame/ref.h"

namespace vorel::python {

PyObject* float_tuple(std::initializer_list<double> values) {
    Ref tuple = Ref::steal(check(PyTuple_New(static_cast<Py_ssize_t>(values.size()))));
    Py_ssize_t i = 0;
    for (double value : values) {
        // PyTuple_SetItem steals the item's reference, even on failure.
        check_status(PyTuple_SetItem(tuple.get(), i++, to_python(value)));
    }
    return tuple.release();
}

PyObject* float_list(std::span<const double> values) {
    Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(values.size()))));
    Py_ssize_t i = 0;
    // PyList_New leaves its slots null, so every index is filled before the list is handed out.
    for (double value : values) check_status(PyList_SetItem(list.get(), i++, to_python(value)));
    return list.release();
}

PyObject* tuple_of(std::initializer_list<Ref> items) {
    Ref tuple = Ref::steal(check(PyTuple_New(static_cast<Py_ssize_t>(items.size()))));
    Py_ssize_t i = 0;
    // Elements of an initializer_list are const and cannot be moved from, so PyTuple_SetItem is
    // given an extra reference to steal while each Ref keeps its own.
    for (const Ref& item : items) check_status(PyTuple_SetItem(tuple.get(), i++, Py_NewRef(item.get())));
    return tuple.release();
}

}  // namespace vorel::python
