#include "builders/faces/open_imprints.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "model/views/cell_lookup.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::flat_imprint;
using geometry::Point2;

// The strip (0, 0) to (3, 1) on z = 0 with corners at x = 1 and x = 2 on
// both long sides, committed.
struct Strip {
    model::Model model;
    topology::FaceKey face;
};

Strip strip() {
    EditSession session;
    const auto face = fixtures::polygon_face(
        session, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}});
    session.commit_and_expect_cells({8, 8, 1, 1});
    return {std::move(session.model()), face};
}

TEST(SplitOpenImprints, CutsAlongEveryChordPassAfterPass) {
    struct Row {
        const char* name;
        std::vector<std::pair<Point2, Point2>> imprints;
        // Whether the ends carry their boundary vertices.
        bool with_vertices;
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"no imprints", {}, true, {8, 8, 1, 1}},
        {"one chord", {{{1, 0}, {1, 1}}}, true, {8, 9, 2, 1}},
        {"two chords, the second found in a part", {{{1, 0}, {1, 1}}, {{2, 1}, {2, 0}}}, true, {8, 10, 3, 1}},
        {"two chords matched by position", {{{1, 0}, {1, 1}}, {{2, 1}, {2, 0}}}, false, {8, 10, 3, 1}},
        {"a chord of two pieces through a junction", {{{0, 0}, {1.5, 0.5}}, {{1.5, 0.5}, {3, 1}}}, true, {9, 10, 2, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = strip();
        EditSession session(std::move(fixture.model));
        std::vector<FaceImprint> imprints;
        std::vector<ImprintEndVertices> ends;
        for (const auto& [a, b] : row.imprints) {
            imprints.push_back(flat_imprint(a, b));
            if (row.with_vertices) {
                ends.emplace_back(fixtures::corner_vertex_at(session.model(), fixture.face, a),
                                  fixtures::corner_vertex_at(session.model(), fixture.face, b));
            } else {
                ends.emplace_back();
            }
        }
        const std::vector<topology::FaceKey> faces = {fixture.face};
        const auto splits = split_open_imprints(session.edit(), faces, imprints, ends);
        ASSERT_TRUE(splits.has_value());
        std::size_t sections = 0;
        for (const auto& split : *splits) sections += split.sections.size();
        EXPECT_EQ(sections, imprints.size());
        session.commit_and_expect_cells(row.cells);
        EXPECT_EQ(session.model().faces().size(), row.cells[2]);
    }
}

TEST(SplitOpenImprints, ReportsAMissingFace) {
    auto fixture = strip();
    EditSession session(std::move(fixture.model));
    const topology::FaceKey dead{fixture.face.index + 4, 1};
    const std::vector<topology::FaceKey> faces = {fixture.face, dead};
    EXPECT_EQ(split_open_imprints(session.edit(), faces, {}, {}).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    EXPECT_EQ(boundary_corners(session.model(), dead).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    const auto corners = boundary_corners(session.model(), fixture.face);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ(corners->second.size(), 8u);
    EXPECT_EQ(boundary_orientation_sign(session.model(), fixture.face), 1.0);
    session.commit_and_expect_cells({8, 8, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::faces
