/*
 * Binds the tuple and dict of a Python call to a fixed parameter list, then converts the bound
 * objects to C++ values on demand. The constructor fills one slot per parameter, positional
 * arguments first and keywords after, and raises TypeError when the call does not fit. The
 * converting accessors run their work inside `convert`, which puts the parameter's name in front
 * of a pending TypeError. Errors travel as a Python exception already set plus a thrown
 * PythonError, so this code has to run under `guard`. The last functions build method table
 * entries whose docs carry a text signature.
 */
#include "python/frame/arguments.h"

#include <cmath>
#include <cstring>

#include "builders/message_text.h"
#include "python/frame/ref.h"
#include "support/float_text.h"

namespace vorel::python {

Signature::Signature(std::string name, std::initializer_list<const char*> parameters, std::size_t required)
    : name(std::move(name)), parameters(parameters), required(required) {}

namespace {

// 'a', 'a' and 'b', 'a', 'b' and 'c' as the host lists names.
std::string quoted_list(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Exactly two names are joined by " and " alone. With three, i = 1 adds ", " and i = 2,
        // the last, adds ", and ", giving 'a', 'b', and 'c'.
        if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
        out += "'" + names[i] + "'";
    }
    return out;
}

[[noreturn]] void raise_missing(const Signature& signature, const std::vector<std::string>& names, bool positional) {
    raise_type_error(signature.name + "() missing " + std::to_string(names.size()) + " required " +
                     (positional ? "positional" : "keyword") + " " + (names.size() == 1 ? "argument" : "arguments") +
                     ": " + quoted_list(names));
}

[[noreturn]] void raise_too_many(const Signature& signature, std::size_t given) {
    const std::size_t total = signature.parameters.size();
    // With 1 required of 3 parameters and 4 given, the text reads "takes from 1 to 3 positional
    // arguments but 4 were given"; without optional parameters it is the plain total.
    std::string takes = signature.required == total
                            ? std::to_string(total)
                            : "from " + std::to_string(signature.required) + " to " + std::to_string(total);
    raise_type_error(signature.name + "() takes " + takes + " positional arguments but " + std::to_string(given) +
                     (given == 1 ? " was" : " were") + " given");
}

}  // namespace

// A null slot means "not given". The slots hold borrowed pointers and the signature is kept by
// reference, so args, kwargs and the signature must all outlive this object.
Arguments::Arguments(const Signature& signature, PyObject* args, PyObject* kwargs)
    : signature_(signature), values_(signature.parameters.size(), nullptr) {
    const Py_ssize_t given = args != nullptr ? PyTuple_Size(args) : 0;
    // PyTuple_Size returns -1 with an error set when args is not a tuple.
    if (given < 0) throw PythonError{};
    // Must come before the loop, which writes one slot per given argument and relies on the count
    // fitting.
    if (static_cast<std::size_t>(given) > values_.size()) raise_too_many(signature, static_cast<std::size_t>(given));
    for (Py_ssize_t i = 0; i < given; ++i) values_[static_cast<std::size_t>(i)] = PyTuple_GetItem(args, i);

    if (kwargs != nullptr) {
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        Py_ssize_t position = 0;
        // PyDict_Next needs a position that starts at 0 and a dict that does not change during the
        // walk; key and value are borrowed.
        while (PyDict_Next(kwargs, &position, &key, &value)) {
            const char* name = utf8(key);
            std::size_t index = 0;
            while (index < values_.size() && std::strcmp(signature.parameters[index], name) != 0) ++index;
            // The search stops at the first matching name, so an index equal to the slot count
            // means that no parameter has this name.
            if (index == values_.size()) {
                raise_type_error(signature.name + "() got an unexpected keyword argument '" + name + "'");
            }
            // Dict keys are unique, so a filled slot means the parameter was also given by
            // position, as in f(1, a=2) where a comes first.
            if (values_[index] != nullptr) {
                raise_type_error(signature.name + "() got multiple values for argument '" + name + "'");
            }
            values_[index] = value;
        }
    }

    // Checked only after both passes, since a required parameter may arrive by keyword. All the
    // missing names are gathered so that one error lists them together; omitted optional ones just
    // stay null.
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < signature.required; ++i) {
        if (values_[i] == nullptr) missing.emplace_back(signature.parameters[i]);
    }
    if (!missing.empty()) {
        // Required parameters that could still have been given by position
        // are reported as positional, the host's wording.
        raise_missing(signature, missing, true);
    }
}

