// vorel.core.modeling.sweep: extrusion of a profile into a sheet on a model
// of its own.
#include <cmath>

#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "builders/solids/profile_extrusion.h"
#include "geometry/vector3.h"
#include "model/views/profile.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedProfile;
using geometry::Vector3;

// The profile copied alone into a model of its own and extruded there by
// the displacement `direction`.
PyObject* extrude_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"extrude_profile", {"profile", "direction"}};
        const Arguments bound(signature, args, kwargs);
        const SharedProfile& profile = bound.object<SharedProfile>(0);
        const Vector3& direction = bound.object<Vector3>(1);
        // Worded as the face extrusion words it, ahead of the builder's own
        // zero-direction check.
        if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
            raise_value_error("extrusion direction must contain three finite coordinates");
        }
        const auto shape = explored(binding_common::isolated_shape(profile));
        const model::views::Profile view(shape.model, shape.model.profiles().get(shape.key)->dart);
        auto sheet = value_or_raise(builders::solids::extrude_profile(view, direction));
        return result_object(binding_common::py_sheet(std::move(sheet.model), sheet.sheet));
    });
}

PyMethodDef extrude_profile_def = function("extrude_profile", &extrude_profile, "(profile, direction)",
                                           "Extrudes a profile by a displacement vector to make a sheet.");

}  // namespace

void register_sweep(PyObject* module) { add_function(module, extrude_profile_def); }

}  // namespace vorel::python::modeling
