#pragma once

// The pieces that every modeling function shares: turning a finished
// working model into result objects and a failure into ValueError.

#include <expected>
#include <string>
#include <utility>

#include "binding_common/edge_split_result.h"
#include "binding_common/result_handles.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/errors.h"
#include "python/frame/python.h"

namespace vorel::python {

// The result class of an edge split, defined with the edge functions.
template <>
ClassDef Binding<binding_common::EdgeSplitResult>::def();

}  // namespace vorel::python

namespace vorel::python::modeling {

// The frame of the plane argument at `i`: the world XY frame when omitted
// or None.
inline vorel::geometry::dim3::Frame plane_frame(const Arguments& bound, std::size_t i) {
    return bound.is_none(i) ? vorel::geometry::dim3::Frame::xyz() : bound.object<vorel::geometry::dim3::Plane>(i).frame;
}

// A new object of the handle's class, or ValueError "missing <kind> <key>".
template <class Handle>
PyObject* result_object(binding_common::WrapResult<Handle> result) {
    if (!result) raise_value_error(result.error().display());
    return wrap(std::move(*result));
}

// The value of `result`, or ValueError with `text` of its error.
template <class T, class E, class Text>
T value_or_raise(std::expected<T, E> result, Text&& text) {
    if (!result) raise_value_error(std::forward<Text>(text)(result.error()));
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The value of `result`, or ValueError with its error's own sentence.
template <class T, class E>
T value_or_raise(std::expected<T, E> result) {
    return value_or_raise(std::move(result), [](const E& error) { return error.display(); });
}

// Registration of the submodules' members, each in its table's order.
void register_solids(PyObject* module);
void register_faces(PyObject* module);
void register_heal(PyObject* module);
void register_transform(PyObject* module);
void register_edges(PyObject* module);
void register_profiles(PyObject* module);
void register_revolve(PyObject* module);
void register_sweep(PyObject* module);
void register_loft(PyObject* module);
void register_blend(PyObject* module);

}  // namespace vorel::python::modeling
