// Python classes of the small geometry values: Point2, Vector2, Point,
// Vector, Axis and Frame. Each object holds one value and never changes.
#include "python/geometry/registration.h"

#include <cmath>
#include <string>

#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/module.h"
#include "support/float_text.h"

namespace vorel::python {

using vorel::geometry::Axis;
using vorel::geometry::Point2;
using vorel::geometry::Point3;
using vorel::geometry::Vector2;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::Frame;

namespace {

// Getter of one double field of T.
template <class T, double T::* Field>
PyObject* get_field(PyObject* self, void*) {
    // The field is fixed at compile time, so each coordinate gets its own plain getter function
    // and the closure pointer is not needed.
    return guard([&] { return to_python(self_value<T>(self).*Field); });
}

// Joins the coordinates with commas but adds no name or brackets; point_repr and vector_repr put
// those around it.
template <class T>
std::string coordinates_text(const T& value) {
    using support::display_float;
    std::string text = display_float(value.x) + ", " + display_float(value.y);
    // The requires test asks whether T has a member z. For a 2D value the statement is dropped at
    // compile time, so the text ends after y; for a 3D value z is added.
    if constexpr (requires { value.z; }) text += ", " + display_float(value.z);
    return text;
}

template <class T>
PyObject* as_tuple(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"as_tuple", {}};
        Arguments bound(signature, args, kwargs);
        // The tuple is built from the stored doubles, not from the display text, so the numbers do
        // not pass through the formatting used by repr.
        const T& value = self_value<T>(self);
        // The branch that does not fit T is discarded when the template is instantiated, so
        // value.z is never compiled for Point2 or Vector2. An ordinary if would have to compile
        // both branches and would fail for those types.
        if constexpr (requires { value.z; }) return float_tuple({value.x, value.y, value.z});
        else return float_tuple({value.x, value.y});
    });
}

// Constructor of a 2D value from (x, y).
template <class T>
PyObject* new_pair(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"x", "y"}};
        Arguments bound(signature, args, kwargs);
        // Braces evaluate their elements from left to right, so x is read before y. The numbers
        // are stored without a test for NaN or infinity; code that needs finite values, such as
        // rigid_translation, tests for itself.
        return wrap_as(type, T{bound.number(0), bound.number(1)});
    });
}

// Constructor of a 3D value from (x, y, z).
template <class T>
PyObject* new_triple(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"x", "y", "z"}};
        Arguments bound(signature, args, kwargs);
        // T must take its coordinates in the order x, y, z, because they are passed by position.
        // The type received from Python is handed on, so the new object has the class that was
        // called.
        return wrap_as(type, T{bound.number(0), bound.number(1), bound.number(2)});
    });
}

// The text uses the Python class name Point, not the C++ name Point3, so that it reads like the
// constructor call.
PyObject* point_repr(PyObject* self) {
    return guard([&] { return to_python("Point(" + coordinates_text(self_value<Point3>(self)) + ")"); });
}

// Differs from point_repr only in the name, which is what tells a displacement from a position
// with the same three numbers.
PyObject* vector_repr(PyObject* self) {
    return guard([&] { return to_python("Vector(" + coordinates_text(self_value<Vector3>(self)) + ")"); });
}

// Axis

PyObject* axis_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"origin", "direction"}};
        Arguments bound(signature, args, kwargs);
        const Point3& origin = bound.object<Point3>(0);
        const Vector3& direction = bound.object<Vector3>(1);
        // The direction is normalised before it is stored, so its length is lost: (0, 0, 5)
        // becomes (0, 0, 1). The axis describes a line and a sense along it, not a distance.
        return wrap_as(type, Axis{origin, direction.normalized()});
    });
}

PyObject* axis_from_points(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_points", {"start", "end"}};
        Arguments bound(signature, args, kwargs);
        // The order of the points sets the sense of the axis. From (0, 0, 0) to (0, 0, 4) it
        // points along positive z; with the points swapped it points along negative z.
        return wrap(Axis::from_points(bound.object<Point3>(0), bound.object<Point3>(1)));
    });
}

PyObject* axis_origin(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Axis>(self).origin); });
}