namespace {

// A non-negative int, or an object with __index__; negative values raise
// the host's OverflowError.
std::uint64_t index_value(PyObject* object) {
    // PyNumber_Index returns a new reference, which the Ref releases on every way out. A float has
    // no __index__ and so raises TypeError here rather than being truncated.
    Ref index = Ref::steal(check(PyNumber_Index(object)));
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
    // The error value has the same bits as the valid result 18446744073709551615, so only a
    // pending exception tells the two apart.
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) throw PythonError{};
    return static_cast<std::uint64_t>(value);
}

}  // namespace

double Arguments::number(std::size_t i) const {
    return convert(i, [&] {
        // An omitted optional argument is passed on as null, so callers test `is_none` first.
        const double value = PyFloat_AsDouble(values_[i]);
        // -1.0 is also an ordinary result, hence the second test for a pending exception.
        if (value == -1.0 && PyErr_Occurred() != nullptr) throw PythonError{};
        return value;
    });
}

void require_finite(double value, const char* name) {
    if (!std::isfinite(value))
        raise_value_error(std::string(name) + " must be finite, got " + support::display_float(value));
}

void require_finite(const vorel::geometry::Vector3& value, const char* name) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        raise_value_error(std::string(name) + " must contain three finite coordinates, got " +
                          builders::point_text({value.x, value.y, value.z}));
    }
}

std::uint64_t Arguments::unsigned_integer(std::size_t i) const {
    return convert(i, [&] { return index_value(values_[i]); });
}

Ref Arguments::sequence_items(PyObject* value) {
    // A str also passes PySequence_Check, so it is ruled out first; otherwise "abc" would be read
    // as three one-character items.
    if (PyUnicode_Check(value) || PySequence_Check(value) == 0) raise_conversion_error(value, "Sequence");
    // The new list is a snapshot that owns its items: converting an item may run Python code that
    // changes the original sequence, and the loop over this list is not affected.
    return Ref::steal(check(PySequence_List(value)));
}

std::vector<std::uint64_t> Arguments::unsigned_integers(std::size_t i) const {
    return convert(i, [&] {
        std::vector<std::uint64_t> values;
        // The first item that fails ends the whole conversion; a reworded TypeError names the
        // parameter, not the item's place in the sequence.
        for_each_item(values_[i], [&](PyObject* item) { values.push_back(index_value(item)); });
        return values;
    });
}

namespace {

double coordinate(PyObject* item) {
    const double value = PyFloat_AsDouble(item);
    if (value == -1.0 && PyErr_Occurred() != nullptr) throw PythonError{};
    return value;
}

// A tuple of three finite numbers. A non-finite coordinate would give
// vertices that no coincidence test can catch.
vorel::geometry::Point3 point_value(PyObject* object) {
    // Only tuples and their subclasses pass; a list of three numbers is a TypeError.
    if (!PyTuple_Check(object)) raise_conversion_error(object, "tuple");
    const Py_ssize_t length = PyTuple_Size(object);
    // The length is settled before the items are fetched, so the three PyTuple_GetItem calls stay
    // in range. This is a ValueError, which `reword_type_error` leaves without the argument
    // prefix.
    if (length != 3) {
        raise_value_error("expected tuple of length 3, but got tuple of length " + std::to_string(length));
    }
    // Braced initialisers are evaluated left to right, so the first bad coordinate is the one
    // reported.
    const vorel::geometry::Point3 point{coordinate(PyTuple_GetItem(object, 0)), coordinate(PyTuple_GetItem(object, 1)),
                                        coordinate(PyTuple_GetItem(object, 2))};
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        raise_value_error("point must contain three finite coordinates, got " + builders::point_text(point));
    }
    return point;
}

}  // namespace

vorel::geometry::Point3 Arguments::point(std::size_t i) const {
    return convert(i, [&] { return point_value(values_[i]); });
}

