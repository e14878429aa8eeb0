// vorel.core.measurement: the measuring result and the measuring functions.
#include <expected>
#include <span>

#include "binding_common/explore.h"
#include "measure/integrate/face_integrals.h"
#include "measure/linear_properties.h"
#include "measure/measure_error.h"
#include "measure/measured_properties.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/errors.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "python/measurement/registration.h"
#include "python/topology/registration.h"

namespace vorel::python {
namespace {

using measure::MeasuredProperties;

// A new MeasuredProperties, or the measuring error raised as ValueError.
PyObject* measured(const std::expected<MeasuredProperties, measure::MeasureError>& result) {
    // The test has to come first: dereferencing an expected that holds an error is undefined, so
    // the code relies on raise_value_error leaving the function instead of returning.
    if (!result) raise_value_error(result.error().display());
    return wrap(*result);
}

// The three getters share one pattern. They read a field of the MeasuredProperties held inside
// `self` and build a new Python object from it on each access, so changing the returned object
// does not change the measurement. The void* closure is unused.
PyObject* amount(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<MeasuredProperties>(self).amount); });
}

PyObject* centroid(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<MeasuredProperties>(self).centroid); });
}

// Converts the tensor with float_list, so the caller gets plain Python lists of floats and no
// class of this package.
PyObject* inertia(PyObject* self, void*) {
    return guard([&] { return float_list(self_value<MeasuredProperties>(self).inertia); });
}

// The handle's view, or ValueError `missing` when its key is not live or the
// handle does not validate.
template <class Handle, class Store>
auto live_view(const Handle& handle, const Store& store, const char* missing) {
    // The key is looked up in the store before the handle is asked for its view. Both failures
    // raise the same text, so the caller cannot tell a removed cell from a handle that fails to
    // validate.
    if (store.get(handle.key) == nullptr) raise_value_error(missing);
    auto view = handle.view();
    if (!view) raise_value_error(missing);
    return std::move(*view);
}

// The spans of a linear measure, or the unbounded edge's error raised.
template <class T>
T gathered(std::expected<T, measure::MeasureError> spans) {
    // Runs before any integration, so a measure that cannot be expressed as spans raises here with
    // its own text and never reaches linear_properties_for_spans.
    if (!spans) raise_value_error(spans.error().display());
    return std::move(*spans);
}

// Measures in three steps, each of which can raise: live_view checks the handle, gathered unwraps
// the span, and measured unwraps the result. The whole chain runs inside guard's lambda, so a
// raise passes through guard before control goes back to the interpreter.
PyObject* edge_properties(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"edge_properties", {"value"}};
        Arguments bound(signature, args, kwargs);
        const auto& edge = bound.object<binding_common::SharedEdge>(0);
        const auto view = live_view(edge, edge.model->edges(), "missing edge");
        // The span is kept in a named local because the next line takes its address; it has to
        // outlive the measuring call.
        const measure::Span span = gathered(measure::edge_span(view.core()));
        // An edge is measured as a sequence of length one, so edges and profiles go through the
        // same integration function.
        return measured(measure::linear_properties_for_spans(std::span(&span, 1)));
    });
}

PyObject* profile_properties(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"profile_properties", {"value"}};
        Arguments bound(signature, args, kwargs);
        const auto& profile = bound.object<binding_common::SharedProfile>(0);
        const auto view = live_view(profile, profile.model->profiles(), "missing profile");
        // The spans returned by gathered are a temporary, which lives until the end of this full
        // expression. That covers the measuring call, and `measured` returns an object of its own,
        // so nothing refers to the spans afterwards.
        return measured(measure::linear_properties_for_spans(gathered(measure::profile_spans(view))));
    });
}

