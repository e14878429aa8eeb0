// vorel.core.modeling.loft: skinning ordered sections into a sheet or a
// capped solid on a new model.
#include <cstddef>
#include <optional>
#include <vector>

#include "binding_common/explore.h"
#include "binding_common/lofts.h"
#include "binding_common/result_handles.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedFace;
using binding_common::SharedProfile;

// None becomes an empty optional, which leaves the choice of degree to the loft builder. A number
// is passed on as given, so 0 is not taken to mean "no degree".
std::optional<std::size_t> optional_degree(const Arguments& bound, std::size_t i) {
    if (bound.is_none(i)) return std::nullopt;
    return static_cast<std::size_t>(bound.unsigned_integer(i));
}

PyObject* profiles(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"profiles", {"sections", "v_degree"}, 1};
        const Arguments bound(signature, args, kwargs);
        // The order of the list is the order in which the sections are skinned, so it is kept as
        // the caller gave it.
        const std::vector<SharedProfile> sections = bound.objects<SharedProfile>(0);
        const auto v_degree = optional_degree(bound, 1);
        // The handles go to the loft as they are, without the isolated copies that the functions
        // in profiles.cpp make first. The sheet is not const, so that its model can be moved into
        // the handle.
        auto sheet = value_or_raise(binding_common::modeling::loft_profiles(sections, v_degree));
        return result_object(binding_common::py_sheet(std::move(sheet.model), sheet.key));
    });
}

PyObject* faces(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"faces", {"sections", "v_degree"}, 1};
        const Arguments bound(signature, args, kwargs);
        const std::vector<SharedFace> sections = bound.objects<SharedFace>(0);
        const auto v_degree = optional_degree(bound, 1);
        auto solid = value_or_raise(binding_common::modeling::loft_faces(sections, v_degree));
        // Face sections end in a solid, so the key names a solid and has to be wrapped with
        // py_solid, where profiles uses py_sheet.
        return result_object(binding_common::py_solid(std::move(solid.model), solid.key));
    });
}

PyMethodDef profiles_def = function("profiles", &profiles, "(sections, v_degree=None)",
                                    "Skins an ordered sequence of profiles into one sheet.");
PyMethodDef faces_def = function("faces", &faces, "(sections, v_degree=None)",
                                 "Skins an ordered sequence of faces into one solid, capped at both ends.");

}  // namespace

// Both functions share their parameters and differ in the kind of section taken and of cell
// returned.
void register_loft(PyObject* module) {
    add_function(module, profiles_def);
    add_function(module, faces_def);
}

}  // namespace vorel::python::modeling
