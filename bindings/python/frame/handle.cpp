/*
 * The untemplated helpers behind the cell-handle templates: failures leave as ValueError, a
 * comparison is answered from its operator code, and darts become a new list of Python ints.
 */
#include "python/frame/handle.h"

namespace vorel::python {

void py_err(const binding_common::ExploreError& error) { raise_value_error(error.display()); }

PyObject* equality_only(bool equal, int op, const std::string& ordering) {
    switch (op) {
        case Py_EQ: return Py_NewRef(equal ? Py_True : Py_False);
        case Py_NE: return Py_NewRef(equal ? Py_False : Py_True);
        case Py_LT:
        case Py_LE:
        case Py_GT:
        case Py_GE: raise_value_error(ordering);
        default: return Py_NewRef(Py_NotImplemented);
    }
}

PyObject* dart_list(const std::vector<topology::Dart>& darts) {
    Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(darts.size()))));
    Py_ssize_t i = 0;
    for (topology::Dart dart : darts) {
        // PyList_SetItem takes over the new int even when it fails, so only the list needs a Ref.
        check_status(PyList_SetItem(list.get(), i++, to_python(static_cast<std::uint64_t>(dart.value))));
    }
    return list.release();
}

}  // namespace vorel::python