// Returns the stored direction, which for an axis made by axis_new is the normalised one and can
// differ in length from the vector that was passed in.
PyObject* axis_direction(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Axis>(self).direction); });
}

PyObject* axis_project(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"project", {"point_to_project"}};
        Arguments bound(signature, args, kwargs);
        // The foot lies on the endless line, not just ahead of the origin. For the axis through
        // (0, 0, 0) along z, the point (3, 4, 5) projects to (0, 0, 5), and (3, 4, -5) to (0, 0,
        // -5).
        return wrap(self_value<Axis>(self).project(bound.object<Point3>(0)));
    });
}

// Frame

using FrameBuilder = std::expected<Frame, vorel::geometry::dim3::FrameError> (*)(const Point3&, const Vector3&,
                                                                                 const Vector3&);

// Common path of the constructor and the three from_ methods: bind, build, then raise or wrap. The
// signature must name an origin and two directions, in the order in which build takes them. There
// is no guard here, so callers must run it inside their own.
PyObject* make_frame(PyTypeObject* type, const Signature& signature, FrameBuilder build, PyObject* args,
                     PyObject* kwargs) {
    Arguments bound(signature, args, kwargs);
    const Point3& origin = bound.object<Point3>(0);
    const Vector3& first = bound.object<Vector3>(1);
    const Vector3& second = bound.object<Vector3>(2);
    // What first and second mean depends on build: x and y, x and z, or y and z. Pairing a
    // signature with the wrong builder would still compile, as the builders share one function
    // type.
    auto frame = build(origin, first, second);
    // The builder reports unusable directions as an error value, which becomes a Python ValueError
    // here. The statement after this one dereferences the result, so raise_value_error must not
    // return.
    if (!frame) raise_value_error(frame.error().message());
    return wrap_as(type, *frame);
}

PyObject* frame_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"origin", "x_dir", "y_dir"}};
        // Uses the same builder as frame_from_xy. The differences are the name in the signature
        // and the type, which here is the one Python is constructing.
        return make_frame(type, signature, &Frame::try_from_xy, args, kwargs);
    });
}

PyObject* frame_xyz(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"xyz", {}};
        Arguments bound(signature, args, kwargs);
        return wrap(Frame::xyz());
    });
}

PyObject* frame_from_xy(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_xy", {"origin", "x_dir", "y_dir"}};
        // A static method receives no type, so the class object of Frame is passed explicitly. The
        // two methods below do the same for the same reason.
        return make_frame(type_object<Frame>(), signature, &Frame::try_from_xy, args, kwargs);
    });
}

PyObject* frame_from_xz(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_xz", {"origin", "x_dir", "z_dir"}};
        // The missing direction is y = z cross x. For x (1, 0, 0) and z (0, 0, 1) it is (0, 1, 0);
        // the reverse product would give a left-handed frame.
        return make_frame(type_object<Frame>(), signature, &Frame::try_from_xz, args, kwargs);
    });
}

PyObject* frame_from_yz(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_yz", {"origin", "y_dir", "z_dir"}};
        // The missing direction is x = y cross z, so y (0, 1, 0) and z (0, 0, 1) give x (1, 0, 0).
        return make_frame(type_object<Frame>(), signature, &Frame::try_from_yz, args, kwargs);
    });
}

// Returns a bare direction without a position. The frame_axis template below takes the same field
// but adds the origin, for callers that need a line.
template <Vector3 Frame::* Field>
PyObject* frame_direction(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Frame>(self).*Field); });
}

// Not related to the frame_axis in surfaces.cpp; both sit in unnamed namespaces, so the names do
// not clash.
template <Vector3 Frame::* Field>
PyObject* frame_axis(PyObject* self, void*) {
    return guard([&] {
        const Frame& frame = self_value<Frame>(self);
        // The axis is built directly, without the normalising done in axis_new, because a frame's
        // directions already have unit length. A change that let a frame hold other lengths would
        // have to normalise here.
        return wrap(Axis{frame.origin, frame.*Field});
    });
}

PyObject* frame_origin(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Frame>(self).origin); });
}

