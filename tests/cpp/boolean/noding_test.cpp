/*
 * Tests how the spans of an intersection network are cut at events inside them, and the record of
 * which pieces each first span became. Single passes of node_spans run on straight and curved
 * spans, then node_to_fixed_point repeats the pass until the result settles. A larger test carries
 * the recorded contacts of two overlapping blocks through the whole sequence, up to the
 * refinements written into the span imprints. Many results are compared as text, so one expected
 * string fixes order, indices and direction together: testing::dump prints the network and
 * refinement_text the pieces.
 */
#include "boolean/noding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/imprint_chains.h"
#include "boolean/network_fixtures.h"
#include "boolean/operand.h"
#include "boolean/rerouting.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/surface.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using geometry::Point3;
using testing::CellNames;
using testing::segment;
using topology::EdgeKey;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;
// The tolerance of the tests that use Cells. Rows state some offsets as multiples of it: 0.5 * d
// has to count as the same place and 2 * d as a different one.
constexpr double d = 1e-6;

// A use with side true belongs to the second operand and is printed with a leading quote in the
// expected texts.
IntersectionEventUse at_edge(EdgeKey edge, double t, bool side = false) {
    return {EventLocation::edge(t), BooleanCell::of(edge), side};
}

IntersectionEventUse at_face(FaceKey face, double u, double v, bool side = false) {
    return {EventLocation::face(u, v), BooleanCell::of(face), side};
}

// A straight edge along x whose parameter is x, the unit circle about the
// origin, and the keys of two faces that noding never looks up.
struct Cells {
    // Must stay the first member: the initializers of the two edges below edit this session, and
    // members are initialized in the order of their declaration.
    builders::fixtures::EditSession session;
    // The scale of 1.0 makes the parameter a length. testing::segment instead scales by the whole
    // distance, so that its parameter runs over [0, 1].
    EdgeKey line = *edges::add_edge_edit(session.edit(), {0, 0, 0}, {1000, 0, 0},
                                         dim3::Line{geometry::Axis::from_points({0, 0, 0}, {1, 0, 0}), 1.0});
    EdgeKey circle = *edges::add_circle_edit(session.edit(), dim3::Frame::xyz(), 1.0);
    // No face with these keys is added to the session, so they serve only as identities. A test
    // that needs a surface has to use faces of a real model, as the test of the two blocks does.
    FaceKey f{900, 1};
    FaceKey g{901, 1};

    const model::Model& model() { return session.model(); }
    CellNames names() const {
        return {{BooleanCell::of(line), "l"},
                {BooleanCell::of(circle), "c"},
                {BooleanCell::of(f), "f"},
                {BooleanCell::of(g), "g"}};
    }
};

