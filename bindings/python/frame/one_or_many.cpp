#include "python/frame/one_or_many.h"

namespace vorel::python::detail {

namespace {

// "<type name>: <text>" of one exception.
std::string exception_text(PyObject* error) {
    std::string text = class_name(Py_TYPE(error)) + ": ";
    Ref message = Ref::steal(PyObject_Str(error));
    if (!message) throw PythonError{};
    return text + utf8(message.get());
}

// The exception, then each cause after ", caused by ". A cause chain that
// comes back to an exception already written stops there.
std::string error_chain(PyObject* error) {
    std::string chain = exception_text(error);
    std::vector<Ref> seen{Ref::borrow(error)};
    for (Ref cause = Ref::steal(PyException_GetCause(error)); cause;
         cause = Ref::steal(PyException_GetCause(cause.get()))) {
        for (const Ref& earlier : seen) {
            if (earlier.get() == cause.get()) return chain;
        }
        chain += ", caused by " + exception_text(cause.get());
        seen.push_back(cause);
    }
    return chain;
}

}  // namespace

Ref field_failure(const char* field) {
    Ref cause = Ref::steal(PyErr_GetRaisedException());
    const std::string message = std::string("failed to extract field ") + field + ".0";
    Ref failure = Ref::steal(check(PyObject_CallFunction(PyExc_TypeError, "s", message.c_str())));
    // PyException_SetCause steals its reference.
    if (cause) PyException_SetCause(failure.get(), cause.release());
    return failure;
}

void raise_tools_failure(PyObject* one, PyObject* many) {
    raise_type_error("failed to extract enum Tools ('One | Many')\n- variant One (One): " + error_chain(one) +
                     "\n- variant Many (Many): " + error_chain(many));
}

Ref sequence_iterator(PyObject* value) {
    if (PyUnicode_Check(value) || PySequence_Check(value) == 0) raise_conversion_error(value, "Sequence");
    return Ref::steal(check(PyObject_GetIter(value)));
}

}  // namespace vorel::python::detail
