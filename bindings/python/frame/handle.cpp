#include "python/frame/handle.h"

namespace vorel::python {

void py_err(const binding_common::ExploreError& error) { raise_value_error(error.display()); }

PyObject* dart_list(const std::vector<topology::Dart>& darts) {
    Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(darts.size()))));
    Py_ssize_t i = 0;
    for (topology::Dart dart : darts) {
        check_status(PyList_SetItem(list.get(), i++, to_python(static_cast<std::uint64_t>(dart.value))));
    }
    return list.release();
}

}  // namespace vorel::python