PyObject* face_properties(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"face_properties", {"value"}};
        Arguments bound(signature, args, kwargs);
        const auto& face = bound.object<binding_common::SharedFace>(0);
        const model::Model& model = *face.model;
        // Unlike edges and profiles, a face does not go through live_view. Its view is built
        // directly from the model and the key, so this lookup is the one check made here on the
        // key.
        if (model.faces().get(face.key) == nullptr) raise_value_error("missing face");
        const model::views::Face view(model, face.key, false);
        // One face is passed as a span of length one, so a face and a sheet are integrated by the
        // same function.
        return measured(measure::integrate::sheet_faces_surface_properties(std::span(&view, 1)));
    });
}

PyObject* sheet_properties(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"sheet_properties", {"value"}};
        Arguments bound(signature, args, kwargs);
        const auto& sheet = bound.object<binding_common::SharedSheet>(0);
        const model::Model& model = *sheet.model;
        // The record is kept, not just tested, because its root is needed to build the sheet's
        // view below. The null test must stay ahead of that use.
        const auto* record = model.sheets().get(sheet.key);
        if (record == nullptr) raise_value_error("missing sheet");
        // The faces are held in a local so that they stay alive while the surface integration
        // reads them.
        const auto faces = model::views::Sheet(model, sheet.key, record->root).faces();
        return measured(measure::integrate::sheet_faces_surface_properties(faces));
    });
}

// The handle supplies both the key and the dart for the solid's view, but only the key is looked
// up beforehand. Failures of the measurement itself come back as the error of the expected and are
// raised by `measured`.
PyObject* solid_properties(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"solid_properties", {"value"}};
        Arguments bound(signature, args, kwargs);
        const auto& solid = bound.object<binding_common::SharedSolid>(0);
        const model::Model& model = *solid.model;
        if (model.solids().get(solid.key) == nullptr) raise_value_error("missing solid");
        return measured(measure::solid_volume_properties(model, model::views::Solid(model, solid.key, solid.dart)));
    });
}

// CPython function objects point to their PyMethodDef and do not copy it, so the table has static
// storage. The order of the entries is the order in which register_members adds them.
PyMethodDef functions[] = {
    function("edge_properties", &edge_properties, "(value)",
             "The length (mm), centroid and inertia of an `Edge`. A stale handle or an edge that cannot be measured "
             "raises ValueError."),
    function("profile_properties", &profile_properties, "(value)",
             "The length (mm), centroid and inertia of a `Profile`, all its edges together."),
    function("face_properties", &face_properties, "(value)",
             "The area (mm^2), centroid and inertia of a `Face`. A face whose domain cannot be read raises ValueError "
             "naming it."),
    function("sheet_properties", &sheet_properties, "(value)",
             "The area (mm^2), centroid and inertia of a `Sheet`, all its faces together."),
    function("solid_properties", &solid_properties, "(value)",
             "The volume (mm^3), centroid and inertia of a `Solid` for unit density. An open or wrongly oriented shell "
             "raises ValueError naming the shell."),
};

}  // namespace

// The doc strings here carry the units, because `amount` is a bare number: the same class serves
// length, area and volume, and nothing in the object says which one it holds. A caller knows it
// from the function called.
template <>
ClassDef Binding<MeasuredProperties>::def() {
    return {.qualified_name = "vorel.MeasuredProperties",
            .doc = "A measured length, area or volume with its centroid and its inertia about the centroid.",
            .properties = {property("amount", &amount, "The length (mm), area (mm^2) or volume (mm^3)."),
                           property("centroid", &centroid, "The centre of mass as a `Point`."),
                           property("inertia", &inertia,
                                    "The inertia tensor about the centroid, three rows of three floats.")}};
}

namespace measurement {

void register_members(PyObject* module) {
    add_class(module, type_object<MeasuredProperties>());
    // The loop variable is a reference on purpose. A copy would hand add_function the address of a
    // loop local that is gone after the iteration.
    for (PyMethodDef& def : functions) add_function(module, def);
}

}  // namespace measurement
}  // namespace vorel::python
