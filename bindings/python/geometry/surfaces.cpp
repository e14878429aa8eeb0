// Python classes of the analytic support surfaces.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "support/float_text.h"

namespace vorel::python {

using vorel::geometry::Point3;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::Frame;
using vorel::geometry::dim3::Cone;
using vorel::geometry::dim3::Cylinder;
using vorel::geometry::dim3::Plane;
using vorel::geometry::dim3::RuledSurface;
using vorel::geometry::dim3::Sphere;
using vorel::geometry::dim3::SurfaceOfRevolution;
using vorel::geometry::dim3::Torus;
using vorel::support::display_float;

namespace {

// Members shared by the surfaces placed by a frame.

template <class T>
PyObject* frame_origin(PyObject* self, void*) {
    // T needs a member called frame. Cylinder, Sphere, Cone and Torus are bound through this
    // template; Plane has a frame too but uses its own getters further down.
    return guard([&] { return wrap(self_value<T>(self).frame.origin); });
}

// Returns the frame's x direction, from which the angle parameter u of the round surfaces is
// measured. A caller needs it together with the origin and z direction to rebuild the placement.
template <class T>
PyObject* frame_x_dir(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<T>(self).frame.x_dir); });
}

// The frame's z_dir as a direction (not an Axis).
template <class T>
PyObject* frame_axis(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<T>(self).frame.z_dir); });
}

// The field is a template argument, so each use such as get_number<Cylinder, &Cylinder::radius> is
// a separate plain function. That lets it serve as a property getter without using the closure
// pointer, which stays unnamed.
template <class T, double T::* Field>
PyObject* get_number(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<T>(self).*Field); });
}

// Shared by the surfaces that use evaluation_methods. T only has to offer point_at(u, v); what u
// and v mean, an angle or a length, is decided by T and told in the doc text of its class.
template <class T>
PyObject* surface_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"point_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        // Both numbers are read inside one call, where C++ does not fix the order of evaluation.
        // Code that depends on u being read before v would need two separate statements.
        return wrap(self_value<T>(self).point_at(bound.number(0), bound.number(1)));
    });
}

// Takes the same two parameters under the same names as surface_point_at, so a pair (u, v) used
// for a point can be passed on unchanged to get the normal there.
template <class T>
PyObject* surface_normal_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"normal_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<T>(self).normal_at(bound.number(0), bound.number(1)));
    });
}

// Builds the method table for one surface type. The table is returned by value, so each class
// definition gets its own, with function pointers instantiated for its T.
template <class T>
std::vector<PyMethodDef> evaluation_methods() {
    return {method("point_at", &surface_point_at<T>, "($self, u, v)", "The point at parameters `(u, v)`."),
            method("normal_at", &surface_normal_at<T>, "($self, u, v)",
                   "The unit outward normal at parameters `(u, v)`.")};
}

// Returns a fresh list by value, which the definitions of Cylinder, Sphere, Cone and Torus extend
// with their own dimensions before handing it on. It must stay limited to members that all four
// have through their frame.
template <class T>
std::vector<PyGetSetDef> placement_properties() {
    return {property("origin", &frame_origin<T>, "The origin of the surface's frame."),
            property("x_dir", &frame_x_dir<T>,
                     "The x direction of the surface's frame, where the angle parameter starts."),
            property("axis", &frame_axis<T>, "The `Axis` of the surface: its frame's origin and z direction.")};
}

// "Name(field=value, ...)" with the numbers in display form.
std::string representation(const char* name, std::initializer_list<std::pair<const char*, double>> fields) {
    std::string text = std::string(name) + "(";
    // The separator is empty for the first field and a comma with a space from the second on, so
    // nothing trails after the last field. Two fields give "Name(a=1st, b=2nd)" and an empty list
    // gives "Name()".
    const char* separator = "";
    for (const auto& [field, value] : fields) {
        text += std::string(separator) + field + "=" + display_float(value);
        separator = ", ";
    }
    return text + ")";
}

// The explicit std::string matters for overload choice: C++ converts a bare const char* to bool
// more readily than to std::string, so passing the pointer itself could pick the wrong to_python.
PyObject* fixed_text(const char* text) { return to_python(std::string(text)); }