// A fraction to nine significant digits.
std::string fraction_text(double value) {
    // Nine digits are needed because the cuts lie close to the ends: with the six digits of
    // testing::number_text, 0.999999995 would print as 1 and 0.50000002 as 0.5.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// "s0 0-0.5, s1 0.5-1~" per first span, one line each.
std::string refinement_text(const SpanRefinements& refinements) {
    std::string text;
    // The position of a line is the index of the first span, while the number after "s" is the
    // index of a noded span. The same noded span can therefore appear on several lines, or twice
    // on one. A trailing "~" marks a piece that runs against the noded span.
    for (const auto& pieces : refinements) {
        std::string line;
        for (const auto& piece : pieces) {
            if (!line.empty()) line += ", ";
            line += "s" + std::to_string(piece.span.index) + " " + fraction_text(piece.start) + "-" +
                    fraction_text(piece.end) + (piece.reversed ? "~" : "");
        }
        text += line + "\n";
    }
    return text;
}

// Lying on the span is not enough for a cut; the event must also agree with the span about the
// cells they share. At x = 500 the span is at parameter 500 of the edge, so an event there with a
// use at 200 leaves it whole, while one at 500 + 5e-7 is within the tolerance and cuts it.
TEST(NodeSpans, CutsASpanAtEventsStrictlyInsideItWhoseUsesAgree) {
    Cells cells;
    // A span of 1000 mm along the straight edge and a face; a fraction of
    // 1e-8 is 1e-5 mm on it, ten times the tolerance. An event cuts it
    // where it lies farther than the tolerance from both ends along it,
    // however small a fraction of it that is.
    const IntersectionSpan span{{IntersectionSpanUse::Edge{false, cells.line, {0.0, 1000.0}},
                                 IntersectionSpanUse::Face{true, cells.f, testing::straight_pcurve({0, 0}, {1000, 0})}},
                                segment({0, 0, 0}, {1000, 0, 0}),
                                0,
                                1,
                                SpanSource::Imprint};
    const std::vector<IntersectionEvent> ends = {
        {{at_edge(cells.line, 0), at_face(cells.f, 0, 0, true)}, {0, 0, 0}, false},
        {{at_edge(cells.line, 1000), at_face(cells.f, 1000, 0, true)}, {1000, 0, 0}, false},
    };
    struct Row {
        const char* name;
        std::vector<IntersectionEvent> events;
        std::string spans;
        std::string refinement;
    };
    // The cut near the end shows only in the refinement: 999.999995 prints as 1000 with six
    // digits, so the pieces read l[0,1000] and l[1000,1000]. Where two events lie 5e-9 apart as
    // fractions, one cut is made, at the smaller fraction: e3 at 400 cuts although e2 at
    // 400.000005 comes before it in the list.
    const std::vector<Row> rows = {
        {"within 1e-8 of the start, five tolerances from it",
         {{{at_face(cells.f, 5e-6, 0, true)}, {5e-6, 0, 0}, false}},
         "s0 e0-e2 imprint | l[0,5e-06] 'f(0,0)>(5e-06,0)\n"
         "s1 e2-e1 imprint | l[5e-06,1000] 'f(5e-06,0)>(1000,0)\n",
         "s0 0-5e-09, s1 5e-09-1\n"},
        {"within 1e-8 of the end, five tolerances from it",
         {{{at_face(cells.f, 1000 - 5e-6, 0, true)}, {1000 - 5e-6, 0, 0}, false}},
         "s0 e0-e2 imprint | l[0,1000] 'f(0,0)>(1000,0)\n"
         "s1 e2-e1 imprint | l[1000,1000] 'f(1000,0)>(1000,0)\n",
         "s0 0-0.999999995, s1 0.999999995-1\n"},
        {"just past 1e-8 of the start",
         {{{at_face(cells.f, 2e-5, 0, true)}, {2e-5, 0, 0}, false}},
         "s0 e0-e2 imprint | l[0,2e-05] 'f(0,0)>(2e-05,0)\n"
         "s1 e2-e1 imprint | l[2e-05,1000] 'f(2e-05,0)>(1000,0)\n",
         "s0 0-2e-08, s1 2e-08-1\n"},
        {"two within 1e-8 of each other, the larger first",
         {{{at_face(cells.f, 400 + 5e-6, 0, true)}, {400 + 5e-6, 0, 0}, false},
          {{at_face(cells.f, 400, 0, true)}, {400, 0, 0}, false}},
         "s0 e0-e3 imprint | l[0,400] 'f(0,0)>(400,0)\n"
         "s1 e3-e1 imprint | l[400,1000] 'f(400,0)>(1000,0)\n",
         "s0 0-0.4, s1 0.4-1\n"},
        {"on the span, elsewhere on its edge",
         {{{at_edge(cells.line, 200)}, {500, 0, 0}, false}},
         "s0 e0-e1 imprint | l[0,1000] 'f(0,0)>(1000,0)\n",
         "s0 0-1\n"},
        {"on the span, at its place on the edge",
         {{{at_edge(cells.line, 500 + 0.5 * d)}, {500, 0, 0}, false}},
         "s0 e0-e2 imprint | l[0,500] 'f(0,0)>(500,0)\n"
         "s1 e2-e1 imprint | l[500,1000] 'f(500,0)>(1000,0)\n",
         "s0 0-0.5, s1 0.5-1\n"},
        {"beside the span, beyond the tolerance",
         {{{at_face(cells.f, 500, 0, true)}, {500, 2 * d, 0}, false}},
         "s0 e0-e1 imprint | l[0,1000] 'f(0,0)>(1000,0)\n",
         "s0 0-1\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The two end events come first because the span refers to them as 0 and 1. The events of
        // a row are therefore numbered from 2 in the expected texts.
        auto events = ends;
        events.insert(events.end(), row.events.begin(), row.events.end());
        const IntersectionNetwork first{events, {span}, {}};
        // The event list is an argument of its own, because in repeated passes it can grow while
        // the spans stay those of the first network. A single pass simply gets the network's own
        // events.
        const auto pass = node_spans(cells.model(), first, first.events, d);
        // Every event of the list is kept, whether it cut or not.
        ASSERT_EQ(pass.builder.events.size(), events.size());
        EXPECT_EQ(testing::dump({}, pass.builder.spans, {}, cells.names()), row.spans);
        EXPECT_EQ(refinement_text(pass.refinements), row.refinement);
    }
}

TEST(NodeSpans, CutsCurvedSpansOfEveryKind) {
    Cells cells;
    const dim3::Ellipse ellipse{dim3::Frame::from_xy({0, 0, 1}, {0, 1, 0}, {0, 0, 1}), 3.0, 2.0};
    struct Row {
        const char* name;
        dim3::TrimmedCurve curve;
    };
    const std::vector<Row> rows = {
        {"ellipse arc", {ellipse, {{0.2}, {2.8}}}},
        {"ellipse arc over the angle jump", {ellipse, {{2.5}, {4.5}}}},
        {"NURBS arc", {*dim3::Curve(ellipse).trimmed_native(0.2, 2.8), {{0.0}, {1.0}}}},
        {"circle arc backwards", {dim3::Circle{{dim3::Frame::xyz()}, 1.0}, {{1.0}, {-2.0}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& curve = row.curve;
        // Turns a fraction of the span into a point, by way of the curve's own parameter. For the
        // backward circle arc the fraction 0.3 is the parameter 1.0 + 0.3 * (-2.0 - 1.0) = 0.1.
        const auto point_at = [&](double s) { return curve.curve.point_at(curve.interval.at({s}).value); };
        // Events 0 and 1 are the ends. Event 2 lies on the curve at 0.3 and its only use is on g,
        // which the span does not use, so nothing speaks against the cut. Event 3 is moved off the
        // curve by far more than the tolerance and must not cut, hence two pieces and not three.
        const IntersectionNetwork
            first{{{{at_face(cells.f, 0, 0)}, point_at(0.0), false},
                   {{at_face(cells.f, 1, 0)}, point_at(1.0), false},
                   {{at_face(cells.g, 5, 5, true)}, point_at(0.3), false},
                   // Far off the curve, inside its box.
                   {{at_face(cells.g, 6, 6, true)}, point_at(0.6) + geometry::Vector3{0, 0.1, 0.1}, false}},
                  {{{IntersectionSpanUse::Face{false, cells.f, testing::straight_pcurve({0, 0}, {1, 0})}},
                    curve,
                    0,
                    1,
                    SpanSource::Imprint}},
                  {}};
        const auto pass = node_spans(cells.model(), first, first.events, d);
        ASSERT_EQ(pass.builder.spans.size(), 2u);
        EXPECT_EQ(pass.builder.spans[0].end, 2u);
        EXPECT_EQ(pass.builder.spans[1].start, 2u);
        ASSERT_EQ(pass.refinements.size(), 1u);
        ASSERT_EQ(pass.refinements[0].size(), 2u);
        // The cut has to be found again from the event's point, so its fraction is compared with a
        // margin. The two pieces must share that value exactly, as otherwise the refinement would
        // have a gap or an overlap.
        EXPECT_NEAR(pass.refinements[0][0].end, 0.3, 1e-9);
        EXPECT_EQ(pass.refinements[0][1].start, pass.refinements[0][0].end);
    }
}

TEST(NodeSpans, DropsAPieceThatShrinksToAPointAndClosesOneThatComesBack) {
    Cells cells;
    // A 1 mm span cut at the fractions 0.5 and 0.5 + 2e-8 by two events that
    // disagree on the circle edge: the piece between them is 2e-8 mm long.
    const IntersectionSpan short_span{{IntersectionSpanUse::Face{false, cells.f,
                                                                 testing::straight_pcurve({0, 0}, {1, 0})}},
                                      segment({0, 5, 0}, {1, 5, 0}),
                                      0,
                                      1,
                                      SpanSource::Imprint};
    const IntersectionNetwork tiny{{{{at_face(cells.f, 0, 0)}, {0, 5, 0}, false},
                                    {{at_face(cells.f, 1, 0)}, {1, 5, 0}, false},
                                    {{at_edge(cells.circle, 0, true)}, {0.5, 5, 0}, false},
                                    {{at_edge(cells.circle, 1, true)}, {0.5 + 2e-8, 5, 0}, false}},
                                   {short_span},
                                   {}};
    // The two cuts are 2e-8 apart as fractions, far enough to remain two cuts, but on this 1 mm
    // span they are also only 2e-8 mm apart, well within the tolerance of 1e-6. The events cannot
    // become one because they name different places on the circle. The piece between them is
    // dropped, and the last piece starts at e2, which alone gains the use on f.
    const auto cut = node_spans(cells.model(), tiny, tiny.events, d);
    EXPECT_EQ(testing::dump(cut.builder, cells.names()),
              "e0 (0,5,0) | f@(0,0)\n"
              "e1 (1,5,0) | f@(1,0)\n"
              "e2 (0.5,5,0) | 'c@0 f@(0.5,0)\n"
              "e3 (0.5,5,0) | 'c@1\n"
              "s0 e0-e2 imprint | f(0,0)>(0.5,0)\n"
              "s1 e2-e1 imprint | f(0.5,0)>(1,0)\n");
    // The dropped piece stays visible as a gap from 0.5 to 0.50000002. A reader of refinements
    // cannot assume that the end of one piece is always the start of the next.
    EXPECT_EQ(refinement_text(cut.refinements), "s0 0-0.5, s1 0.50000002-1\n");

    // Two turns around the circle, cut where the start event comes round
    // again: both pieces close on that event and are one span.
    const IntersectionSpan two_turns{{IntersectionSpanUse::Edge{false, cells.circle, {0.0, 4 * pi}}},
                                     {dim3::Circle{{dim3::Frame::xyz()}, 1.0}, {{0.0}, {4 * pi}}},
                                     0,
                                     0,
                                     SpanSource::EdgeCurve};
    const IntersectionNetwork turns{{{{at_edge(cells.circle, 0)}, {1, 0, 0}, false}}, {two_turns}, {}};
    const auto closed = node_spans(cells.model(), turns, turns.events, d);
    EXPECT_EQ(testing::dump(closed.builder, cells.names()),
              "e0 (1,0,0) | c@0\n"
              "s0 e0-e0 edge-curve | c[0,6.28319]\n");
    // The pieces [0, 2 pi] and [2 pi, 4 pi] trace the same circle in the same direction, so both
    // refer to s0 and neither is marked reversed. The event's use at 0 has to agree with the
    // parameter 2 pi here, one full turn further on.
    EXPECT_EQ(refinement_text(closed.refinements), "s0 0-0.5, s0 0.5-1\n");
}

TEST(NodeSpans, MergesAPieceIntoASpanRecordedTheOtherWay) {
    Cells cells;
    // a -> b on f; c -> a on g passes b half way.
    const IntersectionNetwork
        first{{{{at_face(cells.f, 0, 0), at_face(cells.g, 0, 0, true)}, {0, 0, 0}, false},
               {{at_face(cells.f, 1, 0), at_face(cells.g, 1, 0, true)}, {1, 0, 0}, false},
               {{at_face(cells.g, 2, 0, true)}, {2, 0, 0}, false}},
              {{{IntersectionSpanUse::Face{false, cells.f, testing::straight_pcurve({0, 0}, {1, 0})}},
                segment({0, 0, 0}, {1, 0, 0}),
                0,
                1,
                SpanSource::Imprint},
               {{IntersectionSpanUse::Face{true, cells.g, testing::straight_pcurve({2, 0}, {0, 0})}},
                segment({2, 0, 0}, {0, 0, 0}),
                2,
                0,
                SpanSource::TangentialImprint}},
              {{{}, cells.f, cells.g, false}, {{}, cells.f, cells.g, false}}};
    // The second span is cut at b, event 1. Its half from c to b is new and becomes s1, while its
    // half from b to a covers s0 backwards. So s0 takes over the use on g, turned round from
    // (1,0)>(0,0) to (0,0)>(1,0), and keeps its own source. The events where a piece of the
    // tangential span ends become tangential, and the two equal regions without boundary become
    // one.
    const auto pass = node_spans(cells.model(), first, first.events, d);
    EXPECT_EQ(testing::dump(pass.builder, cells.names()),
              "e0 (0,0,0) tangential | f@(0,0) 'g@(0,0)\n"
              "e1 (1,0,0) tangential | f@(1,0) 'g@(1,0)\n"
              "e2 (2,0,0) tangential | 'g@(2,0)\n"
              "s0 e0-e1 imprint | f(0,0)>(1,0) 'g(0,0)>(1,0)\n"
              "s1 e2-e1 tangential | 'g(2,0)>(1,0)\n"
              "r0 f/g |\n");
    // The second half of the second span is listed under s0 with "~", because it runs from b to a
    // and s0 from a to b.
    EXPECT_EQ(refinement_text(pass.refinements), "s0 0-1\ns1 0-0.5, s0 0.5-1~\n");
}

// An event on the straight edge at 5 where the span along the edge is at 2:
// it cannot cut that span. The span that starts there has its own use at 2,
// which opens a second event in the first pass; that one cuts in the second.
IntersectionNetwork growing_network(const Cells& cells) {
    // The range {2, 2} keeps the imprint at parameter 2 of the edge from its start to its end. At
    // its start this contradicts the use at 5 of event 2, although the points are the same.
    return {{{{at_edge(cells.line, 0)}, {0, 0, 0}, false},
             {{at_edge(cells.line, 4)}, {4, 0, 0}, false},
             {{at_edge(cells.line, 5), at_face(cells.g, 0, 0, true)}, {2, 0, 0}, false},
             {{at_face(cells.g, 0, 3, true)}, {2, 3, 0}, false}},
            {{{IntersectionSpanUse::Edge{false, cells.line, {0.0, 4.0}}},
              segment({0, 0, 0}, {4, 0, 0}),
              0,
              1,
              SpanSource::EdgeCurve},
             {{IntersectionSpanUse::Face{true, cells.g, testing::straight_pcurve({0, 0}, {0, 3})},
               IntersectionSpanUse::Edge{false, cells.line, {2.0, 2.0}}},
              segment({2, 0, 0}, {2, 3, 0}),
              2,
              3,
              SpanSource::Imprint}},
            {}};
}

TEST(NodeToFixedPoint, StartsEveryPassFromTheFirstSpans) {
    Cells cells;
    const auto first = growing_network(cells);
    const auto one = node_spans(cells.model(), first, first.events, d);
    // Four events went in. The fifth is the one opened at (2, 0, 0) for the imprint's use at 2,
    // and it comes too late to cut the other span in this pass.
    EXPECT_EQ(one.builder.events.size(), 5u);
    EXPECT_EQ(refinement_text(one.refinements), "s0 0-1\ns1 0-1\n");

    const auto noded = node_to_fixed_point(cells.model(), first, d);
    ASSERT_TRUE(noded.has_value());
    // The new event e4 now cuts the span along the edge at x = 2, and the imprint starts there
    // too. Event e2 stays in the list although no span ends at it any more, which keeps the
    // indices of the other events unchanged.
    EXPECT_EQ(testing::dump(noded->network, cells.names()),
              "e0 (0,0,0) | l@0\n"
              "e1 (4,0,0) | l@4\n"
              "e2 (2,0,0) | l@5 'g@(0,0)\n"
              "e3 (2,3,0) | 'g@(0,3) l@2\n"
              "e4 (2,0,0) | 'g@(0,0) l@2\n"
              "s0 e0-e4 edge-curve | l[0,2]\n"
              "s1 e4-e1 edge-curve | l[2,4]\n"
              "s2 e4-e3 imprint | 'g(0,0)>(0,3) l[2,2]\n");
    // The pieces are fractions of the first spans, not of the spans left by an earlier pass: x = 2
    // on a span of length 4 is 0.5. The imprint is numbered s2 because the span before it now
    // takes up two places.
    EXPECT_EQ(refinement_text(noded->refinements), "s0 0-0.5, s1 0.5-1\ns2 0-1\n");

    // The last argument limits the number of passes. One pass still adds an event to this network,
    // so it has not settled and the call fails, reporting the one pass it made.
    const auto stopped = node_to_fixed_point(cells.model(), first, d, 1);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_TRUE(stopped.error().is<BooleanError::NodingNotConverged>());
    EXPECT_EQ(stopped.error().get_if<BooleanError::NodingNotConverged>()->passes, 1u);
    // The error is built by hand so that the message also fixes the value of max_noding_passes,
    // which is 8 when the caller gives no limit.
    EXPECT_EQ(BooleanError(BooleanError::NodingNotConverged{max_noding_passes}).display(),
              "intersection noding did not reach a fixed point in 8 passes");
}

TEST(NodeToFixedPoint, CutsAnOverlapOfArcsAtAnEventOnTheArc) {
    Cells cells;
    // A second edge on the very same circle, so a point of the overlap has the same parameter on
    // both edges.
    const EdgeKey other = *edges::add_circle_edit(cells.session.edit(), dim3::Frame::xyz(), 1.0);
    // The cosine and sine of pi / 4, which puts the contact point half way along the overlap from
    // 0 to pi / 2.
    const double r = std::sqrt(0.5);
    ContactRecorder recorder;
    recorder.raw = {RawIntersection::EdgeOverlap{cells.circle, other, {0.0, pi / 2}, {0.0, pi / 2}},
                    RawIntersection::Point{{r, r, 0}, BooleanCell::of(cells.circle), BooleanCell::of(other), false}};
    auto first = build_intersection_network(cells.model(), recorder, d);
    ASSERT_TRUE(first.has_value());
    // The overlap enters as one span from e0 to e1, and the point contact as event e2. Only noding
    // brings the two together and cuts the arc at the fraction 0.5.
    const auto noded = node_to_fixed_point(cells.model(), first->network, d);
    ASSERT_TRUE(noded.has_value());
    auto names = cells.names();
    names.emplace_back(BooleanCell::of(other), "d");
    EXPECT_EQ(testing::dump(noded->network, names),
              "e0 (1,0,0) | c@0 'd@0\n"
              "e1 (0,1,0) | c@1.5708 'd@1.5708\n"
              "e2 (0.707107,0.707107,0) | c@0.785398 'd@0.785398\n"
              "s0 e0-e2 edge-curve | c[0,0.785398] 'd[0,0.785398]\n"
              "s1 e2-e1 edge-curve | c[0.785398,1.5708] 'd[0.785398,1.5708]\n");
    EXPECT_EQ(refinement_text(noded->refinements), "s0 0-0.5, s1 0.5-1\n");
}

// Joining the parameters of the two ends by a straight pcurve matches the straight segment because
// the faces of a block are planes. Both points must lie on the face.
faces::FaceImprint imprint_on(const model::Model& model, FaceKey face, const Point3& a, const Point3& b) {
    const auto& surface = model.faces().get(face)->surface;
    return {segment(a, b), testing::straight_pcurve(*surface.param_at(a), *surface.param_at(b))};
}

TEST(NodeToFixedPoint, NodesWhatTwoOverlappingBlocksHaveInCommon) {
    // [0, 2]^3 and [1, 3]^3: three edges of each pierce three faces of the
    // other, and three faces of each cross three of the other, as the
    // contact step records them; then every later step of the stage.
    model::Model model;
    // Both solids are copied into one model, since contacts, imprints and the network name the
    // cells of either solid by keys that are looked up in that single model.
    const auto a = fixtures::copy_solid_into(model, *modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 2, 2, 2));
    const auto b = fixtures::copy_solid_into(model, *modeling::block_at_with(fixtures::frame_at({1, 1, 1}), 2, 2, 2));
    ContactRecorder recorder;
    recorder.cells = {*operand_cells(model, BooleanOperand::of(a)), *operand_cells(model, BooleanOperand::of(b))};
    // These names refer to the entries of recorder.cells and are no copies, so the recorder's
    // cells must stay in place while they are used.
    const auto& [first, second] = recorder.cells;
    // An edge of one block meeting a face of the other: point is where they meet, on_edge another
    // point of the same edge by which the edge is found, and second_edge tells whether the edge
    // belongs to the second block.
    struct Piercing {
        Point3 point;
        Point3 on_edge;
        bool second_edge;
    };
    const std::vector<Piercing> piercings = {
        {{2, 2, 1}, {2, 2, 0.5}, false}, {{2, 1, 2}, {2, 0.5, 2}, false}, {{1, 2, 2}, {0.5, 2, 2}, false},
        {{1, 1, 2}, {1, 1, 2.5}, true},  {{1, 2, 1}, {1, 2.5, 1}, true},  {{2, 1, 1}, {2.5, 1, 1}, true},
    };
    for (const auto& [point, on_edge, second_edge] : piercings) {
        // In both branches the cell of the first block is given first, and only the kinds of the
        // two cells change places. The expected text relies on this, as uses on the second block
        // carry the quote.
        if (second_edge) {
            recorder.raw.emplace_back(
                RawIntersection::Point{point, BooleanCell::of(testing::face_through(model, first.faces, point)),
                                       BooleanCell::of(testing::edge_through(model, second.edges, on_edge)), false});
        } else {
            recorder.raw.emplace_back(
                RawIntersection::Point{point, BooleanCell::of(testing::edge_through(model, first.edges, on_edge)),
                                       BooleanCell::of(testing::face_through(model, second.faces, point)), false});
        }
    }
    const std::vector<std::pair<Point3, Point3>> crossings = {
        {{2, 1, 1}, {2, 1, 2}}, {{2, 1, 1}, {2, 2, 1}}, {{1, 2, 1}, {2, 2, 1}},
        {{1, 2, 1}, {1, 2, 2}}, {{1, 1, 2}, {1, 2, 2}}, {{1, 1, 2}, {2, 1, 2}},
    };
    for (const auto& [start, end] : crossings) {
        // The face is found by the middle of the crossing because an end lies on more than one
        // face of a block. For example, (2, 1, 1) is on both y = 1 and z = 1 of the second block,
        // while the middle (2, 1, 1.5) is on y = 1 only.
        const Point3 middle = start + 0.5 * (end - start);
        // Each crossing is recorded once on a face of either block, with a pcurve of its own. This
        // gives twelve imprints, two on each of six faces.
        for (const auto* cells : {&first, &second}) {
            const FaceKey face = testing::face_through(model, cells->faces, middle);
            recorder.imprints[face].push_back(imprint_on(model, face, start, end));
        }
    }

    const double tolerance = 1e-9;
    // The steps change the recorder in place, and the network is built from what they leave. None
    // of the crossings runs along an edge of a block, so the number of raw contacts must not
    // change here.
    reroute_boundary_imprints(model, recorder, tolerance, tolerance);
    EXPECT_EQ(recorder.raw.size(), piercings.size());
    ASSERT_TRUE(normalize_face_imprint_chains(model, recorder, tolerance, tolerance).has_value());
    auto network = build_intersection_network(model, recorder, tolerance);
    ASSERT_TRUE(network.has_value());
    auto noded = node_to_fixed_point(model, network->network, tolerance);
    ASSERT_TRUE(noded.has_value());
    ASSERT_TRUE(close_regions(noded->network, model, tolerance).has_value());
    // The refinements are indexed by the spans of the network before noding, and so are the span
    // imprints they are written into. Both must come from the same built network.
    write_refinements(network->span_imprints, noded->refinements);

    const auto& spans = noded->network.spans;
    ASSERT_EQ(noded->network.events.size(), 6u);
    ASSERT_EQ(spans.size(), 6u);
    // Counts the span ends at each event. Two at every one of the six events means that no loop is
    // left open. The access by at() throws on an index out of range.
    std::vector<int> ends(6, 0);
    for (const auto& span : spans) {
        ++ends.at(span.start);
        ++ends.at(span.end);
        EXPECT_EQ(span.source, SpanSource::Imprint);
        for (const bool side : {false, true}) {
            // Pieces of the two blocks that coincide must have been merged, so each span has
            // exactly one face use on either side.
            EXPECT_EQ(std::ranges::count_if(span.uses,
                                            [&](const IntersectionSpanUse& use) {
                                                return use.is<IntersectionSpanUse::Face>() && use.side() == side;
                                            }),
                      1);
        }
    }
    EXPECT_EQ(ends, std::vector<int>(6, 2));
    // The two crossings of each face are chained into one imprint, which
    // noding cut at the corner: every noded span is a piece of one imprint
    // of each side.
    ASSERT_EQ(network->span_imprints.size(), 6u);
    // Six imprints of two pieces each make twelve pieces. Spread over six spans, each span is
    // reached twice, once from each block.
    std::vector<int> pieces(6, 0);
    for (const auto& [face, imprints] : network->span_imprints) {
        ASSERT_EQ(imprints.size(), 1u);
        const auto& refinement = imprints[0].refinement;
        ASSERT_EQ(refinement.size(), 2u);
        EXPECT_EQ(refinement[0].start, 0.0);
        EXPECT_EQ(refinement[0].end, refinement[1].start);
        EXPECT_EQ(refinement[1].end, 1.0);
        for (const auto& piece : refinement) ++pieces.at(piece.span.index);
    }
    EXPECT_EQ(pieces, std::vector<int>(6, 2));
    // Ax is the face x = 2 of the first block and Bx the face x = 1 of the second, and Axy is the
    // edge where Ax and Ay meet. The points are chosen to lie on one such face or edge only, so
    // that the lookup by point is unambiguous.
    const CellNames names = {
        {BooleanCell::of(testing::face_through(model, first.faces, {2, 0.5, 0.5})), "Ax"},
        {BooleanCell::of(testing::face_through(model, first.faces, {0.5, 2, 0.5})), "Ay"},
        {BooleanCell::of(testing::face_through(model, first.faces, {0.5, 0.5, 2})), "Az"},
        {BooleanCell::of(testing::face_through(model, second.faces, {1, 2.5, 2.5})), "Bx"},
        {BooleanCell::of(testing::face_through(model, second.faces, {2.5, 1, 2.5})), "By"},
        {BooleanCell::of(testing::face_through(model, second.faces, {2.5, 2.5, 1})), "Bz"},
        {BooleanCell::of(testing::edge_through(model, first.edges, {2, 2, 0.5})), "Axy"},
        {BooleanCell::of(testing::edge_through(model, first.edges, {2, 0.5, 2})), "Axz"},
        {BooleanCell::of(testing::edge_through(model, first.edges, {0.5, 2, 2})), "Ayz"},
        {BooleanCell::of(testing::edge_through(model, second.edges, {1, 1, 2.5})), "Bxy"},
        {BooleanCell::of(testing::edge_through(model, second.edges, {1, 2.5, 1})), "Bxz"},
        {BooleanCell::of(testing::edge_through(model, second.edges, {2.5, 1, 1})), "Byz"},
    };
    // The spans follow one another as e2, e3, e1, e5, e0, e4 and back to e2, a single closed
    // hexagon. Pairs such as s0 and s1 are the two halves of the chain on Az. Every event is the
    // middle of a block edge, shown by "@0.5", and lies on one face of the other block.
    EXPECT_EQ(testing::dump(noded->network, names),
              "e0 (2,2,1) | Axy@0.5 'Bz@(1,1) Ax@(2,1) Ay@(0,1)\n"
              "e1 (2,1,2) | Axz@0.5 'By@(1,1) Az@(2,1) Ax@(1,2)\n"
              "e2 (1,2,2) | Ayz@0.5 'Bx@(1,1) Az@(1,2) Ay@(1,2)\n"
              "e3 (1,1,2) | Az@(1,1) 'Bxy@0.5 'By@(0,1) 'Bx@(2,1)\n"
              "e4 (1,2,1) | Ay@(1,1) 'Bxz@0.5 'Bz@(0,1) 'Bx@(1,0)\n"
              "e5 (2,1,1) | Ax@(1,1) 'Byz@0.5 'Bz@(1,0) 'By@(1,0)\n"
              "s0 e2-e3 imprint | Az(1,2)>(1,1) 'Bx(1,1)>(2,1)\n"
              "s1 e3-e1 imprint | Az(1,1)>(2,1) 'By(0,1)>(1,1)\n"
              "s2 e1-e5 imprint | Ax(1,2)>(1,1) 'By(1,1)>(1,0)\n"
              "s3 e5-e0 imprint | Ax(1,1)>(2,1) 'Bz(1,0)>(1,1)\n"
              "s4 e0-e4 imprint | Ay(0,1)>(1,1) 'Bz(1,1)>(0,1)\n"
              "s5 e4-e2 imprint | Ay(1,1)>(1,2) 'Bx(1,0)>(1,1)\n");
}

TEST(WriteRefinements, GivesEachSpanImprintItsFirstSpansPieces) {
    // The first span 0 stayed whole. The first span 1 became a new span and then the reverse of
    // span 0.
    const SpanRefinements refinements = {{{IntersectionSpanId{0}, 0.0, 1.0, false}},
                                         {{IntersectionSpanId{1}, 0.0, 0.5, false},
                                          {IntersectionSpanId{0}, 0.5, 1.0, true}}};
    // Only the span index and the side differ between the imprints. The curve is the same filler
    // for all of them, and the refinement starts out empty.
    const auto imprint = [](std::size_t span, bool side) {
        return SpanImprint{{segment({0, 0, 0}, {1, 0, 0}), testing::straight_pcurve({0, 0}, {1, 0})},
                           {},
                           IntersectionSpanId{span},
                           side};
    };
    SpanImprints imprints;
    // The imprint of span 1 is added before that of span 0, so the expected results hold only if
    // the pieces are found by span index and not by position in the list. The imprint on the
    // second side gets the same pieces as the one on the first.
    imprints[FaceKey{1, 1}].push_back(imprint(1, false));
    imprints[FaceKey{1, 1}].push_back(imprint(0, false));
    imprints[FaceKey{2, 1}].push_back(imprint(1, true));
    write_refinements(imprints, refinements);
    EXPECT_EQ(imprints.at(FaceKey{1, 1})[0].refinement, refinements[1]);
    EXPECT_EQ(imprints.at(FaceKey{1, 1})[1].refinement, refinements[0]);
    EXPECT_EQ(imprints.at(FaceKey{2, 1})[0].refinement, refinements[1]);

    // There are refinements for the first spans 0 and 1 only, so an imprint that names span 2 has
    // no entry and must raise an internal failure.
    imprints[FaceKey{3, 1}].push_back(imprint(2, true));
    EXPECT_THROW(write_refinements(imprints, refinements), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
