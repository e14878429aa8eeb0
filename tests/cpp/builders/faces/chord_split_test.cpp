/*
 * Checks how a face is divided in two along a chord of imprint pieces, on flat polygons and on a
 * cylinder wall, and how its holes and cuts are shared out between the parts. Helpers commit a
 * starting model, find chord ends as corner indices of the outer loop and assemble the cut, which
 * a test then applies inside a fresh edit session. The returned keys and sections are examined
 * before the commit, and cell counts, edge owners and areas after it. Tests that provoke a failure
 * roll the session back and expect the starting counts again. Keys and darts read from a fixture
 * stay in use after its model is moved into a session.
 */
#include "builders/faces/chord_split.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/polygon.h"
#include "builders/faces/ring_fixtures.h"
#include "builders/profiles/planar_pcurves.h"
#include "builders/scaffold.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::flat_imprint;
using geometry::Point2;
using geometry::Point3;
using topology::Dart;

// The tests move the model out into a new session and go on using the face key, which names the
// same face there.
struct Committed {
    model::Model model;
    topology::FaceKey face;
};

std::vector<Point3> flat(const std::vector<Point2>& points) {
    std::vector<Point3> corners;
    for (const auto& p : points) corners.push_back({p.x, p.y, 0.0});
    return corners;
}

// The edge use of the loop at `seed` that ends at `point`.
Dart use_ending_at(const model::Model& model, Dart seed, Point2 point) {
    for (const Dart use : walked_loop(model, seed)) {
        // The zero involution leads to the dart at the other end of the edge, so this is the point
        // where the use ends, not where it starts.
        const auto end = model.point_at_dart(model.topology().alpha(topology::Dim::Zero, use));
        if (end && distance(*end, Point3{point.x, point.y, 0}) < 1e-12) return use;
    }
    // The failure is recorded without leaving the function, and the seed is returned so that the
    // caller still has a dart of this loop to go on with.
    ADD_FAILURE() << "no use ends at (" << point.x << ", " << point.y << ")";
    return seed;
}

// A hole of a planar face, joined by a cut from the outer loop's corner
// `joined_at` to its first corner; `registered` false leaves it out of the
// face's loops.
struct Hole {
    // The tests list these counter-clockwise; planar_face turns the walk round, so the hole itself
    // runs clockwise.
    std::vector<Point2> corners;
    // Must match a corner of the outer loop to within 1e-12, or the search for the use ending
    // there records a test failure.
    Point2 joined_at;
    // When false, the loop and its pcurves stay out of the face record but the cut is still made,
    // which leaves the face with a cut leading to a loop it does not list.
    bool registered = true;
};

// A polygon face on z = 0 (u = x, v = y) with its holes, committed; `cells`
// are the expected numbers of 0- to 3-cells.
Committed planar_face(const std::vector<Point2>& outer, const std::vector<Hole>& holes,
                      std::array<std::size_t, 4> cells) {
    EditSession session;
    const auto face = fixtures::polygon_face(session, flat(outer));
    // A four-cornered hole adds four vertices, four sides and one cut edge but no face. With six
    // outer corners and two such holes the commit below expects 6 + 8 = 14 vertices and 6 + 10 =
    // 16 edges.
    for (const auto& hole : holes) {
        const auto profile = add_polygon_edit(session.edit(), flat(hole.corners));
        EXPECT_TRUE(profile.has_value());
        // Run the hole clockwise, as a hole of a counter-clockwise face.
        const Dart dart = session.map().alpha(topology::Dim::Zero, session.model().profiles().get(*profile)->dart);
        const auto pcurves = profiles::profile_pcurves(model::views::Profile(session.model(), dart),
                                                       geometry::dim3::Frame::xyz());
        EXPECT_TRUE(pcurves.has_value());
        // Loop and pcurves go in together, because a listed loop needs a pcurve on its uses before
        // it can be sampled in (u, v).
        if (hole.registered) {
            auto* record = session.model().edit_faces().get(face);
            record->extend_inner({dart});
            record->pcurves.insert(pcurves->begin(), pcurves->end());
        }
        // The cut is placed by the uses that end at its two corners: one on the outer loop, one on
        // the hole at its first listed corner.
        const Dart from = use_ending_at(session.model(), session.model().faces().get(face)->seed(), hole.joined_at);
        const Dart to = use_ending_at(session.model(), dart, hole.corners.front());
        EXPECT_TRUE(scaffold::cut_between_loops(session.edit(), face, from, to).has_value());
    }
    // Committing here makes this the state that a later rollback returns to, which the failure
    // tests depend on.
    session.commit_and_expect_cells(cells);
    return {std::move(session.model()), face};
}