PyObject* cylinder_repr(PyObject* self) {
    return guard(
        [&] { return to_python(representation("Cylinder", {{"radius", self_value<Cylinder>(self).radius}})); });
}

PyObject* sphere_repr(PyObject* self) {
    return guard([&] { return to_python(representation("Sphere", {{"radius", self_value<Sphere>(self).radius}})); });
}

PyObject* cone_repr(PyObject* self) {
    return guard([&] {
        // Bound by reference to avoid a copy; self owns the cone and stays alive for the length of
        // the call.
        const Cone& cone = self_value<Cone>(self);
        return to_python(
            representation("Cone", {{"reference_radius", cone.reference_radius}, {"half_angle", cone.half_angle}}));
    });
}

PyObject* cone_apex_parameter(PyObject* self, void*) {
    // The return type is spelled out so that both results of the conditional are plainly a
    // PyObject*. The optional is empty when the cone has no apex parameter, and Python then sees
    // None rather than an error.
    return guard([&]() -> PyObject* {
        const auto apex = self_value<Cone>(self).apex_parameter();
        // The caller takes ownership of the returned reference, so None has to be given as a new
        // reference. Returning Py_None without Py_NewRef would upset its count on interpreters
        // that still count it.
        return apex ? to_python(*apex) : Py_NewRef(Py_None);
    });
}

PyObject* torus_repr(PyObject* self) {
    return guard([&] {
        const Torus& torus = self_value<Torus>(self);
        return to_python(
            representation("Torus", {{"major_radius", torus.major_radius}, {"minor_radius", torus.minor_radius}}));
    });
}

PyObject* ruled_curve(PyObject* self, void*) {
    // The curve goes through curve_to_py instead of wrap, as its concrete Python class depends on
    // the kind of curve held.
    return guard([&] { return curve_to_py(self_value<RuledSurface>(self).curve); });
}

PyObject* ruled_direction(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<RuledSurface>(self).direction); });
}

// The text carries no field values, so self is not read and stays unnamed. Two different ruled
// surfaces print alike; compare their curve and direction to tell them apart.
PyObject* ruled_repr(PyObject*) {
    return guard([&] { return fixed_text("RuledSurface()"); });
}

PyObject* revolution_curve(PyObject* self, void*) {
    return guard([&] { return curve_to_py(self_value<SurfaceOfRevolution>(self).curve); });
}

// Gives one point of the axis line. Together with revolution_axis it fixes the line; neither is
// enough alone, because the direction does not say where the axis runs.
PyObject* revolution_origin(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<SurfaceOfRevolution>(self).axis.origin); });
}

PyObject* revolution_axis(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<SurfaceOfRevolution>(self).axis.direction); });
}

PyObject* revolution_repr(PyObject*) {
    return guard([&] { return fixed_text("SurfaceOfRevolution()"); });
}

// Plane

PyObject* plane_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"origin", "x_dir", "normal"}};
        Arguments bound(signature, args, kwargs);
        // The normal is passed as the frame's z direction, and y follows as z cross x. For x_dir
        // (1, 0, 0) and normal (0, 0, 1) this gives y_dir (0, 1, 0), the direction in which v
        // grows.
        auto frame = Frame::try_from_xz(bound.object<Point3>(0), bound.object<Vector3>(1), bound.object<Vector3>(2));
        // try_from_xz reports bad directions through its result. The dereference in the next
        // statement relies on raise_value_error not returning, since an error result holds no
        // frame.
        if (!frame) raise_value_error(frame.error().message());
        // Wrapped as the type Python asked to construct, not as the fixed class that wrap would
        // use.
        return wrap_as(type, Plane{*frame});
    });
}

// The world plane spanned by x and y, its normal x x y.
PyObject* world_plane(PyObject* args, PyObject* kwargs, const char* name, const Vector3& x, const Vector3& y) {
    // Not static, unlike the signatures elsewhere: the name changes from call to call, and a
    // static would keep the name of whichever plane was asked for first. The function has no guard
    // of its own, so callers must run it inside theirs.
    const Signature signature{name, {}};
    Arguments bound(signature, args, kwargs);
    return wrap(Plane{Frame::from_xy(Point3{0.0, 0.0, 0.0}, x, y)});
}

PyObject* plane_xy(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return world_plane(args, kwargs, "xy", {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}); });
}

