#pragma once

// An argument that is either one instance of a class or a sequence of them,
// extracted as the tagged variant `Tools` with its two variants `One` and
// `Many`, and refused with the text that names what each variant met.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/errors.h"
#include "python/frame/python.h"
#include "python/frame/ref.h"

namespace vorel::python {

namespace detail {

// The pending exception wrapped as the failure of one variant's field:
// TypeError "failed to extract field <field>.0" caused by it.
Ref field_failure(const char* field);

// Raises TypeError "failed to extract enum Tools ('One | Many')" followed by
// "\n- variant <name> (<name>): <chain>" for `One`, then `Many`.
[[noreturn]] void raise_tools_failure(PyObject* one, PyObject* many);

// The iterator of a sequence; a str or a non-sequence raises TypeError.
Ref sequence_iterator(PyObject* value);

// Calls `each` on every item of `value`, in the order its iterator yields
// them; a str or an object that is not a sequence raises TypeError.
template <class Each>
void for_each_sequence_item(PyObject* value, Each&& each) {
    Ref iterator = sequence_iterator(value);
    while (Ref item = Ref::steal(PyIter_Next(iterator.get()))) each(item.get());
    if (PyErr_Occurred() != nullptr) throw PythonError{};
}

}  // namespace detail

// Argument `i` as a list of T: one instance of T's class gives a list of
// one, a sequence gives its items in order (each must be an instance). Any
// other object raises the enum-extraction TypeError, re-worded with the
// parameter's name. The values are copies of the handles the objects hold.
template <class T>
std::vector<T> one_or_many(const Arguments& bound, std::size_t i) {
    return bound.convert(i, [&] {
        PyObject* value = bound[i];
        if (const T* one = value_of<T>(value)) return std::vector<T>{*one};
        Ref one_failure;
        try {
            extract<T>(value);
        } catch (const PythonError&) {
            one_failure = detail::field_failure("Tools::One");
        }
        try {
            std::vector<T> many;
            // The sequence's reported length is not trusted to size the list.
            detail::for_each_sequence_item(value, [&](PyObject* item) { many.push_back(extract<T>(item)); });
            return many;
        } catch (const PythonError&) {
            Ref many_failure = detail::field_failure("Tools::Many");
            detail::raise_tools_failure(one_failure.get(), many_failure.get());
        }
    });
}

}  // namespace vorel::python