// The corner of the face's outer loop at `uv`.
std::size_t corner_at(const model::Model& model, topology::FaceKey face, Point2 uv) {
    const auto* attr = model.faces().get(face);
    const auto corners = loop_boundary_edges(model, face, attr->outer_unchecked());
    EXPECT_TRUE(corners.has_value());
    for (std::size_t k = 0; k < corners->size(); ++k) {
        // The index k found here is what the cut stores as its start or end, so it holds for this
        // loop as it stands and must be taken before the loop is split.
        if (geometry::distance((*corners)[k].uv, uv) < 1e-12) return k;
    }
    ADD_FAILURE() << "no corner at (" << uv.x << ", " << uv.y << ")";
    return 0;
}

// The chord through `points`, one piece per pair, piece k being imprint k;
// `reversed` stores the first piece the other way round.
FaceImprintCut chord_through(const model::Model& model, topology::FaceKey face, const std::vector<Point2>& points,
                             bool reversed = false) {
    FaceImprintCut cut;
    // Four points give three pieces: (2,0), (1.5,0.5), (0.5,0.5), (0,1) yields pieces 0 to 2, with
    // the start corner at (2,0) and the end corner at (0,1).
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const bool flip = reversed && k == 0;
        // A flipped imprint is built from the second point to the first and then reversed again
        // for the piece. The piece therefore runs in chord order either way, and the flag alone
        // tells that its imprint runs against it.
        const auto stored = flip ? flat_imprint(points[k + 1], points[k]) : flat_imprint(points[k], points[k + 1]);
        cut.pieces.push_back({k, flip, flip ? stored.reversed() : stored});
    }
    // A chord whose first and last points coincide gets the same index twice, which is how a chord
    // back to its own corner is expressed.
    cut.start = corner_at(model, face, points.front());
    cut.end = corner_at(model, face, points.back());
    return cut;
}

std::expected<FaceImprintSplit, FaceImprintSplitError> split_outer(EditSession& session, topology::FaceKey face,
                                                                   const FaceImprintCut& cut) {
    // The record is copied because the split rewrites the face it came from while this copy serves
    // as its description of the face before the split.
    const auto attr = *session.model().faces().get(face);
    return apply_face_chord_split(session.edit(), face, attr, topology::LoopDefinition::outer(attr.outer_unchecked()),
                                  cut);
}

// Every loop of the face walks, lies in one chart, and carries a pcurve on
// every edge use.
void expect_sound_face(const model::Model& model, topology::FaceKey face) {
    SCOPED_TRACE(::testing::Message() << "face " << face.index);
    const auto view = model.face_unchecked(face);
    const auto domain = model::views::UnwrappedFaceDomain::of_face(view);
    EXPECT_TRUE(domain.has_value());
    const auto* attr = model.faces().get(face);
    for (const auto& definition : *attr->boundary.loop_list()) {
        EXPECT_TRUE(sampled_loop_uvs(model, face, definition.seed(), attr->pcurves).has_value());
    }
}

// The polygon of the face's first loop.
std::vector<Point2> first_loop_polygon(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    return *sampled_loop_uvs(model, face, attr->seed(), attr->pcurves);
}

