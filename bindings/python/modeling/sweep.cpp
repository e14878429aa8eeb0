// vorel.core.modeling.sweep: the sweep options, extrusion of a profile into
// a sheet and of a face into a solid, and sweeping a face along an edge or a
// profile, each on copies in a model of their own.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "builders/solids/face_extrusion.h"
#include "builders/solids/profile_extrusion.h"
#include "builders/sweep/spine_plan.h"
#include "geometry/axis.h"
#include "geometry/vector3.h"
#include "model/views/profile.h"
#include "modeling/sweep.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "python/modeling/common.h"

namespace vorel::python {

using builders::sweep::SweepFrame;
using builders::sweep::SweepOptions;
using builders::sweep::SweepTransition;

namespace {

// The frame named by `text`, with the axis only for "axial"; the texts are
// compared exactly.
SweepFrame sweep_frame(const std::string& text, const std::optional<vorel::geometry::Axis>& axis) {
    // The two frames that take no axis are handled together. An axis given with them is refused
    // and not dropped, so a caller who forgot to write "axial" hears of it.
    if (text == "parallel" || text == "frenet") {
        if (axis) raise_value_error("an axis can only be supplied for the axial sweep frame");
        return text == "parallel" ? SweepFrame{SweepFrame::Parallel{}} : SweepFrame{SweepFrame::Frenet{}};
    }
    // The name is judged before the axis, so a misspelt frame such as "Axial" is reported as
    // unknown even when an axis came with it.
    if (text != "axial") raise_value_error("unknown sweep frame " + text + "; expected parallel, frenet, or axial");
    if (!axis) raise_value_error("axial sweep frame requires an axis");
    // The axis becomes the frames' z direction as it stands.
    require_usable_axis(*axis);
    return {SweepFrame::Axial{*axis}};
}

// Exact text again, so "Smooth" is refused. There is no return after the last line because
// raise_value_error leaves by throwing.
SweepTransition sweep_transition(const std::string& text) {
    if (text == "smooth") return SweepTransition::Smooth;
    if (text == "straight") return SweepTransition::Straight;
    if (text == "rounded") return SweepTransition::Rounded;
    raise_value_error("unknown sweep transition " + text + "; expected smooth, straight, or rounded");
}

PyObject* options_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"SweepOptions", {"frame", "axis", "transition", "samples_per_segment"}, 0};
        const Arguments bound(signature, args, kwargs);
        // A null slot means the argument was left out. An explicit None is not null and so goes on
        // to bound.text, unlike the axis below, where None and an omitted argument mean the same.
        const std::string frame = bound[0] == nullptr ? "parallel" : bound.text(0);
        std::optional<vorel::geometry::Axis> axis;
        if (!bound.is_none(1)) axis = bound.object<vorel::geometry::Axis>(1);
        const std::string transition = bound[2] == nullptr ? "smooth" : bound.text(2);
        // The default sample count is read from a default-built SweepOptions, which keeps the
        // number in one place for the code.
        const SweepOptions defaults;
        const std::uint64_t samples = bound[3] == nullptr ? defaults.samples_per_segment : bound.unsigned_integer(3);
        // The frame and axis can only be checked as a pair, so this happens after all four
        // arguments are read. Braced initialisers are evaluated left to right, so a bad frame is
        // reported before a bad transition. The field order is frame, samples, transition, which
        // differs from the order of the Python arguments. Passing type on lets a subclass get an
        // object of its own type.
        return wrap_as(type, SweepOptions{sweep_frame(frame, axis), samples, sweep_transition(transition)});
    });
}

}  // namespace

template <>
ClassDef Binding<SweepOptions>::def() {
    // The 8 in the signature text is written by hand, while options_new takes the real default
    // from SweepOptions. A change to one has to be made in the other too.
    return {.qualified_name = "vorel.modeling.sweep.SweepOptions",
            .doc = "Frame transport, junction transition, and curved-spine resolution.",
            .text_signature = "(frame=\"parallel\", axis=None, transition=\"smooth\", samples_per_segment=8)",
            .constructor = &options_new};
}

