// vorel.core.tessellation: a shape's keyed mesh as flat three.js lists.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binding_common/explore.h"
#include "model/views/shape.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/tessellation/registration.h"
#include "support/debug_string.h"
#include "tessellate/keyed.h"
#include "tessellate/tessellate_error.h"

namespace vorel::python {

namespace {

namespace bc = binding_common;
using tessellate::Tessellation;

// One run of a buffer as Python sees it: the owning cell's key text.
struct KeyedRange {
    // Kept as text and not as a typed key, so one class can describe runs of faces and of edges
    // alike.
    std::string key;
    std::uint64_t start = 0;
    std::uint64_t count = 0;

    // Compares all three fields; value_compare relies on it for == and != in Python.
    friend bool operator==(const KeyedRange&, const KeyedRange&) = default;
};

// One fixed set for every branch of mesh_of, because tessellate takes no resolution from Python.
constexpr tessellate::TessellationSettings settings{.grid_u = 64, .grid_v = 32, .segments_per_turn = 64};

}  // namespace

// Both specialisations are declared ahead of their first use. C++ requires this before the code
// below can instantiate Binding for these types, while the definitions must wait until the getters
// they point to exist.
template <>
ClassDef Binding<KeyedRange>::def();
template <>
ClassDef Binding<Tessellation>::def();

namespace {

// A template because face and edge ranges carry different key types. Each key is turned into its
// debug text here, so Python never sees the typed key.
template <class Key>
PyObject* range_list(const std::vector<tessellate::CellRange<Key>>& ranges) {
    std::vector<KeyedRange> values;
    values.reserve(ranges.size());
    for (const auto& range : ranges) values.push_back(KeyedRange{range.key.debug(), range.start, range.count});
    return object_list(std::move(values));
}

// New list of one new object per item, made by `item`.
PyObject* list_of(const auto& items, auto&& item) {
    // The Ref owns the list while it is being filled, so if making an item throws, the list and
    // the items already in it are released. Slots not yet filled are null, which the list's
    // destructor accepts.
    Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(items.size()))));
    Py_ssize_t i = 0;
    // PyList_SetItem takes over the reference to the new item, even when it fails, so the item
    // must not be released here.
    for (const auto& value : items) check_status(PyList_SetItem(list.get(), i++, item(value)));
    return list.release();
}

// Lays the points end to end: (1, 2, 3) and (4, 5, 6) become [1, 2, 3, 4, 5, 6], so point i starts
// at entry 3 * i. It works on whatever has x, y and z, which lets positions and normals share it.
PyObject* point_list(const auto& points) {
    std::vector<double> values;
    values.reserve(points.size() * 3);
    for (const auto& p : points) values.insert(values.end(), {p.x, p.y, p.z});
    return float_list(values);
}

PyObject* range_key(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<KeyedRange>(self).key); });
}
PyObject* range_start(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<KeyedRange>(self).start); });
}
PyObject* range_count(PyObject* self, void*) {
    return guard([&] { return to_python(self_value<KeyedRange>(self).count); });
}

// "Range(key=\"FaceKey(1v1)\", start=0, count=6)": the key quoted with escapes.
PyObject* range_repr(PyObject* self) {
    // The counts are printed as plain integers. The key goes through debug_string, so quotes or
    // backslashes in it cannot break the text apart.
    return guard([&] {
        const KeyedRange& range = self_value<KeyedRange>(self);
        return to_python("Range(key=" + support::debug_string(range.key) + ", start=" + std::to_string(range.start) +
                         ", count=" + std::to_string(range.count) + ")");
    });
}