// A chord of n pieces between existing corners adds n edges, n - 1 vertices and one face. Three
// pieces turn 4 vertices, 4 edges and 1 face into 6, 7 and 2; a single piece adds no vertex.
TEST(ApplyFaceChordSplit, DividesARectangleAlongChordsBetweenTwoCorners) {
    struct Row {
        const char* name;
        std::vector<Point2> chord;
        bool reversed;
        // New vertices at the starts of pieces 1, 2, ...
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"one piece", {{0, 0}, {2, 1}}, false, {4, 5, 2, 1}},
        {"one reversed piece", {{0, 0}, {2, 1}}, true, {4, 5, 2, 1}},
        {"three pieces", {{2, 0}, {1.5, 0.5}, {0.5, 0.5}, {0, 1}}, false, {6, 7, 2, 1}},
        {"between neighbouring corners", {{0, 0}, {1, 0.5}, {2, 0}}, false, {5, 6, 2, 1}},
    };
    const std::vector<Point2> rectangle = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row commits its split, so the rectangle is built anew for the next one.
        auto fixture = planar_face(rectangle, {}, {4, 4, 1, 1});
        EditSession session(std::move(fixture.model));
        const auto cut = chord_through(session.model(), fixture.face, row.chord, row.reversed);
        const auto split = split_outer(session, fixture.face, cut);
        ASSERT_TRUE(split.has_value());
        // One part keeps the key of the face that was split and the other gets a fresh key, whose
        // recorded origin must lead back to the first.
        EXPECT_EQ(split->face, fixture.face);
        EXPECT_NE(split->new_face, fixture.face);
        const auto origin = session.origin_of(split->new_face);
        ASSERT_TRUE(origin.has_value());
        EXPECT_EQ(*origin, topology::edit::EditOrigin::from(topology::edit::EditKey(fixture.face)));
        // Sections come one per piece and in chord order, which lets the loop below pair them by
        // index; the size is asserted first so that the indexing stays in range.
        ASSERT_EQ(split->sections.size(), cut.pieces.size());
        const auto& model = session.model();
        for (std::size_t k = 0; k < cut.pieces.size(); ++k) {
            const auto& section = split->sections[k];
            EXPECT_EQ(section.imprint, k);
            // A section's range is given in the imprint's own parameter, read in chord order. The
            // reversed imprint is stored from (2,1) to (0,0), so the chord enters it at 1 and
            // leaves at 0.
            EXPECT_EQ(section.range, (row.reversed && k == 0 ? std::pair{1.0, 0.0} : std::pair{0.0, 1.0}));
            const auto* edge = model.edges().get(section.edge);
            ASSERT_NE(edge, nullptr);
            // The edge runs from the piece's start to its end.
            const auto from = model.point_at_dart(edge->dart);
            ASSERT_TRUE(from.has_value());
            EXPECT_LE(distance(*from, Point3{row.chord[k].x, row.chord[k].y, 0}), 1e-12);
            // Piece 0 starts at a corner the rectangle already had. Later pieces start at vertices
            // made by the split, and their points must equal the given ones exactly, not just
            // within a tolerance.
            if (k > 0) {
                const auto vertex = model::views::vertex_at(model, edge->dart);
                ASSERT_TRUE(vertex.has_value());
                EXPECT_EQ(model.vertices().get(*vertex)->point, (Point3{row.chord[k].x, row.chord[k].y, 0}));
            }
        }
        session.commit_and_expect_cells(row.cells);
        // The two faces share the rectangle: their areas add up to 2.
        double total = 0.0;
        for (const auto face : {split->face, split->new_face}) {
            expect_sound_face(session.model(), face);
            // A positive area on both sides shows that neither part came out running clockwise.
            // For the chord between neighbouring corners the triangle has 0.5 * 2 * 0.5 = 0.5 and
            // the rest 1.5, which again makes 2.
            const auto area = session.model().face_unchecked(face).boundary_signed_area();
            ASSERT_TRUE(area.has_value());
            EXPECT_GT(*area, 0.0);
            total += *area;
        }
        EXPECT_NEAR(total, 2.0, 1e-6);
    }
}