PyObject* frame_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"point_at", {"coordinates"}};
        Arguments bound(signature, args, kwargs);
        // Takes a Vector because the input is an offset along the frame's directions, not a place
        // in the world. With world directions and origin (10, 0, 0), the coordinates (1, 2, 3)
        // give the point (11, 2, 3).
        return wrap(self_value<Frame>(self).point_at(bound.object<Vector3>(0)));
    });
}

PyObject* frame_coordinates_of(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"coordinates_of", {"point_to_locate"}};
        Arguments bound(signature, args, kwargs);
        // Undoes frame_point_at, up to rounding. In the frame with origin (10, 0, 0) and world
        // directions, the point (11, 2, 3) has the coordinates (1, 2, 3), returned as a Vector so
        // that they can go straight back into point_at.
        return wrap(self_value<Frame>(self).coordinates_of(bound.object<Point3>(0)));
    });
}

}  // namespace

template <>
ClassDef Binding<Point2>::def() {
    // The 2D classes keep their C++ names in Python, and they set no repr, unlike Point and
    // Vector. The same getter, tuple and constructor templates serve them and the 3D classes.
    return {.qualified_name = "vorel.geometry.Point2",
            .doc = "A position `(x, y)` in a parameter plane.",
            .text_signature = "(x, y)",
            .constructor = &new_pair<Point2>,
            .methods = {method("as_tuple", &as_tuple<Point2>, "($self)", "The coordinates as the tuple `(x, y)`.")},
            .properties = {property("x", &get_field<Point2, &Point2::x>, "The first coordinate."),
                           property("y", &get_field<Point2, &Point2::y>, "The second coordinate.")}};
}

template <>
ClassDef Binding<Vector2>::def() {
    // Same fields as Point2 but a separate class, so an argument bound as one kind states whether
    // a position or a displacement is meant.
    return {.qualified_name = "vorel.geometry.Vector2",
            .doc = "A displacement `(x, y)` in a parameter plane.",
            .text_signature = "(x, y)",
            .constructor = &new_pair<Vector2>,
            .methods = {method("as_tuple", &as_tuple<Vector2>, "($self)", "The components as the tuple `(x, y)`.")},
            .properties = {property("x", &get_field<Vector2, &Vector2::x>, "The first component."),
                           property("y", &get_field<Vector2, &Vector2::y>, "The second component.")}};
}

template <>
ClassDef Binding<Point3>::def() {
    // Published to Python as Point although the C++ type is Point3. The doc texts of the other
    // classes refer to it by the Python name.
    return {.qualified_name = "vorel.geometry.Point",
            .doc = "A position `(x, y, z)` in space (mm).",
            .text_signature = "(x, y, z)",
            .constructor = &new_triple<Point3>,
            .methods = {method("as_tuple", &as_tuple<Point3>, "($self)", "The coordinates as the tuple `(x, y, z)`.")},
            .properties = {property("x", &get_field<Point3, &Point3::x>, "The x coordinate (mm)."),
                           property("y", &get_field<Point3, &Point3::y>, "The y coordinate (mm)."),
                           property("z", &get_field<Point3, &Point3::z>, "The z coordinate (mm).")},
            .repr = &point_repr};
}

template <>
ClassDef Binding<Vector3>::def() {
    // Published as Vector for the C++ type Vector3. Frame coordinates, axis directions and
    // translation offsets all travel as this class.
    return {.qualified_name = "vorel.geometry.Vector",
            .doc = "A displacement `(x, y, z)` in space (mm).",
            .text_signature = "(x, y, z)",
            .constructor = &new_triple<Vector3>,
            .methods = {method("as_tuple", &as_tuple<Vector3>, "($self)", "The components as the tuple `(x, y, z)`.")},
            .properties = {property("x", &get_field<Vector3, &Vector3::x>, "The x component (mm)."),
                           property("y", &get_field<Vector3, &Vector3::y>, "The y component (mm)."),
                           property("z", &get_field<Vector3, &Vector3::z>, "The z component (mm).")},
            .repr = &vector_repr};
}

