/*
 * Exercises edge removal in its two stages: plan inspects a model and returns either a description
 * of the removal or a skip reason, and apply carries a plan out through a ModelEdit and records it
 * in a report. run_pass does the same over a scope, and its last argument decides whether seams go
 * too. Tests that change a model open a transaction before they create the ModelEdit, and finish
 * by checking that the model commits with the expected cell counts. The remaining tests cover the
 * helpers that decide whether a face loop may fuse and which edges a scope lists.
 */
#include "healing/passes/edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "healing/passes/passes.h"
#include "topology/gmap_fixtures.h"

namespace vorel::healing::passes::edges {
namespace {

namespace fixtures = builders::removal::fixtures;
using geometry::Point2;
using geometry::Point3;
using geometry::dim3::Frame;
using topology::Dart;
using topology::Dim;

// Any dart of the edge will do, because the lookup goes through the representative of its 1-cell.
// The result is dereferenced unchecked, so the edge must be registered.
topology::EdgeKey edge_at(const model::Model& model, Dart dart) {
    return *model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
}

// B on a plane through (5, 0, 0) whose x axis is the world's y axis.
fixtures::SideSupports coplanar_other_frame() {
    fixtures::SideSupports supports;
    supports.b = geometry::dim3::Plane::create({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // With x along world y and the normal along world z, the plane's y axis points along negative
    // world x. The world point (1, 2) thus has chart coordinates (2, 4): 2 along world y, and 5 -
    // 4 = 1 in world x.
    supports.b_chart = [](Point2 p) { return Point2{p.y, 5.0 - p.x}; };
    return supports;
}

// Puts both faces on unit cylinders and lets the caller choose only B's frame, so one fixture
// serves both the matching and the refused case. The layout's planar coordinates are read as
// cylinder parameters when the points are placed.
fixtures::SideSupports on_cylinder(const Frame& b_frame) {
    fixtures::SideSupports supports;
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    supports.a = cylinder;
    supports.b = geometry::dim3::Cylinder{b_frame, 1.0};
    // The cylinder is captured by value because the function object outlives this call.
    supports.point = [cylinder](Point2 p) { return cylinder.point_at(p.x, p.y); };
    return supports;
}

TEST(EdgePass, CoplanarFacesMergeAndTheirPcurvesAreProjectedOntoTheKeptFrame) {
    auto shape = fixtures::side_by_side(1, false, false, false, coplanar_other_frame());
    auto& model = shape.model;
    const auto edge = edge_at(model, shape.column(1));
    const auto planned = plan(model, edge, {});
    ASSERT_TRUE(planned.has_value()) << debug(planned.error());
    EXPECT_EQ(planned->kept_face, shape.a);
    EXPECT_EQ(planned->removed_face, shape.b);
    // The plan names the frame onto which the absorbed pcurves must be projected. Here it is A's
    // frame, since A is kept; the cylinder test below expects no frame, as identical surfaces need
    // no projection.
    EXPECT_EQ(planned->plane, Frame::xyz());
    EXPECT_EQ(planned->surface_match, SurfaceMatch::SameSupport);
    EXPECT_FALSE(planned->is_seam);

    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingReport report;
    ASSERT_TRUE(apply(edit, *planned, report).has_value());
    EXPECT_EQ(report.removed_edges, (std::vector<topology::EdgeKey>{edge}));
    EXPECT_EQ(report.merged_faces, (std::vector<std::pair<topology::FaceKey, topology::FaceKey>>{{shape.a, shape.b}}));
    const auto& merged = *model.faces().get(shape.a);
    // Two four-sided faces that lose their common side leave a loop of six edges, with one pcurve
    // for each.
    EXPECT_EQ(merged.pcurves.size(), 6u);
    for (const auto& [dart, pcurve] : merged.pcurves) {
        SCOPED_TRACE(dart.debug());
        const Point3 from = *model.point_at_dart(dart);
        // alpha 0 leads to the dart at the other end of the same edge, so the pcurve must run from
        // this dart's point to that one. The kept frame is the world frame, which is why chart x
        // and y can be compared directly with world x and y. A pcurve left in B's old chart would
        // fail here.
        const Point3 to = *model.point_at_dart(model.topology().alpha(0, dart));
        EXPECT_NEAR(pcurve.point_at(0.0).x, from.x, 1e-12);
        EXPECT_NEAR(pcurve.point_at(0.0).y, from.y, 1e-12);
        EXPECT_NEAR(pcurve.point_at(1.0).x, to.x, 1e-12);
        EXPECT_NEAR(pcurve.point_at(1.0).y, to.y, 1e-12);
    }
    fixtures::expect_commits(model, {6, 6, 1, 1});
}

TEST(EdgePass, IdenticalCylinderFacesCarryTheAbsorbedPcurvesOver) {
    auto shape = fixtures::side_by_side(1, false, false, false, on_cylinder(Frame::xyz()));
    auto& model = shape.model;
    const auto edge = edge_at(model, shape.column(1));
    const auto planned = plan(model, edge, {});
    ASSERT_TRUE(planned.has_value()) << debug(planned.error());
    EXPECT_EQ(planned->plane, std::nullopt);
    EXPECT_EQ(planned->surface_match, SurfaceMatch::Identical);
    // A copy, taken before apply, because face B is absorbed by the edit and its pcurves could not
    // be read from it afterwards.
    const auto absorbed = model.faces().get(shape.b)->pcurves;

    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingReport report;
    ASSERT_TRUE(apply(edit, *planned, report).has_value());
    const auto& merged = *model.faces().get(shape.a);
    // The darts after the column's four keep their order, four lower.
    const std::size_t b = shape.b_first.value;
    // Six darts of B outlive the removal and are looked up two indices lower, so the pcurve that
    // was at dart b is expected at b - 2. The comparison is exact, which shows that the curves
    // were carried over and not recomputed.
    for (std::size_t d = b; d < b + 6; ++d) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(merged.pcurves.contains(Dart{d - 2}));
        EXPECT_EQ(merged.pcurves.at(Dart{d - 2}), absorbed.at(Dart{d}));
    }
    fixtures::expect_commits(model, {6, 6, 1, 1});
}

TEST(EdgePass, RefusesEdgesItCannotRemove) {
    // A quarter turn about the common axis leaves the cylinder the same set of points but shifts
    // its angular parameter, so B's pcurves would not fit A's chart as they stand. The plan is
    // refused although the surfaces coincide in space.
    const auto turned =
        fixtures::side_by_side(1, false, false, false,
                               on_cylinder(geometry::dim3::Plane::create({0, 0, 0}, {0, 1, 0}, {0, 0, 1}).frame));
    const auto slit = fixtures::slit_square({false});
    const auto hole = fixtures::filled_hole(true);
    HealingOptions without_fill;
    without_fill.remove_filled_inner_loops = false;
    struct Case {
        const char* name;
        const model::Model* model;
        Dart dart;
        HealingOptions options;
        SkipReason reason;
    };
    const Case cases[] = {
        {"cylinders turned about their axis", &turned.model, turned.column(1), {}, SkipReason::SurfacesNotJoinable},
        {"border of an open sheet", &slit.model, Dart{4}, {}, SkipReason::NotBetweenTwoCells},
        {"hole without the fill option", &hole.model, Dart{10}, without_fill, SkipReason::NotOuterLoop},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The snapshot shows that a refused plan leaves the model exactly as it was.
        const builders::removal::fixtures::ModelState before(*row.model);
        const auto planned = plan(*row.model, edge_at(*row.model, row.dart), row.options);
        ASSERT_FALSE(planned.has_value());
        EXPECT_EQ(planned.error(), row.reason);
        EXPECT_TRUE(builders::removal::fixtures::ModelState(*row.model) == before);
    }
}

// A's loop may fuse only while some profile sits on its wire. The position of the profile along
// the wire does not matter: moving it from dart 0 to dart 4 still lets the lookup from dart 0 find
// it. B keeps its own profile, so its answer stays true in all three rows.
TEST(EdgePass, AFaceLoopHoldsAnEdgeWhileItsWireIsAProfile) {
    struct Row {
        const char* name;
        // Where A's profile is moved to; none removes it.
        std::optional<Dart> profile_dart;
        bool fuses;
    };
    const Row rows[] = {
        {"the profile at the loop's first dart", Dart{0}, true},
        {"the profile at another dart of the wire", Dart{4}, true},
        {"no profile", std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto shape = fixtures::side_by_side(1, false, false, false, coplanar_other_frame());
        auto& model = shape.model;
        if (row.profile_dart) {
            model.edit_profiles().get(shape.a_profile)->dart = *row.profile_dart;
        } else {
            // The returned value is dropped on purpose; only the missing profile matters here.
            static_cast<void>(model.edit_profiles().remove(shape.a_profile));
        }
        EXPECT_EQ(model.profile_key(Dart{0}).has_value(), row.fuses);
        EXPECT_EQ(fuses_outer_loop(model, shape.column(1), shape.a), row.fuses);
        EXPECT_TRUE(fuses_outer_loop(model, shape.column(1), shape.b));
        topology::fixtures::expect_valid_with_cells(model.topology(), {6, 7, 2, 1});
    }
}

TEST(EdgePass, FaceFillingAHoleMergesIntoTheHost) {
    // Both key orders are tried because the host has to survive whichever face holds the smaller
    // key. Keeping the face by key order alone would pass one round and fail the other.
    for (bool filler_first : {true, false}) {
        SCOPED_TRACE(filler_first ? "filler has the smaller key" : "host has the smaller key");
        auto hole = fixtures::filled_hole(filler_first);
        auto& model = hole.model;
        const auto planned = plan(model, edge_at(model, Dart{10}), {});
        ASSERT_TRUE(planned.has_value()) << debug(planned.error());
        EXPECT_EQ(planned->kept_face, hole.host);
        EXPECT_EQ(planned->removed_face, hole.filler);
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        HealingReport report;
        ASSERT_TRUE(apply(edit, *planned, report).has_value());
        EXPECT_EQ(report.merged_faces,
                  (std::vector<std::pair<topology::FaceKey, topology::FaceKey>>{{hole.host, hole.filler}}));
        fixtures::expect_commits(model, {8, 8, 1, 1});
    }
}

TEST(EdgePass, SeamIsLeftToTheSeamPass) {
    // The bottom runs one full turn forwards at height 0 and the top runs back at height 1, so the
    // face meets itself along the seam. That is why the plan below has no removed face.
    auto band = fixtures::one_loop_band(geometry::dim3::Cylinder{Frame::xyz(), 1.0},
                                        fixtures::chart_segment({0, 0}, {fixtures::full_turn, 0}),
                                        fixtures::chart_segment({fixtures::full_turn, 1}, {0, 1}));
    auto& model = band.model;
    const auto planned = plan(model, band.seam, {});
    ASSERT_TRUE(planned.has_value()) << debug(planned.error());
    EXPECT_TRUE(planned->is_seam);
    EXPECT_EQ(planned->removed_face, std::nullopt);

    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingReport report;
    ASSERT_TRUE(run_pass(edit, {}, report, false).has_value());
    EXPECT_TRUE(model.contains(band.seam));
    EXPECT_TRUE(report.removed_edges.empty());
    // A seam left in place while seams are switched off is not reported as skipped, so the caller
    // sees no refusal for it.
    EXPECT_EQ(std::ranges::count(report.skipped, HealedCell::edge(band.seam),
                                 [](const auto& skip) { return skip.first; }),
              0);
    // The same edit is reused with seams allowed. The edge is then listed under removed_seams and
    // not removed_edges, and its face counts as reshaped because no second face was merged into
    // it.
    ASSERT_TRUE(run_pass(edit, {}, report, true).has_value());
    EXPECT_EQ(report.removed_seams, (std::vector<topology::EdgeKey>{band.seam}));
    EXPECT_EQ(report.reshaped_faces, (std::vector<topology::FaceKey>{band.face}));
    fixtures::expect_commits(model, {2, 3, 1, 1});
}

TEST(ScopedEdges, ListsTheScopesEdges) {
    const auto slit = fixtures::slit_square({false});
    HealingOptions cells;
    // The same edge is given twice and is expected back twice, so duplicates in a cell scope are
    // passed through. Code that walks the list has to cope with an edge it has already dealt with.
    cells.scope = HealingScope::Cells{{}, {edge_at(slit.model, Dart{4}), edge_at(slit.model, Dart{4})}};
    const auto listed = scoped_edges(slit.model, cells);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 2u);
    const auto whole = scoped_edges(slit.model, {});
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), slit.model.edges().size());
    // The whole-model list comes in key order, which gives a pass over it a repeatable sequence.
    EXPECT_TRUE(std::ranges::is_sorted(*whole));
    HealingOptions missing;
    missing.scope = HealingScope::Solid{{4, 1}};
    // A scope naming an unregistered solid is an error, not an empty list, so a wrong key cannot
    // look like a model with nothing to heal.
    EXPECT_EQ(scoped_edges(slit.model, missing),
              std::unexpected(HealingError(HealingError::UnregisteredScopeSolid{{4, 1}})));
}

}  // namespace
}  // namespace vorel::healing::passes::edges