std::vector<vorel::geometry::Point3> Arguments::points(std::size_t i) const {
    return convert(i, [&] {
        std::vector<vorel::geometry::Point3> values;
        for_each_item(values_[i], [&](PyObject* item) { values.push_back(point_value(item)); });
        return values;
    });
}

bool Arguments::flag(std::size_t i) const {
    return convert(i, [&] {
        // The ints 1 and 0 are refused too, as are other objects that merely have a truth value.
        if (!PyBool_Check(values_[i])) raise_conversion_error(values_[i], "bool");
        // Python has a single True object, so comparing pointers is enough.
        return values_[i] == Py_True;
    });
}

std::string Arguments::text(std::size_t i) const {
    return convert(i, [&]() -> std::string {
        if (!PyUnicode_Check(values_[i])) raise_conversion_error(values_[i], "str");
        // The UTF-8 buffer belongs to the str object; returning a std::string copies it, so the
        // result does not depend on the argument's lifetime.
        return utf8(values_[i]);
    });
}

std::vector<std::vector<vorel::geometry::Point3>> Arguments::point_lists(std::size_t i) const {
    return convert(i, [&] {
        std::vector<std::vector<vorel::geometry::Point3>> lists;
        // Both levels run inside one `convert`, so a TypeError from the outer or an inner sequence
        // gets the same single prefix.
        for_each_item(values_[i], [&](PyObject* list) {
            std::vector<vorel::geometry::Point3> points;
            for_each_item(list, [&](PyObject* item) { points.push_back(point_value(item)); });
            lists.push_back(std::move(points));
        });
        return lists;
    });
}

void Arguments::reword_type_error(std::size_t i) const {
    // Takes ownership of the pending exception and clears it, so each path below has to leave an
    // exception set again for the `throw` in `convert`.
    PyObject* raised = PyErr_GetRaisedException();
    if (raised == nullptr) return;
    // An exact type match: subclasses of TypeError and other exceptions such as OverflowError go
    // back unchanged. PyErr_SetRaisedException steals the reference, so nothing is released here.
    if (Py_TYPE(raised) != reinterpret_cast<PyTypeObject*>(PyExc_TypeError)) {
        PyErr_SetRaisedException(raised);
        return;
    }
    Ref original = Ref::steal(raised);
    Ref text = Ref::steal(PyObject_Str(original.get()));
    // PyObject_Str has set its own error on failure, and that one is left pending instead.
    if (!text) return;
    // An int given to `flag` for a parameter named closed reads "argument 'closed': 'int' object
    // cannot be converted to 'bool'".
    std::string message = std::string("argument '") + signature_.parameters[i] + "': " + utf8(text.get());
    Ref reworded = Ref::steal(PyObject_CallFunction(PyExc_TypeError, "s", message.c_str()));
    if (!reworded) return;
    // PyException_GetCause gives a new reference or null and PyException_SetCause steals it, so an
    // existing cause moves over to the new error without extra counting.
    PyException_SetCause(reworded.get(), PyException_GetCause(original.get()));
    PyErr_SetRaisedException(reworded.release());
}

// The interpreter splits such a doc at the "--" line into __text_signature__ and __doc__, which
// works only if the text starts with the function's own name.
const char* text_signature_doc(const char* name, const char* signature, const char* doc) {
    // Docs live as long as the functions that carry them: the whole process.
    auto* text = new std::string(std::string(name) + signature + "\n--\n\n" + doc);
    return text->c_str();
}

}  // namespace vorel::python

namespace vorel::python {

PyMethodDef method(const char* name, PyCFunctionWithKeywords body, const char* signature, const char* doc) {
    // The flags tell the interpreter to call the body with three arguments, so they must match its
    // real type despite the cast. The step through void (*)() keeps compilers from warning about
    // mismatched function types.
    return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(body)),
                       METH_VARARGS | METH_KEYWORDS, text_signature_doc(name, signature, doc)};
}

PyMethodDef static_method(const char* name, PyCFunctionWithKeywords body, const char* signature, const char* doc) {
    PyMethodDef def = method(name, body, signature, doc);
    // With METH_STATIC the body receives null as its first argument, so it must not read a
    // receiver from it.
    def.ml_flags |= METH_STATIC;
    return def;
}

}  // namespace vorel::python