// == and != by value with another object of the class; NotImplemented
// otherwise, so that orderings raise and other objects fall back.
template <class T>
PyObject* value_compare(PyObject* self, PyObject* other, int op) {
    return guard([&]() -> PyObject* {
        // value_of gives null when the other operand is not of class T. That is a normal outcome
        // here and raises nothing.
        const T* that = value_of<T>(other);
        if (that == nullptr || (op != Py_EQ && op != Py_NE)) return Py_NewRef(Py_NotImplemented);
        const bool equal = self_value<T>(self) == *that;
        // Equality is computed once and then matched against the operator. For unequal values
        // equal is false: with == the two sides differ and the answer is False, with != both are
        // false and the answer is True.
        return Py_NewRef((equal == (op == Py_EQ)) ? Py_True : Py_False);
    });
}

PyObject* mesh_positions(PyObject* self, void*) {
    // The list is built anew on each access, as with the other mesh getters. Changing it in Python
    // leaves the mesh alone, and a loop does better to fetch it once.
    return guard([&] { return point_list(self_value<Tessellation>(self).positions); });
}
PyObject* mesh_normals(PyObject* self, void*) {
    // Flattened exactly like the positions, so entries 3 * i to 3 * i + 2 of both lists belong to
    // the same vertex.
    return guard([&] { return point_list(self_value<Tessellation>(self).normals); });
}
PyObject* mesh_indices(PyObject* self, void*) {
    return guard([&] {
        // An index counts vertices and not floats: index 4 refers to entries 12, 13 and 14 of
        // positions. It is widened to 64 bits to pass through the same conversion as the range
        // numbers.
        return list_of(self_value<Tessellation>(self).indices,
                       [](std::uint32_t index) { return to_python(static_cast<std::uint64_t>(index)); });
    });
}
PyObject* mesh_faces(PyObject* self, void*) {
    return guard([&] { return range_list(self_value<Tessellation>(self).faces); });
}
PyObject* mesh_edge_points(PyObject* self, void*) {
    return guard([&] { return point_list(self_value<Tessellation>(self).edge_points); });
}
PyObject* mesh_edges(PyObject* self, void*) {
    return guard([&] { return range_list(self_value<Tessellation>(self).edges); });
}
PyObject* mesh_vertex_points(PyObject* self, void*) {
    return guard([&] {
        const auto& vertices = self_value<Tessellation>(self).vertices;
        std::vector<geometry::Point3> points;
        points.reserve(vertices.size());
        // The vertices are stored as pairs of key and point. Only the points are gathered here, in
        // stored order, so that point_list can flatten them.
        for (const auto& [key, point] : vertices) points.push_back(point);
        return point_list(points);
    });
}
PyObject* mesh_vertices(PyObject* self, void*) {
    return guard([&] {
        return list_of(self_value<Tessellation>(self).vertices,
                       [](const auto& vertex) { return to_python(vertex.first.debug()); });
    });
}

// The validated view of a handle, or ValueError "missing <kind>".
template <class Handle>
auto live_view(const Handle& handle, const char* kind) {
    // The handle is resolved at the time of the call, so a cell that its model no longer holds is
    // noticed here and not during meshing. The auto return type gives the view by value, moved out
    // of the local.
    auto view = handle.view();
    if (!view) raise_value_error(std::string("missing ") + kind);
    return std::move(*view);
}

// Turns the result into a mesh or a ValueError that names the failing face. It takes the result by
// value so that the buffers can be moved out and need not be copied.
Tessellation meshed(tessellate::TessellationResult result) {
    if (!result) {
        raise_value_error("face " + result.error().face.debug() +
                          " could not be tessellated: " + tessellate::display(result.error().error));
    }
    return std::move(*result);
}

