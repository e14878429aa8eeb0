#pragma once

#include <exception>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "python/frame/python.h"
#include "support/check.h"

namespace vorel::python {

// Thrown inside binding code once a Python exception has been set; the guard
// at the C boundary turns it back into a null return.
struct PythonError {};

// Throws PythonError when `object` is null (a Python error is pending).
PyObject* check(PyObject* object);
// Throws PythonError when `status` is -1 (a Python error is pending).
void check_status(int status);

// The UTF-8 text of a str object; throws PythonError on failure.
const char* utf8(PyObject* text);

// Sets a Python exception of `type` with `message` and throws PythonError.
[[noreturn]] void raise(PyObject* type, const std::string& message);
[[noreturn]] inline void raise_value_error(const std::string& m) { raise(PyExc_ValueError, m); }
// Sets ValueError with `message` whose cause is a ValueError of the first
// of `causes`, whose cause is one of the next, and so on; throws
// PythonError. The message stays the error's own sentence, and the reason
// behind it shows in the chain.
[[noreturn]] void raise_value_error_caused_by(const std::string& message, std::span<const std::string> causes);
[[noreturn]] inline void raise_type_error(const std::string& m) { raise(PyExc_TypeError, m); }
[[noreturn]] inline void raise_os_error(const std::string& m) { raise(PyExc_OSError, m); }

// The binding layer's exception for internal failures; derives from
// BaseException so that ordinary `except Exception` blocks do not swallow it.
PyObject* panic_exception();

// Translates the exception in flight into a Python exception. Called only
// from the catch-all of `guard`.
void translate_current_exception();

// Runs `body` and turns every C++ exception into a Python exception, so that
// nothing unwinds through the interpreter's C frames. `failed` is what the C
// entry point returns after an error (null, -1).
template <class Body, class Result = std::invoke_result_t<Body>>
Result guard(Body&& body, Result failed) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        translate_current_exception();
        return failed;
    }
}

template <class Body>
PyObject* guard(Body&& body) noexcept {
    return guard(std::forward<Body>(body), static_cast<PyObject*>(nullptr));
}

}  // namespace vorel::python
