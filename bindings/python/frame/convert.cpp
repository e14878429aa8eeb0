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

}  // namespace vorel::python