namespace modeling {

namespace {

using binding_common::SharedEdge;
using binding_common::SharedFace;
using binding_common::SharedProfile;
using vorel::geometry::Vector3;

// The one text every Python function gives for a direction that is not
// finite, ahead of the builders' own checks.
void require_finite_direction(const Vector3& direction) {
    // Refuses NaN and both infinities in each coordinate. A zero vector passes, and is left to the
    // builder that receives it.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
        raise_value_error("extrusion direction must contain three finite coordinates");
    }
}

// Without options the struct's own defaults are used, and options_new is not involved. The words
// "parallel" and "smooth" chosen there have no effect on this path.
SweepOptions options_argument(const Arguments& bound, std::size_t i) {
    return bound.is_none(i) ? SweepOptions{} : bound.object<SweepOptions>(i);
}

// The model moves into the handle together with the key that names the solid in it; a key means
// nothing apart from its model.
PyObject* solid_object(vorel::modeling::SolidShape solid) {
    return result_object(binding_common::py_solid(std::move(solid.model), solid.key));
}

// The profile copied alone into a model of its own and extruded there by
// the displacement `direction`.
PyObject* extrude_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"extrude_profile", {"profile", "direction"}};
        const Arguments bound(signature, args, kwargs);
        const SharedProfile& profile = bound.object<SharedProfile>(0);
        const Vector3& direction = bound.object<Vector3>(1);
        // Checked before the profile is copied, so a bad direction costs no copying and is the
        // error reported when both are wrong.
        require_finite_direction(direction);
        // The copy can be const here: the builder only reads it through a view and returns the
        // sheet in a separate model. extrude_face, by contrast, adds to its copy.
        const auto shape = explored(binding_common::isolated_shape(profile));
        // The key is the one the copy was given, so it must be looked up in shape.model and not in
        // the handle's model. The lookup is dereferenced directly and relies on isolated_shape
        // returning a key that its model holds. The view refers to shape.model, so shape has to
        // outlive it.
        const model::views::Profile view(shape.model, shape.model.profiles().get(shape.key)->dart);
        auto sheet = value_or_raise(builders::solids::extrude_profile(view, direction));
        // Both the model and the key come from the builder's result; the isolated copy of the
        // profile is dropped on return.
        return result_object(binding_common::py_sheet(std::move(sheet.model), sheet.sheet));
    });
}

// The face copied alone into a model of its own and extruded there.
PyObject* extrude_face(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"extrude_face", {"face", "direction"}};
        const Arguments bound(signature, args, kwargs);
        const SharedFace& face = bound.object<SharedFace>(0);
        const Vector3& direction = bound.object<Vector3>(1);
        require_finite_direction(direction);
        auto shape = explored(binding_common::isolated_shape(face));
        // The direction is the whole displacement and is not normalised: (0, 0, 5) sweeps the face
        // by 5 and (0, 0, 10) by 10. The function extruded in solids.cpp takes a separate distance
        // instead.
        const auto extrusion = value_or_raise(builders::solids::add_extruded_face(shape.model, shape.key, direction));
        // The solid was added to the copy, so that model goes into the handle with the solid's
        // key, not the face's.
        return result_object(binding_common::py_solid(std::move(shape.model), extrusion.solid));
    });
}

PyObject* face_along_edge(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"face_along_edge", {"face", "spine", "options"}, 2};
        const Arguments bound(signature, args, kwargs);
        const SharedFace& face = bound.object<SharedFace>(0);
        const SharedEdge& spine = bound.object<SharedEdge>(1);
        const SweepOptions options = options_argument(bound, 2);
        // Face and spine are copied separately, so the spine may be an edge of the very face being
        // swept without the two sharing a model. The face is copied first, and its failure is
        // therefore the one reported if neither can be copied.
        auto section = explored(binding_common::isolated_shape(face));
        const auto curves = vorel::modeling::edge_spine(explored(binding_common::isolated_shape(spine)));
        // The section is moved in because the sweep takes over its model, whereas the spine has
        // already been reduced to curves and is only read.
        return solid_object(value_or_raise(vorel::modeling::swept_face_with(std::move(section), curves, options)));
    });
}

// Follows the same steps as face_along_edge and differs in the spine's handle type and in
// profile_spine, which turns the copied profile into the curves. Changes to the sweep call belong
// in both.
PyObject* face_along_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"face_along_profile", {"face", "spine", "options"}, 2};
        const Arguments bound(signature, args, kwargs);
        const SharedFace& face = bound.object<SharedFace>(0);
        const SharedProfile& spine = bound.object<SharedProfile>(1);
        const SweepOptions options = options_argument(bound, 2);
        auto section = explored(binding_common::isolated_shape(face));
        const auto curves = vorel::modeling::profile_spine(explored(binding_common::isolated_shape(spine)));
        return solid_object(value_or_raise(vorel::modeling::swept_face_with(std::move(section), curves, options)));
    });
}

PyMethodDef extrude_profile_def = function("extrude_profile", &extrude_profile, "(profile, direction)",
                                           "Extrudes a profile by a displacement vector to make a sheet.");
PyMethodDef extrude_face_def = function("extrude_face", &extrude_face, "(face, direction)",
                                        "Extrudes a face by a displacement vector to make a solid.");
// The options=None in this text and in the next definition matches the required count of 2 in the
// signatures.
PyMethodDef face_along_edge_def = function("face_along_edge", &face_along_edge, "(face, spine, options=None)",
                                           "Sweeps a face along one edge.");
PyMethodDef face_along_profile_def = function("face_along_profile", &face_along_profile, "(face, spine, options=None)",
                                              "Sweeps a face along an open or closed profile.");

}  // namespace

// The options class is added first, so the module already has it when the functions that accept it
// are registered.
void register_sweep(PyObject* module) {
    add_class(module, type_object<SweepOptions>());
    add_function(module, extrude_profile_def);
    add_function(module, extrude_face_def);
    add_function(module, face_along_edge_def);
    add_function(module, face_along_profile_def);
}

}  // namespace modeling
}  // namespace vorel::python
