/*
 * Checks the steps between a finished mesh and the JSON text, using meshes and nodes written by
 * hand so that each expected number can be worked out. A mesh is flattened into plain number
 * arrays, wrapped in a leaf with its display settings, placed under a root that carries the
 * bounding box, and written as text. Some tests follow that whole path, others enter halfway to
 * reach inputs such as NaN or an incomplete triple.
 */
#include "tessellate/viewer/tcv_node.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vorel::tessellate::viewer {
namespace {

using geometry::Point3;
using tessellate::Tessellation;

// NaN compares unequal even to itself, so it appears here only as input and not in an expected
// box.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TcvOptions options(std::string name, std::string color = "#e8b024", double alpha = 1.0) {
    return {std::move(name), std::move(color), alpha, {}};
}

// One straight edge from `a` to `b` with a vertex at each end.
Tessellation straight_edge(const Point3& a, const Point3& b) {
    Tessellation mesh;
    mesh.edge_points = {a, b};
    // The range is a first point and a number of points: two points from index 0, which makes one
    // segment.
    mesh.edges = {{topology::EdgeKey{0, 1}, 0, 2}};
    mesh.vertices = {{topology::VertexKey{0, 1}, a}, {topology::VertexKey{1, 1}, b}};
    return mesh;
}

// The unit square at height z as one face of two triangles.
Tessellation square_face(double z) {
    Tessellation mesh;
    mesh.positions = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Both triangles run counterclockwise seen from above, in agreement with the +z normals.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    // Faces count indices, not triangles: six indices from 0 are two triangles.
    mesh.faces = {{topology::FaceKey{0, 1}, 0, 6}};
    return mesh;
}

