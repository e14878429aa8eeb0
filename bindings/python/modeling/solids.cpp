// vorel.core.modeling.solids: the primitive solids and the extrusion of a
// face, each wrapped as a Solid on a model of its own.
#include <cmath>
#include <string>

#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/frame.h"
#include "geometry/vector3.h"
#include "modeling/solids.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"
#include "support/float_text.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedFace;
using geometry::Vector3;
using geometry::dim3::Frame;
using support::display_float;
using vorel::modeling::BlockError;
using vorel::modeling::SolidShape;
using vorel::modeling::SphereBuildError;
using vorel::modeling::TorusBuildError;

// The text of a block or cylinder failure; `shape` names the solid in the
// height message.
std::string block_error_text(const BlockError& error, const char* shape) {
    // The alternatives are tried in turn, and the first that matches gives the text. Only the
    // height message is worded here, so that one function can serve both block and cylinder; the
    // face and extrusion errors already carry a text of their own.
    if (const auto* height = error.get_if<BlockError::InvalidHeight>()) {
        return std::string(shape) + " height must be positive and finite, got " + display_float(height->height);
    }
    if (const auto* face = error.get_if<BlockError::FaceFailed>()) return face->error.display();
    if (const auto* extrude = error.get_if<BlockError::ExtrudeFailed>()) return extrude->error.display();
    // The last alternative is dereferenced without a null test, since by now the error is taken to
    // be CommitFailed. A further alternative in BlockError would need its own branch above this
    // line.
    return error.get_if<BlockError::CommitFailed>()->error.display();
}

// Serves as the error callback of value_or_raise in sphere. The final return has no test, so an
// alternative that is not matched above it is reported as a commit failure.
std::string sphere_error_text(const SphereBuildError& error) {
    if (const auto* radius = error.get_if<vorel::modeling::InvalidRadius>()) {
        return "sphere radius must be positive and finite, got " + display_float(radius->radius);
    }
    if (error.get_if<SphereBuildError::ClosedFaceCellFailed>() != nullptr) return "failed to build the sphere's 2-cell";
    return "failed to commit sphere topology";
}

// Worded like sphere_error_text, with the commit failure as the untested last case. The message
// puts the minor radius first, whereas torus takes the major radius as its first argument.
std::string torus_error_text(const TorusBuildError& error) {
    if (const auto* radii = error.get_if<vorel::modeling::InvalidRadii>()) {
        return "minor radius " + display_float(radii->minor) + " must be positive and smaller than major radius " +
               display_float(radii->major);
    }
    if (error.get_if<TorusBuildError::ClosedFaceCellFailed>() != nullptr) return "failed to build the torus's 2-cell";
    return "failed to commit torus topology";
}

// The frame argument at `i`: the world frame when omitted or None.
Frame frame_argument(const Arguments& bound, std::size_t i) {
    // Both branches give a Frame by value, so the caller holds its own copy and not a reference
    // into the Python object.
    return bound.is_none(i) ? Frame::xyz() : bound.object<Frame>(i);
}

PyObject* solid_object(SolidShape shape) {
    return result_object(binding_common::py_solid(std::move(shape.model), shape.key));
}

PyObject* block(PyObject*, PyObject* args, PyObject* kwargs) {
    // The body runs inside guard because the helpers report failure by throwing, and a C++
    // exception must not cross into the interpreter. guard turns it into a Python error and a null
    // return.
    return guard([&] {
        // The trailing 3 is the number of required arguments, which leaves frame optional. It has
        // to agree with the frame=None shown in the text of block_def.
        static const Signature signature{"block", {"x", "y", "z", "frame"}, 3};
        const Arguments bound(signature, args, kwargs);
        const double x = bound.number(0);
        const double y = bound.number(1);
        const double z = bound.number(2);
        const Frame frame = frame_argument(bound, 3);
        // The builder returns either a shape or a BlockError. The lambda is there to bind the
        // solid's name, because value_or_raise calls its callback with the error alone.
        return solid_object(value_or_raise(vorel::modeling::block_at_with(frame, x, y, z),
                                           [](const BlockError& e) { return block_error_text(e, "block"); }));
    });
}