// Finds the kind of shape by asking for each handle class in turn, and returns the result unopened
// so that meshed handles failure for all kinds in one place.
tessellate::TessellationResult mesh_of(PyObject* shape) {
    if (const auto* solid = value_of<bc::SharedSolid>(shape)) {
        return tessellate::tessellate_with(live_view(*solid, "solid"), settings);
    }
    if (const auto* sheet = value_of<bc::SharedSheet>(shape)) {
        // A sheet is meshed from its separate lists of faces, edges and vertices. The view and the
        // lists are named locals, so they stay alive until assemble returns.
        const model::views::Sheet view = live_view(*sheet, "sheet");
        const auto faces = view.faces();
        const auto edges = view.edges();
        const auto vertices = view.vertices();
        return tessellate::assemble(faces, edges, vertices, settings);
    }
    if (const auto* face = value_of<bc::SharedFace>(shape)) {
        // Called only for its check, and the view is thrown away. It has to come first, because
        // the next line goes to the model with the key directly and would otherwise do so for a
        // missing face.
        live_view(*face, "face");
        return tessellate::tessellate_with(model::views::face_of_shape(*face->model, face->key), settings);
    }
    if (const auto* profile = value_of<bc::SharedProfile>(shape)) {
        return tessellate::tessellate_with(live_view(*profile, "profile"), settings);
    }
    if (const auto* edge = value_of<bc::SharedEdge>(shape)) {
        // The view is a temporary that lasts until the end of the full expression, so what core
        // gives stays usable throughout the call.
        return tessellate::tessellate_with(live_view(*edge, "edge").core(), settings);
    }
    // Objects of other classes end here, None included, with a TypeError; a missing cell gives a
    // ValueError instead.
    raise_type_error("tessellate takes a Solid, Sheet, Face, Profile or Edge");
}

PyObject* tessellate_shape(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"tessellate", {"shape"}};
        const Arguments bound(signature, args, kwargs);
        // Read from the inside out: the raw argument is meshed, a failure is raised, and only a
        // finished mesh is wrapped in a Python object.
        return wrap(meshed(mesh_of(bound[0])));
    });
}

PyMethodDef tessellate_def =
    function("tessellate", &tessellate_shape, "(shape)",
             "The triangle mesh of a `Face`, `Sheet` or `Solid` with the polylines of its edges, as a `Tessellation`.");

}  // namespace

template <>
ClassDef Binding<KeyedRange>::def() {
    // No constructor is given; the ranges Python sees are made by range_list. The texts here
    // describe what the getters above return, so the two need changing together.
    return {.qualified_name = "vorel.Range",
            .doc = "The run of a buffer one face or edge owns, named by the cell's key.",
            .properties = {property("key", &range_key, "The key of the face or edge that owns the run."),
                           property("start", &range_start, "The index of the run's first entry in its buffer."),
                           property("count", &range_count, "How many entries the run holds.")},
            .repr = &range_repr,
            .compare = &value_compare<KeyedRange>};
}

template <>
ClassDef Binding<Tessellation>::def() {
    return {.qualified_name = "vorel.Tessellation",
            .doc = "A shape's mesh in three.js layout, every range and point keyed by its cell.",
            .properties = {property("positions", &mesh_positions,
                                    "The vertex positions of the triangles, three floats per vertex."),
                           property("normals", &mesh_normals,
                                    "The unit normals at the positions, three floats per vertex."),
                           property("indices", &mesh_indices,
                                    "The triangles, three position indices each, counter-clockwise seen from outside."),
                           property("faces", &mesh_faces, "One `Range` of `indices` per face."),
                           property("edge_points", &mesh_edge_points,
                                    "The points of the edge polylines, three floats per point."),
                           property("edges", &mesh_edges, "One `Range` of `edge_points` per edge."),
                           property("vertex_points", &mesh_vertex_points,
                                    "The points of the vertices, three floats per point."),
                           property("vertices", &mesh_vertices, "One `Range` of `vertex_points` per vertex.")},
            .compare = &value_compare<Tessellation>};
}

namespace tessellation {

// The classes are added before the function whose results use them.
void register_members(PyObject* module) {
    add_class(module, type_object<KeyedRange>());
    add_class(module, type_object<Tessellation>());
    add_function(module, tessellate_def);
}

}  // namespace tessellation
}  // namespace vorel::python
