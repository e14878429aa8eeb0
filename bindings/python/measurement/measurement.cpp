// vorel.core.measurement: the measuring result and the measuring functions.
#include <expected>

#include "binding_common/explore.h"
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
    if (!result) raise_value_error(result.error().display());
    return wrap(*result);
}

PyObject* amount(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<MeasuredProperties>(self).amount); });
}

PyObject* centroid(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<MeasuredProperties>(self).centroid); });
}

PyObject* inertia(PyObject* self, void*) {
    return guard([&] { return float_list(self_value<MeasuredProperties>(self).inertia); });
}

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

PyMethodDef functions[] = {
    function("solid_properties", &solid_properties, "(value)"),
};

}  // namespace

template <>
ClassDef Binding<MeasuredProperties>::def() {
    return {.qualified_name = "vorel.MeasuredProperties",
            .doc = "",
            .properties = {property("amount", &amount), property("centroid", &centroid),
                           property("inertia", &inertia)}};
}

namespace measurement {

void register_members(PyObject* module) {
    add_class(module, type_object<MeasuredProperties>());
    for (PyMethodDef& def : functions) add_function(module, def);
}

}  // namespace measurement
}  // namespace vorel::python
