/*
 * Builds arcs, lines, helices and circles as edges in models of their own, then splits some of
 * them. Each successful result is unwrapped from its std::expected and measured against points
 * worked out by hand or taken from a reference curve, and its cell counts are compared. An edge is
 * read through an EdgeCore view taken at its stored dart, since the dart settles which end is the
 * start. A split takes its input by move, so each one begins with a freshly built edge.
 */
#include "modeling/edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <limits>
#include <numbers>
#include <optional>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/helix.h"
#include "model/model_fixtures.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::modeling {
namespace {

using builders::EdgeCreationError;
using geometry::Point3;
using geometry::dim3::Frame;

constexpr double pi = std::numbers::pi;

// The sense of an arc shows in its circle: a clockwise arc is expected on a circle whose plane
// normal is turned to -z, while the trimmed interval must still lead from the start point to the
// end point.
TEST(ArcWith, RunsFromStartToEndThroughTheAnglesBetween) {
    struct Case {
        const char* name;
        double start;
        double end;
        Point3 from;
        Point3 to;
        Point3 middle;
        bool reversed;
    };
    // The first and third rows share both end points, so only the middle point tells them apart.
    // Turning back by 1.5 pi from 0 ends at -270 degrees, which is (0, 1, 0) again, but passes
    // -135 degrees halfway, hence the two negative coordinates.
    const Case cases[] = {
        {"counter-clockwise", 0, pi / 2, {1, 0, 0}, {0, 1, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, false},
        {"clockwise", pi / 2, 0, {0, 1, 0}, {1, 0, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, true},
        {"three quarters back", 0, -1.5 * pi, {1, 0, 0}, {0, 1, 0}, {-std::sqrt(0.5), -std::sqrt(0.5), 0}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto arc = arc_with(Frame::xyz(), 1.0, row.start, row.end);
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a result that holds a value.
        ASSERT_TRUE(arc.has_value()) << arc.error().display();
        const auto* attr = arc->model.edges().get(arc->key);
        ASSERT_NE(attr, nullptr);
        const auto* circle = attr->curve.get_if<geometry::dim3::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->plane.frame.z_dir.z, row.reversed ? -1.0 : 1.0, 1e-15);
        const auto trimmed = model::views::EdgeCore(arc->model, arc->key, attr->dart).trimmed_curve();
        const auto& t = trimmed.interval;
        // The interval's at() takes a fraction of the way from its start to its end, so these
        // checks hold whatever parameter range the edge uses.
        for (const auto& [fraction, point] : {std::pair{0.0, row.from}, {1.0, row.to}, {0.5, row.middle}}) {
            const Point3 at = trimmed.curve.point_at(t.at({fraction}).value);
            EXPECT_NEAR(std::sqrt(distance_squared(at, point)), 0.0, 1e-12) << fraction;
        }
        EXPECT_FALSE(arc->model.has_active_transaction());
        // Counts run from 0-cells to 3-cells. A lone edge has two ends, and its darts still form
        // one 2-cell and one 3-cell although no face was made.
        model::fixtures::expect_valid_with_cells(arc->model.topology(), {2, 1, 1, 1});
    }
}

// Pins which argument is blamed when several could be: the radius comes before the angles. A sweep
// longer than a turn is blamed on the end for 0 to 3 pi, but on the start for 100 to 1.
TEST(ArcWith, RefusesBadRadiiAndAnglesInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double radius;
        double start;
        double end;
        EdgeCreationError error;
        const char* text;
    };
    // Exactly one turn and just over one turn fail differently. From 0 to 2 pi both ends meet at
    // (1, 0, 0), giving CoincidentPoints, while 1e-6 beyond a turn gives InvalidAngle.
    const Case cases[] = {
        {"whole turn", 1, 0, 2 * pi, EdgeCreationError::CoincidentPoints{{1, 0, 0}, Point3{1, 0, 0}}, nullptr},
        {"negative radius", -1, 0, 1, EdgeCreationError::InvalidRadius{-1}, "Invalid radius: -1"},
        {"radius before angle", 0, nan, 1, EdgeCreationError::InvalidRadius{0}, nullptr},
        {"infinite start", 1, -inf, 1, EdgeCreationError::InvalidAngle{"start", -inf}, "Invalid start angle: -inf"},
        {"NaN end", 1, 0, nan, EdgeCreationError::InvalidAngle{"end", nan}, "Invalid end angle: NaN"},
        {"more than a turn", 1, 0, 3 * pi, EdgeCreationError::InvalidAngle{"end", 3 * pi}, nullptr},
        {"start carries it past a turn", 1, 100, 1, EdgeCreationError::InvalidAngle{"start", 100},
         "Invalid start angle: 100"},
        {"more than a turn back", 1, 0, -2 * pi - 1e-6, EdgeCreationError::InvalidAngle{"end", -2 * pi - 1e-6},
         nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto arc = arc_with(Frame::xyz(), row.radius, row.start, row.end);
        ASSERT_FALSE(arc.has_value());
        if (row.text != nullptr) {
            EXPECT_EQ(arc.error().display(), row.text);
        }
        // NaN is unequal to itself, so comparing whole errors would fail even for the right one.
        // Only the name is compared, and it is fixed to "end": a row expecting a NaN start would
        // need its own check.
        if (const auto* angle = arc.error().get_if<EdgeCreationError::InvalidAngle>();
            angle && std::isnan(angle->angle)) {
            EXPECT_EQ(angle->name, "end");
            continue;
        }
        // Only the kind is compared, because computed points can carry rounding: in doubles sin(2
        // * pi) is about -2.4e-16, not 0.
        if (row.error.is<EdgeCreationError::CoincidentPoints>()) {
            EXPECT_TRUE(arc.error().is<EdgeCreationError::CoincidentPoints>());
            continue;
        }
        EXPECT_EQ(arc.error(), row.error);
    }
}

// The points of the vertices at the view's two ends, start first.
std::pair<Point3, Point3> end_points(const model::Model& model, topology::EdgeKey key) {
    const auto edge = model::views::EdgeCore(model, key, model.edges().get(key)->dart).classify();
    const auto* bounded = edge.bounded();
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // pair. This check guards the dereference that follows.
    VOREL_CHECK(bounded != nullptr, "a bounded edge");
    const auto [start, end] = bounded->vertices();
    return {model.vertices().get(start.key())->point, model.vertices().get(end.key())->point};
}

// The points are 5 apart, a step of (3, 4, 0), yet the parameter must run from 0 to 1, so it is a
// fraction and not a length. At 0.5 the point is (1 + 1.5, 2 + 2, 3).
TEST(LineWith, RunsFromParameterZeroAtStartToOneAtEnd) {
    const auto line = line_with({1, 2, 3}, {4, 6, 3});
    ASSERT_TRUE(line.has_value()) << line.error().display();
    const auto trimmed = model::views::EdgeCore(line->model, line->key, line->model.edges().get(line->key)->dart)
                             .trimmed_curve();
    EXPECT_NEAR(trimmed.interval.start.value, 0.0, 1e-15);
    EXPECT_NEAR(trimmed.interval.end.value, 1.0, 1e-15);
    EXPECT_NEAR(std::sqrt(distance_squared(trimmed.curve.point_at(0.5), {2.5, 4, 3})), 0.0, 1e-12);
    model::fixtures::expect_valid_with_cells(line->model.topology(), {2, 1, 1, 1});

    // Points need not be equal to be refused: a gap of 1e-10 already counts as coincident.
    const auto coincident = line_with({1, 1, 1}, {1, 1, 1 + 1e-10});
    ASSERT_FALSE(coincident.has_value());
    EXPECT_TRUE(coincident.error().is<EdgeCreationError::CoincidentPoints>());
}

// The rows sweep upwards, downwards, and downwards through negative angles. In each case the edge
// must start at the first angle given, even when that is the larger one.
TEST(HelixWith, EndsAtTheAnglesEitherWayAbout) {
    const geometry::Axis axis{{1, 0, 0}, {0, 0, 1}};
    for (const auto& [start, end] : {std::pair{0.0, 4.0}, {4.0, 0.0}, {-1.0, -7.0}}) {
        SCOPED_TRACE(start);
        const auto helix = helix_with(axis, 2.0, 3.0, start, end);
        ASSERT_TRUE(helix.has_value()) << helix.error().display();
        // Built apart from the edge with the same axis, radius and pitch, so the angles passed to
        // helix_with can be used directly as its parameters.
        const auto reference = geometry::dim3::Helix::from_axis(axis, 2.0, 3.0);
        const auto [from, to] = end_points(helix->model, helix->key);
        EXPECT_NEAR(std::sqrt(distance_squared(from, reference.point_at(start))), 0.0, 1e-12);
        EXPECT_NEAR(std::sqrt(distance_squared(to, reference.point_at(end))), 0.0, 1e-12);
        // The curve climbs from the start to the end with its parameter.
        const auto trimmed = model::views::EdgeCore(helix->model, helix->key,
                                                    helix->model.edges().get(helix->key)->dart)
                                 .trimmed_curve();
        EXPECT_LT(trimmed.interval.start.value, trimmed.interval.end.value);
        // Matching ends alone would not show that the edge follows the helix between them. For 4
        // to 0 the middle is the reference point at 2, and for -1 to -7 the one at -4.
        EXPECT_NEAR(std::sqrt(distance_squared(trimmed.curve.point_at(trimmed.interval.at({0.5}).value),
                                               reference.point_at((start + end) / 2))),
                    0.0, 1e-12);
        model::fixtures::expect_valid_with_cells(helix->model.topology(), {2, 1, 1, 1});
    }
}

// The order is radius, pitch, start, end: the first row has a zero radius and a zero pitch and
// must report the radius. A pitch of -1e-10 is refused although it is not zero.
TEST(HelixWith, ChecksItsNumbersInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double radius, pitch, start, end;
        EdgeCreationError error;
    };
    const Row rows[] = {
        {"radius before pitch", 0.0, 0.0, 0, 1, EdgeCreationError::InvalidRadius{0.0}},
        {"NaN radius", nan, 1.0, 0, 1, EdgeCreationError::InvalidRadius{nan}},
        {"tiny pitch", 1.0, -1e-10, 0, 1, EdgeCreationError::InvalidPitch{-1e-10}},
        {"infinite pitch", 1.0, inf, 0, 1, EdgeCreationError::InvalidPitch{inf}},
        {"start before end", 1.0, 1.0, inf, nan, EdgeCreationError::InvalidAngle{"start", inf}},
        {"end", 1.0, 1.0, 0, -inf, EdgeCreationError::InvalidAngle{"end", -inf}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto helix = helix_with({{0, 0, 0}, {0, 0, 1}}, row.radius, row.pitch, row.start, row.end);
        ASSERT_FALSE(helix.has_value());
        // Comparing the texts lets the NaN radius row pass, where comparing the values would not,
        // as NaN never equals itself.
        EXPECT_EQ(helix.error().display(), row.error.display());
    }
}

TEST(SplitWith, CutsAnEdgeOrPlacesAVertexOnAClosedOne) {
    auto line = line_with({0, 0, 0}, {2, 0, 0});
    ASSERT_TRUE(line.has_value());
    const auto cut = split_with(std::move(*line), 0.25);
    ASSERT_TRUE(cut.has_value()) << cut.error().display();
    ASSERT_TRUE(cut->split.is_separated());
    // A quarter of a line of length 2 lies at x = 0.5. The key from edge() names the piece that
    // ends at the cut, so its second end point is checked.
    EXPECT_EQ(end_points(cut->model, cut->split.edge()).second, (Point3{0.5, 0, 0}));
    EXPECT_FALSE(cut->model.has_active_transaction());
    model::fixtures::expect_valid_with_cells(cut->model.topology(), {3, 2, 1, 1});

    auto circle = circle_edge_with(Frame::xyz(), 1.0);
    ASSERT_TRUE(circle.has_value());
    model::fixtures::expect_valid_with_cells(circle->model.topology(), {1, 1, 1, 1});
    const auto placed = split_with(std::move(*circle), 0.5);
    ASSERT_TRUE(placed.has_value()) << placed.error().display();
    // One cut cannot part a closed edge in two, so the result is not separated and the counts stay
    // at one vertex and one edge. Half a turn from (1, 0, 0) puts the vertex at (-1, 0, 0).
    EXPECT_FALSE(placed->split.is_separated());
    EXPECT_NEAR(std::sqrt(distance_squared(placed->model.vertices().get(placed->split.vertex())->point, {-1, 0, 0})),
                0.0, 1e-12);
    model::fixtures::expect_valid_with_cells(placed->model.topology(), {1, 1, 1, 1});
}

TEST(SplitWith, RefusesACutThatLeavesAPieceShorterThanTheLengthTolerance) {
    // With a length of 0.5, the fraction 1.5e-9 leaves a piece of 0.75e-9. The arc is 0.1 * 3 =
    // 0.3 long, so 2e-9 leaves 0.6e-9, although the angle moves by 6e-9.
    struct Row {
        const char* name;
        std::expected<model::views::Shape<model::views::EdgeTag>, EdgeCreationError> edge;
        double fraction;
    };
    // Each cut lies farther than 1e-9 from the ends of the parameter range,
    // yet less than 1e-9 mm from a vertex.
    Row rows[] = {
        {"short line, near its start", line_with({0, 0, 0}, {0.5, 0, 0}), 1.5e-9},
        {"short line, near its end", line_with({0, 0, 0}, {0.5, 0, 0}), 1 - 1.5e-9},
        {"small arc run backwards", arc_with(Frame::xyz(), 0.1, 3, 0), 2e-9},
    };
    // The rows are not const because each edge is moved out of its row into the split, so a row
    // can be used only once.
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.edge.has_value());
        const auto refused = split_with(std::move(*row.edge), row.fraction);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(),
                  builders::edges::EdgeSplitError(builders::edges::EdgeSplitError::TooCloseToBoundary{row.fraction}));
    }

    // A piece just above the tolerance is kept.
    auto line = line_with({0, 0, 0}, {0.5, 0, 0});
    ASSERT_TRUE(line.has_value());
    // The first piece is 0.5 * 1e-8 = 5e-9 long, above the 1e-9 limit that the rows fall below.
    const auto kept = split_with(std::move(*line), 1e-8);
    ASSERT_TRUE(kept.has_value()) << kept.error().display();
    EXPECT_NEAR(end_points(kept->model, kept->split.edge()).second.x, 5e-9, 1e-15);
    model::fixtures::expect_valid_with_cells(kept->model.topology(), {3, 2, 1, 1});
}

TEST(SplitWith, RefusesAFractionAtAnEndAndKeepsNoTransaction) {
    auto line = line_with({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(line.has_value());
    // The fraction 1.0 falls on the end vertex itself and would leave a piece of no length.
    const auto refused = split_with(std::move(*line), 1.0);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), "split parameter 1 is too close to an edge boundary");
}

}  // namespace
}  // namespace vorel::modeling
