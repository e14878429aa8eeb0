/*
 * Checks that sewing two edges joins their faces and leaves one edge with one set of end points.
 * Faces are added to an open edit session, their side darts go to sew_edges, and the model is then
 * inspected through the keys found at those darts. The edge of the first argument survives, so its
 * keys are noted before sewing and compared afterwards. Registering a sheet and committing come
 * last, once the topology is joined.
 */
#include "builders/loft/sew_edges.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/loft/column_faces.h"
#include "builders/loft/loft_fixtures.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/line.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::loft {
namespace {

using builders::fixtures::EditSession;
using geometry::Point3;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using topology::Dart;
using topology::Dim;
using topology::edit::EditOrigin;
namespace fx = loft::fixtures;

// A straight NURBS curve from a to b. The points must differ, because the direction is the step
// divided by its own length.
NurbsCurve straight(const Point3& a, const Point3& b) {
    const auto step = b - a;
    const geometry::dim3::Curve line = geometry::dim3::Line{{a, step / step.length()}, step.length()};
    return *line.trimmed_native(0.0, 1.0)->get_if<NurbsCurve>();
}

// A vertical unit-high strip standing on the segment from a to b, skinned with degree 1 between
// the segment and its copy one unit up in z.
NurbsSurface wall(const Point3& a, const Point3& b) {
    const std::vector<NurbsCurve> sections{straight(a, b),
                                           straight(a + geometry::Vector3{0, 0, 1}, b + geometry::Vector3{0, 0, 1})};
    return *NurbsSurface::skinned(sections, 1);
}

// Two profiles the loft cells descend from, in the session's model.
struct LineageSession {
    // The order of the members matters: the session clones the run's model and the lineage copies
    // its keys, so `run` has to be initialised first. The clone keeps the keys valid.
    fx::Run run = fx::one_model({fx::polyline({{0, 0, 0}, {1, 0, 0}}), fx::polyline({{0, 0, 1}, {1, 0, 1}})});
    EditSession session{run.model.clone()};
    std::vector<topology::edit::EditKey> lineage{run.profiles[0], run.profiles[1]};
};

// Keys are looked up by the representative dart of a cell, so two darts of one edge give the same
// key whichever is passed.
std::optional<topology::EdgeKey> edge_at(const model::Model& model, Dart d) {
    return model.get_key<model::Cell1>(model.topology().cell_representative(d, Dim::One));
}

std::optional<topology::VertexKey> vertex_at(const model::Model& model, Dart d) {
    return model.get_key<model::Cell0>(model.topology().cell_representative(d, Dim::Zero));
}

TEST(LoftSewEdges, NeighbourQuadsShareTheEarlierEdgeAndTheirCorners) {
    LineageSession fixture;
    auto& session = fixture.session;
    const auto& lineage = fixture.lineage;
    // The first wall ends and the second starts on the vertical line through (1, 0, 0), so
    // end_side and start_side lie on the same segment.
    const auto first = add_loft_quad_face(session.edit(), 0, wall({0, 0, 0}, {1, 0, 0}), lineage);
    const auto second = add_loft_quad_face(session.edit(), 1, wall({1, 0, 0}, {1, 1, 0}), lineage);
    ASSERT_TRUE(first && second);
    // These keys must be read before sewing, since afterwards both darts lead to the merged cells.
    const auto kept_edge = edge_at(session.model(), first->end_side);
    const auto kept_bottom = vertex_at(session.model(), first->end_side);
    const auto kept_top = vertex_at(session.model(), session.map().alpha(Dim::Zero, first->end_side));
    ASSERT_TRUE(sew_edges(session.edit(), first->end_side, second->start_side).has_value());
    EXPECT_EQ(session.map().alpha(Dim::Two, first->end_side), second->start_side);
    EXPECT_EQ(edge_at(session.model(), second->start_side), kept_edge);
    EXPECT_EQ(vertex_at(session.model(), second->start_side), kept_bottom);
    // alpha_0 crosses to the other end of the side, so this compares the top corner where the line
    // before compared the bottom one.
    EXPECT_EQ(vertex_at(session.model(), session.map().alpha(Dim::Zero, second->start_side)), kept_top);
    // One seed is enough for both quads, because the sewing has linked them into one sheet.
    static_cast<void>(session.edit().add_sheet_with_origin(first->seed, EditOrigin::from_many(lineage)));
    // The two copied segments, then the two quads sharing one side.
    session.commit_and_expect_cells({4 + 6, 2 + 7, 2 + 2, 2 + 1});
    // Two separate quads have 8 corners and 8 edges. Sewing one side merges two pairs of corners
    // and one pair of edges, which leaves 6 and 7; the copied segments add 4 and 2.
    EXPECT_EQ(session.model().vertices().size(), 4u + 6u);
    EXPECT_EQ(session.model().edges().size(), 2u + 7u);
}

TEST(LoftSewEdges, RefusesDartsThatCannotBeSewn) {
    LineageSession fixture;
    auto& session = fixture.session;
    const auto& lineage = fixture.lineage;
    const auto first = add_loft_quad_face(session.edit(), 0, wall({0, 0, 0}, {1, 0, 0}), lineage);
    const auto second = add_loft_quad_face(session.edit(), 1, wall({1, 0, 0}, {1, 1, 0}), lineage);
    ASSERT_TRUE(first && second);
    const Dart d = first->end_side;
    // A dart cannot be sewn to itself. The error repeats both darts in argument order, with the
    // dimension of the sewing.
    EXPECT_EQ(sew_edges(session.edit(), d, d).error(), LoftError(LoftError::SewFailed{d, d, Dim::Two}));
    // This sewing must succeed first: the next refusal rests on `d` already having a partner,
    // while second->end_side is still free.
    ASSERT_TRUE(sew_edges(session.edit(), d, second->start_side).has_value());
    EXPECT_EQ(sew_edges(session.edit(), d, second->end_side).error(),
              LoftError(LoftError::SewFailed{d, second->end_side, Dim::Two}));
    // A bare dart belongs to no registered edge. It is named in the error whether it is passed
    // first or second.
    const Dart loose = session.edit().add_dart();
    EXPECT_EQ(sew_edges(session.edit(), loose, d).error(), LoftError(LoftError::DartWithoutEdge{loose}));
    EXPECT_EQ(sew_edges(session.edit(), second->end_side, loose).error(), LoftError(LoftError::DartWithoutEdge{loose}));
    // A dart far outside the map gets the same refusal as one without an edge.
    EXPECT_EQ(sew_edges(session.edit(), Dart{100000}, d).error(), LoftError(LoftError::DartWithoutEdge{Dart{100000}}));
}

TEST(LoftSewEdges, SewingEdgesWithoutVerticesReownsTheirEnd) {
    // Two bands over the same pair of circles, the second's first loop sewn
    // to the first's last loop as a further section would be.
    const auto run = fx::one_model({fx::circle_profile(1.0, 0.0), fx::circle_profile(1.0, 2.0)});
    // Without a given degree the plan chooses v_degree itself, and the single column of circles is
    // then skinned with it.
    const auto plan = LoftPlan<OpenSection>::read(run.model,
                                                  {open_section(run.model, run.profiles[0]),
                                                   open_section(run.model, run.profiles[1])},
                                                  std::nullopt);
    ASSERT_TRUE(plan.has_value());
    const auto surface = NurbsSurface::skinned(plan->columns[0], plan->v_degree);
    ASSERT_TRUE(surface.has_value());
    EditSession session(run.model.clone());
    // Both bands use the same surface, so their last loops lie on the same circle and can be sewn.
    const auto lower = add_loft_band_face(session.edit(), 0, *surface, {}, plan->lineage);
    const auto upper = add_loft_band_face(session.edit(), 0, *surface, {}, plan->lineage);
    ASSERT_TRUE(lower && upper);
    // The lower band's last loop runs backwards: its alpha_0 partner runs
    // like the upper band's last loop.
    const Dart first = lower->last_section;
    const Dart second = upper->last_section;
    const auto kept = edge_at(session.model(), first);
    ASSERT_TRUE(sew_edges(session.edit(), first, second).has_value());
    const auto& model = session.model();
    EXPECT_EQ(edge_at(model, second), kept);
    // A full circle has no corner, so its end point has no vertex key. The point is recorded as
    // belonging to the edge instead.
    EXPECT_FALSE(vertex_at(model, first).has_value());
    const auto& records = model.embedding().cells[0];
    std::size_t owned = 0;
    // The merged end point may carry one owner record, which must name the surviving edge. The
    // walk visits the darts of the whole cell, so a second record or one naming the dropped edge
    // would show up here.
    for (const Dart d : model.topology().cell(first, Dim::Zero)) {
        const auto found = records.find(d);
        if (found != records.end()) {
            EXPECT_EQ(found->second, topology::embedding::EntityOwner::edge(*kept));
            ++owned;
        }
    }
    EXPECT_EQ(owned, 1u);
    static_cast<void>(session.edit().add_sheet_with_origin(lower->seed, EditOrigin::from_many(plan->lineage)));
    // Committing after the sheet is added shows that the reowned records are accepted by the
    // transaction.
    const auto committed = session.model().commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().display();
}

}  // namespace
}  // namespace vorel::builders::loft
