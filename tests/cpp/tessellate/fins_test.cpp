#include "tessellate/fins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "closed_mesh.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;

// A tetrahedron of corners 0-3 split into two faces of two triangles each,
// both wound outwards, and point 4 on the edge from 0 to 1.
const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}};
const std::vector<std::uint32_t> first_face{0, 2, 1, 0, 3, 2};
const std::vector<std::uint32_t> second_face{0, 1, 3, 1, 2, 3};

// The record of the two faces, each with its own copy of the points (as
// faces bring them) and the extra triangles given.
Tessellation record_of(const std::vector<std::uint32_t>& first_extra, const std::vector<std::uint32_t>& second_extra) {
    Tessellation record;
    const auto add = [&](std::uint32_t key, std::vector<std::uint32_t> indices,
                         const std::vector<std::uint32_t>& extra) {
        indices.insert(indices.end(), extra.begin(), extra.end());
        const auto base = static_cast<std::uint32_t>(record.positions.size());
        record.faces.push_back({topology::FaceKey{key, 1}, record.indices.size(), indices.size()});
        for (const Point3& p : points) {
            record.positions.push_back(p);
            record.normals.push_back({0, 0, 1});
        }
        for (std::uint32_t i : indices) record.indices.push_back(base + i);
    };
    add(1, first_face, first_extra);
    add(2, second_face, second_extra);
    return record;
}

TEST(Fins, TakesOutATriangleOfOneFaceLaidAgainstTheSameOfAnother) {
    Tessellation record = record_of({0, 1, 4}, {1, 0, 4});
    ASSERT_FALSE(fixtures::open_edges(fixtures::shared_mesh(record)).empty());
    EXPECT_EQ(drop_fins(record), 2u);
    EXPECT_TRUE(fixtures::open_edges(fixtures::shared_mesh(record)).empty());
    const Tessellation bare = record_of({}, {});
    EXPECT_EQ(record.faces, bare.faces);
    EXPECT_EQ(record.indices, bare.indices);
    EXPECT_EQ(record.positions, bare.positions);
}

TEST(Fins, LeavesTrianglesThatAreNoFin) {
    struct Row {
        std::string name;
        std::vector<std::uint32_t> first_extra;
        std::vector<std::uint32_t> second_extra;
    };
    const std::vector<Row> rows{
        {"the same winding on both faces", {0, 1, 4}, {0, 1, 4}},
        {"both windings on one face", {0, 1, 4, 1, 0, 4}, {}},
        {"different corners", {0, 1, 4}, {1, 0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = record_of(row.first_extra, row.second_extra);
        const Tessellation before = record;
        EXPECT_EQ(drop_fins(record), 0u);
        EXPECT_EQ(record, before);
    }
}

// Two faces that both hold the chord from a = (0, 0, 0) to b = (1, 0, 0)
// inside, as two faces do across the narrow gap between two loops of a
// section: the first flat in z = 0 with corners c1 = (0.5, 1, 0) and
// d1 = (0.5, -1, 0) beside it, the second a roof over it up to z = 1.
// Points of one face's copy and the other's with the same bits are one.
const std::vector<Point3> chord_points{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 1, 1}, {0.5, -1, 1}};
constexpr std::uint32_t a = 0, b = 1, c1 = 2, d1 = 3, c2 = 4, d2 = 5;

Tessellation chord_record(const std::vector<Point3>& points, const std::vector<std::uint32_t>& first,
                          const std::vector<std::uint32_t>& second) {
    Tessellation record;
    std::uint32_t key = 1;
    for (const auto* indices : {&first, &second}) {
        const auto base = static_cast<std::uint32_t>(record.positions.size());
        record.faces.push_back({topology::FaceKey{key++, 1}, record.indices.size(), indices->size()});
        for (const Point3& p : points) {
            record.positions.push_back(p);
            record.normals.push_back({0, 0, 1});
        }
        for (std::uint32_t i : *indices) record.indices.push_back(base + i);
    }
    return record;
}

// How many triangle sides of the record run between the points p and q
// (by bits), either way.
std::size_t uses_of(const Tessellation& record, const Point3& p, const Point3& q) {
    std::size_t uses = 0;
    for (std::size_t t = 0; t + 2 < record.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const Point3& x = record.positions[record.indices[t + k]];
            const Point3& y = record.positions[record.indices[t + (k + 1) % 3]];
            if ((x == p && y == q) || (x == q && y == p)) ++uses;
        }
    }
    return uses;
}