PyObject* cylinder(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"cylinder", {"radius", "height", "frame"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double radius = bound.number(0);
        const double height = bound.number(1);
        const Frame frame = frame_argument(bound, 2);
        // Shares block_error_text with block, so a bad height reads "cylinder height must be ..."
        // here and "block height must be ..." there.
        return solid_object(value_or_raise(vorel::modeling::cylinder_at_with(frame, radius, height),
                                           [](const BlockError& e) { return block_error_text(e, "cylinder"); }));
    });
}

PyObject* sphere(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"sphere", {"radius", "frame"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double radius = bound.number(0);
        const Frame frame = frame_argument(bound, 1);
        // sphere_error_text needs nothing but the error, so it is passed directly, without a
        // lambda.
        return solid_object(value_or_raise(vorel::modeling::sphere_at_with(frame, radius), &sphere_error_text));
    });
}

PyObject* torus(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"torus", {"major", "minor", "frame"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double major = bound.number(0);
        const double minor = bound.number(1);
        const Frame frame = frame_argument(bound, 2);
        // The arguments keep the order major, minor from Python down to the builder. Both are
        // plain doubles, so a swap would compile without complaint.
        return solid_object(value_or_raise(vorel::modeling::torus_at_with(frame, major, minor), &torus_error_text));
    });
}

// The face copied alone into a model of its own and extruded there by
// `distance` along the direction's sense.
PyObject* extruded(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"extruded", {"face", "direction", "distance"}};
        const Arguments bound(signature, args, kwargs);
        const SharedFace& face = bound.object<SharedFace>(0);
        const Vector3& direction = bound.object<Vector3>(1);
        const double distance = bound.number(2);
        // The copy is not const, since the extrusion is added to this same model below. It is also
        // made before the direction and distance are checked, so a face that cannot be copied is
        // reported ahead of bad numbers.
        auto shape = explored(binding_common::isolated_shape(face));
        if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
            raise_value_error("extrusion direction must contain three finite coordinates");
        }
        const double length = direction.length();
        // Written as a negated comparison so that a NaN length is refused as well as zero; length
        // <= 0.0 would let NaN through.
        if (!(length > 0.0)) raise_value_error("extrusion direction must be non-zero");
        // A non-finite distance would give the solid non-finite coordinates.
        if (!std::isfinite(distance)) {
            raise_value_error("extrusion distance must be finite, got " + display_float(distance));
        }
        // The direction is reduced to unit length, so only its sense counts. With direction (0, 0,
        // 2) and distance 5 the length is 2, the unit vector (0, 0, 1) and the displacement (0, 0,
        // 5). A distance of -5 gives (0, 0, -5), and a distance of 0 reaches the builder as a zero
        // vector.
        const Vector3 vector = distance * (direction / length);
        const auto extrusion = value_or_raise(builders::solids::add_extruded_face(shape.model, shape.key, vector));
        // The handle is made with extrusion.solid, the key of the new solid. shape.key still names
        // the copied face in the same model.
        return result_object(binding_common::py_solid(std::move(shape.model), extrusion.solid));
    });
}

// The definitions have static storage because a Python function object keeps a pointer to its
// PyMethodDef and does not copy it.
PyMethodDef block_def =
    function("block", &block, "(x, y, z, frame=None)",
             "The box `Solid` of `x` by `y` by `z` (mm) with one corner at the frame's origin (world frame without "
             "one). A size that is not finite or not above 1e-9 mm raises ValueError.");
PyMethodDef cylinder_def =
    function("cylinder", &cylinder, "(radius, height, frame=None)",
             "The `Solid` cylinder of `radius` (mm) about the frame's z axis, from its origin up to `height` (mm).");
PyMethodDef sphere_def = function("sphere", &sphere, "(radius, frame=None)",
                                  "The ball `Solid` of `radius` (mm) centred on the frame's origin.");
PyMethodDef torus_def = function(
    "torus", &torus, "(major, minor, frame=None)",
    "The `Solid` torus about the frame's z axis, centred on its origin, with radii `major` > `minor` > 0 (mm).");
PyMethodDef extruded_def = function("extruded", &extruded, "(face, direction, distance)",
                                    "The `Solid` swept by a copy of the face moved `distance` (mm) along `direction`. "
                                    "A zero or non-finite direction or distance raises ValueError.");

}  // namespace

void register_solids(PyObject* module) {
    add_function(module, block_def);
    add_function(module, cylinder_def);
    add_function(module, sphere_def);
    add_function(module, torus_def);
    add_function(module, extruded_def);
}

}  // namespace vorel::python::modeling
