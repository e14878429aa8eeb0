// Python classes Line, Circle, Ellipse and Helix, and the conversion of any
// edge curve into its Python class.
#include <numbers>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "support/float_text.h"

namespace vorel::python {

using vorel::geometry::Axis;
using vorel::geometry::dim3::Circle;
using vorel::geometry::dim3::Curve;
using vorel::geometry::dim3::Ellipse;
using vorel::geometry::dim3::Helix;
using vorel::geometry::dim3::Line;
using vorel::support::display_float;

namespace {

// point_at(t) of any curve record T.
template <class T>
PyObject* curve_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // Static, so the signature is built on the first call and then reused; each T has its own
        // copy because each instantiation is a separate function.
        static const Signature signature{"point_at", {"t"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<T>(self).point_at(bound.number(0)));
    });
}

// Getter of one double field of T.
template <class T, double T::* Field>
PyObject* get_number(PyObject* self, void*) {
    // Field is a template argument, so every field gets its own plain function with the getter
    // signature and the closure pointer stays unused.
    return guard([&] { return to_python(self_value<T>(self).*Field); });
}

// Line

PyObject* line_start(PyObject* self, void*) {
    // The end points are evaluated rather than read from fields, so `start` and `end` agree with
    // `point_at(0)` and `point_at(1)`.
    return guard([&] { return wrap(self_value<Line>(self).point_at(0.0)); });
}

PyObject* line_end(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Line>(self).point_at(1.0)); });
}

// The object is not read, so every line prints the same text.
PyObject* line_repr(PyObject*) {
    return guard([&] { return to_python(std::string("Line()")); });
}

// Circle

PyObject* circle_plane(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Circle>(self).plane); });
}

PyObject* circle_repr(PyObject* self) {
    return guard([&] { return to_python("Circle(radius=" + display_float(self_value<Circle>(self).radius) + ")"); });
}

// Ellipse

PyObject* ellipse_repr(PyObject* self) {
    return guard([&] {
        const Ellipse& ellipse = self_value<Ellipse>(self);
        return to_python("Ellipse(major_radius=" + display_float(ellipse.major_radius) +
                         ", minor_radius=" + display_float(ellipse.minor_radius) + ")");
    });
}

// Helix

PyObject* helix_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"axis", "radius", "pitch"}};
        Arguments bound(signature, args, kwargs);
        // The three conversions run in signature order and before the axis check. With a zero
        // direction and a pitch of the wrong type together, it is the pitch that gets reported.
        const Axis& axis = bound.object<Axis>(0);
        const double radius = bound.number(1);
        const double pitch = bound.number(2);
        // A zero direction cannot give a frame its z axis, so this check has to come before
        // `from_axis`.
        require_usable_axis(axis);
        // `wrap_as` is given the type Python passed to `__new__`, where the getters use `wrap` and
        // its fixed class.
        return wrap_as(type, Helix::from_axis(axis, radius, pitch));
    });
}

PyObject* helix_axis(PyObject* self, void*) {
    return guard([&] {
        const Helix& helix = self_value<Helix>(self);
        // The axis is put together from the helix's frame, so each read gives a new Axis object
        // and not the one passed to the constructor.
        return wrap(Axis{helix.frame.origin, helix.frame.z_dir});
    });
}

PyObject* helix_repr(PyObject* self) {
    return guard([&] {
        const Helix& helix = self_value<Helix>(self);
        return to_python("Helix(radius=" + display_float(helix.radius) + ", pitch=" + display_float(helix.pitch) + ")");
    });
}

}  // namespace

// Names no constructor, unlike Helix: Line objects are made on the C++ side through `wrap`, as in
// `curve_to_py`.
template <>
ClassDef Binding<Line>::def() {
    // C++ requires designated initialisers to follow the order in which ClassDef declares its
    // fields, so an added entry must go in its declared place.
    return {.qualified_name = "vorel.Line",
            .doc = "A straight line through `start` at parameter 0 and `end` at parameter 1, unbounded beyond them.",
            .methods = {method("point_at", &curve_point_at<Line>, "($self, t)",
                               "The point at parameter `t`: the start at 0 and the end at 1.")},
            .properties = {property("start", &line_start, "The `Point` at parameter 0."),
                           property("end", &line_end, "The `Point` at parameter 1.")},
            .repr = &line_repr};
}