PyObject* plane_xz(PyObject*, PyObject* args, PyObject* kwargs) {
    // The normal is x cross z, that is (1, 0, 0) cross (0, 0, 1) = (0, -1, 0), so this plane faces
    // negative y. Swapping the two directions would turn the normal round and exchange u and v.
    return guard([&] { return world_plane(args, kwargs, "xz", {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}); });
}

PyObject* plane_yz(PyObject*, PyObject* args, PyObject* kwargs) {
    // Here y cross z gives the normal (1, 0, 0), so this plane faces positive x.
    return guard([&] { return world_plane(args, kwargs, "yz", {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}); });
}

PyObject* plane_origin(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Plane>(self).frame.origin); });
}

// One template serves x_dir, y_dir and normal. The member pointer picks the frame field, and the
// property called normal reads z_dir, so the three stay consistent because they come from one
// frame.
template <Vector3 Frame::* Field>
PyObject* plane_direction(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Plane>(self).frame.*Field); });
}

PyObject* plane_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"point_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<Plane>(self).point_at(bound.number(0), bound.number(1)));
    });
}

PyObject* plane_normal_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The result does not depend on the parameters, but both are still bound and read as
        // numbers, which keeps the call shape of the other surfaces. The keyword names here match
        // the text signature in the class definition.
        static const Signature signature{"normal_at", {"_u", "_v"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<Plane>(self).normal_at(bound.number(0), bound.number(1)));
    });
}

PyObject* plane_repr(PyObject*) {
    return guard([&] { return fixed_text("Plane()"); });
}

}  // namespace

template <>
ClassDef Binding<Plane>::def() {
    // Plane is the one class of this group with a constructor. The initialisers are designated, so
    // C++ requires them in the order in which ClassDef declares its fields.
    return {.qualified_name = "vorel.Plane",
            .doc =
                "An unbounded plane through `origin` with the in-plane direction `x_dir` and the unit `normal`; u runs "
                "along x_dir and v along normal cross x_dir.",
            .text_signature = "(origin, x_dir, normal)",
            .constructor = &plane_new,
            .methods = {static_method("xy", &plane_xy, "()",
                                      "The plane through the world origin spanned by the x and y directions."),
                        static_method("xz", &plane_xz, "()",
                                      "The plane through the world origin spanned by the x and z directions."),
                        static_method("yz", &plane_yz, "()",
                                      "The plane through the world origin spanned by the y and z directions."),
                        method("point_at", &plane_point_at, "($self, u, v)",
                               "The point `origin + u * x_dir + v * y_dir`."),
                        method("normal_at", &plane_normal_at, "($self, _u, _v)",
                               "The plane's normal, the same at every `(u, v)`.")},
            .properties = {property("origin", &plane_origin, "The point at `(u, v) = (0, 0)`."),
                           property("x_dir", &plane_direction<&Frame::x_dir>, "The unit direction of growing u."),
                           property("y_dir", &plane_direction<&Frame::y_dir>, "The unit direction of growing v."),
                           property("normal", &plane_direction<&Frame::z_dir>,
                                    "The unit normal, `x_dir` cross `y_dir`.")},
            .repr = &plane_repr};
}

template <>
ClassDef Binding<Cylinder>::def() {
    // The shared placement properties come first and the radius is appended. No constructor is set
    // here or for the surfaces below; surface_to_py is the way a surface made in C++ gets its
    // Python class.
    auto properties = placement_properties<Cylinder>();
    properties.push_back(property("radius", &get_number<Cylinder, &Cylinder::radius>, "The radius (mm)."));
    return {.qualified_name = "vorel.Cylinder",
            .doc =
                "An infinite circular cylinder about the axis of its frame; u is the angle (rad) from x_dir and v the "
                "height along the axis (mm).",
            .methods = evaluation_methods<Cylinder>(),
            .properties = properties,
            .repr = &cylinder_repr};
}

template <>
ClassDef Binding<Sphere>::def() {
    auto properties = placement_properties<Sphere>();
    properties.push_back(property("radius", &get_number<Sphere, &Sphere::radius>, "The radius (mm)."));
    return {.qualified_name = "vorel.Sphere",
            .doc = "A sphere centred on its frame's origin; u is the longitude and v the latitude (rad).",
            .methods = evaluation_methods<Sphere>(),
            .properties = properties,
            .repr = &sphere_repr};
}

