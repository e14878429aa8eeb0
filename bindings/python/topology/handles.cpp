// The Python cell classes: the members that every handle class shares, in
// the order each class lists them (`model`, `key`, `dart_id`).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "binding_common/cell_queries.h"
#include "binding_common/isolated.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/geometry/registration.h"
#include "python/topology/registration.h"
#include "support/float_text.h"

namespace vorel::python {

using binding_common::SharedEdge;
using binding_common::SharedFace;
using binding_common::SharedLoop;
using binding_common::SharedProfile;
using binding_common::SharedShell;
using binding_common::SharedSheet;
using binding_common::SharedSolid;
using binding_common::SharedVertex;

// C++ requires an explicit specialization to be declared before anything would instantiate it, so
// these names stand ahead of the class definitions below. Each one equals the last part of the
// qualified name given to `handle_class`, such as "Vertex" for "vorel.Vertex", and the two should
// be kept in step.
template <>
const char* const handle_name<SharedVertex> = "Vertex";
template <>
const char* const handle_name<SharedEdge> = "Edge";
template <>
const char* const handle_name<SharedProfile> = "Profile";
template <>
const char* const handle_name<SharedLoop> = "Loop";
template <>
const char* const handle_name<SharedFace> = "Face";
template <>
const char* const handle_name<SharedSheet> = "Sheet";
template <>
const char* const handle_name<SharedShell> = "Shell";
template <>
const char* const handle_name<SharedSolid> = "Solid";

namespace {

// The cell alone, copied into a fresh model, as a handle of the same class.
template <class Handle>
PyObject* handle_isolated(PyObject* self, PyObject* args, PyObject* kwargs) {
    // The query gives a result that may hold an error; `explored` raises that error or passes on
    // the new handle, and `wrap` makes the Python object. The handle behind `self` is only read.
    return guard([&] {
        // An empty signature still matters: binding against it is what checks a call that passes
        // arguments to a method that takes none.
        static const Signature signature{"isolated", {}};
        Arguments bound(signature, args, kwargs);
        return wrap(explored(binding_common::isolated(self_value<Handle>(self))));
    });
}

// Makes the table entry for one handle class. The function pointer names a separate instantiation
// per class, because the C function has to know which handle type sits behind `self`.
template <class Handle>
PyMethodDef isolated_method() {
    return method("isolated", &handle_isolated<Handle>, "($self)",
                  "This entity, copied into a model holding nothing else.");
}

// A query's answer as a new Python object.
PyObject* answer(double value) { return to_python(value); }
// True and False are shared objects, and a getter or method must return a reference that its
// caller owns, hence the new reference.
PyObject* answer(bool value) { return Py_NewRef(value ? Py_True : Py_False); }
// std::size_t and std::uint64_t can be distinct types even where they have the same width, so the
// cast fixes the type that `to_python` is called with.
PyObject* answer(std::size_t value) { return to_python(static_cast<std::uint64_t>(value)); }
// For a vector of darts this overload and the vector template below match equally well, and C++
// then prefers the one that is not a template. Without it, darts would go to `object_list` like a
// list of handles.
PyObject* answer(const std::vector<vorel::topology::Dart>& darts) { return dart_list(darts); }
// Chosen when the query returns exactly a `Curve`. A bare `Line`, for example, would match the
// last template better, since that needs no conversion, and would go to `wrap`.
PyObject* answer(vorel::geometry::dim3::Curve curve) { return curve_to_py(std::move(curve)); }
PyObject* answer(vorel::geometry::dim3::Surface surface) { return surface_to_py(std::move(surface)); }
// More specialized than the template for a single value below, so a vector of handles becomes a
// list instead of being wrapped as one object.
template <class T>
PyObject* answer(std::vector<T> values) {
    return object_list(std::move(values));
}
// The fallback for a single result, such as a handle or a `Point3`. Further overloads belong above
// `query_method_body`: ordinary name lookup inside that template sees only what is declared before
// it, and types such as double get no help from argument-dependent lookup.
template <class T>
PyObject* answer(T value) {
    return wrap(std::move(value));
}

// A name with static storage, as a template argument.
template <std::size_t N>
struct Name {
    // N counts the terminating null, so "faces" gives N = 6 and `value` is a complete C string.
    // The constructor is not explicit, which lets a literal be written directly as a template
    // argument, and `value` has to stay public for the type to be allowed there.
    constexpr Name(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// A method without arguments answering `Query` on the handle.
template <Name name, class Handle, auto Query>
PyObject* query_method_body(PyObject* self, PyObject* args, PyObject* kwargs) {
    // The path shared by the queries without arguments: read the handle from `self`, run the
    // query, let `explored` raise its error or unwrap the value, and let overload resolution on
    // `answer` choose the conversion.
    return guard([&] {
        // Each instantiation has its own static signature. It can keep a pointer to `name.value`
        // because a template parameter object exists for the whole run of the program.
        static const Signature signature{name.value, {}};
        Arguments bound(signature, args, kwargs);
        // std::invoke accepts both forms of query used below: free functions such as `bc::shells`
        // and member functions such as `SharedSolid::faces`.
        return answer(explored(std::invoke(Query, self_value<Handle>(self))));
    });
}

// A PyMethodDef has no room for extra data, so name, handle class and query are all template
// arguments, and each combination yields its own C function. The name is written once and serves
// both the table entry and the signature.
template <Name name, class Handle, auto Query>
PyMethodDef query_method(const char* doc) {
    return method(name.value, &query_method_body<name, Handle, Query>, "($self)", doc);
}

// A read-only property answering `Query` on the handle.
template <class Handle, auto Query>
PyObject* query_getter(PyObject* self, void*) {
    // Follows the same path as a query method, without a signature since a property read passes no
    // arguments. The query runs again on each read; nothing is cached here. The unused second
    // parameter is the closure pointer of the CPython getter type.
    return guard([&] { return answer(explored(std::invoke(Query, self_value<Handle>(self)))); });
}

// The getter is instantiated without the name, which only the table entry needs.
template <Name name, class Handle, auto Query>
PyGetSetDef query_property(const char* doc) {
    return property(name.value, &query_getter<Handle, Query>, doc);
}

// The one query with arguments: both converted before the handle is
// validated, so a bad argument is reported first.
PyObject* face_normal_at(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"normal_at", {"u", "v"}};
        Arguments bound(signature, args, kwargs);
        // Separate locals fix the order, with `u` converted before `v`. Written inside the call
        // below, the conversions could run in either order.
        const double u = bound.number(0);
        const double v = bound.number(1);
        return wrap(explored(binding_common::normal_at(self_value<SharedFace>(self), u, v)));
    });
}

// The members of a class after `isolated`, in order.
struct Members {
    // `properties` is declared before `methods`, and the designated initializers in the class
    // definitions must keep that order, as C++ demands. Both may be empty, as in a class without
    // properties of its own.
    std::vector<PyGetSetDef> properties;
    std::vector<PyMethodDef> methods;
};

// The protocol's part of a class: its shared properties, `isolated` where
// the class has it, hashing and comparison; `repr` where the class has its
// own.
template <class Handle>
ClassDef handle_class(const char* qualified_name, const char* doc, reprfunc repr = nullptr, Members members = {}) {
    // Puts a class together from the shared parts and its own members. The shared ones go in front
    // in both lists, so the members that all handles have in common keep the same place in each
    // class.
    std::vector<PyMethodDef> methods;
    // Tests at compile time whether an `isolated` overload accepts this handle. A class without
    // one simply lacks the method, and adding an overload makes it appear here with no other
    // change.
    if constexpr (requires(const Handle& handle) { binding_common::isolated(handle); }) {
        methods.push_back(isolated_method<Handle>());
    }
    methods.insert(methods.end(), members.methods.begin(), members.methods.end());
    // Starts from the shared properties and appends those of the class, so a property that belongs
    // to each handle goes into `handle_properties`, not into the definitions below.
    std::vector<PyGetSetDef> properties = handle_properties<Handle>();
    properties.insert(properties.end(), members.properties.begin(), members.properties.end());
    // Comparison and hash are set together for the same handle type. Python requires equal objects
    // to have equal hashes, so a change to what one of them looks at has to be matched in the
    // other.
    return {.qualified_name = qualified_name,
            .doc = doc,
            .methods = std::move(methods),
            .properties = std::move(properties),
            .repr = repr,
            .compare = &handle_compare<Handle>,
            .hash = &handle_hash<Handle>};
}

// "Vertex(key=VertexKey(0v1), point=(1, 0.5, 0))": the only representation
// that reads the model, so a stale vertex fails it with its validation error.
PyObject* vertex_repr(PyObject* self) {
    return guard([&] {
        const SharedVertex& handle = self_value<SharedVertex>(self);
        // `explored` raises here when the handle no longer holds, so the text below is built only
        // from a valid point.
        const vorel::geometry::Point3 p = explored(binding_common::point(handle));
        // `debug()` already supplies the type name of the key along with index and version, so the
        // text adds only "key=" in front of it.
        return to_python("Vertex(key=" + handle.key.debug() + ", point=(" + support::display_float(p.x) + ", " +
                         support::display_float(p.y) + ", " + support::display_float(p.z) + "))");
    });
}

// Uses nothing but the key stored in the handle, so unlike the representation of a vertex it also
// works for a stale solid.
PyObject* solid_repr(PyObject* self) {
    return guard([&] { return to_python("Solid(key=" + self_value<SharedSolid>(self).key.debug() + ")"); });
}

namespace bc = binding_common;

// The query of one name for the handle class, picked among its overloads.
template <class Handle>
constexpr auto qv = static_cast<decltype(bc::vertices(std::declval<const Handle&>())) (*)(const Handle&)>(
    &bc::vertices);
// The query names are overloaded, so their address alone is ambiguous as a template argument. The
// decltype finds the return type for this handle, and the cast to that exact function type picks
// the overload. It must take `const Handle&`; one that takes the handle by value would not match
// the cast.
template <class Handle>
constexpr auto qe = static_cast<decltype(bc::edges(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::edges);
// These are variable templates and are instantiated only where named, so a handle class with no
// matching overload causes no error until a definition below asks for it.
template <class Handle>
constexpr auto qf = static_cast<decltype(bc::faces(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::faces);
// Picks `sheets`; the similar `qs` further down picks `start`.
template <class Handle>
constexpr auto qh = static_cast<decltype(bc::sheets(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::sheets);
template <class Handle>
constexpr auto qd = static_cast<decltype(bc::darts(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::darts);
// The return type is again taken from the call, so `reversed` may return a different type for each
// handle class.
template <class Handle>
constexpr auto qr = static_cast<decltype(bc::reversed(std::declval<const Handle&>())) (*)(const Handle&)>(
    &bc::reversed);
template <class Handle>
constexpr auto qc = static_cast<decltype(bc::is_closed(std::declval<const Handle&>())) (*)(const Handle&)>(
    &bc::is_closed);
// Used by the profile and the edge, the two classes that offer `start` and `end`.
template <class Handle>
constexpr auto qs = static_cast<decltype(bc::start(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::start);
template <class Handle>
constexpr auto qn = static_cast<decltype(bc::end(std::declval<const Handle&>())) (*)(const Handle&)>(&bc::end);

// A string literal lives as long as the program, which suits a doc pointer that the method
// definition stores without copying.
constexpr const char* normal_at_doc =
    "The face's own normal at `(u, v)` on its surface: outward for a face of\n"
    "a solid, and opposite to `surface.normal_at(u, v)` where the face is\n"
    "reversed against its surface. `(u, v)` is not tested against the\n"
    "face's loops.";

}  // namespace

// `outer_shell`, `shells` and the counts are named directly, which works only while each name is a
// single function; a second overload would make the address ambiguous and call for a selector like
// `qv`. Faces and edges come from member functions of the handle, which `std::invoke` calls in the
// same way.
template <>
ClassDef Binding<SharedSolid>::def() {
    return handle_class<SharedSolid>(
        "vorel.Solid",
        "A handle on one solid of a model: the volume bounded by an outer shell and any inner shells. Its model never "
        "changes; modeling functions return new handles.",
        &solid_repr,
        {.properties = {query_property<"outer_shell", SharedSolid, &bc::outer_shell>(
                            "The `Shell` that bounds the solid from outside."),
                        query_property<"face_count", SharedSolid, &bc::face_count>("The number of faces of the solid."),
                        query_property<"edge_count", SharedSolid, &bc::edge_count>("The number of edges of the solid."),
                        query_property<"vertex_count", SharedSolid, &bc::vertex_count>(
                            "The number of vertices of the solid.")},
         .methods = {query_method<"inner_shells", SharedSolid, &bc::inner_shells>(
                         "The shells that bound voids inside the solid, in stored order."),
                     query_method<"shells", SharedSolid, &bc::shells>("Every shell of the solid, the outer one first."),
                     query_method<"faces", SharedSolid, &SharedSolid::faces>(
                         "The faces of every shell, the outer shell first, each once."),
                     query_method<"edges", SharedSolid, &SharedSolid::edges>(
                         "The edges of every shell, the outer shell first, each once."),
                     query_method<"vertices", SharedSolid, qv<SharedSolid>>(
                         "The vertices of this cell, each once, as `Vertex` handles.")}});
}

// Has no properties beyond the shared ones, so that list is written out as empty. `reversed` goes
// through `wrap` like other single results.
template <>
ClassDef Binding<SharedShell>::def() {
    return handle_class<SharedShell>(
        "vorel.Shell", "A handle on one shell of a solid: a closed set of faces joined along their edges.",
        &handle_repr<SharedShell>,
        {.properties = {},
         .methods = {query_method<"faces", SharedShell, qf<SharedShell>>(
                         "The faces of this cell, each once, as `Face` handles."),
                     query_method<"edges", SharedShell, qe<SharedShell>>(
                         "The edges of this cell, each once, as `Edge` handles."),
                     query_method<"vertices", SharedShell, qv<SharedShell>>(
                         "The vertices of this cell, each once, as `Vertex` handles."),
                     query_method<"reversed", SharedShell, qr<SharedShell>>(
                         "The same cell seen with the opposite orientation.")}});
}

// The null argument means that the sheet brings no representation of its own, as with the profile
// and the loop. `is_closed` is a property but still queries the model on each read.
template <>
ClassDef Binding<SharedSheet>::def() {
    return handle_class<SharedSheet>(
        "vorel.Sheet", "A handle on one sheet of a model: faces joined along their edges, open or closed.", nullptr,
        {.properties = {query_property<"is_closed", SharedSheet, qc<SharedSheet>>(
             "True when the cell has no free side: a closed chain or a closed shell.")},
         .methods = {query_method<"darts", SharedSheet, qd<SharedSheet>>("The darts of this cell, in walk order."),
                     query_method<"faces", SharedSheet, qf<SharedSheet>>(
                         "The faces of this cell, each once, as `Face` handles."),
                     query_method<"edges", SharedSheet, qe<SharedSheet>>(
                         "The edges of this cell, each once, as `Edge` handles."),
                     query_method<"vertices", SharedSheet, qv<SharedSheet>>(
                         "The vertices of this cell, each once, as `Vertex` handles."),
                     query_method<"reversed", SharedSheet, qr<SharedSheet>>(
                         "The same cell seen with the opposite orientation.")}});
}

// A closed profile is not an error for `start` and `end`: the query succeeds with no vertex, and
// that is what reaches Python as None. A stale handle, by contrast, raises.
template <>
ClassDef Binding<SharedProfile>::def() {
    return handle_class<SharedProfile>(
        "vorel.Profile", "A handle on one profile of a model: a chain of edges joined end to end, open or closed.",
        nullptr,
        {.properties = {query_property<"is_closed", SharedProfile, qc<SharedProfile>>(
                            "True when the cell has no free side: a closed chain or a closed shell."),
                        query_property<"start", SharedProfile, qs<SharedProfile>>(
                            "The `Vertex` where the cell begins, or None when it is closed."),
                        query_property<"end", SharedProfile, qn<SharedProfile>>(
                            "The `Vertex` where the cell ends, or None when it is closed.")},
         .methods = {query_method<"darts", SharedProfile, qd<SharedProfile>>("The darts of this cell, in walk order."),
                     query_method<"edges", SharedProfile, qe<SharedProfile>>(
                         "The edges of this cell, each once, as `Edge` handles."),
                     query_method<"vertices", SharedProfile, qv<SharedProfile>>(
                         "The vertices of this cell, each once, as `Vertex` handles."),
                     query_method<"reversed", SharedProfile, qr<SharedProfile>>(
                         "The same cell seen with the opposite orientation.")}});
}

// `normal_at` is entered through plain `method` because it takes arguments, while the other
// methods fit `query_method`. `surface` returns the general surface type, so it reaches Python
// through `surface_to_py` and arrives as its concrete class.
template <>
ClassDef Binding<SharedFace>::def() {
    return handle_class<SharedFace>(
        "vorel.Face", "A handle on one face of a model: a bounded piece of a surface, seen with one orientation.",
        &handle_repr<SharedFace>,
        {.properties = {query_property<"surface", SharedFace, &bc::surface>(
                            "The support surface, untrimmed, as a geometry object such as `Plane`."),
                        query_property<"outer_loop", SharedFace, &bc::outer_loop>(
                            "The `Loop` that bounds the face from outside, or None for a face without boundary.")},
         .methods = {method("normal_at", &face_normal_at, "($self, u, v)", normal_at_doc),
                     query_method<"inner_loops", SharedFace, &bc::inner_loops>(
                         "The loops of the face's holes, as `Loop` handles."),
                     query_method<"loops", SharedFace, &bc::loops>("Every loop of the face, the outer one first."),
                     query_method<"edges", SharedFace, qe<SharedFace>>(
                         "The edges of this cell, each once, as `Edge` handles."),
                     query_method<"vertices", SharedFace, qv<SharedFace>>(
                         "The vertices of this cell, each once, as `Vertex` handles."),
                     query_method<"reversed", SharedFace, qr<SharedFace>>(
                         "The same cell seen with the opposite orientation.")}});
}

// A loop is offered without `start`, `end` or `is_closed`, which the profile has, although both
// are walked as chains of darts and edges.
template <>
ClassDef Binding<SharedLoop>::def() {
    return handle_class<SharedLoop>("vorel.Loop",
                                    "A handle on one boundary loop of a face: the outer loop or the loop of a hole.",
                                    nullptr,
                                    {.properties = {},
                                     .methods = {query_method<"darts", SharedLoop, qd<SharedLoop>>(
                                                     "The darts of this cell, in walk order."),
                                                 query_method<"edges", SharedLoop, qe<SharedLoop>>(
                                                     "The edges of this cell, each once, as `Edge` handles."),
                                                 query_method<"vertices", SharedLoop, qv<SharedLoop>>(
                                                     "The vertices of this cell, each once, as `Vertex` handles."),
                                                 query_method<"reversed", SharedLoop, qr<SharedLoop>>(
                                                     "The same cell seen with the opposite orientation.")}});
}

// The results here take four different ways through `answer`: `length` as a number, `curve`
// through `curve_to_py`, `darts` through `dart_list`, and the lists of handles through
// `object_list`.
template <>
ClassDef Binding<SharedEdge>::def() {
    return handle_class<SharedEdge>(
        "vorel.Edge",
        "A handle on one edge of a model: a piece of a curve between its vertices, or a closed curve without one.",
        &handle_repr<SharedEdge>,
        {.properties = {query_property<"start", SharedEdge, qs<SharedEdge>>(
                            "The `Vertex` at the edge's start, or None for a closed edge without vertex."),
                        query_property<"end", SharedEdge, qn<SharedEdge>>(
                            "The `Vertex` at the edge's end, or None for a closed edge without vertex."),
                        query_property<"length", SharedEdge, &bc::length>("The length of the edge (mm)."),
                        query_property<"curve", SharedEdge, &bc::curve>(
                            "The edge's curve, untrimmed, as a geometry object such as `Line`.")},
         .methods = {query_method<"darts", SharedEdge, qd<SharedEdge>>("The darts of this cell, in walk order."),
                     query_method<"vertices", SharedEdge, qv<SharedEdge>>(
                         "The vertices of this cell, each once, as `Vertex` handles."),
                     query_method<"faces", SharedEdge, qf<SharedEdge>>("The faces that the edge bounds."),
                     query_method<"sheets", SharedEdge, qh<SharedEdge>>(
                         "The sheets that hold this cell, as `Sheet` handles."),
                     query_method<"reversed", SharedEdge, qr<SharedEdge>>(
                         "The same cell seen with the opposite orientation.")}});
}

// The queries lead upwards, from the vertex to the edges, faces and sheets that hold it, and there
// is no `darts` or `reversed`. It passes `vertex_repr`, so even printing a stale vertex raises.
template <>
ClassDef Binding<SharedVertex>::def() {
    return handle_class<SharedVertex>(
        "vorel.Vertex", "A handle on one vertex of a model: a point where edges meet.", &vertex_repr,
        {.properties = {query_property<"point", SharedVertex, &bc::point>("The vertex's position as a `Point`.")},
         .methods = {query_method<"edges", SharedVertex, qe<SharedVertex>>("The edges that meet at the vertex."),
                     query_method<"faces", SharedVertex, qf<SharedVertex>>("The faces that meet at the vertex."),
                     query_method<"sheets", SharedVertex, qh<SharedVertex>>(
                         "The sheets that hold this cell, as `Sheet` handles.")}});
}

namespace topology {

// Adds the model first and then the cells from solid down to vertex. A new handle class needs
// three things: a `handle_name`, a `Binding` definition and a line here, without which the module
// does not expose it.
void register_classes(PyObject* module) {
    add_class(module, type_object<binding_common::SharedModel>());
    add_class(module, type_object<SharedSolid>());
    add_class(module, type_object<SharedShell>());
    add_class(module, type_object<SharedSheet>());
    add_class(module, type_object<SharedProfile>());
    add_class(module, type_object<SharedFace>());
    add_class(module, type_object<SharedLoop>());
    add_class(module, type_object<SharedEdge>());
    add_class(module, type_object<SharedVertex>());
}

}  // namespace topology
}  // namespace vorel::python
