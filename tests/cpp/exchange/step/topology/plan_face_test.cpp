#include "exchange/step/topology/plan_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "exchange/step/part21/corpus.h"
#include "exchange/step/part21/part21_text.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/topology/step_builder.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Vector3;
using part21::EntityId;
using testing::StepBuilder;
using Id = StepBuilder::Id;

constexpr double pi = std::numbers::pi;

// A face of the builder's text planned with the given tolerance (mm).
struct Planned {
    part21::StepExchange exchange;
    ImportReport report;
    std::expected<PlannedFace, StepError> face;

    Planned(const StepBuilder& text, const std::vector<Id>& bounds, Id support, bool same_sense = true,
            double tolerance = 1e-7)
        : exchange(part21::testing::parsed(part21::testing::file_with(text.data()))),
          face(plan(bounds, support, same_sense, tolerance)) {}

    std::expected<PlannedFace, StepError> plan(const std::vector<Id>& bounds, Id support, bool same_sense,
                                               double tolerance) {
        const convert::ReadContext context{exchange, 1.0, 1.0, tolerance};
        // The face is named after its support: no ADVANCED_FACE is needed.
        return plan_face(context, FaceInput{bounds, support, same_sense, support, StepBuilder::line_of(support)},
                         report);
    }

    [[nodiscard]] const PlannedFace::Bounded& bounded() const {
        EXPECT_TRUE(face.has_value()) << face.error().display();
        return std::get<PlannedFace::Bounded>(face->value);
    }
};