// The area of a face's triangles, each taken along the normal `up`.
double area_along(const Tessellation& record, std::size_t face, const geometry::Vector3& up) {
    double area = 0.0;
    const auto& range = record.faces[face];
    for (std::uint64_t t = range.start; t + 2 < range.start + range.count; t += 3) {
        const Point3& p = record.positions[record.indices[t]];
        const Point3& q = record.positions[record.indices[t + 1]];
        const Point3& r = record.positions[record.indices[t + 2]];
        area += 0.5 * geometry::dot(geometry::cross(q - p, r - p), up);
    }
    return area;
}

TEST(SharedChords, TurnsAChordThatTwoFacesHoldInside) {
    Tessellation record = chord_record(chord_points, {a, b, c1, b, a, d1}, {b, a, c2, a, b, d2});
    ASSERT_EQ(uses_of(record, chord_points[a], chord_points[b]), 4u);
    const Tessellation before = record;
    EXPECT_EQ(flip_shared_chords(record), 1u);
    EXPECT_EQ(uses_of(record, chord_points[a], chord_points[b]), 2u);
    EXPECT_EQ(uses_of(record, chord_points[c1], chord_points[d1]), 2u);
    // The flat face turned: the same rhombus, counter-clockwise about z;
    // the roof kept its triangles.
    EXPECT_DOUBLE_EQ(area_along(record, 0, {0, 0, 1}), 1.0);
    EXPECT_EQ(std::vector(record.indices.begin() + 6, record.indices.end()),
              std::vector(before.indices.begin() + 6, before.indices.end()));
    EXPECT_EQ(record.faces, before.faces);
    EXPECT_EQ(record.positions, before.positions);
    EXPECT_EQ(flip_shared_chords(record), 0u);
}

TEST(SharedChords, LeavesAChordThatDoesNotTurn) {
    struct Row {
        std::string name;
        std::vector<Point3> points;
        std::vector<std::uint32_t> first;
        std::vector<std::uint32_t> second;
    };
    const std::vector<Row> rows{
        {"one face holds it inside", chord_points, {a, b, c1, b, a, d1}, {b, a, c2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = chord_record(row.points, row.first, row.second);
        const Tessellation before = record;
        EXPECT_EQ(flip_shared_chords(record), 0u);
        EXPECT_EQ(record, before);
    }
}

// Where neither face can turn the chord, because the quads over it are not
// convex (c beyond b, as at the tips of two curves that pass each other in
// hairpin turns) or because the other diagonals are sides already, one of
// them splits it at its middle into four triangles that tile its two, so
// that each face's sides pair up again and the surface stays.
TEST(SharedChords, SplitsAChordThatNoFaceCanTurn) {
    struct Row {
        std::string name;
        std::vector<Point3> points;
        std::vector<std::uint32_t> first;
        std::vector<std::uint32_t> second;
    };
    std::vector<Point3> bent = chord_points;
    bent[c1] = {2.0, 0.1, 0.0};
    bent[c2] = {2.0, 0.1, 1.0};
    const std::vector<Row> rows{
        {"the quads are not convex", bent, {a, b, c1, b, a, d1}, {b, a, c2, a, b, d2}},
        {"the other diagonals are sides",
         chord_points,
         {a, b, c1, b, a, d1, c1, d1, c2},
         {b, a, c2, a, b, d2, d2, c2, d1}},
    };
    const Point3 middle{0.5, 0.0, 0.0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = chord_record(row.points, row.first, row.second);
        const Tessellation before = record;
        EXPECT_EQ(flip_shared_chords(record), 1u);
        EXPECT_EQ(uses_of(record, row.points[a], row.points[b]), 2u);
        ASSERT_EQ(record.positions.size(), before.positions.size() + 1);
        EXPECT_EQ(record.positions.back(), middle);
        EXPECT_EQ(record.normals.size(), record.positions.size());
        EXPECT_EQ(uses_of(record, row.points[a], middle), 2u);
        EXPECT_EQ(uses_of(record, middle, row.points[b]), 2u);
        EXPECT_EQ(record.indices.size(), before.indices.size() + 6);
        for (std::size_t face = 0; face < 2; ++face) {
            for (const geometry::Vector3& up : {geometry::Vector3{0, 0, 1}, geometry::Vector3{0, 1, 0}}) {
                EXPECT_NEAR(area_along(record, face, up), area_along(before, face, up), 1e-15);
            }
        }
        EXPECT_EQ(record.faces[0].start, 0u);
        EXPECT_EQ(record.faces[1].start, record.faces[0].count);
        EXPECT_EQ(record.faces[0].count + record.faces[1].count, record.indices.size());
        EXPECT_EQ(flip_shared_chords(record), 0u);
    }
}

}  // namespace
}  // namespace vorel::tessellate
