// Python classes of the analytic support surfaces.
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"

namespace vorel::python {

using vorel::geometry::Point3;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::Frame;
using vorel::geometry::dim3::Plane;

namespace {

// Plane

PyObject* plane_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"__new__", {"origin", "x_dir", "normal"}};
        Arguments bound(signature, args, kwargs);
        auto frame = Frame::try_from_xz(bound.object<Point3>(0), bound.object<Vector3>(1), bound.object<Vector3>(2));
        if (!frame) raise_value_error(frame.error().message());
        return wrap_as(type, Plane{*frame});
    });
}

// The world plane spanned by x and y, its normal x x y.
PyObject* world_plane(PyObject* args, PyObject* kwargs, const char* name, const Vector3& x, const Vector3& y) {
    const Signature signature{name, {}};
    Arguments bound(signature, args, kwargs);
    return wrap(Plane{Frame::from_xy(Point3{0.0, 0.0, 0.0}, x, y)});
}

PyObject* plane_xy(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return world_plane(args, kwargs, "xy", {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}); });
}

PyObject* plane_xz(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return world_plane(args, kwargs, "xz", {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}); });
}

PyObject* plane_yz(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return world_plane(args, kwargs, "yz", {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}); });
}

PyObject* plane_origin(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<Plane>(self).frame.origin); });
}

template <Vector3 Frame::*Field>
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
        static const Signature signature{"normal_at", {"_u", "_v"}};
        Arguments bound(signature, args, kwargs);
        return wrap(self_value<Plane>(self).normal_at(bound.number(0), bound.number(1)));
    });
}

PyObject* plane_repr(PyObject*) { return guard([&] { return to_python(std::string("Plane()")); }); }

}  // namespace

template <>
ClassDef Binding<Plane>::def() {
    return {.qualified_name = "vorel.Plane",
            .text_signature = "(origin, x_dir, normal)",
            .constructor = &plane_new,
            .methods = {static_method("xy", &plane_xy, "()"), static_method("xz", &plane_xz, "()"),
                        static_method("yz", &plane_yz, "()"),
                        method("point_at", &plane_point_at, "($self, u, v)"),
                        method("normal_at", &plane_normal_at, "($self, _u, _v)")},
            .properties = {property("origin", &plane_origin), property("x_dir", &plane_direction<&Frame::x_dir>),
                           property("y_dir", &plane_direction<&Frame::y_dir>),
                           property("normal", &plane_direction<&Frame::z_dir>)},
            .repr = &plane_repr};
}

namespace geometry {

void register_surfaces(PyObject* module) { add_class(module, type_object<Plane>()); }

}  // namespace geometry
}  // namespace vorel::python
