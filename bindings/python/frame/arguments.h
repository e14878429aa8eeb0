#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "python/frame/class.h"
#include "python/frame/errors.h"
#include "python/frame/python.h"
#include "python/frame/ref.h"

namespace vorel::python {

// The parameters of a function, method or constructor: all positional-or-
// keyword, the first `required` of them without a default.
struct Signature {
    Signature(std::string name, std::initializer_list<const char*> parameters, std::size_t required);
    Signature(std::string name, std::initializer_list<const char*> parameters)
        : Signature(std::move(name), parameters, parameters.size()) {}

    std::string name;  // as written in messages, e.g. "fuse" or "Axis.project"
    std::vector<const char*> parameters;
    std::size_t required;
};

// The call's arguments bound to a signature, with the binding layer's
// conversions. Binding failures raise TypeError with the host-style wording;
// conversion failures that are exactly TypeError are re-worded as
// "argument '<name>': <text>".
class Arguments {
public:
    Arguments(const Signature& signature, PyObject* args, PyObject* kwargs);

    // The argument object (borrowed), or null when an optional one was omitted.
    PyObject* operator[](std::size_t i) const { return values_[i]; }
    // True when the argument was omitted or is None.
    bool is_none(std::size_t i) const { return values_[i] == nullptr || values_[i] == Py_None; }

    // Any object the host converts to a float.
    double number(std::size_t i) const;
    // A non-negative integer (an int, or an object with __index__); negative
    // values raise the host's OverflowError.
    std::uint64_t unsigned_integer(std::size_t i) const;
    // A sequence of non-negative integers; a str (never read as a sequence
    // of integers) or any other non-sequence raises TypeError.
    std::vector<std::uint64_t> unsigned_integers(std::size_t i) const;
    // A point tuple: a tuple of exactly three numbers. Another object raises
    // TypeError, another length ValueError "expected tuple of length 3, but
    // got tuple of length {}", a coordinate that is not finite ValueError
    // "point must contain three finite coordinates, got [x, y, z]".
    vorel::geometry::Point3 point(std::size_t i) const;
    // A sequence of point tuples, read as `point` reads each; a str or a
    // non-sequence raises TypeError.
    std::vector<vorel::geometry::Point3> points(std::size_t i) const;
    // A sequence of instances of T's class; a str, a non-sequence or an item
    // of another class raises TypeError. The values stay owned by the items,
    // which the returned list holds.
    template <class T>
    std::vector<T> objects(std::size_t i) const {
        return convert(i, [&] {
            std::vector<T> values;
            for_each_item(values_[i], [&](PyObject* item) { values.push_back(extract<T>(item)); });
            return values;
        });
    }
    // A bool object (no other object counts as true or false).
    bool flag(std::size_t i) const;
    // A str argument.
    std::string text(std::size_t i) const;
    // A sequence of sequences of point tuples, each read as `points` reads
    // its own; a str at either level raises TypeError.
    std::vector<std::vector<vorel::geometry::Point3>> point_lists(std::size_t i) const;
    // An instance of T's class (or a subclass); the value stays owned by the
    // argument object, which the caller holds for the call.
    template <class T>
    const T& object(std::size_t i) const {
        return convert(i, [&]() -> const T& { return extract<T>(values_[i]); });
    }

    // Runs `convert`; a TypeError it raises is re-worded with parameter i.
    template <class Convert>
    auto convert(std::size_t i, Convert&& convert) const -> decltype(convert()) {
        try {
            return convert();
        } catch (const PythonError&) {
            reword_type_error(i);
            throw;
        }
    }

private:
    // Calls `each` on every item of the sequence `value`; a str or a
    // non-sequence raises TypeError.
    template <class Each>
    static void for_each_item(PyObject* value, Each&& each) {
        Ref items = sequence_items(value);
        const Py_ssize_t size = PyList_Size(items.get());
        for (Py_ssize_t k = 0; k < size; ++k) each(PyList_GetItem(items.get(), k));
    }
    static Ref sequence_items(PyObject* value);

    void reword_type_error(std::size_t i) const;

    const Signature& signature_;
    std::vector<PyObject*> values_;
};

// Raises ValueError "<name> must be finite, got <value>" for NaN and the
// infinities.
void require_finite(double value, const char* name);
// Raises ValueError "<name> must contain three finite coordinates, got
// [x, y, z]" unless every coordinate of `value` is finite.
void require_finite(const vorel::geometry::Vector3& value, const char* name);

// Builds the PyMethodDef doc of a function or method: "<name><signature>\n--\n\n<doc>".
const char* text_signature_doc(const char* name, const char* signature, const char* doc = "");

}  // namespace vorel::python

namespace vorel::python {

// Table entries: a method, a static method or a function, each taking
// positional-or-keyword arguments, with a doc of "<name><signature>\n--\n\n<doc>".
PyMethodDef method(const char* name, PyCFunctionWithKeywords body, const char* signature, const char* doc = "");
PyMethodDef static_method(const char* name, PyCFunctionWithKeywords body, const char* signature, const char* doc = "");
inline PyMethodDef function(const char* name, PyCFunctionWithKeywords body, const char* signature,
                            const char* doc = "") {
    return method(name, body, signature, doc);
}
// A read-only property with a doc (null: none). The doc must have static
// storage.
inline PyGetSetDef property(const char* name, getter body, const char* doc = nullptr) {
    return PyGetSetDef{name, body, nullptr, doc, nullptr};
}

}  // namespace vorel::python