// A square loop of side `size` from (x, y) on z = 0, counter-clockwise
// seen from +z unless `clockwise`.
Id square(StepBuilder& text, double x, double y, double size, bool clockwise = false) {
    const Id corners[] = {text.vertex(x, y, 0), text.vertex(x + size, y, 0), text.vertex(x + size, y + size, 0),
                          text.vertex(x, y + size, 0)};
    const double directions[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const double starts[][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    Id sides[4];
    for (int k = 0; k < 4; ++k) {
        const Id line = text.line(starts[k][0], starts[k][1], 0, directions[k][0], directions[k][1], 0);
        sides[k] = text.oriented(text.edge(corners[k], corners[(k + 1) % 4], line), !clockwise);
    }
    if (clockwise) return text.loop({sides[3], sides[2], sides[1], sides[0]});
    return text.loop({sides[0], sides[1], sides[2], sides[3]});
}

Id plane(StepBuilder& text) { return text.add("PLANE(''," + StepBuilder::r(text.placement()) + ")"); }

TEST(PlanFace, GivesASupportWithoutLoopsOnlyWhenItCloses) {
    StepBuilder text;
    const Id sphere = text.add("SPHERICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",2.)");
    const Id flat = plane(text);
    const Id vertex_loop = text.add("VERTEX_LOOP(''," + StepBuilder::r(text.vertex(0, 0, 2)) + ")");
    const Id bound = text.bound(vertex_loop, true);
    for (const bool same_sense : {true, false}) {
        const Planned planned(text, {bound}, sphere, same_sense);
        ASSERT_TRUE(planned.face.has_value()) << planned.face.error().display();
        const auto& face = std::get<PlannedFace::Boundaryless>(planned.face->value);
        EXPECT_EQ(face.reversed, !same_sense);
        EXPECT_TRUE(planned.report.skipped.empty());
    }
    const Planned on_plane(text, {bound}, flat);
    ASSERT_FALSE(on_plane.face.has_value());
    EXPECT_EQ(on_plane.face.error().display(), "STEP schema: " + flat.display() + " on line " +
                                                   std::to_string(StepBuilder::line_of(flat)) +
                                                   ": a face bounded by nothing needs a support that closes");
}

TEST(PlanFace, ChoosesTheOuterLoop) {
    StepBuilder text;
    const Id flat = plane(text);
    const Id big = text.bound(square(text, 0, 0, 2));
    const Id small = text.bound(square(text, 0.5, 0.5, 1));
    const Id twin = text.bound(square(text, 5, 5, 1));
    const Id marked = text.bound(square(text, 0.5, 0.5, 1), true);
    struct Row {
        const char* name;
        std::vector<Id> bounds;
        std::size_t outer;
        bool guessed;
    };
    const Row rows[] = {
        {"larger second", {small, big}, 1, true},
        {"larger first", {big, small}, 0, true},
        {"equal areas: the later", {small, twin}, 1, true},
        {"one loop", {small}, 0, false},
        {"marked outer though smaller", {big, marked}, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Planned planned(text, row.bounds, flat);
        const auto& face = planned.bounded();
        EXPECT_EQ(face.outer, row.outer);
        std::vector<ImportSkip> expected;
        if (row.guessed) {
            expected.push_back(
                {flat, StepBuilder::line_of(flat), ImportSkipReason::GuessedOuterBound{row.bounds.size()}});
        }
        // Planar pcurves are exact: nothing is approximated.
        EXPECT_EQ(planned.report.skipped, expected);
    }
    const Planned planned(text, {big, small}, flat);
    EXPECT_NEAR(planned.bounded().loops[0].area, 4.0, 1e-12);
    EXPECT_NEAR(planned.bounded().loops[1].area, 1.0, 1e-12);
}

TEST(PlanFace, RecordsAWindingAgainstTheSenseAndKeepsIt) {
    StepBuilder text;
    const Id flat = plane(text);
    const Id clockwise = text.bound(square(text, 0, 0, 1, true), true);
    const Planned planned(text, {clockwise}, flat, true);
    EXPECT_NEAR(planned.bounded().loops[0].area, -1.0, 1e-12);
    EXPECT_EQ(planned.report.skipped,
              (std::vector<ImportSkip>{{flat, StepBuilder::line_of(flat), ImportSkipReason::SenseMismatch{}}}));
    const Planned agreeing(text, {clockwise}, flat, false);
    EXPECT_TRUE(agreeing.report.skipped.empty());
}

// One edge on the unit circle of the plane z = 0 from `from` to `to`
// (degrees), in a loop of its own; the pcurve's interval is the span.
struct ArcCase {
    const char* name;
    double from;
    double to;
    bool same_sense;
    bool orientation;
    double start;
    double end;
};

TEST(PlanFace, SpansConicsAtMostOneTurnInTheirRunningDirection) {
    const double degree = pi / 180;
    const ArcCase rows[] = {
        {"along the circle", 350, 10, true, true, -10 * degree, 10 * degree},
        {"against the circle", 350, 10, false, true, 350 * degree, 10 * degree},
        {"against the edge", 350, 10, true, false, 10 * degree, -10 * degree},
        {"full turn along", 0, 0, true, true, 0, 2 * pi},
        {"full turn against", 0, 0, false, true, 2 * pi, 0},
    };
    for (const ArcCase& row : rows) {
        SCOPED_TRACE(row.name);
        StepBuilder text;
        const Id flat = plane(text);
        const Id circle = text.add("CIRCLE(''," + StepBuilder::r(text.placement()) + ",1.)");
        const Id a = text.vertex(std::cos(row.from * degree), std::sin(row.from * degree), 0);
        const Id b = row.from == row.to ? a : text.vertex(std::cos(row.to * degree), std::sin(row.to * degree), 0);
        const Id edge = text.edge(a, b, circle, row.same_sense);
        const Id bound = text.bound(text.loop({text.oriented(edge, row.orientation)}), true);
        const Planned planned(text, {bound}, flat, true);
        const auto& use = planned.bounded().loops[0].uses[0];
        EXPECT_NEAR(use.pcurve.interval.start.value, row.start, 1e-12);
        EXPECT_NEAR(use.pcurve.interval.end.value, row.end, 1e-12);
        EXPECT_EQ(use.forward, row.same_sense == row.orientation);
        EXPECT_EQ(use.start_vertex, row.orientation ? a : b);
        if (row.from == row.to) {
            EXPECT_EQ(std::abs(use.pcurve.interval.end.value - use.pcurve.interval.start.value), 2 * pi);
        }
    }
}

// A quarter of the unit circle from (1, 0) to a vertex written `off` mm
// beyond (0, 1), closed by a line back: a vertex off its curve by more than
// a hundredth of the use's extent names another stretch of the curve than
// the one meant (a seam's vertex at another rim's corner), and the face is
// refused; one within that is read.
TEST(PlanFace, RefusesAVertexFarOffItsCurve) {
    const struct {
        const char* name;
        double off;
        bool refused;
    } rows[] = {{"on", 0.0, false}, {"a two-hundredth off", 0.005, false}, {"half off", 0.5, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StepBuilder text;
        const Id flat = plane(text);
        const Id a = text.vertex(1, 0, 0);
        const Id b = text.vertex(0, 1 + row.off, 0);
        const Id arc = text.edge(a, b, text.add("CIRCLE(''," + StepBuilder::r(text.placement()) + ",1.)"));
        const double length = std::hypot(1.0, 1.0 + row.off);
        const Id chord = text.edge(b, a, text.line(0, 1 + row.off, 0, 1 / length, -(1 + row.off) / length, 0));
        const Id bound = text.bound(text.loop({text.oriented(arc), text.oriented(chord)}), true);
        const Planned planned(text, {bound}, flat, true);
        ASSERT_EQ(planned.face.has_value(), !row.refused);
        if (row.refused) {
            EXPECT_NE(planned.face.error().display().find("a vertex of the edge lies off its curve"), std::string::npos)
                << planned.face.error().display();
        }
    }
}

TEST(PlanFace, ClosedEdgesNeedACurveThatClosesThere) {
    StepBuilder text;
    const Id flat = plane(text);
    // A closed quadratic through (0, 0) whose knot domain is [0, 3].
    const Id p0 = text.point(0, 0, 0);
    const std::string points = StepBuilder::refs(
        {p0, text.point(2, 0, 0), text.point(2, 2, 0), text.point(0, 2, 0), p0});
    const Id spline = text.add("B_SPLINE_CURVE_WITH_KNOTS('',2," + points +
                               ",.UNSPECIFIED.,.T.,.F.,(3,1,1,3),(0.,1.,2.,3.),.UNSPECIFIED.)");
    const Id corner = text.add("VERTEX_POINT(''," + StepBuilder::r(p0) + ")");
    for (const bool same_sense : {true, false}) {
        SCOPED_TRACE(same_sense);
        StepBuilder copy = text;
        const Id edge = copy.edge(corner, corner, spline, same_sense);
        const Id bound = copy.bound(copy.loop({copy.oriented(edge)}), true);
        const Planned planned(copy, {bound}, flat, same_sense);
        const auto& interval = planned.bounded().loops[0].uses[0].pcurve.interval;
        EXPECT_EQ(interval.start.value, same_sense ? 0.0 : 3.0);
        EXPECT_EQ(interval.end.value, same_sense ? 3.0 : 0.0);
    }
    const Id line = text.line(0, 0, 0, 1, 0, 0);
    const Id edge = text.edge(corner, corner, line);
    const Id bound = text.bound(text.loop({text.oriented(edge)}), true);
    const Planned planned(text, {bound}, flat);
    ASSERT_FALSE(planned.face.has_value());
    EXPECT_EQ(planned.face.error().display(),
              "STEP schema: " + edge.display() + " on line " + std::to_string(StepBuilder::line_of(edge)) +
                  ": a closed edge on a curve with no period has its corner                              "
                  "somewhere other than where the curve closes");
}

// A vertex where a closed curve closes has a parameter at either end of its
// domain: each use takes the end from which, or to which, it runs along the
// curve, also when the vertex lies off the curve within the uncertainty.
TEST(PlanFace, AVertexWhereACurveClosesTakesTheEndItsUseRunsTo) {
    StepBuilder text;
    const Id flat = plane(text);
    // A closed quadratic through (0, 0) whose knot domain is [0, 3]; it
    // passes (1.75, 1.75) at 1.5.
    const Id p0 = text.point(0, 0, 0);
    const std::string points = StepBuilder::refs(
        {p0, text.point(2, 0, 0), text.point(2, 2, 0), text.point(0, 2, 0), p0});
    const Id spline = text.add("B_SPLINE_CURVE_WITH_KNOTS('',2," + points +
                               ",.UNSPECIFIED.,.F.,.F.,(3,1,1,3),(0.,1.,2.,3.),.UNSPECIFIED.)");
    const Id closing = text.vertex(-3e-9, 3e-9, 0);
    const Id middle = text.vertex(1.75, 1.75, 0);
    struct Row {
        const char* name;
        bool from_closing;
        bool same_sense;
        double start;
        double end;
    };
    const Row rows[] = {
        {"forward to the closing point", false, true, 1.5, 3.0},
        {"forward from the closing point", true, true, 0.0, 1.5},
        {"backward from the closing point", true, false, 3.0, 1.5},
        {"backward to the closing point", false, false, 1.5, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StepBuilder copy = text;
        const Id edge = row.from_closing ? copy.edge(closing, middle, spline, row.same_sense)
                                         : copy.edge(middle, closing, spline, row.same_sense);
        // The loop closes back along a line, which the face does not need
        // to be valid for its uses to be planned.
        const Id back = row.from_closing ? copy.edge(middle, closing, copy.line(1.75, 1.75, 0, -1, -1, 0))
                                         : copy.edge(closing, middle, copy.line(0, 0, 0, 1, 1, 0));
        const Id bound = copy.bound(copy.loop({copy.oriented(edge), copy.oriented(back)}), true);
        const Planned planned(copy, {bound}, flat);
        const auto& interval = planned.bounded().loops[0].uses[0].pcurve.interval;
        EXPECT_NEAR(interval.start.value, row.start, 1e-6);
        EXPECT_NEAR(interval.end.value, row.end, 1e-6);
    }
}

TEST(PlanFace, OrientationsDecideTheOrderAndDirectionOfUses) {
    StepBuilder text;
    const Id flat = plane(text);
    const Id a = text.vertex(0, 0, 0);
    const Id b = text.vertex(1, 0, 0);
    const Id c = text.vertex(0, 1, 0);
    const Id ab = text.edge(a, b, text.line(0, 0, 0, 1, 0, 0));
    const Id bc = text.edge(b, c, text.line(1, 0, 0, -1, 1, 0));
    const Id ca = text.edge(c, a, text.line(0, 1, 0, 0, -1, 0));
    // The bound runs against its loop: the oriented edges come in reverse
    // order, and each, oriented as its edge, runs against the bound.
    const Id loop = text.loop({text.oriented(ab), text.oriented(bc), text.oriented(ca)});
    const Planned planned(text, {text.bound(loop, true, false)}, flat, false);
    const auto& uses = planned.bounded().loops[0].uses;
    ASSERT_EQ(uses.size(), 3u);
    const Id expected[][3] = {{ca, a, c}, {bc, c, b}, {ab, b, a}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(uses[k].edge, expected[k][0]);
        EXPECT_EQ(uses[k].start_vertex, expected[k][1]);
        EXPECT_EQ(uses[k].end_vertex, expected[k][2]);
        EXPECT_FALSE(uses[k].forward);
        EXPECT_NEAR(uses[k].pcurve.point_at(0.0).x, uses[k].start_point.x, 1e-12);
        EXPECT_NEAR(uses[k].pcurve.point_at(1.0).y, uses[k].end_point.y, 1e-12);
    }
    EXPECT_NEAR(planned.bounded().loops[0].area, -0.5, 1e-12);
    EXPECT_TRUE(planned.report.skipped.empty());
}

TEST(PlanFace, ReportsBoundsItCannotPlan) {
    StepBuilder text;
    const Id flat = plane(text);
    const Id a = text.vertex(0, 0, 0);
    const Id b = text.vertex(1, 0, 0);
    const Id c = text.vertex(1, 1, 0);
    const Id d = text.vertex(0, 1, 0);
    const Id ab = text.oriented(text.edge(a, b, text.line(0, 0, 0, 1, 0, 0)));
    const Id bc = text.oriented(text.edge(b, c, text.line(1, 0, 0, 0, 1, 0)));
    const Id cd = text.oriented(text.edge(c, d, text.line(1, 1, 0, -1, 0, 0)));
    const Id ad = text.oriented(text.edge(a, d, text.line(0, 0, 0, 0, 1, 0)));
    const Id broken = text.loop({ab, bc, ad});
    const Id open = text.loop({ab, bc, cd});
    const Id empty = text.add("EDGE_LOOP('',())");
    const Id complex = text.add("(EDGE_LOOP('',(" + StepBuilder::r(ab) + "))REPRESENTATION_ITEM(''))");
    const Id short_edge = text.add("ORIENTED_EDGE('',*,*)");
    const Id short_bound = text.bound(text.loop({short_edge}), true);
    const auto at = [](Id id) { return id.display() + " on line " + std::to_string(StepBuilder::line_of(id)); };
    struct Row {
        const char* name;
        Id bound;
        std::string error;
    };
    const Row rows[] = {
        {"chain broken", text.bound(broken, true),
         "STEP schema: " + at(broken) + ": edge 2 starts at " + a.display() + ", but the one before it ended at " +
             c.display()},
        {"loop open", text.bound(open, true),
         "STEP schema: " + at(open) + ": the loop ends at " + d.display() + " but began at " + a.display()},
        {"no edges", text.bound(empty, true),
         "STEP schema: " + at(empty) + ": an edge loop with no edges bounds nothing"},
        {"bound of another kind", a,
         "STEP schema: " + at(a) + " is a VERTEX_POINT, but one of FACE_OUTER_BOUND, FACE_BOUND was expected"},
        {"complex loop", text.bound(complex), "STEP schema: " + at(complex) + " is a complex instance of 2 records"},
        {"loop of another kind", text.bound(ab),
         "STEP schema: " + at(ab) + " is a ORIENTED_EDGE, but EDGE_LOOP was expected"},
        {"oriented edge too short", short_bound,
         "STEP schema: " + at(short_edge) + ": ORIENTED_EDGE attribute 3 is not a reference"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Planned planned(text, {row.bound}, flat);
        ASSERT_FALSE(planned.face.has_value());
        EXPECT_EQ(planned.face.error().display(), row.error);
    }
}

// A chord of a cylinder of radius 2 between the angles -0.5 and 0.5 does
// not lie on it: no pcurve is within a tight tolerance, and the best one
// is recorded for each face that uses the chord.
TEST(PlanFace, RecordsTheBestPcurveWhenNoneIsWithinTolerance) {
    StepBuilder text;
    const Id cylinder = text.add("CYLINDRICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",2.)");
    const Id other = text.add("CYLINDRICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",2.)");
    const double c = 2 * std::cos(0.5);
    const double s = 2 * std::sin(0.5);
    const Id a = text.vertex(c, -s, 0);
    const Id b = text.vertex(c, s, 0);
    const Id chord = text.edge(a, b, text.line(c, -s, 0, 0, 1, 0));
    const Id arc = text.edge(b, a, text.add("CIRCLE(''," + StepBuilder::r(text.placement()) + ",2.)"));
    const Id bound = text.bound(text.loop({text.oriented(chord), text.oriented(arc)}), true);
    part21::StepExchange exchange = part21::testing::parsed(part21::testing::file_with(text.data()));
    const convert::ReadContext context{exchange, 1.0, 1.0, 1e-7};
    ImportReport report;
    for (const Id support : {cylinder, other}) {
        const auto face = plan_face(context, FaceInput{{bound}, support, true, support, StepBuilder::line_of(support)},
                                    report);
        ASSERT_TRUE(face.has_value()) << face.error().display();
    }
    // The arc lies on the cylinder: only the chord is approximated, once per
    // face, by a curve whose distance is the chord's sagitta.
    ASSERT_EQ(report.skipped.size(), 2u);
    for (const ImportSkip& skip : report.skipped) {
        EXPECT_EQ(skip.entity, chord);
        EXPECT_EQ(skip.line, StepBuilder::line_of(chord));
        const auto* approximated = std::get_if<ImportSkipReason::ApproximatedPcurve>(&skip.reason.value);
        ASSERT_NE(approximated, nullptr);
        EXPECT_NEAR(approximated->deviation, 2 - c, 1e-4);
    }
    // With a tolerance the sagitta meets, the line between the ends serves.
    ImportReport loose;
    const convert::ReadContext tolerant{exchange, 1.0, 1.0, 0.3};
    const auto face = plan_face(tolerant, FaceInput{{bound}, cylinder, true, cylinder, 5}, loose);
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(loose.skipped.empty());
    const auto& pcurve = std::get<PlannedFace::Bounded>(face->value).loops[0].uses[0].pcurve;
    EXPECT_TRUE(std::holds_alternative<geometry::dim2::Line2>(pcurve.curve.value));
}

// A sphere of radius 1 with a circle about the x axis at x = 0.3 as its
// only bound, no outer one: run clockwise about +x (seen from outside) it
// is a hole of a face that covers all of the sphere but the cap x >= 0.3;
// run the other way it bounds that cap.
TEST(PlanFace, ABoundThatWindsAgainstTheSenseOfAClosedSupportIsAHole) {
    const struct {
        const char* name;
        bool clockwise;
        std::optional<std::size_t> outer;
    } cases[] = {
        {"hole", true, std::nullopt},
        {"cap", false, std::size_t{0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        StepBuilder text;
        const Id sphere = text.add("SPHERICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",1.)");
        const double radius = std::sqrt(1.0 - 0.09);
        const Id axis = text.add("AXIS2_PLACEMENT_3D(''," + StepBuilder::r(text.point(0.3, 0, 0)) + "," +
                                 StepBuilder::r(text.direction(1, 0, 0)) + "," +
                                 StepBuilder::r(text.direction(0, 1, 0)) + ")");
        const Id circle = text.add("CIRCLE(''," + StepBuilder::r(axis) + "," + StepBuilder::number(radius) + ")");
        const Id start = text.vertex(0.3, radius, 0);
        const Id edge = text.edge(start, start, circle);
        const Id bound = text.bound(text.loop({text.oriented(edge, !row.clockwise)}));
        const Planned planned(text, {bound}, sphere);
        const auto& face = planned.bounded();
        ASSERT_EQ(face.loops.size(), 1u);
        EXPECT_EQ(face.outer, row.outer);
        EXPECT_EQ(face.loops[0].area < 0.0, row.clockwise);
        EXPECT_TRUE(planned.report.skipped.empty());
    }
}

// A unit sphere whose only bound, named outer, is a great circle passing
// its poles 1e-9 off and starting there: the chart does not say which way
// round each pole the circle's image turns, so the loop may enclose either
// half. Whichever way the circle runs, the face is the half on its left:
// the loop is the outer one where it winds with the face, and a hole of the
// sphere where the chart laid that half outside it.
TEST(PlanFace, ALoneLoopThroughThePolesBoundsTheHalfOnItsLeft) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        StepBuilder text;
        const Id sphere = text.add("SPHERICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",1.)");
        const Id axis = text.add("AXIS2_PLACEMENT_3D(''," + StepBuilder::r(text.point(0, 1e-9, 0)) + "," +
                                 StepBuilder::r(text.direction(0, 1, 0)) + "," +
                                 StepBuilder::r(text.direction(0, 0, 1)) + ")");
        const Id circle = text.add("CIRCLE(''," + StepBuilder::r(axis) + ",1.)");
        const Id start = text.vertex(0, 1e-9, 1);
        const Id edge = text.edge(start, start, circle);
        const Id bound = text.bound(text.loop({text.oriented(edge, forward)}), true);
        const Planned planned(text, {bound}, sphere);
        const auto& face = planned.bounded();
        ASSERT_EQ(face.loops.size(), 1u);
        EXPECT_EQ(face.outer.has_value(), face.loops[0].area > 0.0);
        // About half the chart's 2pi by pi rectangle (the area is taken
        // over 8 samples of the use), one way or the other.
        EXPECT_GT(std::abs(face.loops[0].area), 0.5 * pi * pi);
        for (const auto& skip : planned.report.skipped) ADD_FAILURE() << skip.display();
    }
}

// An eighth of a unit sphere above z = 0 is bounded by three quarter
// circles meeting at two points e1, e2 of the equator and at (0, 0, 1), a
// pole of the sphere, or 1.4e-9 beside it when the pole axis leans. Laid
// through the chart from e1 on, the loop's image comes back from the pole a
// period off or goes round it, as the inversion puts each end, and may not
// close. Whichever way the loop runs and whichever sense the face has, the
// plan encloses the eighth in the chart: as the outer loop when the face is
// that eighth (the loop runs counter-clockwise round it seen along the
// face's normal), as a hole when the face is the other seven.
TEST(PlanFace, ALoneLoopThroughAPoleEnclosesTheEighthOnTheSideOfTheFace) {
    // e1 and e2, with e1 x e2 along +z: e1, e2, the pole run counter-
    // clockwise round the eighth seen from outside.
    const Vector3 quadrants[][2] = {{{1, 0, 0}, {0, 1, 0}},
                                    {{0, 1, 0}, {-1, 0, 0}},
                                    {{-1, 0, 0}, {0, -1, 0}},
                                    {{0, -1, 0}, {1, 0, 0}}};
    for (const auto& [e1, e2] : quadrants) {
        for (const double lean : {0.0, 1e-9}) {
            for (const bool counter_clockwise : {true, false}) {
                for (const bool same_sense : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << "from (" << e1.x << ", " << e1.y << ") to (" << e2.x << ", "
                                                      << e2.y << "), lean " << lean << ", counter-clockwise "
                                                      << counter_clockwise << ", same sense " << same_sense);
                    StepBuilder text;
                    const Id origin = text.point(0, 0, 0);
                    const auto placement = [&](const Vector3& axis, const Vector3& reference) {
                        return text.add("AXIS2_PLACEMENT_3D(''," + StepBuilder::r(origin) + "," +
                                        StepBuilder::r(text.direction(axis.x, axis.y, axis.z)) + "," +
                                        StepBuilder::r(text.direction(reference.x, reference.y, reference.z)) + ")");
                    };
                    const Id sphere = text.add("SPHERICAL_SURFACE(''," +
                                               StepBuilder::r(placement({lean, lean, 1}, {1, 0, -lean})) + ",1.)");
                    const Vector3 up{0, 0, 1};
                    // The quarter of the unit circle from p to q.
                    const auto quarter = [&](Id from, Id to, const Vector3& p, const Vector3& q) {
                        return text.edge(from, to,
                                         text.add("CIRCLE(''," + StepBuilder::r(placement(cross(p, q), p)) + ",1.)"));
                    };
                    const Id a = text.vertex(e1.x, e1.y, e1.z);
                    const Id b = text.vertex(e2.x, e2.y, e2.z);
                    const Id pole = text.vertex(0, 0, 1);
                    const Id ab = quarter(a, b, e1, e2);
                    const Id b_pole = quarter(b, pole, e2, up);
                    const Id pole_a = quarter(pole, a, up, e1);
                    const Id loop = counter_clockwise
                                        ? text.loop({text.oriented(ab), text.oriented(b_pole), text.oriented(pole_a)})
                                        : text.loop({text.oriented(pole_a, false), text.oriented(b_pole, false),
                                                     text.oriented(ab, false)});
                    const Planned planned(text, {text.bound(loop, true)}, sphere, same_sense);
                    const auto& face = planned.bounded();
                    ASSERT_EQ(face.loops.size(), 1u);
                    EXPECT_EQ(face.outer.has_value(), counter_clockwise == same_sense);
                    // The pi/2 by pi/2 square of the eighth in the chart,
                    // less the corner the area's 8 samples of each use cut
                    // off.
                    const double eighth = pi * pi / 4;
                    EXPECT_GT(std::abs(face.loops[0].area), 0.9 * eighth);
                    EXPECT_LT(std::abs(face.loops[0].area), eighth + 1e-9);
                    for (const auto& skip : planned.report.skipped) ADD_FAILURE() << skip.display();
                }
            }
        }
    }
}

// An edge whose line and vertices lie out of range (an x of 1.7e308) has
// no pcurve at a finite distance: the face is refused rather than built on
// a pcurve conceded with an infinite deviation.
TEST(PlanFace, RefusesAnEdgeWithoutAPcurveAtAFiniteDistance) {
    StepBuilder text;
    const Id cylinder = text.add("CYLINDRICAL_SURFACE(''," + StepBuilder::r(text.placement()) + ",2.)");
    const double s = 2 * std::sin(0.5);
    const Id a = text.vertex(1.7e308, -s, 0);
    const Id b = text.vertex(1.7e308, s, 0);
    const Id far = text.edge(a, b, text.line(1.7e308, -s, 0, 0, 1, 0));
    const Id arc = text.edge(b, a, text.add("CIRCLE(''," + StepBuilder::r(text.placement()) + ",2.)"));
    const Id bound = text.bound(text.loop({text.oriented(far), text.oriented(arc)}), true);
    Planned planned(text, {bound}, cylinder);
    ASSERT_FALSE(planned.face.has_value());
    EXPECT_NE(planned.face.error().display().find("no pcurve lies a finite distance from the edge"), std::string::npos)
        << planned.face.error().display();
    for (const ImportSkip& skip : planned.report.skipped) {
        const auto* approximated = std::get_if<ImportSkipReason::ApproximatedPcurve>(&skip.reason.value);
        if (approximated != nullptr) {
            EXPECT_TRUE(std::isfinite(approximated->deviation));
        }
    }
}

// The faces of the hand-written corpus file, each read from its
// ADVANCED_FACE: a unit square, a band of height 2 around a unit cylinder
// whose seam edge is used twice, and a sphere with a vertex loop.
TEST(PlanFace, PlansTheFacesOfAWholeFile) {
    const auto texts = part21::testing::step_corpus();
    const part21::StepExchange exchange = part21::testing::parsed(texts.back());
    const convert::ReadContext context{exchange, 1.0, 1.0, 1e-7};
    ImportReport report;
    std::vector<PlannedFace> faces;
    for (const part21::ParsedInstance& instance : exchange.instances()) {
        const auto& record = instance.instance.records[0];
        if (!record.is("ADVANCED_FACE")) continue;
        schema::Attributes at(record, schema::Origin::of(instance), 1);
        const auto bounds = at.references();
        const auto geometry = at.reference();
        const auto same_sense = at.boolean();
        ASSERT_TRUE(bounds && geometry && same_sense);
        auto face = plan_face(context, FaceInput{*bounds, *geometry, *same_sense, instance.id, instance.line}, report);
        ASSERT_TRUE(face.has_value()) << face.error().display();
        faces.push_back(std::move(*face));
    }
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_NEAR(std::get<PlannedFace::Bounded>(faces[0].value).loops[0].area, 1.0, 1e-12);
    const auto& band = std::get<PlannedFace::Bounded>(faces[1].value).loops[0];
    ASSERT_EQ(band.uses.size(), 4u);
    EXPECT_EQ(band.uses[1].edge, band.uses[3].edge);
    EXPECT_NEAR(band.area, 4 * pi, 1e-9);
    EXPECT_TRUE(std::get<PlannedFace::Boundaryless>(faces[2].value).reversed);
    EXPECT_TRUE(report.skipped.empty()) << report.skipped.front().display();
}

// The outer quarter of a torus (2, 0.5) above its outer equator, bounded by
// the equator as one closed edge, a minor-circle seam used twice and the
// top circle: its loop runs through one chart around the quarter (u over a
// period, v from 0 to pi / 2), not around the three quarters beside it.
TEST(PlanFace, LaysATorusFaceWithAClosedEquatorThroughOneChart) {
    std::ifstream file(std::string(VOREL_TEST_DATA) + "/step/torus_equator.step", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const part21::StepExchange exchange = part21::testing::parsed(text);
    const convert::ReadContext context{exchange, 1.0, 1.0, 1e-7};
    ImportReport report;
    std::optional<PlannedFace> planned;
    for (const part21::ParsedInstance& instance : exchange.instances()) {
        const auto& record = instance.instance.records[0];
        if (!record.is("ADVANCED_FACE")) continue;
        schema::Attributes at(record, schema::Origin::of(instance), 1);
        const auto bounds = at.references();
        const auto geometry = at.reference();
        const auto same_sense = at.boolean();
        ASSERT_TRUE(bounds && geometry && same_sense);
        auto face = plan_face(context, FaceInput{*bounds, *geometry, *same_sense, instance.id, instance.line}, report);
        ASSERT_TRUE(face.has_value()) << face.error().display();
        planned = std::move(*face);
    }
    ASSERT_TRUE(planned.has_value());
    const auto& loop = std::get<PlannedFace::Bounded>(planned->value).loops.at(0);
    ASSERT_EQ(loop.uses.size(), 4u);
    EXPECT_NEAR(loop.area, pi * pi, 1e-9);
    // Each use starts where the one before it ends.
    for (std::size_t k = 1; k < loop.uses.size(); ++k) {
        const auto end = loop.uses[k - 1].pcurve.point_at(1.0);
        const auto start = loop.uses[k].pcurve.point_at(0.0);
        EXPECT_NEAR(start.x, end.x, 1e-9);
        EXPECT_NEAR(start.y, end.y, 1e-9);
    }
    EXPECT_TRUE(report.skipped.empty()) << report.skipped.front().display();
}

}  // namespace
}  // namespace vorel::exchange::step::topology