template <>
ClassDef Binding<Helix>::def() {
    // `text_signature` must list the same parameters in the same order as the signature in
    // `helix_new`: this one is only text, while the other does the binding. By the formula given
    // for `point_at`, a pitch of 3 and t = 4 pi, two turns, rise 6 mm.
    return {.qualified_name = "vorel.Helix",
            .doc = "A helix about an axis: `radius` (mm) from it, rising `pitch` (mm) per turn.",
            .text_signature = "(axis, radius, pitch)",
            .constructor = &helix_new,
            .methods =
                {method("point_at", &curve_point_at<Helix>, "($self, t)",
                        "The point at the angle `t` (rad) about the helix axis, risen by `t * pitch / (2 pi)`.")},
            .properties = {property("axis", &helix_axis, "The `Axis` the helix winds about."),
                           property("radius", &get_number<Helix, &Helix::radius>, "The distance from the axis (mm)."),
                           property("pitch", &get_number<Helix, &Helix::pitch>,
                                    "The rise per full turn along the axis (mm); negative for a left-handed helix.")},
            .repr = &helix_repr};
}

template <>
ClassDef Binding<Circle>::def() {
    return {.qualified_name = "vorel.Circle",
            .doc = "A full circle of `radius` (mm) about the origin of its plane; the parameter is the angle (rad).",
            .methods = {method("point_at", &curve_point_at<Circle>, "($self, t)",
                               "The point at the angle `t` (rad) from the x direction of the circle's plane.")},
            .properties = {property("plane", &circle_plane, "The `Plane` of the circle, its origin at the centre."),
                           property("radius", &get_number<Circle, &Circle::radius>, "The radius (mm).")},
            .repr = &circle_repr};
}

template <>
ClassDef Binding<Ellipse>::def() {
    // The frame has no property of its own, so from these members Python sees the ellipse's centre
    // and directions only through `point_at`.
    return {.qualified_name = "vorel.Ellipse",
            .doc =
                "An ellipse about the origin of its frame with semi-axes `major_radius` along x and `minor_radius` "
                "along y (mm).",
            .methods = {method("point_at", &curve_point_at<Ellipse>, "($self, t)",
                               "The point at the angle parameter `t` (rad) from the major axis.")},
            .properties = {property("major_radius", &get_number<Ellipse, &Ellipse::major_radius>,
                                    "The semi-axis along the x direction of the ellipse's frame (mm)."),
                           property("minor_radius", &get_number<Ellipse, &Ellipse::minor_radius>,
                                    "The semi-axis along the y direction of the ellipse's frame (mm).")},
            .repr = &ellipse_repr};
}

// The visitor is generic, so each alternative of the variant needs a Binding, including
// NurbsCurve, whose class is defined with the NURBS bindings. The curve is taken by value and
// visited as an rvalue, so `forward` lets the record move into `wrap`; for a NurbsCurve that can
// spare a copy of its knots and control points. There is no `guard` here, so a thrown failure
// passes to the caller, which must handle it before returning to the interpreter.
PyObject* curve_to_py(Curve curve) {
    return std::visit([](auto&& kind) { return wrap(std::forward<decltype(kind)>(kind)); }, std::move(curve.value));
}

namespace geometry {

// `add_class` appends to `__all__`, so the order of these calls is the order of the names there.
void register_curves(PyObject* module) {
    add_class(module, type_object<Line>());
    add_class(module, type_object<Circle>());
    add_class(module, type_object<Ellipse>());
    add_class(module, type_object<Helix>());
}

}  // namespace geometry
}  // namespace vorel::python
