/*
 * Builds the two kinds of wall face that a loft column can become, a quad with four sides and a
 * band that closes on itself, and checks them dart by dart. Each case works in an edit session on
 * a clone of a small model, so the new darts and cells can be examined while the edit is still
 * open. The face is then registered as a sheet and the session committed, which compares the
 * counts of cells with those of the copied profiles plus the new face. The quad lies on a
 * hand-made ruled surface, the band on one skinned from a plan read from two circles.
 */
#include "builders/loft/column_faces.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/loft/loft_fixtures.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/line.h"
#include "model/model_fixtures.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::loft {
namespace {

using builders::fixtures::EditSession;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using topology::Dart;
using topology::Dim;
namespace fx = loft::fixtures;

// The line keeps a unit direction and its length apart, so the two points must differ: equal ones
// would divide by zero. From (0, 0, 0) to (2, 0, 0) the direction is (1, 0, 0) and the length 2,
// and trimming over [0, 1] takes the whole segment.
NurbsCurve straight(const geometry::Point3& a, const geometry::Point3& b) {
    const auto step = b - a;
    const geometry::dim3::Curve line = geometry::dim3::Line{{a, step / step.length()}, step.length()};
    auto piece = line.trimmed_native(0.0, 1.0);
    EXPECT_TRUE(piece.has_value());
    // The dereference relies on the trimmed piece being held as a NURBS curve; any other kind
    // gives a null pointer here.
    return *piece->get_if<NurbsCurve>();
}

// The ruled surface from the segment a0-a1 (v = 0) to b0-b1 (v = 1).
NurbsSurface ruled(const geometry::Point3& a0, const geometry::Point3& a1, const geometry::Point3& b0,
                   const geometry::Point3& b1) {
    // The order of the two sections sets the sense of v, and degree 1 across them makes the
    // surface straight in v.
    const std::vector<NurbsCurve> sections{straight(a0, a1), straight(b0, b1)};
    auto surface = NurbsSurface::skinned(sections, 1);
    EXPECT_TRUE(surface.has_value());
    return *surface;
}

// Two profiles the loft cells descend from, in the session's model.
struct LineageSession {
    fx::Run run = fx::one_model({fx::polyline({{0, 0, 0}, {1, 0, 0}}), fx::polyline({{0, 0, 1}, {1, 0, 1}})});
    // Members are initialised in the order they are declared, so `run` has to stay first: the
    // session clones its model and the lineage copies its profile keys.
    EditSession session{run.model.clone()};
    std::vector<topology::edit::EditKey> lineage{run.profiles[0], run.profiles[1]};
};

void expect_near(const geometry::Point3& actual, const geometry::Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(LoftColumnFaces, AQuadRunsRoundTheSurfaceCorners) {
    LineageSession fixture;
    auto& session = fixture.session;
    const auto& lineage = fixture.lineage;
    // Taken before the face is added: the expected darts are numbered from here, so the checks
    // don't depend on how many darts the two segments use.
    const std::size_t base = session.map().dart_count();
    const auto dart = [&](std::size_t k) { return Dart{base + k}; };
    const auto surface = ruled({0, 0, 0}, {2, 0, 0}, {0, 1, 3}, {2, 1, 3});
    const auto face = add_loft_quad_face(session.edit(), 4, surface, lineage);
    ASSERT_TRUE(face.has_value());
    // With side k made of darts 2k and 2k + 1, darts 0 and 5 are the ends at u = 0 of the sides v
    // = 0 and v = 1, and darts 7 and 2 the ends at v = 0 of the sides u = 0 and u = 1. Opposite
    // sides are thus named by darts that point the same way, although the boundary runs along them
    // in opposite senses.
    EXPECT_EQ(*face,
              (LoftColumnFace{LoftColumnFace::Kind::Quad, dart(7), dart(2), face->face, dart(0), dart(5), dart(0)}));
    const auto& model = session.model();
    const auto& map = session.map();
    const std::vector<geometry::Point3> corners{{0, 0, 0}, {2, 0, 0}, {2, 1, 3}, {0, 1, 3}};
    const std::vector<geometry::Point2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const model::views::Face view(model, face->face, false);
    Dart d = dart(0);
    for (std::size_t side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(d, dart(2 * side));
        expect_near(*model.point_at_dart(d), corners[side]);
        // The edge's curve runs from this corner to the next one.
        const auto edge = model.get_key<model::Cell1>(map.cell_representative(d, Dim::One));
        ASSERT_TRUE(edge.has_value());
        const auto& curve = model.edges().get(*edge)->curve;
        const auto* nurbs = curve.get_if<NurbsCurve>();
        ASSERT_NE(nurbs, nullptr);
        // The curves follow the boundary, not the surface's parameters: side 2 runs from (2, 1, 3)
        // back to (0, 1, 3), against u.
        expect_near(nurbs->point_at(nurbs->domain().first), corners[side]);
        expect_near(nurbs->point_at(nurbs->domain().second), corners[(side + 1) % 4]);
        const auto pcurve = view.pcurve(d);
        ASSERT_TRUE(pcurve.has_value());
        // The pcurve must agree with the curve in sense as well as place; for side 2 it goes from
        // (1, 1) at 0 to (0, 1) at 1.
        EXPECT_NEAR(pcurve->point_at(0.0).x, uv[side].x, 1e-15);
        EXPECT_NEAR(pcurve->point_at(0.0).y, uv[side].y, 1e-15);
        EXPECT_NEAR(pcurve->point_at(1.0).x, uv[(side + 1) % 4].x, 1e-15);
        EXPECT_NEAR(pcurve->point_at(1.0).y, uv[(side + 1) % 4].y, 1e-15);
        // Alpha 0 crosses to the other end of this side, and alpha 1 steps from there onto the
        // next side at the same corner.
        d = map.alpha(Dim::One, map.alpha(Dim::Zero, d));
    }
    // Four steps lead back to the start, so the boundary is one closed loop with no further side.
    EXPECT_EQ(d, dart(0));
    EXPECT_GT(*view.boundary_signed_area(), 0.0);
    EXPECT_EQ(session.origin_of(face->face), topology::edit::EditOrigin::from_many(lineage));
    // The quad isn't sewn to the segments it descends from, so the counts simply add up: each
    // segment brings two vertices and one cell of each higher dimension, the quad 4, 4, 1 and 1.
    static_cast<void>(session.edit().add_sheet_with_origin(face->seed, topology::edit::EditOrigin::from_many(lineage)));
    // The two copied segments and the quad.
    session.commit_and_expect_cells({4 + 4, 2 + 4, 2 + 1, 2 + 1});
}

// The same circles are built with and without a vertex on their loops. The topology must come out
// the same both times; what differs is who owns the vertex cells of the loop edges.
TEST(LoftColumnFaces, ABandHasOneClosedLoopEdgePerSection) {
    const auto run = fx::one_model({fx::circle_profile(1.0, 0.0), fx::circle_profile(1.0, 2.0)});
    const auto plan = LoftPlan<OpenSection>::read(run.model,
                                                  {open_section(run.model, run.profiles[0]),
                                                   open_section(run.model, run.profiles[1])},
                                                  std::nullopt);
    ASSERT_TRUE(plan.has_value());
    const auto surface = NurbsSurface::skinned(plan->columns[0], plan->v_degree);
    ASSERT_TRUE(surface.has_value());
    struct Row {
        const char* name;
        std::optional<geometry::Point3> seam;
    };
    const Row rows[] = {{"no seam vertex", std::nullopt}, {"seam vertex", geometry::Point3{1, 0, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session(run.model.clone());
        // Both loops get a seam vertex or neither does; the top one lies straight above the bottom
        // one, at the height of the second circle.
        const std::optional<geometry::Point3> top = row.seam
                                                        ? std::optional<geometry::Point3>(geometry::Point3{1, 0, 2})
                                                        : std::nullopt;
        const auto band = add_loft_band_face(session.edit(), 0, *surface, {row.seam, top}, plan->lineage);
        ASSERT_TRUE(band.has_value());
        EXPECT_EQ(band->kind, LoftColumnFace::Kind::Band);
        const auto& model = session.model();
        const auto& map = session.map();
        for (const Dart loop_dart : {band->first_section, band->last_section}) {
            const auto edge = model.get_key<model::Cell1>(map.cell_representative(loop_dart, Dim::One));
            ASSERT_TRUE(edge.has_value());
            const auto vertex = model.get_key<model::Cell0>(map.cell_representative(loop_dart, Dim::Zero));
            EXPECT_EQ(vertex.has_value(), row.seam.has_value());
            // Without a vertex, the 0-cell on the loop still exists in the map and must be
            // recorded as belonging to the loop's edge. The entry may be keyed by any dart of that
            // cell, so all of them are tried.
            if (!row.seam) {
                bool owned = false;
                for (const Dart d : map.cell(loop_dart, Dim::Zero)) {
                    const auto found = model.embedding().cells[0].find(d);
                    owned = owned || (found != model.embedding().cells[0].end() &&
                                      found->second == topology::embedding::EntityOwner::edge(*edge));
                }
                EXPECT_TRUE(owned);
            }
        }
        // One boundary cycle through both loop edges.
        std::vector<Dart> cycle;
        Dart d = band->seed;
        do {
            // The limit of 100 ends the walk if the darts never lead back to the seed; the check
            // after the loop then fails instead of the test hanging.
            cycle.push_back(d);
            d = map.alpha(Dim::One, map.alpha(Dim::Zero, d));
        } while (d != band->seed && cycle.size() < 100);
        EXPECT_EQ(d, band->seed);
        // The walk collects one dart per side, the one it enters by. The last section is passed
        // against its own sense, so it is the other end of its dart that turns up in the cycle.
        EXPECT_NE(std::find(cycle.begin(), cycle.end(), map.alpha(Dim::Zero, band->last_section)), cycle.end());
        static_cast<void>(
            session.edit().add_sheet_with_origin(band->seed, topology::edit::EditOrigin::from_many(plan->lineage)));
        // Each copied circle counts as one cell in every dimension. The band adds two vertices,
        // three edges (the two loops and the one joining them), a face and a 3-cell, which gives
        // 4, 5, 3 and 3 with or without seam vertices.
        const std::size_t wires = 2;  // the copied circle profiles
        session.commit_and_expect_cells({wires + 2, wires + 3, wires + 1, wires + 1});
    }
}

}  // namespace
}  // namespace vorel::builders::loft
