/*
 * Builds the viewer's node tree from a tessellation and writes it as JSON. `tcv_shape` flattens
 * the mesh into number arrays, `leaf` joins that shape with the display options, and
 * `root_with_leaf` puts the leaf under a root that carries the bounding box. `write_tcv_json` then
 * walks the tree through `write_node`, where an optional field that is unset leaves no key. The
 * writer is driven in strict order: a key directly before its value, and an end for every begin.
 */
#include "tessellate/viewer/tcv_node.h"

#include <cmath>
#include <span>
#include <utility>

namespace vorel::tessellate::viewer {
namespace {

using support::JsonWriter;

void push_point(std::vector<double>& out, const geometry::Point3& p) {
    out.push_back(p.x);
    out.push_back(p.y);
    out.push_back(p.z);
}

// Moves a bound out to `x`; a NaN never counts, and a NaN bound (from the
// first point) gives way to the first real coordinate.
void widen(double& lo, double& hi, double x) {
    if (std::isnan(x)) return;
    // A comparison with a NaN is false, so `x < lo` alone would never replace a NaN bound; the
    // `isnan` test does.
    if (std::isnan(lo) || x < lo) lo = x;
    if (std::isnan(hi) || x > hi) hi = x;
}

void write_numbers(JsonWriter& writer, std::string_view key, std::span<const double> values) {
    writer.key(key);
    writer.begin_array();
    for (double value : values) writer.number(value);
    writer.end_array();
}

void write_integers(JsonWriter& writer, std::string_view key, std::span<const std::uint32_t> values) {
    writer.key(key);
    writer.begin_array();
    for (std::uint32_t value : values) writer.unsigned_integer(value);
    writer.end_array();
}

void write_shape(JsonWriter& writer, const TcvShape& shape) {
    writer.begin_object();
    write_numbers(writer, "vertices", shape.vertices);
    write_numbers(writer, "normals", shape.normals);
    write_integers(writer, "triangles", shape.triangles);
    write_numbers(writer, "edges", shape.edges);
    write_numbers(writer, "obj_vertices", shape.obj_vertices);
    write_integers(writer, "face_types", shape.face_types);
    write_integers(writer, "edge_types", shape.edge_types);
    write_integers(writer, "triangles_per_face", shape.triangles_per_face);
    write_integers(writer, "segments_per_edge", shape.segments_per_edge);
    writer.end_object();
}

void write_box(JsonWriter& writer, const TcvBox& box) {
    writer.begin_object();
    const std::pair<const char*, double> bounds[] = {{"xmin", box.xmin}, {"xmax", box.xmax}, {"ymin", box.ymin},
                                                     {"ymax", box.ymax}, {"zmin", box.zmin}, {"zmax", box.zmax}};
    for (const auto& [key, value] : bounds) {
        writer.key(key);
        writer.number(value);
    }
    writer.end_object();
}

void write_optional_string(JsonWriter& writer, std::string_view key, const std::optional<std::string>& value) {
    if (!value) return;
    writer.key(key);
    writer.string(*value);
}

void write_optional_number(JsonWriter& writer, std::string_view key, const std::optional<double>& value) {
    if (!value) return;
    writer.key(key);
    writer.number(*value);
}

// Calls itself for each entry of `parts`, so children are written whole inside their parent's
// object, ahead of the parent's remaining keys.
void write_node(JsonWriter& writer, const TcvNode& node) {
    writer.begin_object();
    writer.key("version");
    writer.unsigned_integer(node.version);
    writer.key("name");
    writer.string(node.name);
    writer.key("id");
    writer.string(node.id);
    if (node.parts) {
        writer.key("parts");
        writer.begin_array();
        for (const auto& part : *node.parts) write_node(writer, part);
        writer.end_array();
    }
    if (node.shape) {
        writer.key("shape");
        write_shape(writer, *node.shape);
    }
    if (node.loc) {
        // The value is an array of two arrays, the position first and the rotation second.
        writer.key("loc");
        writer.begin_array();
        writer.begin_array();
        for (double x : node.loc->position) writer.number(x);
        writer.end_array();
        writer.begin_array();
        for (double q : node.loc->rotation) writer.number(q);
        writer.end_array();
        writer.end_array();
    }
    if (node.bb) {
        writer.key("bb");
        write_box(writer, *node.bb);
    }
    write_optional_string(writer, "type", node.type);
    write_optional_string(writer, "subtype", node.subtype);
    write_optional_string(writer, "color", node.color);
    write_optional_number(writer, "alpha", node.alpha);
    if (node.renderback) {
        writer.key("renderback");
        writer.boolean(*node.renderback);
    }
    if (node.state) {
        writer.key("state");
        writer.begin_array();
        writer.unsigned_integer((*node.state)[0]);
        writer.unsigned_integer((*node.state)[1]);
        writer.end_array();
    }
    // Two nested optionals give three outcomes: outer unset writes no key, outer set with an empty
    // inner writes null, and both set writes the number.
    if (node.accuracy) {
        writer.key("accuracy");
        if (*node.accuracy) {
            writer.number(**node.accuracy);
        } else {
            writer.null();
        }
    }
    write_optional_number(writer, "normal_len", node.normal_len);
    write_optional_number(writer, "width", node.width);
    write_optional_number(writer, "size", node.size);
    writer.end_object();
}

}  // namespace

// Owns `mesh`, so the triangle indices are moved out while points and normals are copied into flat
// runs of three numbers. The per-edge and per-face arrays get one entry for each range, empty
// ranges included, which keeps them parallel to the ranges.
TcvShape tcv_shape(tessellate::Tessellation mesh) {
    TcvShape shape;
    shape.vertices.reserve(3 * mesh.positions.size());
    for (const auto& p : mesh.positions) push_point(shape.vertices, p);
    shape.normals.reserve(3 * mesh.normals.size());
    for (const auto& n : mesh.normals) {
        shape.normals.push_back(n.x);
        shape.normals.push_back(n.y);
        shape.normals.push_back(n.z);
    }
    shape.triangles = std::move(mesh.indices);
    for (const auto& range : mesh.edges) {
        // Ranges tile the point buffer, so each stays inside it.
        for (std::uint64_t i = 1; i < range.count; ++i) {
            push_point(shape.edges, mesh.edge_points[range.start + i - 1]);
            push_point(shape.edges, mesh.edge_points[range.start + i]);
        }
        shape.edge_types.push_back(0);
        // Without the zero test an empty range would give -1, which as 32 bits is 4294967295.
        shape.segments_per_edge.push_back(range.count == 0 ? 0 : static_cast<std::uint32_t>(range.count - 1));
    }
    shape.obj_vertices.reserve(3 * mesh.vertices.size());
    for (const auto& [key, point] : mesh.vertices) push_point(shape.obj_vertices, point);
    for (const auto& range : mesh.faces) {
        shape.face_types.push_back(0);
        // A face's `count` is in indices, three to a triangle: 12 indices are 4 triangles.
        shape.triangles_per_face.push_back(static_cast<std::uint32_t>(range.count / 3));
    }
    return shape;
}

TcvNode leaf(const TcvOptions& options, std::string type, std::optional<std::string> subtype, std::uint8_t state_first,
             std::uint8_t state_second, TcvShape shape) {
    TcvNode node;
    node.version = 3;
    node.name = options.name;
    node.id = "/" + options.name + "/" + options.name;
    node.shape = std::move(shape);
    // Compared before the next line moves `type` away, since a moved-from string has no dependable
    // value.
    const bool edges = type == "edges";
    node.type = std::move(type);
    node.subtype = std::move(subtype);
    node.color = options.color;
    node.alpha = options.alpha;
    node.renderback = false;
    node.state = std::array<std::uint8_t, 2>{state_first, state_second};
    // Sets the outer optional to hold an empty inner one, which is written as null; assigning
    // `std::nullopt` would drop the key instead.
    node.accuracy = std::optional<double>{};
    node.normal_len = 0.0;
    if (edges) node.width = 2.0;
    return node;
}

// The smallest box around the points of `vertices` and `obj_vertices`, or none when both are
// empty. The points (1, 5, 0) and (3, 2, 0) give x from 1 to 3, y from 2 to 5 and z from 0 to 0.
std::optional<TcvBox> shape_box(const TcvShape& shape) {
    std::optional<TcvBox> box;
    const auto take = [&](std::span<const double> flat) {
        // Adding 3 to `i` avoids `size() - 3`, which would wrap around for an empty span.
        for (std::size_t i = 0; i + 3 <= flat.size(); i += 3) {
            const double x = flat[i];
            const double y = flat[i + 1];
            const double z = flat[i + 2];
            if (!box) {
                box = TcvBox{x, x, y, y, z, z};
                continue;
            }
            widen(box->xmin, box->xmax, x);
            widen(box->ymin, box->ymax, y);
            widen(box->zmin, box->zmax, z);
        }
    };
    take(shape.vertices);
    take(shape.obj_vertices);
    return box;
}

TcvNode root_with_leaf(TcvNode leaf, std::string name) {
    TcvNode root;
    root.version = 3;
    // The id is built before `name` is moved into the root; the other order would read a
    // moved-from string.
    root.id = "/" + name;
    root.name = std::move(name);
    // Has to run before `leaf` is moved into `parts`. A leaf without a shape, or with a shape
    // without points, leaves `bb` unset.
    if (leaf.shape) root.bb = shape_box(*leaf.shape);
    root.parts = std::vector<TcvNode>{};
    root.parts->push_back(std::move(leaf));
    return root;
}

std::expected<std::string, support::JsonWriteError> write_tcv_json(const TcvNode& node) {
    // A NaN can get as far as the writer: a bound stays NaN when that coordinate is NaN in every
    // point. Hence the explicit choice for non-finite numbers.
    JsonWriter writer(JsonWriter::NonFinite::null);
    write_node(writer, node);
    // `finish` consumes the writer, so it comes last. `write_node` reports nothing itself; a
    // failure is seen only in this result.
    return std::move(writer).finish();
}

}  // namespace vorel::tessellate::viewer
