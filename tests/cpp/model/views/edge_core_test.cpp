/*
 * Checks what an edge view, made of a model, an edge key and a dart, reports about its edge. The
 * dart sets the direction: it picks which end comes first, which way the parameter interval runs
 * and which face is listed first. A table of one-edge models covers classification and intervals;
 * a chain of two edges covers vertices and failures, and two sewn triangles cover faces and
 * sheets. Each model's cell counts are checked after its views are read, since attributes may come
 * and go without changing the topology.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim3/curve_fixtures.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::circle;
using fixtures::model_of;
using fixtures::x_line;
using geometry::Point3;
using geometry::full_turn;
using geometry::dim3::Curve;
using geometry::dim3::fixtures::failure_text;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::EdgeAttr;
using topology::VertexAttr;

constexpr double infinity = std::numeric_limits<double>::infinity();

// The angle doubles as the expected curve parameter: the vertex placed at angle 1 gives an
// interval that starts at 1.
Point3 on_circle(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle), 0.0}; }

// The polygon (0,0,0), (1,0,0), (1,1,0) and back, of degree 1 over [0, 3].
Curve closed_polygon() {
    // With degree 1 the curve passes through each corner at a whole parameter: (1,0,0) at 1,
    // (1,1,0) at 2, and the start again at 3.
    return geometry::dim3::fixtures::nurbs_curve(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {1, 1, 1, 1},
                                                 {0, 0, 1, 2, 3, 3});
}

// The order must match the alternatives of `Edge::value`, because the test compares the
// enumerator's number with the variant's index.
enum class Kind { Bounded, ClosedAtVertex, Vertexless };

struct IntervalCase {
    const char* name;
    Curve curve;
    // Both ends in one 0-cell, which takes the vertex at `at_first`.
    bool closed;
    // Empty leaves that end without a vertex; its 0-cell exists all the same.
    std::optional<Point3> at_first;
    std::optional<Point3> at_second;
    // The dart the edge is seen from. Dart 1 swaps the two ends, so the expected interval runs
    // backwards.
    Dart view;
    Kind kind;
    double start;
    double end;
    // Zero asks for an exact match. Infinite bounds ignore it.
    double tolerance;
};

void expect_parameter(double actual, double expected, double tolerance) {
    // Subtracting equal infinities gives NaN, so an infinite bound is compared directly, sign
    // included.
    if (std::isinf(expected)) {
        EXPECT_EQ(actual, expected);
    } else {
        EXPECT_NEAR(actual, expected, tolerance);
    }
}

TEST(EdgeCore, ClassifiesByTheEndsOfItsDartAndMeasuresItsInterval) {
    // This equals -3 plus a full turn, about 3.283. The arc from angle 3 to angle -3 must run on
    // through pi, 0.283 long, so its end is raised above its start instead of being left at -3.
    const double across_pi = 3.0 + std::fmod(-6.0, full_turn) + full_turn;
    // The kind depends on the vertex at the view dart. None there gives Vertexless, a different
    // one at the other end gives Bounded, and otherwise the edge is ClosedAtVertex. The line with
    // a single vertex therefore changes kind with the dart, yet spans the whole line both ways. A
    // closed curve whose vertex sits away from its closing point, such as the polygon with a
    // vertex at (1,0,0), collapses to the vertex's parameter at both ends.
    const IntervalCase cases[] = {
        {"line from a", x_line(), false, Point3{0, 0, 0}, Point3{3, 0, 0}, Dart{0}, Kind::Bounded, 0.0, 3.0, 0.0},
        {"line from b", x_line(), false, Point3{0, 0, 0}, Point3{3, 0, 0}, Dart{1}, Kind::Bounded, 3.0, 0.0, 0.0},
        {"vertexless circle", circle(2.0), false, {}, {}, Dart{0}, Kind::Vertexless, 0.0, full_turn, 0.0},
        {"vertexless circle backwards", circle(2.0), false, {}, {}, Dart{1}, Kind::Vertexless, full_turn, 0.0, 0.0},
        {"circle closed at a vertex",
         circle(2.0),
         true,
         on_circle(2.0, 1.0),
         {},
         Dart{0},
         Kind::ClosedAtVertex,
         1.0,
         1.0 + full_turn,
         1e-12},
        {"circle closed at a vertex backwards",
         circle(2.0),
         true,
         on_circle(2.0, 1.0),
         {},
         Dart{1},
         Kind::ClosedAtVertex,
         1.0 + full_turn,
         1.0,
         1e-12},
        {"arc across pi", circle(2.0), false, on_circle(2.0, 3.0), on_circle(2.0, -3.0), Dart{0}, Kind::Bounded, 3.0,
         across_pi, 1e-12},
        {"line with one vertex",
         x_line(),
         false,
         Point3{0, 0, 0},
         {},
         Dart{0},
         Kind::ClosedAtVertex,
         -infinity,
         infinity,
         0.0},
        {"line with one vertex from the bare end",
         x_line(),
         false,
         Point3{0, 0, 0},
         {},
         Dart{1},
         Kind::Vertexless,
         infinity,
         -infinity,
         0.0},
        {"nurbs closing at its vertex",
         closed_polygon(),
         true,
         Point3{0, 0, 0},
         {},
         Dart{0},
         Kind::ClosedAtVertex,
         0.0,
         3.0,
         0.0},
        // A vertex 3e-9 off where the curve closes (three length
        // tolerances), as a section fitted through a seam meets the vertex
        // another face's cut placed: the curve still runs whole around.
        {"nurbs closing a few tolerances from its vertex",
         closed_polygon(),
         true,
         Point3{0, -3e-9, 0},
         {},
         Dart{0},
         Kind::ClosedAtVertex,
         0.0,
         3.0,
         0.0},
        {"nurbs not closing at its vertex",
         closed_polygon(),
         true,
         Point3{1, 0, 0},
         {},
         Dart{0},
         Kind::ClosedAtVertex,
         1.0,
         1.0,
         1e-9},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Model model = model_of(fixtures::single_edge(row.closed));
        if (row.at_first) (void)model.edit_vertices().insert(VertexAttr{Dart{0}, *row.at_first, {}});
        if (row.at_second) (void)model.edit_vertices().insert(VertexAttr{Dart{1}, *row.at_second, {}});
        // The edge is registered at dart 0 in every row, so a backward result comes from the
        // view's dart alone.
        const auto key = model.edit_edges().insert(EdgeAttr{Dart{0}, row.curve, {}});

        const EdgeCore view(model, key, row.view);
        const Edge edge = view.classify();
        EXPECT_EQ(edge.value.index(), static_cast<std::size_t>(row.kind));
        EXPECT_EQ(edge.core(), view);
        const auto interval = view.parameter_interval();
        expect_parameter(interval.start.value, row.start, row.tolerance);
        expect_parameter(interval.end.value, row.end, row.tolerance);
        const auto trimmed = view.trimmed_curve();
        // The curve is handed back unchanged even for a backward view; only the interval carries
        // the direction.
        EXPECT_EQ(trimmed.curve, row.curve);
        EXPECT_EQ(trimmed.interval, interval);
        // Closing the edge merges its two ends into one 0-cell. The counts are of topological
        // cells, so rows without vertices still have them.
        expect_valid_with_cells(model.topology(), {row.closed ? 1u : 2u, 1, 1, 1});
    }
}

TEST(EdgeCore, CollapsedIntervalOfAnOpenNurbsAtOneVertexHasEqualEnds) {
    Model model = model_of(fixtures::single_edge(true));
    (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {1, 0, 0}, {}});
    const auto key = model.edit_edges().insert(EdgeAttr{Dart{0}, closed_polygon(), {}});
    const auto interval = EdgeCore(model, key, Dart{1}).parameter_interval();
    // The table accepts each end within 1e-9 of 1; here the two ends must agree exactly, seen from
    // the other dart.
    EXPECT_EQ(interval.start, interval.end);
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

// The open chain a - b - c with its vertices and two straight edges.
class EdgeChainTest : public ::testing::Test {
protected:
    // Members are initialised in order of declaration, so the model has to stay ahead of the keys
    // inserted into it.
    Model model = model_of(fixtures::open_chain());
    topology::VertexKey a = model.edit_vertices().insert(VertexAttr{Dart{0}, {0, 0, 0}, {}});
    // Darts 1 and 2 meet at b, so this one vertex serves both edges although it is registered at
    // dart 1.
    topology::VertexKey b = model.edit_vertices().insert(VertexAttr{Dart{1}, {1, 0, 0}, {}});
    topology::VertexKey c = model.edit_vertices().insert(VertexAttr{Dart{3}, {2, 0, 0}, {}});
    topology::EdgeKey ab = model.edit_edges().insert(EdgeAttr{Dart{0}, x_line(), {}});
    topology::EdgeKey bc = model.edit_edges().insert(EdgeAttr{Dart{2}, x_line(), {}});

    // This also holds after a test removes a vertex: the attribute goes, the 0-cell stays.
    void TearDown() override { expect_valid_with_cells(model.topology(), {3, 2, 1, 1}); }
};

TEST_F(EdgeChainTest, VerticesStartAtTheViewDart) {
    const auto forward = EdgeCore(model, ab, Dart{0}).vertices();
    EXPECT_EQ(forward, (std::vector<Vertex>{{model, a, Dart{0}}, {model, b, Dart{1}}}));
    const auto backward = EdgeCore(model, ab, Dart{1}).vertices();
    EXPECT_EQ(backward, (std::vector<Vertex>{{model, b, Dart{1}}, {model, a, Dart{0}}}));
}

TEST_F(EdgeChainTest, BoundedEndsAreTheVerticesAtTheDartAndItsPartner) {
    const Edge edge = EdgeCore(model, bc, Dart{3}).classify();
    ASSERT_NE(edge.bounded(), nullptr);
    const auto [start, end] = edge.bounded()->vertices();
    EXPECT_EQ(start, (Vertex{model, c, Dart{3}}));
    // The end is named by dart 2, its dart on this edge, not by dart 1 where b was registered.
    EXPECT_EQ(end, (Vertex{model, b, Dart{2}}));
}

TEST_F(EdgeChainTest, FreeEdgeHasNoFacesOrSheets) {
    // The chain does have a 2-cell and a 3-cell, but a cell without a registered face or sheet
    // adds nothing to the lists.
    EXPECT_TRUE(EdgeCore(model, ab, Dart{0}).faces().empty());
    EXPECT_TRUE(EdgeCore(model, ab, Dart{0}).sheets().empty());
}

TEST_F(EdgeChainTest, InconsistentViewsAreInternalFailures) {
    // Dart 0 lies on ab, so it cannot give bc a direction.
    EXPECT_EQ(failure_text([&] { return EdgeCore(model, bc, Dart{0}).parameter_interval(); }),
              "edge orientation requires dart to belong to edge");
    const topology::EdgeKey dead{7, 1};
    EXPECT_EQ(failure_text([&] { return EdgeCore(model, dead, Dart{0}).parameter_interval(); }),
              "edge key should be in map");
    EXPECT_EQ(failure_text([&] { return EdgeCore(model, dead, Dart{0}).trimmed_curve(); }),
              "edge key should be in map");
    // The ends of a bounded edge are checked when they are read.
    (void)model.edit_vertices().remove(c);
    // The bounded view is built directly because `classify` would not call this edge bounded once
    // c is gone: dart 2 still has b, but the other end is bare.
    EXPECT_EQ(failure_text([&] { return BoundedEdge(EdgeCore(model, bc, Dart{2})).vertices(); }),
              "a bounded edge has two distinct ends");
}

// Two sewn triangles (darts 0 to 5 and 6 to 11) sharing the edge {0, 1, 6,
// 7}, with every cell registered and one sheet.
class SharedEdgeTest : public ::testing::Test {
protected:
    Model model = model_of(topology::fixtures::two_sewn_triangles());
    fixtures::Registered keys = fixtures::register_every_cell(model);
    // Dart 3 is off the shared edge, so finding this sheet from the edge cannot rely on the dart
    // it was registered at.
    topology::SheetKey sheet = model.edit_sheets().insert({Dart{3}, {}});

    void TearDown() override { expect_valid_with_cells(model.topology(), {4, 5, 2, 1}); }
};

TEST_F(SharedEdgeTest, ManifoldEdgeListsTheFaceOnTheDartSideFirst) {
    const auto shared = *model.get_key<Cell1>(Dart{0});
    const auto from_first = EdgeCore(model, shared, Dart{0}).faces();
    ASSERT_EQ(from_first.size(), 2u);
    EXPECT_EQ(from_first[0], Face::from_dart(model, Dart{0}));
    // Dart 6 is the shared edge's dart on the second triangle.
    EXPECT_EQ(from_first[1], Face::from_dart(model, Dart{6}));
    const auto from_second = EdgeCore(model, shared, Dart{7}).faces();
    ASSERT_EQ(from_second.size(), 2u);
    EXPECT_EQ(from_second[0], Face::from_dart(model, Dart{7}));
    EXPECT_EQ(from_second[0].key(), keys.faces[1]);
    // Dart 7 runs against the second triangle's registered direction, so its face comes first but
    // as a reversed view.
    EXPECT_TRUE(from_second[0].is_reversed());
    EXPECT_EQ(from_second[1].key(), keys.faces[0]);
}

TEST_F(SharedEdgeTest, SheetsAreListedPerVolume) {
    const auto shared = *model.get_key<Cell1>(Dart{0});
    // Both triangles lie in one volume, so the sheet appears once, seen from the view's dart 0
    // rather than from dart 3.
    EXPECT_EQ(EdgeCore(model, shared, Dart{0}).sheets(), (std::vector<Sheet>{{model, sheet, Dart{0}}}));
}

}  // namespace
}  // namespace vorel::model::views
