// The Python class Rigid: a rigid motion built by its static methods,
// combined with compose and inverse, and applied to points and vectors.
#include "geometry/rigid.h"

#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"

namespace vorel::python {

using vorel::geometry::Axis;
using vorel::geometry::Point3;
using vorel::geometry::Rigid;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::Frame;

namespace {

// The first parameter is unnamed because a static method has no instance to work on. The signature
// is a function-local static, built on the first call and reused afterwards. It lists no
// parameters, but Arguments is still constructed, so that args and kwargs go through the same
// binding as in the other methods.
PyObject* rigid_identity(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"identity", {}};
        Arguments bound(signature, args, kwargs);
        return wrap(Rigid::identity());
    });
}

PyObject* rigid_translation(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"translation", {"offset"}};
        Arguments bound(signature, args, kwargs);
        const Vector3& offset = bound.object<Vector3>(0);
        // The test comes before the motion is built, because a NaN or infinite component would
        // spread into the coordinates of the points the motion is later applied to.
        require_finite(offset, "offset");
        return wrap(Rigid::translation_by(offset));
    });
}

PyObject* rigid_rotation(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"rotation", {"axis", "angle"}};
        Arguments bound(signature, args, kwargs);
        const Axis& axis = bound.object<Axis>(0);
        const double angle = bound.number(1);
        // The axis is tested before the angle, so when both are bad the error is about the axis.
        // require_usable_axis, defined in values.cpp, refuses a zero or non-finite direction,
        // which gives no line to turn about.
        require_usable_axis(axis);
        require_finite(angle, "angle");
        return wrap(Rigid::rotation_about(axis, angle));
    });
}

PyObject* rigid_between_frames(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"between_frames", {"from", "to"}};
        Arguments bound(signature, args, kwargs);
        // The argument order fixes the sense of the motion. With equal directions, from at (1, 0,
        // 0) and to at (0, 2, 0) give the translation by (-1, 2, 0); swapping the two gives its
        // inverse.
        return wrap(Rigid::between_frames(bound.object<Frame>(0), bound.object<Frame>(1)));
    });
}

PyObject* rigid_compose(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"compose", {"other"}};
        Arguments bound(signature, args, kwargs);
        // The order matters. If self translates by (1, 0, 0) and other turns a quarter about z,
        // the point (0, 0, 0) goes to (1, 0, 0) and then to (0, 1, 0); with the roles swapped it
        // ends at (1, 0, 0).
        return wrap(self_value<Rigid>(self).compose(bound.object<Rigid>(0)));
    });
}

PyObject* rigid_inverse(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"inverse", {}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<Rigid>(self).inverse());
    });
}

PyObject* rigid_apply(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"apply", {"value"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<Rigid>(self).apply(bound.object<Point3>(0)));
    });
}

PyObject* rigid_apply_vector(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"apply_vector", {"value"}};
        Arguments bound(signature, args, kwargs);
        // A vector is a difference of two points, so a translation cancels out of it. Under a
        // translation by (5, 0, 0), rigid_apply takes the point (1, 0, 0) to (6, 0, 0), while the
        // vector (1, 0, 0) stays as it is.
        return wrap(self_value<Rigid>(self).apply_vector(bound.object<Vector3>(0)));
    });
}

}  // namespace

template <>
ClassDef Binding<Rigid>::def() {
    // No constructor is set, so the static methods are the entries that build a motion. The
    // parameter names in the text signatures repeat those in the Signature objects above and have
    // to be changed together with them.
    return {
        .qualified_name = "vorel.geometry.Rigid",
        .doc = "A rigid motion that preserves distances and orientation.",
        .methods =
            {static_method("identity", &rigid_identity, "()", "The motion that leaves every point where it is."),
             static_method("translation", &rigid_translation, "(offset)",
                           "The motion that moves every point by the `Vector` `offset`; a coordinate that is not "
                           "finite raises ValueError."),
             static_method("rotation", &rigid_rotation, "(axis, angle)",
                           "The rotation by `angle` (rad, right-handed) about the line of `axis`; an angle that is not "
                           "finite raises ValueError."),
             static_method("between_frames", &rigid_between_frames, "(from, to)",
                           "The motion that carries the `Frame` `from` onto the `Frame` `to`, origin and directions."),
             method("compose", &rigid_compose, "($self, other)", "Applies this motion first and `other` second."),
             method("inverse", &rigid_inverse, "($self)", "The motion that undoes this one."),
             method("apply", &rigid_apply, "($self, value)", "The `Point` `value` moved by this motion."),
             method("apply_vector", &rigid_apply_vector, "($self, value)",
                    "The `Vector` `value` rotated by this motion; the translation does not apply.")}};
}

namespace geometry {

void register_rigid(PyObject* module) { add_class(module, type_object<Rigid>()); }

}  // namespace geometry
}  // namespace vorel::python
