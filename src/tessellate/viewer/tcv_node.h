#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "support/json/json_writer.h"
#include "tessellate/face.h"
#include "tessellate/keyed.h"

// The JSON tree that the web viewer loads: a root group with one leaf
// carrying a keyed mesh flattened into number lists, with display settings.
namespace vorel::tessellate::viewer {

// What the caller chose for one exported object.
struct TcvOptions {
    std::string name;
    // Passed through unchanged ("#e8b024").
    std::string color;
    double alpha = 1.0;
    tessellate::TessellationSettings settings;
};

// A keyed mesh as the viewer's flat lists (coordinates in mm).
struct TcvShape {
    // Triangle corners and their normals, x, y, z per point.
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<std::uint32_t> triangles;
    // Every edge polyline segment as its two end points, six numbers each.
    std::vector<double> edges;
    // The vertex points, x, y, z each.
    std::vector<double> obj_vertices;
    // A 0 per face range and per edge range.
    std::vector<std::uint32_t> face_types;
    std::vector<std::uint32_t> edge_types;
    std::vector<std::uint32_t> triangles_per_face;
    std::vector<std::uint32_t> segments_per_edge;

    friend bool operator==(const TcvShape&, const TcvShape&) = default;
};

// A placement: a position and a rotation quaternion, in stored order.
struct TcvLocation {
    std::array<double, 3> position{};
    std::array<double, 4> rotation{};

    friend bool operator==(const TcvLocation&, const TcvLocation&) = default;
};

struct TcvBox {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    double zmin = 0.0;
    double zmax = 0.0;

    friend bool operator==(const TcvBox&, const TcvBox&) = default;
};

// A node of the tree; the fields come in the order of the JSON keys, and an
// absent optional field is left out of the text. `accuracy` has three
// states: absent, empty (written null) or a number.
struct TcvNode {
    std::uint8_t version = 3;
    std::string name;
    std::string id;
    std::optional<std::vector<TcvNode>> parts;
    std::optional<TcvShape> shape;
    std::optional<TcvLocation> loc;
    std::optional<TcvBox> bb;
    std::optional<std::string> type;
    std::optional<std::string> subtype;
    std::optional<std::string> color;
    std::optional<double> alpha;
    std::optional<bool> renderback;
    std::optional<std::array<std::uint8_t, 2>> state;
    std::optional<std::optional<double>> accuracy;
    std::optional<double> normal_len;
    std::optional<double> width;
    std::optional<double> size;
};

// The flat lists of `mesh`.
[[nodiscard]] TcvShape tcv_shape(tessellate::Tessellation mesh);

// The leaf of one object: id "/name/name", the options' colour and alpha,
// not rendered from the back, accuracy empty, normal length 0 and, for the
// type "edges" only, a line width of 2.
[[nodiscard]] TcvNode leaf(const TcvOptions& options, std::string type, std::optional<std::string> subtype,
                           std::uint8_t state_first, std::uint8_t state_second, TcvShape shape);

// The root group "/name" holding `leaf`, boxed around the leaf's triangle
// corners and vertex points (NaN coordinates left out); no box when there
// are none.
[[nodiscard]] TcvNode root_with_leaf(TcvNode leaf, std::string name);

// The box of the points of `shape` (triangle corners, then vertex points),
// or none without a whole point.
[[nodiscard]] std::optional<TcvBox> shape_box(const TcvShape& shape);

// `node` as compact JSON text: shortest round-trip numbers, NaN and
// infinities as null. Fails only for a string that is not UTF-8.
[[nodiscard]] std::expected<std::string, support::JsonWriteError> write_tcv_json(const TcvNode& node);

}  // namespace vorel::tessellate::viewer
