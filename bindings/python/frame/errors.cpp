/*
 * Carries failures between the C API and C++ in both directions. On the way in, the checks turn an
 * error return into a thrown PythonError while the Python exception stays pending; the raise
 * functions set one first and then throw. On the way out, `guard` calls
 * `translate_current_exception`, which makes sure a Python exception is set whatever was thrown.
 */
#include "python/frame/errors.h"

#include "python/frame/ref.h"

namespace vorel::python {

PyObject* check(PyObject* object) {
    if (object == nullptr) throw PythonError{};
    return object;
}

void check_status(int status) {
    if (status == -1) throw PythonError{};
}

const char* utf8(PyObject* text) {
    // The returned buffer is cached inside the str object and is valid only while that object
    // lives.
    const char* data = PyUnicode_AsUTF8AndSize(text, nullptr);
    if (data == nullptr) throw PythonError{};
    return data;
}

namespace {

// A new ValueError object with `message`.
Ref value_error_of(const std::string& message) {
    const Ref text = Ref::steal(
        check(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()))));
    return Ref::steal(check(PyObject_CallFunctionObjArgs(PyExc_ValueError, text.get(), nullptr)));
}

}  // namespace

void raise_value_error_caused_by(const std::string& message, std::span<const std::string> causes) {
    Ref error = value_error_of(message);
    // Built from the innermost reason out; PyException_SetCause steals.
    Ref cause;
    // For causes {"a", "b"} the loop makes b, then a with cause b, and the final error gets a as
    // its cause. An empty span leaves it without one.
    for (auto reason = causes.rbegin(); reason != causes.rend(); ++reason) {
        Ref outer = value_error_of(*reason);
        if (cause) PyException_SetCause(outer.get(), cause.release());
        cause = std::move(outer);
    }
    if (cause) PyException_SetCause(error.get(), cause.release());
    PyErr_SetRaisedException(error.release());
    throw PythonError{};
}

void raise(PyObject* type, const std::string& message) {
    // Sized, so that a message quoting text with a NUL in it is not cut there.
    PyObject* text = PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
    // If the str cannot be created, that failure is already pending, so the throw below still has
    // an exception behind it.
    if (text != nullptr) {
        PyErr_SetObject(type, text);
        Py_DECREF(text);
    }
    throw PythonError{};
}

PyObject* panic_exception() {
    // Created once per process under the interpreter lock and never freed.
    static PyObject* type =
        PyErr_NewExceptionWithDoc("vorel.core.PanicException",
                                  "An internal failure of the kernel: a broken invariant, not a user error.",
                                  PyExc_BaseException, nullptr);
    return type;
}

namespace {

void set_panic(const char* message) {
    PyObject* type = panic_exception();
    // The fallback covers a panic type that could not be created, in which case the static stays
    // null.
    PyErr_SetString(type != nullptr ? type : PyExc_SystemError, message);
}

}  // namespace

void translate_current_exception() {
    try {
        // Rethrows the exception being handled so that its type can be matched; outside a catch
        // block this would end the process.
        throw;
    } catch (const PythonError&) {
        // The pending exception is normally left as it is, being the one to report.
        if (PyErr_Occurred() == nullptr) set_panic("a Python error was reported but none was set");
    } catch (const support::InternalFailure& failure) {
        // The clauses are tried in order, so std::bad_alloc has to stand before its base
        // std::exception to become a MemoryError.
        set_panic(failure.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        set_panic(error.what());
    } catch (...) {
        set_panic("unknown internal failure");
    }
}

}  // namespace vorel::python