// Takes a mesh along the full path to text. The chosen name serves both root and leaf, which gives
// ids like /lid and /lid/lid, and the two last numbers become the state pair. A failed write is
// recorded and yields an empty string, so the caller can go on comparing.
std::string document(Tessellation mesh, const TcvOptions& chosen, std::string type, std::optional<std::string> subtype,
                     std::uint8_t first, std::uint8_t second) {
    auto node = leaf(chosen, std::move(type), std::move(subtype), first, second, tcv_shape(std::move(mesh)));
    const auto text = write_tcv_json(root_with_leaf(std::move(node), chosen.name));
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

TEST(TcvDocument, WritesTheExactTextOfAnEdgeAndAFace) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Reals keep a decimal point even when whole, while indices and counts are written as
    // integers. The edge leaf has a width and no subtype, the face leaf the reverse.
    const std::vector<Row> rows{
        {"a straight edge with the defaults",
         document(straight_edge({0, 0, 0}, {1, 0, 0}), options("shape"), "edges", std::nullopt, 3, 1),
         R"({"version":3,"name":"shape","id":"/shape","parts":[{"version":3,"name":"shape","id":"/shape/shape",)"
         R"("shape":{"vertices":[],"normals":[],"triangles":[],"edges":[0.0,0.0,0.0,1.0,0.0,0.0],)"
         R"("obj_vertices":[0.0,0.0,0.0,1.0,0.0,0.0],"face_types":[],"edge_types":[0],"triangles_per_face":[],)"
         R"("segments_per_edge":[1]},"type":"edges","color":"#e8b024","alpha":1.0,"renderback":false,)"
         R"("state":[3,1],"accuracy":null,"normal_len":0.0,"width":2.0}],)"
         R"("bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":0.0,"zmin":0.0,"zmax":0.0}})"},
        {"a face of two triangles named lid",
         document(square_face(-0.5), options("lid", "#ff0000", 0.5), "shapes", "face", 1, 1),
         R"({"version":3,"name":"lid","id":"/lid","parts":[{"version":3,"name":"lid","id":"/lid/lid",)"
         R"("shape":{"vertices":[0.0,0.0,-0.5,1.0,0.0,-0.5,1.0,1.0,-0.5,0.0,1.0,-0.5],)"
         R"("normals":[0.0,0.0,1.0,0.0,0.0,1.0,0.0,0.0,1.0,0.0,0.0,1.0],"triangles":[0,1,2,0,2,3],"edges":[],)"
         R"("obj_vertices":[],"face_types":[0],"edge_types":[],"triangles_per_face":[2],"segments_per_edge":[]},)"
         R"("type":"shapes","subtype":"face","color":"#ff0000","alpha":0.5,"renderback":false,"state":[1,1],)"
         R"("accuracy":null,"normal_len":0.0}],)"
         R"("bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":1.0,"zmin":-0.5,"zmax":-0.5}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
}

TEST(TcvShape, FlattensRangesIntoSegmentsAndCounts) {
    Tessellation mesh = square_face(0.0);
    // A second face after the first, its indices already offset.
    mesh.positions.insert(mesh.positions.end(), {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    mesh.normals.insert(mesh.normals.end(), 3, {0, 0, 1});
    // The square uses positions 0 to 3, so the new corners start at 4.
    mesh.indices.insert(mesh.indices.end(), {4, 5, 6});
    mesh.faces.push_back({topology::FaceKey{1, 1}, 6, 3});
    // A polyline of three points, then an empty range.
    mesh.edge_points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // Three points make two segments. The empty range must give 0, where subtracting one from an
    // unsigned zero would wrap around to a huge count.
    mesh.edges = {{topology::EdgeKey{0, 1}, 0, 3}, {topology::EdgeKey{1, 1}, 3, 0}};
    // The mesh is copied or read here, not moved, because the checks below still compare against
    // it.
    const auto shape = tcv_shape(mesh);
    EXPECT_EQ(shape.triangles_per_face, (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(shape.face_types, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(shape.segments_per_edge, (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(shape.edge_types, (std::vector<std::uint32_t>{0, 0}));
    // The middle point (1, 0, 0) appears twice, as the end of one segment and the start of the
    // next: two segments of six numbers.
    EXPECT_EQ(shape.edges, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(shape.triangles, mesh.indices);
    EXPECT_EQ(shape.vertices.size(), 3 * mesh.positions.size());
    // The last corner added, which shows that the second face follows the first.
    EXPECT_EQ(std::vector<double>(shape.vertices.end() - 3, shape.vertices.end()), (std::vector<double>{0, 1, 1}));
}

TEST(TcvDocument, BoxesOnlyWholeRealPoints) {
    struct Row {
        const char* name;
        std::vector<double> vertices;
        std::vector<double> edges;
        std::vector<double> obj_vertices;
        // In the order xmin, xmax, ymin, ymax, zmin, zmax; empty when no point counts towards the
        // box.
        std::optional<TcvBox> box;
    };
    // Edge points do not count, so the first row has no box. A NaN drops only its own coordinate:
    // (1, 1, 1), (nan, 4, 0) and (3, nan, 2) give x 1 to 3, y 1 to 4 and z 0 to 2. A NaN at the
    // very start must not stick as the minimum or maximum.
    const std::vector<Row> rows{
        {"a closed edge without vertices", {}, {1, 0, 0, 0, 1, 0}, {}, std::nullopt},
        {"triangle corners, then vertex points", {0, 0, 0, 2, 1, 0}, {}, {-1, 5, 3}, TcvBox{-1, 2, 0, 5, 0, 3}},
        {"a NaN coordinate left out", {}, {}, {1, 1, 1, nan, 4, 0, 3, nan, 2}, TcvBox{1, 3, 1, 4, 0, 2}},
        {"a NaN in the first point gives way", {}, {}, {nan, 1, 1, 3, 2, 1}, TcvBox{3, 3, 1, 2, 1, 1}},
        {"an incomplete last triple ignored", {}, {}, {1, 1, 1, 9, 9}, TcvBox{1, 1, 1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled directly, since a mesh stores whole points and could not express the incomplete
        // triple.
        TcvShape shape;
        shape.vertices = row.vertices;
        shape.edges = row.edges;
        shape.obj_vertices = row.obj_vertices;
        EXPECT_EQ(shape_box(shape), row.box);
        auto root = root_with_leaf(leaf(options("part"), "edges", std::nullopt, 3, 1, shape), "part");
        EXPECT_EQ(root.bb, row.box);
        EXPECT_EQ(root.id, "/part");
        EXPECT_EQ((*root.parts)[0].id, "/part/part");
    }
}

TEST(TcvDocument, RootCarriesNoDisplaySettings) {
    const auto text = document(square_face(0.0), options("shape"), "shapes", "solid", 1, 1);
    // The last "}]," closes the leaf and the parts list, so what follows belongs to the root
    // alone. Only the box may stand there, with no color, alpha or state.
    const auto root_tail = text.substr(text.rfind("}],"));
    EXPECT_EQ(root_tail, R"(}],"bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":1.0,"zmin":0.0,"zmax":0.0}})");
    for (const char* key : {"\"loc\"", "\"size\"", "\"width\""}) EXPECT_EQ(text.find(key), std::string::npos) << key;
    EXPECT_NE(text.find(R"("subtype":"solid")"), std::string::npos);
}

TEST(TcvDocument, WritesNumbersStringsAndOptionalKeys) {
    TcvNode node;
    // The quote, backslash and control character need escaping, the slash does not. The slash also
    // ends the hex escape; a hex digit directly after \x01 would be read as part of it.
    node.name = "a\"b\\c\x01/d";
    node.id = "/x";
    // Covers the sign of negative zero and the switch of notation: 0.00001 stays decimal, 1e-6
    // takes an exponent.
    node.loc = TcvLocation{{1e20, -0.0, 0.00001}, {1e-6, 0, 0, 1}};
    node.alpha = 1.0;
    // This key has three forms: absent on a root, null on a leaf, and a number as here.
    node.accuracy = std::optional<double>{0.1};
    // JSON has no literal for NaN, so null is expected.
    node.size = nan;
    node.state = std::array<std::uint8_t, 2>{0, 255};
    const auto text = write_tcv_json(node);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, R"({"version":3,"name":"a\"b\\c\u0001/d","id":"/x","loc":[[1e+20,-0.0,0.00001],)"
                     R"([1e-6,0.0,0.0,1.0]],"alpha":1.0,"state":[0,255],"accuracy":0.1,"size":null})");
    // The byte 0xff cannot occur in UTF-8. The same node was written successfully just above, so
    // the name alone causes the error.
    node.name = "\xff";
    EXPECT_EQ(write_tcv_json(node).error().kind, support::JsonWriteError::Kind::invalid_utf8);
}

}  // namespace
}  // namespace vorel::tessellate::viewer
