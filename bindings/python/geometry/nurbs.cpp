// Python classes NurbsCurve and NurbsSurface: read-only views that own a
// full copy of their curve or surface.
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"

namespace vorel::python {

using vorel::geometry::Point3;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::nurbs::HPoint;
using vorel::geometry::dim3::nurbs::NurbsCurve;
using vorel::geometry::dim3::nurbs::NurbsSurface;

namespace {

// (Point, weight) of a homogeneous control point; a zero weight gives
// non-finite coordinates, not an error.
PyObject* weighted_point(const HPoint& point) {
    // Each new object goes straight into a Ref, so the point is released if making the weight
    // fails. Coordinates held multiplied by the weight, such as 2, 4, 6 with weight 2, come out as
    // the point 1, 2, 3 beside the weight 2.
    return tuple_of({Ref::steal(wrap(point.cartesian())), Ref::steal(to_python(point.weight()))});
}

PyObject* domain_tuple(std::pair<double, double> domain) { return float_tuple({domain.first, domain.second}); }

// NurbsCurve

PyObject* curve_degree(PyObject* self, void*) {
    // The braces make the compiler refuse a narrowing conversion, should the type of the degree
    // ever change to one that does not fit.
    return guard([&] { return to_python(std::uint64_t{self_value<NurbsCurve>(self).degree()}); });
}

PyObject* curve_domain(PyObject* self, void*) {
    return guard([&] { return domain_tuple(self_value<NurbsCurve>(self).domain()); });
}

PyObject* curve_knots(PyObject* self, void*) {
    // Python gets a list of its own, so editing it leaves the curve as it was.
    return guard([&] { return float_list(self_value<NurbsCurve>(self).knots().values()); });
}

PyObject* curve_control_points(PyObject* self, void*) {
    return guard([&] {
        const auto& points = self_value<NurbsCurve>(self).control_points();
        // The list is created at full length with empty slots, and each slot must be filled before
        // the list is handed out. If a point fails halfway, the Ref frees the list along with the
        // entries already set.
        Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(points.size()))));
        Py_ssize_t i = 0;
        // PyList_SetItem takes over the tuple, so it must not be released here as well. With no
        // points the loop is skipped and the list is empty.
        for (const HPoint& point : points) check_status(PyList_SetItem(list.get(), i++, weighted_point(point)));
        return list.release();
    });
}

PyObject* curve_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"point_at", {"u"}};
        Arguments bound(signature, args, kwargs);
        // `u` is not compared with the domain here; a value outside it is left to the curve's own
        // `point_at`.
        return wrap(self_value<NurbsCurve>(self).point_at(bound.number(0)));
    });
}

PyObject* curve_repr(PyObject* self) {
    // Only the degree is printed, so the text stays short however many control points the curve
    // has.
    return guard(
        [&] { return to_python("NurbsCurve(degree=" + std::to_string(self_value<NurbsCurve>(self).degree()) + ")"); });
}

// NurbsSurface

PyObject* surface_degree_u(PyObject* self, void*) {
    return guard([&] { return to_python(std::uint64_t{self_value<NurbsSurface>(self).degree_u()}); });
}

PyObject* surface_degree_v(PyObject* self, void*) {
    return guard([&] { return to_python(std::uint64_t{self_value<NurbsSurface>(self).degree_v()}); });
}

PyObject* surface_domain_u(PyObject* self, void*) {
    return guard([&] { return domain_tuple(self_value<NurbsSurface>(self).domain_u()); });
}

PyObject* surface_domain_v(PyObject* self, void*) {
    return guard([&] { return domain_tuple(self_value<NurbsSurface>(self).domain_v()); });
}

PyObject* surface_knots_u(PyObject* self, void*) {
    return guard([&] { return float_list(self_value<NurbsSurface>(self).knots_u().values()); });
}

PyObject* surface_knots_v(PyObject* self, void*) {
    return guard([&] { return float_list(self_value<NurbsSurface>(self).knots_v().values()); });
}

