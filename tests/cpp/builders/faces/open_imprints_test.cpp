/*
 * Cuts faces along straight imprints and checks the pieces by counting cells, then checks two
 * queries on a face's boundary: its corners and the sign of its winding. Each case builds its face
 * in an edit session, calls the function under test on that session, and commits against expected
 * counts of vertices, edges, faces and volumes. The split cases start from a strip that was
 * already committed, so its model is moved into a second session and the face key made in the
 * first one is used there.
 */
#include "builders/faces/open_imprints.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/polygon_with_holes.h"
#include "geometry/dim3/frame.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/loop.h"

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
    // The corners at x = 1 and x = 2 lie on straight sides, yet each is a vertex of its own: three
    // edges on either long side plus the two short ones give the 8 edges. A chord between such
    // corners therefore needs no new vertex.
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
        // Expected counts from dimension 0 to 3. A chord between two corners adds one edge and one
        // face, so {8, 8, 1, 1} becomes {8, 9, 2, 1}. The chord through (1.5, 0.5) is made of two
        // edges and a new vertex but still parts the strip only once, hence {9, 10, 2, 1}.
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
        // The model is moved out of the fixture here, so from now on it is read through the
        // session; the fixture's face key remains valid for it.
        EditSession session(std::move(fixture.model));
        std::vector<FaceImprint> imprints;
        std::vector<ImprintEndVertices> ends;
        for (const auto& [a, b] : row.imprints) {
            imprints.push_back(flat_imprint(a, b));
            if (row.with_vertices) {
                ends.emplace_back(fixtures::corner_vertex_at(session.model(), fixture.face, a),
                                  fixtures::corner_vertex_at(session.model(), fixture.face, b));
            } else {
                // An empty entry keeps the ends parallel to the imprints, one for one, and leaves
                // the split to find the boundary vertices from the end positions.
                ends.emplace_back();
            }
        }
        // Only the original face is handed in. Once the chord at x = 1 has cut it, the chord at x
        // = 2 lies inside the part from x = 1 to 3, which the caller never named, so the split has
        // to look among its own results.
        const std::vector<topology::FaceKey> faces = {fixture.face};
        const auto splits = split_open_imprints(session.edit(), faces, imprints, ends);
        ASSERT_TRUE(splits.has_value());
        std::size_t sections = 0;
        for (const auto& split : *splits) sections += split.sections.size();
        // Sections count imprints, not cuts: the chord through the junction yields two sections
        // from a single division of the face.
        EXPECT_EQ(sections, imprints.size());
        session.commit_and_expect_cells(row.cells);
        // The commit counts cells of the map; this compares the stored face attributes with them,
        // so a new part without its own attribute would show.
        EXPECT_EQ(session.model().faces().size(), row.cells[2]);
    }
}

TEST(SplitOpenImprints, ReportsAMissingFace) {
    auto fixture = strip();
    EditSession session(std::move(fixture.model));
    // The model holds one face, so a key four slots further on names none.
    const topology::FaceKey dead{fixture.face.index + 4, 1};
    const std::vector<topology::FaceKey> faces = {fixture.face, dead};
    // The dead key comes second and there is nothing to cut, so the error shows that the whole
    // face list is checked even without imprints.
    EXPECT_EQ(split_open_imprints(session.edit(), faces, {}, {}).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    EXPECT_EQ(boundary_corners(session.model(), dead).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    const auto corners = boundary_corners(session.model(), fixture.face);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ(corners->second.size(), 8u);
    EXPECT_EQ(boundary_orientation_sign(session.model(), fixture.face), 1.0);
    // The counts are those of the untouched strip: the refused split changed nothing.
    session.commit_and_expect_cells({8, 8, 1, 1});
}

TEST(BoundaryOrientationSign, ReadsTheOuterBoundaryWhateverTheHoles) {
    // Plane faces in z = 0 whose outer polygon runs either way round, with
    // holes or without; a hole that lost a pcurve leaves the boundary's
    // area unknown, and the sign +1, however the outer polygon runs.
    using geometry::Point3;
    const std::vector<Point3> outer{{0, 0, 0}, {6, 0, 0}, {6, 3, 0}, {0, 3, 0}};
    const std::vector<Point3> clockwise{{0, 0, 0}, {0, 3, 0}, {6, 3, 0}, {6, 0, 0}};
    const std::vector<Point3> left{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    const std::vector<Point3> right{{4, 1, 0}, {5, 1, 0}, {5, 2, 0}, {4, 2, 0}};
    struct Row {
        const char* name;
        std::vector<Point3> outer;
        std::vector<std::vector<Point3>> holes;
        bool drop_hole_pcurve;
        double sign;
    };
    const Row rows[] = {
        {"counter-clockwise, no hole", outer, {}, false, 1.0},
        {"counter-clockwise, two holes", outer, {left, right}, false, 1.0},
        {"clockwise, no hole", clockwise, {}, false, -1.0},
        {"clockwise, two holes", clockwise, {left, right}, false, -1.0},
        {"clockwise, a hole without pcurve", clockwise, {left, right}, true, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto face = add_polygon_with_holes_edit(session.edit(), geometry::dim3::Frame::xyz(), row.outer,
                                                      row.holes);
        ASSERT_TRUE(face.has_value());
        // Each square hole adds 4 vertices and 4 edges, and one more edge that joins it to the
        // outer loop: 4 + 2 * 4 = 12 vertices, 12 + 2 = 14 edges, still one face.
        session.commit_and_expect_cells(row.holes.empty() ? std::array<std::size_t, 4>{4, 4, 1, 1}
                                                          : std::array<std::size_t, 4>{12, 14, 1, 1});
        const model::views::Face view(session.model(), *face, false);
        if (row.drop_hole_pcurve) {
            const auto loops = view.loops();
            ASSERT_EQ(loops.size(), 3u);
            const topology::Dart dart = loops.back().darts().front();
            auto& pcurves = session.model().edit_faces().get(*face)->pcurves;
            // The pcurve of an edge may be stored under any of these darts, so each entry is
            // erased; otherwise the view could still find the curve through a partner. The
            // assertion after the loop confirms that it no longer does.
            for (const topology::Dart held : {dart, session.model().topology().alpha(topology::Dim::Zero, dart),
                                              session.model().topology().alpha(topology::Dim::Two, dart)}) {
                pcurves.erase(held);
            }
            ASSERT_FALSE(view.pcurve(dart).has_value());
        }
        EXPECT_EQ(boundary_orientation_sign(session.model(), *face), row.sign);
        // The whole boundary, laid out with all its holes, agrees.
        const auto area = view.boundary_signed_area();
        EXPECT_EQ(area.has_value(), !row.drop_hole_pcurve);
        // An unknown area counts as +1, the same fallback the sign uses. A known one keeps the
        // sign of the outer polygon, since the holes cover only 2 of its 18 units.
        EXPECT_EQ(area && *area < 0.0 ? -1.0 : 1.0, row.sign);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
