#pragma once

// The protocol that every Python cell class shares: a handle record held
// unchanged, the getters of its own fields, identity hashing and equality,
// and the translation of validation failures.

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding_common/explore.h"
#include "binding_common/hash_identity.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/errors.h"
#include "python/frame/python.h"
#include "python/frame/ref.h"

namespace vorel::python {

// The Model class, defined with the topology classes.
template <>
ClassDef Binding<binding_common::SharedModel>::def();

// ValueError with the error's text.
[[noreturn]] void py_err(const binding_common::ExploreError& error);

// The value of `result`, or its error raised as ValueError.
template <class T>
T explored(binding_common::ExploreResult<T> result) {
    if (!result) py_err(result.error());
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Per cell class: its Python name, which also names it in the message that
// refuses ordering. Specialised beside each class table.
template <class Handle>
extern const char* const handle_name;

// The answer of a class with equality but no ordering: == and != from
// `equal`, ValueError `ordering` for the four orderings, NotImplemented for
// anything else.
PyObject* equality_only(bool equal, int op, const std::string& ordering);

// New list of ints from darts.
PyObject* dart_list(const std::vector<topology::Dart>& darts);

// New list holding one new object of T's class per value, in order.
template <class T>
PyObject* object_list(std::vector<T> values) {
    Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(values.size()))));
    Py_ssize_t i = 0;
    for (T& value : values) check_status(PyList_SetItem(list.get(), i++, wrap(std::move(value))));
    return list.release();
}

// A new object of T's class, or None.
template <class T>
PyObject* object_or_none(std::optional<T> value) {
    if (!value) return Py_NewRef(Py_None);
    return wrap(std::move(*value));
}

// The text of a handle's dart in the optional-value form: "Some(12)".
inline std::string some_dart_text(topology::Dart dart) { return "Some(" + std::to_string(dart.value) + ")"; }

// Getters of the handle's own fields; none reads the model.

template <class Handle>
PyObject* handle_model(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Handle>(self).model); });
}

template <class Handle>
PyObject* handle_key(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<Handle>(self).key.debug()); });
}

template <class Handle>
PyObject* handle_dart_id(PyObject* self, void*) {
    return guard([&] { return to_python(static_cast<std::uint64_t>(self_value<Handle>(self).dart.value)); });
}

template <class Handle>
Py_hash_t handle_hash(PyObject* self) {
    const Handle& handle = self_value<Handle>(self);
    return static_cast<Py_hash_t>(binding_common::python_hash(binding_common::hash_identity(handle.model, handle.key)));
}

// Equal when both handles share one model object and name one key; the
// darts do not count. Another class gives NotImplemented, so the host's
// fallback applies.
template <class Handle>
PyObject* handle_compare(PyObject* self, PyObject* other, int op) {
    return guard([&]() -> PyObject* {
        const Handle* that = value_of<Handle>(other);
        if (that == nullptr) return Py_NewRef(Py_NotImplemented);
        const Handle& handle = self_value<Handle>(self);
        std::string ordering = handle_name<Handle>;
        for (char& c : ordering) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return equality_only(handle.model == that->model && handle.key == that->key, op,
                             ordering + " ordering is not defined; use == or !=");
    });
}

// "<Class>(key=<key text>, dart_id=Some(<dart>))", read from the handle alone.
template <class Handle>
PyObject* handle_repr(PyObject* self) {
    return guard([&] {
        const Handle& handle = self_value<Handle>(self);
        return to_python(std::string(handle_name<Handle>) + "(key=" + handle.key.debug() +
                         ", dart_id=" + some_dart_text(handle.dart) + ")");
    });
}

// The members every cell class starts with: `model`, `key`, `dart_id`.
template <class Handle>
std::vector<PyGetSetDef> handle_properties() {
    return {property("model", &handle_model<Handle>, "The `Model` that holds this cell."),
            property("key", &handle_key<Handle>, "The cell's key in its model, as text such as FaceKey(3v1)."),
            property("dart_id", &handle_dart_id<Handle>, "The dart through which the handle sees its cell.")};
}

}  // namespace vorel::python