template <>
ClassDef Binding<Axis>::def() {
    // The properties have getters only, which keeps an axis unchanged after it is built; a
    // different line needs a new object.
    return {.qualified_name = "vorel.geometry.Axis",
            .doc = "A directed three-dimensional line used to place and orient geometry.",
            .text_signature = "(origin, direction)",
            .constructor = &axis_new,
            .methods = {static_method("from_points", &axis_from_points, "(start, end)",
                                      "The axis from the `Point` `start` towards the `Point` `end`."),
                        method("project", &axis_project, "($self, point_to_project)",
                               "The foot of the perpendicular from `point_to_project` on the axis line.")},
            .properties = {property("origin", &axis_origin, "A `Point` of the axis line."),
                           property("direction", &axis_direction, "The unit `Vector` along the axis.")}};
}

template <>
ClassDef Binding<Frame>::def() {
    // The constructor takes the same arguments as from_xy. The axis properties build a new Axis on
    // each read, so two reads give equal lines but not the same object.
    return {.qualified_name = "vorel.geometry.Frame",
            .doc = "An orthonormal three-dimensional placement frame.",
            .text_signature = "(origin, x_dir, y_dir)",
            .constructor = &frame_new,
            .methods =
                {static_method("xyz", &frame_xyz, "()",
                               "The world frame: origin (0, 0, 0) and the x, y and z directions."),
                 static_method("from_xy", &frame_from_xy, "(origin, x_dir, y_dir)",
                               "The frame at `origin` with the given x and y directions; z completes it right-handed. "
                               "Directions that are zero, parallel or not perpendicular raise ValueError."),
                 static_method("from_xz", &frame_from_xz, "(origin, x_dir, z_dir)",
                               "The frame at `origin` with the given x and z directions; y completes it right-handed. "
                               "Directions that are zero, parallel or not perpendicular raise ValueError."),
                 static_method("from_yz", &frame_from_yz, "(origin, y_dir, z_dir)",
                               "The frame at `origin` with the given y and z directions; x completes it right-handed. "
                               "Directions that are zero, parallel or not perpendicular raise ValueError."),
                 method("point_at", &frame_point_at, "($self, coordinates)",
                        "The `Point` whose coordinates in this frame are the `Vector` `coordinates`."),
                 method("coordinates_of", &frame_coordinates_of, "($self, point_to_locate)",
                        "The coordinates of `point_to_locate` in this frame, as a `Vector`.")},
            .properties = {property("origin", &frame_origin, "The `Point` where the frame sits."),
                           property("x_dir", &frame_direction<&Frame::x_dir>, "The unit x direction."),
                           property("y_dir", &frame_direction<&Frame::y_dir>, "The unit y direction."),
                           property("z_dir", &frame_direction<&Frame::z_dir>, "The unit z direction."),
                           property("x_axis", &frame_axis<&Frame::x_dir>, "The `Axis` through the origin along x."),
                           property("y_axis", &frame_axis<&Frame::y_dir>, "The `Axis` through the origin along y."),
                           property("z_axis", &frame_axis<&Frame::z_dir>, "The `Axis` through the origin along z.")}};
}

namespace geometry {

// Each class defined above needs its line here to be added to the module. The calls are
// independent of one another in this code, but Axis and Frame follow the points and vectors they
// are made of.
void register_values(PyObject* module) {
    add_class(module, type_object<Point2>());
    add_class(module, type_object<Vector2>());
    add_class(module, type_object<Point3>());
    add_class(module, type_object<Vector3>());
    add_class(module, type_object<Axis>());
    add_class(module, type_object<Frame>());
}

}  // namespace geometry
}  // namespace vorel::python

namespace vorel::python {

// Defined outside the unnamed namespace because rigid.cpp calls it too. It returns normally for a
// usable axis and raises otherwise, so it has to be called inside a guard and before the direction
// is used.
void require_usable_axis(const Axis& axis) {
    const Vector3& d = axis.direction;
    // Both kinds of test are needed. NaN does not compare equal to zero, so a zero test alone
    // would not catch (NaN, 0, 0), while (0, 0, 0) passes the finite tests and is stopped only by
    // is_zero.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z) || d.is_zero()) {
        raise_value_error("axis direction must be non-zero and finite");
    }
}

}  // namespace vorel::python