template <>
ClassDef Binding<Cone>::def() {
    auto properties = placement_properties<Cone>();
    properties.push_back(property("reference_radius", &get_number<Cone, &Cone::reference_radius>,
                                  "The radius (mm) at the frame's origin, where v is 0."));
    properties.push_back(property("half_angle", &get_number<Cone, &Cone::half_angle>,
                                  "The angle (rad) between the axis and the cone's lines."));
    // This one needs its own getter rather than get_number, because the value is computed by the
    // cone and may be missing, in which case the property is None.
    properties.push_back(
        property("apex_parameter", &cone_apex_parameter, "The v parameter of the apex, where the radius falls to 0."));
    return {.qualified_name = "vorel.Cone",
            .doc =
                "A circular cone about the axis of its frame, of `reference_radius` at the origin and opening by "
                "`half_angle` (rad).",
            .methods = evaluation_methods<Cone>(),
            .properties = properties,
            .repr = &cone_repr};
}

template <>
ClassDef Binding<Torus>::def() {
    // The two radii are appended in the order torus_repr prints them. major_radius places the
    // centre of the tube and minor_radius gives its thickness, so they are not interchangeable.
    auto properties = placement_properties<Torus>();
    properties.push_back(property("major_radius", &get_number<Torus, &Torus::major_radius>,
                                  "The distance (mm) from the axis to the centre of the tube."));
    properties.push_back(
        property("minor_radius", &get_number<Torus, &Torus::minor_radius>, "The radius (mm) of the tube."));
    return {.qualified_name = "vorel.Torus",
            .doc =
                "A torus about the z axis of its frame, centred on its origin; u turns about the axis and v about the "
                "tube (rad).",
            .methods = evaluation_methods<Torus>(),
            .properties = properties,
            .repr = &torus_repr};
}

template <>
ClassDef Binding<RuledSurface>::def() {
    // A ruled surface has no frame here, so placement_properties does not apply and the property
    // list is written out. The evaluation methods still fit, as they ask only for point_at and
    // normal_at.
    return {.qualified_name = "vorel.RuledSurface",
            .doc = "The surface swept by a curve moved along a fixed direction.",
            .methods = evaluation_methods<RuledSurface>(),
            .properties = {property("curve", &ruled_curve, "The curve swept along `direction`."),
                           property("direction", &ruled_direction, "The `Vector` the curve is swept along.")},
            .repr = &ruled_repr};
}

template <>
ClassDef Binding<SurfaceOfRevolution>::def() {
    // The placement comes from the axis member instead of a frame. There is no x_dir property, so
    // the origin and axis alone do not tell where the turning angle starts.
    return {.qualified_name = "vorel.SurfaceOfRevolution",
            .doc = "The surface swept by a curve turned about an axis.",
            .methods = evaluation_methods<SurfaceOfRevolution>(),
            .properties = {property("curve", &revolution_curve, "The curve turned about the axis."),
                           property("origin", &revolution_origin, "A point of the axis of revolution."),
                           property("axis", &revolution_axis, "The unit direction of the axis of revolution.")},
            .repr = &revolution_repr};
}

// Turns a surface of any kind into the Python object of its own class. The surface is taken by
// value so that its contents can be moved into the new object; a caller that no longer needs it
// can move it in.
PyObject* surface_to_py(vorel::geometry::dim3::Surface surface) {
    // Visiting the moved variant hands the lambda an rvalue, and forward keeps it one for wrap.
    // The choice of wrap is made at compile time, so a new alternative in the variant also needs a
    // Python binding.
    return std::visit([](auto&& kind) { return wrap(std::forward<decltype(kind)>(kind)); }, std::move(surface.value));
}

namespace geometry {

// A new surface class needs a line here besides its Binding definition; the definition alone does
// not add the name to the module.
void register_surfaces(PyObject* module) {
    add_class(module, type_object<Plane>());
    add_class(module, type_object<Cylinder>());
    add_class(module, type_object<Sphere>());
    add_class(module, type_object<Cone>());
    add_class(module, type_object<Torus>());
    add_class(module, type_object<RuledSurface>());
    add_class(module, type_object<SurfaceOfRevolution>());
}

}  // namespace geometry
}  // namespace vorel::python