// The closed chord has three pieces and two interior points, so the counts go from 4, 4 and 1 to 6
// vertices, 7 edges and 2 faces. The enclosed triangle touches the rectangle at the corner (0,0)
// and nowhere else.
TEST(ApplyFaceChordSplit, ChordBackToItsCornerBoundsTheNewFaceAlone) {
    auto fixture = planar_face({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {}, {4, 4, 1, 1});
    EditSession session(std::move(fixture.model));
    // Clockwise, as a hole of the counter-clockwise rectangle runs.
    const auto cut = chord_through(session.model(), fixture.face, {{0, 0}, {0.2, 0.5}, {0.5, 0.2}, {0, 0}});
    // Equal indices are what make this the closed case; with different ones the checks below would
    // be testing an ordinary chord.
    ASSERT_EQ(cut.start, cut.end);
    const auto split = split_outer(session, fixture.face, cut);
    ASSERT_TRUE(split.has_value());
    const auto& model = session.model();
    const auto* fresh = model.faces().get(split->new_face);
    // A single loop means the triangle got no inner loop, and in particular not the rest of the
    // rectangle as a hole.
    ASSERT_EQ(fresh->boundary.loop_list()->size(), 1u);
    // The new face's loop is the chord run backwards: its uses are the
    // section edges and nothing else.
    const auto fresh_uses = walked_loop(model, fresh->seed());
    ASSERT_EQ(fresh_uses.size(), 3u);
    for (const Dart use : fresh_uses) {
        const auto edge = model::views::edge_at(model, use);
        ASSERT_TRUE(edge.has_value());
        EXPECT_TRUE(std::ranges::find(split->sections, *edge, &FaceImprintSection::edge) != split->sections.end());
    }
    // The face keeps the rectangle's four sides with the chord inserted.
    EXPECT_EQ(walked_loop(model, model.faces().get(split->face)->seed()).size(), 7u);
    session.commit_and_expect_cells({6, 7, 2, 1});
    for (const auto face : {split->face, split->new_face}) expect_sound_face(session.model(), face);
    const auto fresh_area = session.model().face_unchecked(split->new_face).boundary_signed_area();
    ASSERT_TRUE(fresh_area.has_value());
    // With one corner at the origin the triangle's area formula shrinks to a single product
    // difference: 0.5 * |0.04 - 0.25| = 0.105. The absolute value leaves the orientation out of
    // this check.
    EXPECT_NEAR(std::abs(*fresh_area), 0.5 * std::abs(0.2 * 0.2 - 0.5 * 0.5), 1e-6);
}

// The outer loop has corners at (2,0) and (2,2), so the chord x = 2 joins existing corners and
// adds one edge and no vertex. The rows vary the corner a cut is joined at, and the expected part
// follows from where the hole lies: the right hole goes right even when its cut comes from (0,0).
TEST(ApplyFaceChordSplit, SendsEachHoleAndItsCutToThePartThatHoldsIt) {
    const std::vector<Point2> outer = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {2, 2}, {0, 2}};
    const std::vector<Point2> chord = {{2, 0}, {2, 2}};
    const std::vector<Point2> left = {{0.5, 0.5}, {1, 0.5}, {1, 1}, {0.5, 1}};
    const std::vector<Point2> right = {{3, 0.5}, {3.5, 0.5}, {3.5, 1.5}, {3, 1.5}};
    struct Row {
        const char* name;
        std::vector<Hole> holes;
        // Per hole, whether it lies right of the chord.
        std::vector<bool> right;
    };
    const Row rows[] = {
        {"one hole on the right", {{right, {4, 0}}}, {true}},
        {"one hole each side", {{left, {0, 0}}, {right, {4, 2}}}, {false, true}},
        {"cut at the start corner", {{right, {2, 0}}}, {true}},
        {"cut at the end corner", {{right, {2, 2}}}, {true}},
        {"cuts at both corners", {{left, {2, 0}}, {right, {2, 2}}}, {false, true}},
        {"crossed cuts at both corners", {{right, {2, 0}}, {left, {2, 2}}}, {true, false}},
        {"a hole cut from a corner of the other part", {{right, {0, 0}}}, {true}},
        {"both holes cut from the other part", {{left, {4, 2}}, {right, {0, 2}}}, {false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t n = row.holes.size();
        auto fixture = planar_face(outer, row.holes, {6 + 4 * n, 6 + 5 * n, 1, 1});
        // The hole seeds are read before the model is moved and the face is split. They are paired
        // by index with the row's holes, so they have to stay in the order in which planar_face
        // added them.
        const auto holes = fixture.model.faces().get(fixture.face)->inner_vec();
        EditSession session(std::move(fixture.model));
        const auto split = split_outer(session, fixture.face, chord_through(session.model(), fixture.face, chord));
        ASSERT_TRUE(split.has_value());
        const auto& model = session.model();
        // Whether the retained face's first loop lies right of the chord.
        const bool face_is_right = polygon_holds({3.9, 1.0}, first_loop_polygon(model, split->face));
        // The point (3.9, 1) lies right of the chord, so exactly one part may hold it. Asking for
        // the side this way keeps the test free of which part retains the old key.
        EXPECT_NE(face_is_right, polygon_holds({3.9, 1.0}, first_loop_polygon(model, split->new_face)));
        for (std::size_t h = 0; h < n; ++h) {
            // Two equal flags mean the hole lies on the retained face's side. A left hole (false)
            // with the retained face on the right (true) therefore belongs to the new face.
            const auto owner = row.right[h] == face_is_right ? split->face : split->new_face;
            const auto other = owner == split->face ? split->new_face : split->face;
            const auto* owner_attr = model.faces().get(owner);
            const auto owned = owner_attr->inner_vec();
            EXPECT_TRUE(std::ranges::find(owned, holes[h]) != owned.end());
            const auto elsewhere = model.faces().get(other)->inner_vec();
            EXPECT_TRUE(std::ranges::find(elsewhere, holes[h]) == elsewhere.end());
            // The hole's pcurves must move along with its loop, or the receiving face would list a
            // loop it cannot place in (u, v).
            for (const Dart use : walked_loop(model, holes[h])) EXPECT_TRUE(owner_attr->pcurves.contains(use));
        }
        // Compared with the start there is one more edge and one more face. Two holes go from 14
        // vertices, 16 edges and 1 face to 14, 17 and 2.
        session.commit_and_expect_cells({6 + 4 * n, 7 + 5 * n, 2, 1});
        const auto& committed = session.model();
        // Each hole's cut joins it to its face's outer loop and belongs to
        // that face.
        for (std::size_t h = 0; h < n; ++h) {
            const auto owner = row.right[h] == face_is_right ? split->face : split->new_face;
            EXPECT_EQ(model::views::face_at(committed, holes[h]), owner);
        }
        // An edge listed here carries a recorded owner, and that record has to follow the edge to
        // the part its dart now lies in.
        for (const auto& [dart, entity] : committed.embedding().cells[topology::index_of(topology::Dim::One)]) {
            EXPECT_EQ(entity, topology::embedding::EntityOwner::face(*model::views::face_at(committed, dart)));
        }
        for (const auto face : {split->face, split->new_face}) expect_sound_face(committed, face);
    }
}

// The first hole spans x from 1.5 to 2.5 and so lies across the chord x = 2. The second is in no
// loop list, and its cut starts at (2,0), a corner both parts share, so neither the corner nor the
// hole decides where the cut goes.
TEST(ApplyFaceChordSplit, RefusesAHoleOrACutThatNeitherPartHolds) {
    const std::vector<Point2> outer = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {2, 2}, {0, 2}};
    const std::vector<Point2> chord = {{2, 0}, {2, 2}};
    struct Row {
        const char* name;
        Hole hole;
        // Selects the expected error: true for the cut that finds no part, false for the inner
        // loop that finds none.
        bool cut_unassigned;
    };
    const Row rows[] = {
        {"a hole across the chord", {{{1.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}, {1.5, 1.5}}, {0, 0}}, false},
        {"a cut at the chord to a loop of no part",
         {{{3, 0.5}, {3.5, 0.5}, {3.5, 1.5}, {3, 1.5}}, {2, 0}, false},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = planar_face(outer, {row.hole}, {10, 11, 1, 1});
        EditSession session(std::move(fixture.model));
        const auto failed = split_outer(session, fixture.face, chord_through(session.model(), fixture.face, chord));
        ASSERT_FALSE(failed.has_value());
        if (row.cut_unassigned) {
            // The dart in this error is not known beforehand, so the alternative is picked out and
            // the dart checked to be on an edge with a recorded owner. The inner loop error
            // carries just the face and can be compared whole.
            const auto* error = failed.error().get_if<FaceImprintSplitError::CutUnassigned>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->face, fixture.face);
            EXPECT_TRUE(session.model().embedding().cells[topology::index_of(topology::Dim::One)].contains(
                session.model().topology().cell_representative(error->dart, topology::Dim::One)));
        } else {
            EXPECT_EQ(failed.error(), FaceImprintSplitError(FaceImprintSplitError::InnerLoopUnassigned{fixture.face}));
        }
        // Whatever the split had changed before it gave up, the rollback must lead back to the 10
        // vertices and 11 edges committed by the fixture.
        session.model().rollback_transaction();
        model::fixtures::expect_valid_with_cells(session.model().topology(), {10, 11, 1, 1});
    }
}

using fixtures::cylinder_wall;
using fixtures::wall_imprint;

// The loop being split goes round the cylinder instead of enclosing an area, so the parts differ
// in kind: the retained face becomes a disc with an outer loop, while the new face inherits the
// wrapping and the top loop.
TEST(ApplyFaceChordSplit, RingLoopChordLeavesTheWrappingPartWithTheOtherLoopAndTheSeam) {
    constexpr double pi = std::numbers::pi;
    auto band = cylinder_wall();
    EditSession session(std::move(band.model));
    const auto attr = *session.model().faces().get(band.wall);
    // From the bottom corner once around against the bottom loop, up to
    // v = 0.5 and back down: the tent between the chord and the bottom circle
    // is a disc, the rest of the wall a band.
    FaceImprintCut cut;
    // The chord begins at u = 2 pi and ends at u = 0, which is the same corner of the wall reached
    // after one full turn with u falling.
    cut.pieces.push_back({0, false, wall_imprint(attr.surface, {2 * pi, 0}, {pi, 0.5})});
    cut.pieces.push_back({1, false, wall_imprint(attr.surface, {pi, 0.5}, {0, 0})});
    const auto split = apply_face_chord_split(session.edit(), band.wall, attr, band.bottom, cut);
    ASSERT_TRUE(split.has_value());
    const auto& model = session.model();
    const auto& kept = *model.faces().get(split->face)->boundary.loop_list();
    const auto& made = *model.faces().get(split->new_face)->boundary.loop_list();
    EXPECT_EQ(kept, (std::vector<topology::LoopDefinition>{topology::LoopDefinition::outer(band.bottom.seed())}));
    // Both entries are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(made.size(), 2u);
    const auto* wraps = std::get_if<topology::WrappingLoop>(&made[0].value);
    ASSERT_NE(wraps, nullptr);
    EXPECT_EQ(wraps->axis, geometry::dim2::Axis2::U);
    EXPECT_EQ(made[1], band.top);
    // The new face's wrapping loop is the chord alone, run backwards.
    EXPECT_EQ(walked_loop(model, made[0].seed()).size(), 2u);
    // The chord itself travels from u = 2 pi to 0, which is -2 pi. Run backwards it travels +2 pi,
    // and the sign tells that the loop was turned round.
    EXPECT_NEAR(loop_travel(model, model.faces().get(split->new_face)->pcurves, made[0].seed(),
                            geometry::dim2::Axis2::U),
                2 * pi, 1e-12);
    // Two pieces add one vertex at (pi, 0.5), two edges and one face.
    session.commit_and_expect_cells({3, 5, 4, 1});
    const auto& committed = session.model();
    // The seam now joins the top circle to the chord, inside the band.
    EXPECT_EQ(model::views::face_at(committed, band.top.seed()), split->new_face);
    // Edges with a recorded owner, the seam among them, must now name the band and lie in it,
    // although the disc kept the old face key.
    for (const auto& [dart, entity] : committed.embedding().cells[topology::index_of(topology::Dim::One)]) {
        EXPECT_EQ(entity, topology::embedding::EntityOwner::face(split->new_face));
        EXPECT_EQ(model::views::face_at(committed, dart), split->new_face);
    }
    for (const auto face : {split->face, split->new_face}) expect_sound_face(committed, face);
}

// The tent chord of the bottom loop: from the bottom corner once around
// against the loop, up to v = 0.5 and back down.
FaceImprintCut tent_chord(const geometry::dim3::Surface& surface) {
    constexpr double pi = std::numbers::pi;
    FaceImprintCut cut;
    // The tent's height rises as 0.5 * u / pi up to u = pi and falls evenly to 0 at 2 pi.
    cut.pieces.push_back({0, false, wall_imprint(surface, {2 * pi, 0}, {pi, 0.5})});
    cut.pieces.push_back({1, false, wall_imprint(surface, {pi, 0.5}, {0, 0})});
    return cut;
}

// A square hole of half-width 0.1 about `centre` on the wall, run clockwise
// in (u, v), with its pcurves added to `pcurves`; its seed.
Dart wall_hole(EditSession& session, const geometry::dim3::Surface& surface, Point2 centre,
               topology::PcurveMap& pcurves) {
    const std::vector<Point2> corners = {{centre.x - 0.1, centre.y - 0.1},
                                         {centre.x - 0.1, centre.y + 0.1},
                                         {centre.x + 0.1, centre.y + 0.1},
                                         {centre.x + 0.1, centre.y - 0.1}};
    std::vector<Point3> points;
    // The surface maps a centre at 3 pi to the same place as one at pi, while the corners keep
    // their unreduced u. That is how a row moves the pcurves a whole period without moving the
    // hole.
    for (const auto& c : corners) points.push_back(surface.point_at(c.x, c.y));
    const auto profile = add_polygon_edit(session.edit(), points);
    EXPECT_TRUE(profile.has_value());
    const Dart seed = session.model().profiles().get(*profile)->dart;
    const auto uses = walked_loop(session.model(), seed);
    EXPECT_EQ(uses.size(), 4u);
    for (std::size_t k = 0; k < uses.size(); ++k) {
        // Use k runs from corner k to the next, with the remainder closing the last side back to
        // corner 0. This relies on the walk from the seed following the order of the list.
        pcurves.insert_or_assign(uses[k], fixtures::segment2(corners[k], corners[(k + 1) % 4]));
    }
    return seed;
}

// A hole's pcurves may lie whole periods away from those of the part that holds it: centres at 3
// pi and -pi are both the place pi. Partitioning is called directly on an already split wall, so
// the lookup is tested apart from the split.
TEST(ApplyFaceChordSplit, HolesOfARingLoopSplitFindTheirPartInAnyPeriodicImage) {
    constexpr double pi = std::numbers::pi;
    struct Row {
        const char* name;
        Point2 centre;
        bool in_tent;
    };
    // At u = pi the tent is 0.5 high, so a square from v = 0.1 to 0.3 fits below it and one from
    // 0.7 to 0.9 clears it. The square beside it spans v from 0.6 to 0.8, above the tent's highest
    // point.
    const Row rows[] = {
        {"under the tent", {pi, 0.2}, true},
        {"under the tent one period on", {3 * pi, 0.2}, true},
        {"under the tent one period back", {-pi, 0.2}, true},
        {"above the tent", {pi, 0.8}, false},
        {"above the tent one period back", {-pi, 0.8}, false},
        {"beside the tent", {0.3, 0.7}, false},
    };
    auto band = cylinder_wall();
    EditSession session(std::move(band.model));
    const auto attr = *session.model().faces().get(band.wall);
    const auto split = apply_face_chord_split(session.edit(), band.wall, attr, band.bottom, tent_chord(attr.surface));
    ASSERT_TRUE(split.has_value());
    session.commit_and_expect_cells({3, 5, 4, 1});
    EditSession query(std::move(session.model()));
    const auto& tent = *query.model().faces().get(split->face);
    const auto& rest = *query.model().faces().get(split->new_face);
    using Kind = model::views::LoopKind;
    // The sides are described by hand with the kinds the split gives them: the tent as an outer
    // loop, the rest as a loop wrapping in u.
    const SplitSide a{tent.pcurves, tent.seed(), Kind{{}, Kind::Outer{}}};
    const SplitSide b{rest.pcurves, rest.seed(), Kind{{}, Kind::Wrapping{geometry::dim2::Axis2::U}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        topology::PcurveMap pcurves;
        const Dart hole = wall_hole(query, attr.surface, row.centre, pcurves);
        const std::vector<Dart> holes = {hole};
        // Both orders are tried so that the answer has to depend on the geometry and not on which
        // side is passed first.
        for (const bool tent_first : {true, false}) {
            const auto parts = tent_first ? partition_inner_loops(query.model(), split->face, holes, pcurves, a, b)
                                          : partition_inner_loops(query.model(), split->face, holes, pcurves, b, a);
            ASSERT_TRUE(parts.has_value());
            const auto& tent_part = tent_first ? parts->first : parts->second;
            const auto& rest_part = tent_first ? parts->second : parts->first;
            EXPECT_EQ(tent_part.size(), row.in_tent ? 1u : 0u);
            EXPECT_EQ(rest_part.size(), row.in_tent ? 0u : 1u);
        }
    }
    // The holes were never cut into the wall, so each polygon counts as 4 vertices, 4 edges, one
    // 2-cell and one 3-cell of its own. Six of them raise 3, 5, 4, 1 to 27, 29, 10, 7.
    query.commit_and_expect_cells({3 + 4 * 6, 5 + 4 * 6, 4 + 6, 1 + 6});
}

// These conditions come back as error values naming the face and, where there is one, the dart
// concerned, in contrast to the exceptions expected for a broken contract.
TEST(ApplyFaceChordSplit, ReportsAMissingFaceOrLoop) {
    auto fixture = planar_face({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {}, {4, 4, 1, 1});
    EditSession session(std::move(fixture.model));
    const auto cut = chord_through(session.model(), fixture.face, {{0, 0}, {2, 1}});
    const auto attr = *session.model().faces().get(fixture.face);
    const auto outer = topology::LoopDefinition::outer(attr.outer_unchecked());
    // The fixture holds a single face, so an index five further on names none.
    const topology::FaceKey dead{fixture.face.index + 5, 1};
    EXPECT_EQ(apply_face_chord_split(session.edit(), dead, attr, outer, cut).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    // A registered loop of another face.
    const auto other = fixtures::polygon_face(session, flat({{5, 0}, {6, 0}, {6, 1}}));
    const Dart foreign = session.model().faces().get(other)->seed();
    EXPECT_EQ(apply_face_chord_split(session.edit(), fixture.face, attr, topology::LoopDefinition::outer(foreign), cut)
                  .error(),
              FaceImprintSplitError(FaceImprintSplitError::LoopNotOnFace{fixture.face, foreign}));
    // The commit finds exactly the two polygons, 4 + 3 vertices and edges, so the two refused
    // calls added no cells.
    session.commit_and_expect_cells({7, 7, 2, 2});
    // A use of the loop without its pcurve in the face record given.
    EditSession missing(session.model().clone());
    // The pcurve is erased from a copy, and the model's own record stays whole. The error
    // therefore shows that the split reads pcurves from the record it is handed. The cut and loop
    // from the other session still apply, as the clone has the same keys and darts.
    auto partial = *missing.model().faces().get(fixture.face);
    const Dart bare = walked_loop(missing.model(), partial.outer_unchecked())[2];
    partial.pcurves.erase(bare);
    EXPECT_EQ(apply_face_chord_split(missing.edit(), fixture.face, partial, outer, cut).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{fixture.face, bare}));
    missing.model().rollback_transaction();
    model::fixtures::expect_valid_with_cells(missing.model().topology(), {7, 7, 2, 2});
}

// A caller's mistake raises InternalFailure instead of returning an error. Exceptions are caught
// by hand so that the message can be checked, which tells one broken condition from another.
TEST(ApplyFaceChordSplit, BreaksOfTheContractAreInternalFailures) {
    struct Row {
        const char* name;
        std::size_t start;
        std::size_t end;
        bool pieces;
        const char* message;
    };
    // The rectangle's corners are 0 to 3, so 4 is the first index out of range. The row without
    // pieces uses the valid corners 0 and 2, so the missing pieces are its one fault.
    const Row rows[] = {
        {"start past the corners", 4, 1, true, "chord corner must be a corner of the loop"},
        {"end past the corners", 0, 7, true, "chord corner must be a corner of the loop"},
        {"no piece", 0, 2, false, "a chord needs at least one piece"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = planar_face({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {}, {4, 4, 1, 1});
        EditSession session(std::move(fixture.model));
        auto cut = chord_through(session.model(), fixture.face, {{0, 0}, {2, 1}});
        cut.start = row.start;
        cut.end = row.end;
        if (!row.pieces) cut.pieces.clear();
        try {
            static_cast<void>(split_outer(session, fixture.face, cut));
            // Reached when the call returns normally, which for these rows is itself the failure.
            ADD_FAILURE() << "no internal failure";
        } catch (const support::InternalFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(row.message), std::string::npos) << failure.what();
        }
        // The exception leaves the session's transaction open, so it is undone here before the
        // counts are compared.
        session.model().rollback_transaction();
        model::fixtures::expect_valid_with_cells(session.model().topology(), {4, 4, 1, 1});
    }
    // A loop seed without a profile.
    auto fixture = planar_face({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {}, {4, 4, 1, 1});
    EditSession session(std::move(fixture.model));
    const auto cut = chord_through(session.model(), fixture.face, {{0, 0}, {2, 1}});
    // A newly added dart belongs to no profile, which makes it unusable as a loop seed. It is part
    // of the open transaction, so the rollback at the end removes it again.
    const Dart loose = session.edit().add_dart();
    const auto attr = *session.model().faces().get(fixture.face);
    try {
        static_cast<void>(
            apply_face_chord_split(session.edit(), fixture.face, attr, topology::LoopDefinition::outer(loose), cut));
        ADD_FAILURE() << "no internal failure";
    } catch (const support::InternalFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("face loop must have a registered profile"), std::string::npos);
    }
    session.model().rollback_transaction();
    model::fixtures::expect_valid_with_cells(session.model().topology(), {4, 4, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::faces