// nv rows of nu (Point, weight) entries; entry i of row j has u index i.
PyObject* surface_control_points(PyObject* self, void*) {
    return guard([&] {
        // The net is addressed as `at(i, j)` with u first, while the Python result is indexed row
        // first, as `rows[j][i]`. With nu = 3 and nv = 2 there are two rows of three entries, and
        // `at(2, 1)` lands in `rows[1][2]`.
        const auto& net = self_value<NurbsSurface>(self).control_points();
        Ref rows = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(net.nv()))));
        for (std::size_t j = 0; j < net.nv(); ++j) {
            // Each row has its own Ref while it is being filled, because `rows` does not own it
            // yet and a failing entry would otherwise leak it.
            Ref row = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(net.nu()))));
            for (std::size_t i = 0; i < net.nu(); ++i) {
                check_status(PyList_SetItem(row.get(), static_cast<Py_ssize_t>(i), weighted_point(net.at(i, j))));
            }
            // `release` is needed because PyList_SetItem takes over the reference; passing `get()`
            // would leave two owners for one count, and the row would be freed while still in the
            // list.
            check_status(PyList_SetItem(rows.get(), static_cast<Py_ssize_t>(j), row.release()));
        }
        return rows.release();
    });
}

PyObject* surface_point_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"point_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        // Position 0 is `u` and position 1 is `v`, following the signature above; reordering the
        // names there would swap the parameters without a compile error.
        return wrap(self_value<NurbsSurface>(self).point_at(bound.number(0), bound.number(1)));
    });
}

PyObject* surface_normal_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"normal_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        // Takes the same pair as `point_at`, so calling both with one `(u, v)` gives a surface
        // point and the normal belonging to it.
        return wrap(self_value<NurbsSurface>(self).normal_at(bound.number(0), bound.number(1)));
    });
}

PyObject* surface_repr(PyObject* self) {
    return guard([&] {
        const NurbsSurface& surface = self_value<NurbsSurface>(self);
        return to_python("NurbsSurface(degree_u=" + std::to_string(surface.degree_u()) +
                         ", degree_v=" + std::to_string(surface.degree_v()) + ")");
    });
}

}  // namespace

template <>
ClassDef Binding<NurbsCurve>::def() {
    // The properties are computed on every read: `knots` and `control_points` build a whole new
    // list each time, so a Python loop should fetch them once and keep the result.
    return {
        .qualified_name = "vorel.NurbsCurve",
        .doc = "A non-uniform rational B-spline curve: degree, knots and weighted control points.",
        .methods = {method("point_at", &curve_point_at, "($self, u)",
                           "The point at parameter `u` of the curve's domain.")},
        .properties =
            {property("degree", &curve_degree, "The polynomial degree."),
             property("domain", &curve_domain, "The parameter range `(start, end)` the knots bound."),
             property("knots", &curve_knots, "The knot vector, every knot with its repetitions."),
             property("control_points", &curve_control_points,
                      "The control points as `(x, y, z, w)` tuples, the coordinates not multiplied by the weight.")},
        .repr = &curve_repr};
}

// Like NurbsCurve, names no constructor, so objects come from C++ through `wrap`. Each direction
// has its own degree, domain and knots, while the control net is shared by both; reading it builds
// nu * nv tuples, 12 for a net of 4 by 3.
template <>
ClassDef Binding<NurbsSurface>::def() {
    return {.qualified_name = "vorel.NurbsSurface",
            .doc = "A non-uniform rational B-spline surface, a tensor product in u and v.",
            .methods = {method("point_at", &surface_point_at, "($self, u, v)",
                               "The point at parameters `(u, v)` of the surface's domain."),
                        method("normal_at", &surface_normal_at, "($self, u, v)",
                               "The unit normal at `(u, v)`, along the cross product of the u and v derivatives.")},
            .properties = {property("degree_u", &surface_degree_u, "The polynomial degree in u."),
                           property("degree_v", &surface_degree_v, "The polynomial degree in v."),
                           property("domain_u", &surface_domain_u, "The parameter range `(start, end)` in u."),
                           property("domain_v", &surface_domain_v, "The parameter range `(start, end)` in v."),
                           property("knots_u", &surface_knots_u, "The knot vector in u."),
                           property("knots_v", &surface_knots_v, "The knot vector in v."),
                           property("control_points", &surface_control_points,
                                    "The control net, row by row in u, as `(x, y, z, w)` tuples.")},
            .repr = &surface_repr};
}

namespace geometry {

// Separate from the surface's registration, so the caller can choose where each class stands in
// `__all__`.
void register_nurbs_curve(PyObject* module) { add_class(module, type_object<NurbsCurve>()); }

void register_nurbs_surface(PyObject* module) { add_class(module, type_object<NurbsSurface>()); }

}  // namespace geometry
}  // namespace vorel::python
