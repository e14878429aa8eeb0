/*
 * Feeds hand-placed events and spans to a network builder and checks what it merges, drops, turns
 * and reports. Events are recorded first or come in as the ends of spans, both measured against
 * one model and one tolerance; finishing consumes the builder and yields either a network or its
 * first defect. A finished network then goes to the step that chains the spans of each region into
 * closed boundaries, which writes its result into that network. Fixtures supply the models and the
 * keys into them, and each case starts a builder of its own so that indices count from zero.
 */
#include "boolean/graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "boolean/operand.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::EditSession;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;
// Offsets below are written as multiples of this tolerance, so each case states which side of the
// limit it falls on. Every builder here is given the same value.
constexpr double tol = 1e-6;

// The line carries the distance as its scale, so the interval 0 to 1 runs from a to b whatever
// their distance. The points must differ, since two equal points give the axis no direction.
dim3::TrimmedCurve segment(const Point3& a, const Point3& b) {
    const double length = geometry::distance(a, b);
    return {dim3::Line{geometry::Axis::from_points(a, b), length}, {{0.0}, {1.0}}};
}

// Angles are in radians from the x direction in a plane parallel to xy, turning towards y. From 0
// to pi / 2 around (0, 0, 5) with radius 1 the arc runs from (1, 0, 5) to (0, 1, 5).
dim3::TrimmedCurve circle_arc(const Point3& centre, double radius, double t0, double t1) {
    return {dim3::Circle{{dim3::Frame::from_xy(centre, {1, 0, 0}, {0, 1, 0})}, radius}, {{t0}, {t1}}};
}

// The side tells two uses of one cell apart: a region may pair a face with itself, and then only
// this flag separates the first face's uses (false) from the second's (true).
IntersectionEventUse face_use(FaceKey face, double u, double v, bool side = false) {
    return {EventLocation::face(u, v), BooleanCell::of(face), side};
}

// The position is a parameter of the edge's curve, not a length: an angle on the circular edge, 0
// to 1 on the straight one.
IntersectionEventUse edge_use(EdgeKey edge, double t, bool side = false) {
    return {EventLocation::edge(t), BooleanCell::of(edge), side};
}

// A model with one closed circular edge and one straight edge.
struct EdgeModel {
    // Owns the model the two keys refer to; the keys mean nothing without it.
    EditSession session;
    EdgeKey circle;
    EdgeKey line;

    EdgeModel() {
        circle = *edges::add_circle_edit(session.edit(), dim3::Frame::xyz(), 1.0);
        // At z = 5 the line is far from the unit circle at z = 0, so events on one cannot merge by
        // distance with events on the other.
        line = *edges::add_edge_edit(session.edit(), {0, 0, 5}, {1, 0, 5},
                                     dim3::Line{geometry::Axis::from_points({0, 0, 5}, {1, 0, 5}), 1.0});
    }
};

TEST(IntersectionNetworkBuilder, MergesEventsByFirstMatch) {
    EdgeModel edges;
    IntersectionNetworkBuilder builder(edges.session.model(), tol);
    const FaceKey face{4, 1};
    const std::vector<IntersectionEventUse> use = {face_use(face, 0.25, 0.5)};
    EXPECT_EQ(builder.record_event({1, 2, 3}, false, use), 0u);
    EXPECT_EQ(builder.record_event({1, 2, 3 + 0.5 * tol}, false, use), 0u);
    EXPECT_EQ(builder.events[0].uses.size(), 1u);
    // The first recorded point is held, not the later one or a mean. Otherwise a row of points,
    // each within the tolerance of the one before, could drag the event along with it.
    EXPECT_EQ(builder.events[0].point, (Point3{1, 2, 3}));

    // A seam point: two uses of one face far apart in (u, v) both stay.
    const std::vector<IntersectionEventUse> seam = {face_use(face, 0.25 + 2.0 * pi, 0.5)};
    EXPECT_EQ(builder.record_event({1, 2, 3}, false, seam), 0u);
    EXPECT_EQ(builder.events[0].uses.size(), 2u);

    // Out of tolerance in space: a new event.
    EXPECT_EQ(builder.record_event({1, 2, 3 + 2.0 * tol}, false, use), 1u);
}

TEST(IntersectionNetworkBuilder, ComparesEdgePositionsAroundPeriodicEdges) {
    EdgeModel edges;
    IntersectionNetworkBuilder builder(edges.session.model(), tol);
    const std::vector<IntersectionEventUse> at_zero = {edge_use(edges.circle, 0.0)};
    // On the unit circle 0 and 2 pi are the same place, so this use counts as the one already held
    // and is not added a second time. That needs the period of the edge, which is read from the
    // model.
    const std::vector<IntersectionEventUse> at_turn = {edge_use(edges.circle, 2.0 * pi)};
    EXPECT_EQ(builder.record_event({1, 0, 0}, false, at_zero), 0u);
    EXPECT_EQ(builder.record_event({1, 0, 0}, false, at_turn), 0u);
    EXPECT_EQ(builder.events[0].uses.size(), 1u);

    // Parameters 0 and 1 of an edge that is not periodic disagree: the
    // second position opens its own event at the same point.
    const std::vector<IntersectionEventUse> start = {edge_use(edges.line, 0.0)};
    const std::vector<IntersectionEventUse> end = {edge_use(edges.line, 1.0)};
    EXPECT_EQ(builder.record_event({0, 0, 5}, false, start), 1u);
    EXPECT_EQ(builder.record_event({0, 0, 5}, false, end), 2u);

    EXPECT_TRUE(cell_periodicity(edges.session.model(), BooleanCell::of(edges.circle)));
    EXPECT_FALSE(cell_periodicity(edges.session.model(), BooleanCell::of(edges.line)));
    // The whole key has to match: the circle's index with 99 as the second number finds no edge,
    // and the answer is then no period rather than a failure.
    EXPECT_FALSE(cell_periodicity(edges.session.model(), BooleanCell::of(EdgeKey{edges.circle.index, 99})));
    EXPECT_FALSE(cell_periodicity(edges.session.model(), BooleanCell::of(FaceKey{0, 1})));
}

TEST(IntersectionNetworkBuilder, KeepsTangentialOnceSet) {
    EdgeModel edges;
    IntersectionNetworkBuilder builder(edges.session.model(), tol);
    // Point and use stay the same in the three calls, so each lands in event 0 and only the flag
    // varies. The order false, true, false shows that a later plain record does not clear it.
    const std::vector<IntersectionEventUse> use = {face_use(FaceKey{1, 1}, 0, 0)};
    (void)builder.record_event({0, 0, 0}, false, use);
    EXPECT_FALSE(builder.events[0].tangential);
    (void)builder.record_event({0, 0, 0}, true, use);
    EXPECT_TRUE(builder.events[0].tangential);
    (void)builder.record_event({0, 0, 0}, false, use);
    EXPECT_TRUE(builder.events[0].tangential);
}

TEST(IntersectionNetworkBuilder, DropsDegenerateSpansAndClosesFullTurns) {
    EdgeModel edges;
    IntersectionNetworkBuilder builder(edges.session.model(), tol);
    const FaceKey face{2, 1};
    const std::vector<IntersectionEventUse> uses = {face_use(face, 0, 0)};
    // Half a tolerance long, so no span comes of it and the caller gets no index.
    EXPECT_EQ(builder.record_span(segment({0, 0, 0}, {0.5 * tol, 0, 0}), SpanSource::Imprint, uses, uses,
                                  {IntersectionSpanUse::Edge{false, edges.line, {0.0, 0.0}}}),
              std::nullopt);
    // The span has to be judged before its ends are recorded; otherwise a dropped span would leave
    // events behind that no span refers to.
    EXPECT_TRUE(builder.events.empty());
    EXPECT_TRUE(builder.spans.empty());

    // The ends of a full turn coincide just as those of a tiny span do, so the distance between
    // the ends cannot decide alone what is degenerate. This curve is 2 pi long and must stay.
    EXPECT_EQ(builder.record_span(circle_arc({0, 0, 0}, 1.0, 0.0, 2.0 * pi), SpanSource::TangentialImprint,
                                  std::vector{edge_use(edges.circle, 0.0)},
                                  std::vector{edge_use(edges.circle, 2.0 * pi)},
                                  {IntersectionSpanUse::Edge{false, edges.circle, {0.0, 2.0 * pi}}}),
              std::optional<std::size_t>{0});
    ASSERT_EQ(builder.events.size(), 1u);
    // Both ends fall into one event, and their parameters 0 and 2 pi reduce to one use through the
    // period. The tangential source of the span also marks the event.
    EXPECT_EQ(builder.events[0].uses.size(), 1u);
    EXPECT_TRUE(builder.events[0].tangential);
    ASSERT_EQ(builder.spans.size(), 1u);
    EXPECT_EQ(builder.spans[0].start, builder.spans[0].end);
    EXPECT_EQ(builder.spans[0].source, SpanSource::TangentialImprint);
}

TEST(IntersectionNetworkBuilder, MergesASpanRecordedBackwards) {
    EdgeModel edges;
    IntersectionNetworkBuilder builder(edges.session.model(), tol);
    const FaceKey face{3, 1};
    const dim3::TrimmedCurve forward = segment({0, 0, 5}, {1, 0, 5});
    // Covers the same points from the other end: its parameter t is 1 - t on the forward curve. A
    // comparison at equal parameters alone would miss the match.
    const dim3::TrimmedCurve backward = segment({1, 0, 5}, {0, 0, 5});
    // Runs from (0, 0) to (1, 0), in step with the forward curve. It is recorded reversed below,
    // to go with the backward curve, and has to come back as written here.
    const geometry::dim2::TrimmedCurve2 pcurve{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    builder.record_span(forward, SpanSource::Imprint, std::vector{edge_use(edges.line, 0.0)},
                        std::vector{edge_use(edges.line, 1.0)},
                        {IntersectionSpanUse::Edge{false, edges.line, {0.0, 1.0}}});
    // The held span's index comes back.
    EXPECT_EQ(builder.record_span(backward, SpanSource::EdgeCurve, std::vector{face_use(face, 1, 0, true)},
                                  std::vector{face_use(face, 0, 0, true)},
                                  {IntersectionSpanUse::Edge{false, edges.line, {1.0, 0.0}},
                                   IntersectionSpanUse::Face{true, face, pcurve.reversed()}}),
              std::optional<std::size_t>{0});
    ASSERT_EQ(builder.spans.size(), 1u);
    const auto& span = builder.spans[0];
    // Source and curve stay those of the span recorded first; the later recording contributes only
    // its uses. Its edge range (1, 0) turns into (0, 1), equals the held one and is not repeated.
    EXPECT_EQ(span.source, SpanSource::Imprint);
    EXPECT_EQ(span.curve, forward);
    ASSERT_EQ(span.uses.size(), 2u);
    EXPECT_EQ(span.uses[0], (IntersectionSpanUse{IntersectionSpanUse::Edge{false, edges.line, {0.0, 1.0}}}));
    // The face use was turned: its pcurve now runs with the held curve.
    EXPECT_EQ(span.uses[1], (IntersectionSpanUse{IntersectionSpanUse::Face{true, face, pcurve}}));
    // The ends are matched crosswise: the start of the backward span joins the event at (1, 0, 5)
    // and its end the one at (0, 0, 5), so no third event appears.
    EXPECT_EQ(builder.events.size(), 2u);
}

TEST(IntersectionNetworkBuilder, FinishReportsTheFirstDefect) {
    EdgeModel edges;
    struct Row {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. Each one damages
        // the builder's lists directly, past the checks made while recording.
        void (*spoil)(IntersectionNetworkBuilder&);
        NetworkDefect defect;
    };
    using Kind = NetworkDefect::Kind;
    // The number in a defect is the index of the event or span at fault. The two spans recorded
    // below share an event and so hold events 0 to 2: the pushed event becomes 3, and an end of 7
    // is out of range.
    const std::vector<Row> rows = {
        {"event without uses",
         [](IntersectionNetworkBuilder& b) { b.events.push_back({{}, {9, 9, 9}, false}); },
         {Kind::EventWithoutUses, 3}},
        {"event out of range",
         [](IntersectionNetworkBuilder& b) { b.spans[1].end = 7; },
         {Kind::SpanEventOutOfRange, 1}},
        {"span without uses",
         [](IntersectionNetworkBuilder& b) { b.spans[1].uses.clear(); },
         {Kind::SpanWithoutUses, 1}},
        {"end off its event",
         [](IntersectionNetworkBuilder& b) { b.spans[1].curve.interval.end = {0.5}; },
         {Kind::SpanEndsOffEvents, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IntersectionNetworkBuilder builder(edges.session.model(), tol);
        const std::vector<IntersectionSpanUse> uses = {IntersectionSpanUse::Edge{false, edges.line, {0.0, 1.0}}};
        builder.record_span(segment({0, 0, 5}, {1, 0, 5}), SpanSource::Imprint, std::vector{edge_use(edges.line, 0)},
                            std::vector{edge_use(edges.line, 1)}, uses);
        // Starts at (1, 0, 5), where the segment ends, and stops at (0, 1, 5). Cutting its
        // interval to 0.5 radians puts the end near (0.88, 0.48, 5), far from the recorded event.
        builder.record_span(circle_arc({0, 0, 5}, 1.0, 0.0, pi / 2.0), SpanSource::Imprint,
                            std::vector{edge_use(edges.line, 1)}, std::vector{face_use(FaceKey{1, 1}, 0, 0)}, uses);
        row.spoil(builder);
        // Finishing takes the builder as an rvalue and uses it up, which is why every row records
        // its spans afresh.
        const auto network = std::move(builder).finish();
        ASSERT_FALSE(network.has_value());
        EXPECT_EQ(network.error(), row.defect);
    }

    IntersectionNetworkBuilder sound(edges.session.model(), tol);
    sound.record_span(segment({0, 0, 5}, {1, 0, 5}), SpanSource::Imprint, std::vector{edge_use(edges.line, 0)},
                      std::vector{edge_use(edges.line, 1)}, {IntersectionSpanUse::Edge{false, edges.line, {0.0, 1.0}}});
    const auto network = std::move(sound).finish();
    ASSERT_TRUE(network.has_value());
    EXPECT_EQ(network->spans.size(), 1u);
    // One span and two events make 0 the last valid span index and 1 the last valid event index.
    // Access beyond them throws instead of returning an empty result.
    EXPECT_THROW((void)network->span(1), support::InternalFailure);
    EXPECT_THROW((void)network->event(2), support::InternalFailure);
}

// The corner of a unit block at the origin, with its edges along x and y.
struct CornerFixture {
    // Initialized before the constructor body runs, which searches this model for the keys below.
    modeling::SolidShape block = *modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    topology::VertexKey corner;
    EdgeKey along_x;
    EdgeKey along_y;

    CornerFixture() {
        const auto& model = block.model;
        for (const auto& [key, vertex] : model.vertices()) {
            // Compared without a tolerance, which relies on the block's corners having coordinates
            // of exactly 0 and 1. If nothing matched, the key would keep its default value.
            if (vertex.point == Point3{0, 0, 0}) corner = key;
        }
        for (const auto& [key, edge] : model.edges()) {
            std::vector<Point3> ends;
            for (const auto& end : model::views::EdgeCore(model, key, edge.dart).vertices()) {
                ends.push_back(model.vertices().get(end.key())->point);
            }
            // Counts both ends instead of reading them in order, because the direction in which an
            // edge runs is not known here: (1, 0, 0) to (0, 0, 0) is along x just as well as the
            // reverse.
            const auto joins = [&](const Point3& far) {
                return std::ranges::count(ends, Point3{0, 0, 0}) == 1 && std::ranges::count(ends, far) == 1;
            };
            if (joins({1, 0, 0})) along_x = key;
            if (joins({0, 1, 0})) along_y = key;
        }
    }

    // The use of `edge` at the foot of `p`.
    [[nodiscard]] IntersectionEventUse on(EdgeKey edge, const Point3& p) const {
        // The parameter is asked of the edge's own curve, so the test does not presume where that
        // curve starts or which way it runs.
        return edge_use(edge, block.model.edges().get(edge)->curve.parameter_at(p));
    }

    // A vertex location carries no parameter, so two uses of one vertex on the same side are
    // always equal.
    [[nodiscard]] IntersectionEventUse at_corner() const {
        return {EventLocation::vertex(), BooleanCell::of(corner), false};
    }
};

// A point within the tolerance of two edges at a vertex, with both feet
// within the tolerance of it, is at the vertex though farther from it than
// the tolerance; one edge, or feet farther off, do not place it there.
TEST(IntersectionNetworkBuilder, TakesAPointNearTwoEdgesOfAVertexForIt) {
    const CornerFixture fixture;
    struct Row {
        const char* name;
        Point3 point;
        bool on_y;
        bool at_corner;
    };
    // The point (0.8, 0.8, 0) in tolerances is 0.8 from each edge, its feet are 0.8 from the
    // corner, and it is itself 0.8 * sqrt(2), about 1.13, away. Distance to the corner alone would
    // refuse it; the feet decide. At 1.5 the feet are too far off as well.
    const std::vector<Row> rows = {
        {"1.1 tolerances off the corner, near both edges", {0.8 * tol, 0.8 * tol, 0}, true, true},
        {"1.1 tolerances off the corner, near one edge", {0.8 * tol, 0.8 * tol, 0}, false, false},
        {"feet 1.5 tolerances from the corner", {1.5 * tol, 1.5 * tol, 0}, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        EXPECT_EQ(builder.record_event({0, 0, 0}, false, std::vector{fixture.at_corner()}), 0u);
        // The face use of the other side is present in every row, so the rows differ only in the
        // point and in whether the second edge is named.
        std::vector<IntersectionEventUse> uses = {fixture.on(fixture.along_x, row.point),
                                                  face_use(FaceKey{40, 1}, 0.5, 0.5, true)};
        if (row.on_y) uses.push_back(fixture.on(fixture.along_y, row.point));
        // Index 0 means the point was taken into the corner's event, 1 that it opened one of its
        // own.
        EXPECT_EQ(builder.record_event(row.point, false, uses), row.at_corner ? 0u : 1u);
        EXPECT_EQ(builder.events.size(), row.at_corner ? 1u : 2u);
    }
}

// An event lies at every vertex it holds: one recorded near two edges of a
// vertex takes in a point within the tolerance of the vertex, though not of
// the event's own point, and a span that ends there.
TEST(IntersectionNetworkBuilder, PlacesAnEventAtEveryVertexItHolds) {
    const CornerFixture fixture;
    IntersectionNetworkBuilder builder(fixture.block.model, tol);
    const Point3 near{0.8 * tol, 0.8 * tol, 0};
    EXPECT_EQ(builder.record_event(near, false,
                                   std::vector{fixture.on(fixture.along_x, near), fixture.on(fixture.along_y, near)}),
              0u);
    // Only edge uses were passed in; the builder found the vertex the two edges share and added
    // its use itself.
    EXPECT_TRUE(std::ranges::count(builder.events[0].uses, fixture.at_corner()) == 1);
    // In tolerances this is 0.6 from the corner but sqrt(1.4^2 + 0.8^2), about 1.6, from the
    // event's held point, so only the vertex can bring it in. The probe at -1.2 further down is
    // out of reach of both.
    const Point3 behind{-0.6 * tol, 0, 0};
    EXPECT_TRUE(builder.is_at_event(0, behind));
    EXPECT_EQ(builder.record_event(behind, false, std::vector{face_use(FaceKey{40, 1}, 0, 0, true)}), 0u);
    EXPECT_FALSE(builder.is_at_event(0, {-1.2 * tol, 0, 0}));
    builder.record_span(segment(behind, {-0.6 * tol, 1, 0}), SpanSource::Imprint,
                        std::vector{face_use(FaceKey{40, 1}, 0, 0, true)},
                        std::vector{face_use(FaceKey{40, 1}, 0, 1, true)},
                        {IntersectionSpanUse::Face{true,
                                                   FaceKey{40, 1},
                                                   {geometry::dim2::Line2{{0, 0}, {0, 1}, 1.0}, {{0.0}, {1.0}}}}});
    ASSERT_EQ(builder.spans.size(), 1u);
    EXPECT_EQ(builder.spans[0].start, 0u);
    // The check of span ends must apply the same notion of place as the recording. Measured
    // against the event's held point alone, the start of this span would be reported as off its
    // event.
    EXPECT_TRUE(std::move(builder).finish().has_value());
}

// Two spans between the same events along the same stretch of an edge are
// one, though their curves lie farther apart than the tolerance; the two
// arcs of a circle between the same two points are two.
TEST(IntersectionNetworkBuilder, MergesSpansAlongOneStretchOfAnEdge) {
    const CornerFixture fixture;
    const auto& model = fixture.block.model;
    const auto& x_curve = model.edges().get(fixture.along_x)->curve;
    // Both passes of the loop below give this same stretch of the edge, and that is what
    // identifies the two spans as one.
    const std::pair range{x_curve.parameter_at({0, 0, 0}), x_curve.parameter_at({1, 0, 0})};
    topology::VertexKey far;
    for (const auto& [key, vertex] : model.vertices()) {
        if (vertex.point == Point3{1, 0, 0}) far = key;
    }
    IntersectionNetworkBuilder builder(model, tol);
    // In the second pass the ends lie 1.5 tolerances from the vertices, too far to match by
    // distance. The shared vertex uses join the ends to the held events, and the common edge range
    // then joins the spans.
    for (const double off : {0.0, 1.5 * tol}) {
        EXPECT_EQ(builder.record_span(segment({0, off, 0}, {1, off, 0}), SpanSource::EdgeCurve,
                                      std::vector{fixture.at_corner()},
                                      std::vector{
                                          IntersectionEventUse{EventLocation::vertex(), BooleanCell::of(far), false}},
                                      {IntersectionSpanUse::Edge{false, fixture.along_x, range}}),
                  std::optional<std::size_t>{0});
    }
    EXPECT_EQ(builder.events.size(), 2u);

    EdgeModel edges;
    IntersectionNetworkBuilder arcs(edges.session.model(), tol);
    // Each arc passes its own angles as its edge range, so the ranges differ although the end
    // events are the same.
    const auto record_arc = [&](double t0, double t1) {
        return arcs.record_span(circle_arc({0, 0, 0}, 1.0, t0, t1), SpanSource::EdgeCurve,
                                std::vector{edge_use(edges.circle, t0)}, std::vector{edge_use(edges.circle, t1)},
                                {IntersectionSpanUse::Edge{false, edges.circle, {t0, t1}}});
    };
    EXPECT_EQ(record_arc(0.0, pi / 2.0), std::optional<std::size_t>{0});
    // Runs from (0, 1, 0) the long way round to (1, 0, 0); the angle 2 pi finds the event recorded
    // at 0. By its end events alone it would pass for the first arc recorded backwards, so the
    // stretch has to be compared too.
    EXPECT_EQ(record_arc(pi / 2.0, 2.0 * pi), std::optional<std::size_t>{1});
    EXPECT_EQ(arcs.events.size(), 2u);
    EXPECT_EQ(arcs.spans.size(), 2u);
}

TEST(SpanUses, TurnRestrictAndSample) {
    const FaceKey face{6, 1};
    const EdgeKey edge{7, 1};
    // The interval starts at 2 and is 2 long, so that a fraction used directly as a parameter,
    // without the start or the scale, gives a wrong number.
    const geometry::dim2::TrimmedCurve2 pcurve{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{2.0}, {4.0}}};
    const IntersectionSpanUse on_face = IntersectionSpanUse::Face{true, face, pcurve};
    const IntersectionSpanUse on_edge = IntersectionSpanUse::Edge{false, edge, {1.0, 3.0}};

    EXPECT_EQ(align_span_use(on_edge, false), on_edge);
    // Turning swaps the two bounds, and a falling range stands for running against the edge. With
    // false the use passes through unchanged.
    EXPECT_EQ(align_span_use(on_edge, true), (IntersectionSpanUse{IntersectionSpanUse::Edge{false, edge, {3.0, 1.0}}}));
    EXPECT_EQ(align_span_use(on_face, true).get_if<IntersectionSpanUse::Face>()->pcurve.interval,
              (geometry::Interval{{4.0}, {2.0}}));

    // Fractions are taken along the use's own interval: 0.25 becomes 2 + 0.25 * 2 = 2.5 and 0.5
    // becomes 3. For the edge range 1 to 3, the fractions 0.5 and 1 give 2 and 3.
    const auto piece_face = restricted_span_use(on_face, 0.25, 0.5);
    EXPECT_EQ(piece_face.get_if<IntersectionSpanUse::Face>()->pcurve.interval, (geometry::Interval{{2.5}, {3.0}}));
    const auto piece_edge = restricted_span_use(on_edge, 0.5, 1.0);
    EXPECT_EQ(piece_edge.get_if<IntersectionSpanUse::Edge>()->range, (std::pair{2.0, 3.0}));

    const std::vector<IntersectionSpanUse> uses = {on_face, on_edge};
    const auto events = span_event_uses(uses, 0.5);
    ASSERT_EQ(events.size(), 2u);
    // Halfway along, the pcurve is at parameter 3, which is the point (3, 0) in (u, v); the edge
    // is at 1 + 0.5 * 2 = 2. Each event use keeps the cell and side of its span use, in the same
    // order.
    EXPECT_EQ(events[0], face_use(face, 3.0, 0.0, true));
    EXPECT_EQ(events[1], edge_use(edge, 2.0));
}

TEST(CurvesCoincide, SampleQuartersInEitherDirection) {
    const auto ab = segment({0, 0, 0}, {2, 0, 0});
    EXPECT_TRUE(curves_coincide(ab, ab, false, tol));
    EXPECT_TRUE(curves_coincide(ab, segment({2, 0, 0}, {0, 0, 0}), true, tol));
    // The same two curves as in the line before, but without the turn: the start (0, 0, 0) now
    // meets (2, 0, 0). The caller has to say which direction is meant; it is not tried both ways.
    EXPECT_FALSE(curves_coincide(ab, segment({2, 0, 0}, {0, 0, 0}), false, tol));
    // Same ends, another path.
    EXPECT_FALSE(curves_coincide(circle_arc({1, 0, 0}, 1.0, pi, 2.0 * pi), ab, false, tol));
}

// A block whose top face (z = 1) and bottom face (z = 0) carry the regions.
struct RegionFixture {
    modeling::SolidShape block;
    FaceKey top;
    FaceKey bottom;

    RegionFixture() : block(*modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0)) {
        const auto cells = operand_cells(block.model, BooleanOperand::of(block.key));
        for (const FaceKey face : cells->faces) {
            const auto& surface = block.model.faces().get(face)->surface;
            const auto uv = surface.param_at({0.5, 0.5, 1.0});
            // Projects the centre of the wanted face onto each surface and evaluates it back. Only
            // a surface through that point returns it: the plane x = 0 gives (0, 0.5, 1), which is
            // 0.5 away. The bottom is found in the same way with z = 0.
            if (geometry::distance(surface.point_at(uv->x, uv->y), {0.5, 0.5, 1.0}) < 1e-12) top = face;
            const auto uv0 = surface.param_at({0.5, 0.5, 0.0});
            if (geometry::distance(surface.point_at(uv0->x, uv0->y), {0.5, 0.5, 0.0}) < 1e-12) bottom = face;
        }
    }

    // A span on both faces of the region.
    void record(IntersectionNetworkBuilder& builder, dim3::TrimmedCurve curve, FaceKey second) const {
        const auto& top_surface = block.model.faces().get(top)->surface;
        const auto a = *top_surface.param_at(curve.curve.point_at(curve.interval.start.value));
        const auto b = *top_surface.param_at(curve.curve.point_at(curve.interval.end.value));
        // A straight line between the end parameters, also for an arc, where it is merely the
        // chord. For a closed circle both ends agree and the direction is zero, so tests that use
        // this helper must not rely on the inner points of the pcurve.
        const geometry::dim2::TrimmedCurve2 pcurve{geometry::dim2::Line2{a, {b.x - a.x, b.y - a.y}, 1.0},
                                                   {{0.0}, {1.0}}};
        // The positions (0, 0) and (1, 1) on the second face are fixed numbers, not projections. A
        // corner where one span ends and the next begins therefore holds both, which is allowed
        // because uses of a face far apart in (u, v) stay side by side.
        const std::vector<IntersectionEventUse> start = {face_use(top, a.x, a.y), face_use(second, 0, 0, true)};
        const std::vector<IntersectionEventUse> end = {face_use(top, b.x, b.y), face_use(second, 1, 1, true)};
        builder.record_span(std::move(curve), SpanSource::Imprint, start, end,
                            {IntersectionSpanUse::Face{false, top, pcurve},
                             IntersectionSpanUse::Face{true, second, pcurve}});
    }

    // Twice the signed area of the boundary in the top face's (u, v).
    double boundary_area(const IntersectionNetwork& network, const CoincidentRegion& region) const {
        const auto& surface = block.model.faces().get(top)->surface;
        double sum = 0.0;
        // A reversed entry is walked from its end event to its start event, so the steps join head
        // to tail. Only event points enter the sum, which means an arc counts as its chord.
        for (const auto& [id, reversed] : region.boundary) {
            const auto& span = network.span(id.index);
            const auto a = *surface.param_at(network.event(reversed ? span.end : span.start).point);
            const auto b = *surface.param_at(network.event(reversed ? span.start : span.end).point);
            // Shoelace term, positive in sum for a counter-clockwise loop. If (u, v) were (x, y),
            // the triangle (0.2, 0.2), (0.8, 0.2), (0.5, 0.8) would give -0.12 + 0.54 - 0.06 =
            // 0.36, twice its area of 0.18.
            sum += a.x * b.y - a.y * b.x;
        }
        return sum;
    }
};

TEST(CloseRegions, ChainsAndOrientsTheMemberSpans) {
    const RegionFixture fixture;
    const Point3 a{0.2, 0.2, 1};
    const Point3 b{0.8, 0.2, 1};
    const Point3 c{0.5, 0.8, 1};
    bool reversed_once = false;
    bool kept_once = false;
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "recorded clockwise" : "recorded counter-clockwise");
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        // The same triangle walked both ways round. Its sides are recorded head to tail in either
        // case, so closing the region has to turn all of them or none.
        const std::vector<Point3> corners = backwards ? std::vector{a, c, b} : std::vector{a, b, c};
        for (std::size_t i = 0; i < 3; ++i) {
            fixture.record(builder, segment(corners[i], corners[(i + 1) % 3]), fixture.top);
        }
        builder.add_region(fixture.top, fixture.top);
        auto network = std::move(builder).finish();
        ASSERT_TRUE(network.has_value());
        // Closing works on the finished network and fills in the region's boundary there, so the
        // region is read only afterwards.
        ASSERT_TRUE(close_regions(*network, fixture.block.model, tol).has_value());
        const auto& region = network->region(0);
        ASSERT_EQ(region.boundary.size(), 3u);
        EXPECT_GT(fixture.boundary_area(*network, region), 0.0);
        EXPECT_TRUE(region.same_orientation);
        const bool all_reversed = std::ranges::all_of(region.boundary, [](const auto& e) { return e.second; });
        const bool none_reversed = std::ranges::none_of(region.boundary, [](const auto& e) { return e.second; });
        EXPECT_TRUE(all_reversed || none_reversed);
        reversed_once = reversed_once || all_reversed;
        kept_once = kept_once || none_reversed;
    }
    // Together with the flag below this shows that one of the two recordings was turned and the
    // other left alone; a positive area could not tell that the direction is really being decided.
    EXPECT_TRUE(reversed_once);
    EXPECT_TRUE(kept_once);
}

TEST(CloseRegions, KeepZeroAreaChainsAndSingleClosedSpans) {
    const RegionFixture fixture;
    {
        SCOPED_TRACE("a lens of a chord and an arc");
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        // The chord runs from (0.2, 0.5) to (0.8, 0.5) and the arc leads back over the top, so the
        // two already form a loop as recorded.
        fixture.record(builder, segment({0.2, 0.5, 1}, {0.8, 0.5, 1}), fixture.bottom);
        fixture.record(builder, circle_arc({0.5, 0.5, 1}, 0.3, 0.0, pi), fixture.bottom);
        builder.add_region(fixture.top, fixture.bottom);
        auto network = std::move(builder).finish();
        ASSERT_TRUE(network.has_value());
        ASSERT_TRUE(close_regions(*network, fixture.block.model, tol).has_value());
        // With just two events the shoelace terms a x b and b x a cancel, so the area between
        // events is zero. The chain must still be returned, with both spans in their recorded
        // direction.
        const std::vector<std::pair<IntersectionSpanId, bool>> chained = {{IntersectionSpanId{0}, false},
                                                                          {IntersectionSpanId{1}, false}};
        EXPECT_EQ(network->region(0).boundary, chained);
        // The bottom face faces down, the top face up.
        EXPECT_FALSE(network->region(0).same_orientation);
    }
    {
        SCOPED_TRACE("one closed span");
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        // Start and end are the same event, so this span closes by itself and makes a chain of
        // one.
        fixture.record(builder, circle_arc({0.5, 0.5, 1}, 0.3, 0.0, 2.0 * pi), fixture.top);
        builder.add_region(fixture.top, fixture.top);
        auto network = std::move(builder).finish();
        ASSERT_TRUE(network.has_value());
        ASSERT_TRUE(close_regions(*network, fixture.block.model, tol).has_value());
        EXPECT_EQ(network->region(0).boundary.size(), 1u);
    }
}

// An overlap in two parts: a triangle recorded counter-clockwise and its
// copy moved by (0.5, 0.5) recorded clockwise close into two chains, each
// turned counter-clockwise, so their area is twice the first one's alone.
TEST(CloseRegions, CloseAnOverlapInSeveralParts) {
    const RegionFixture fixture;
    const std::vector<Point3> triangle = {{0.1, 0.1, 1}, {0.4, 0.1, 1}, {0.25, 0.4, 1}};
    const geometry::Vector3 shift{0.5, 0.5, 0};
    // Returns the closed network by value, since the builder and the local result end with the
    // call. The checks inside are EXPECT, because ASSERT returns void and cannot be used in a
    // lambda that returns a value.
    auto closed_with = [&](bool copy) {
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        for (std::size_t i = 0; i < 3; ++i) {
            fixture.record(builder, segment(triangle[i], triangle[(i + 1) % 3]), fixture.top);
            // The sides of the copy alternate with those of the triangle, so the spans of a chain
            // are not neighbours in the network. They have to be linked through shared events, not
            // through the order of recording.
            if (copy) fixture.record(builder, segment(triangle[(i + 1) % 3] + shift, triangle[i] + shift), fixture.top);
        }
        builder.add_region(fixture.top, fixture.top);
        auto network = std::move(builder).finish();
        EXPECT_TRUE(network.has_value());
        EXPECT_TRUE(close_regions(*network, fixture.block.model, tol).has_value());
        return *network;
    };
    const auto alone = closed_with(false);
    const auto both = closed_with(true);
    // Both chains are held in the one boundary list of the region, three spans each.
    ASSERT_EQ(both.region(0).boundary.size(), 6u);
    const double single = fixture.boundary_area(alone, alone.region(0));
    EXPECT_GT(single, 0.0);
    // Left clockwise, the copy would cancel the triangle and the sum would be near zero; twice the
    // single area shows that each chain is oriented on its own.
    EXPECT_NEAR(fixture.boundary_area(both, both.region(0)), 2 * single, 1e-12);
}

TEST(CloseRegions, ReportOpenRegions) {
    const RegionFixture fixture;
    // Takes the recording step as a callable, runs it through finishing and closing, and hands
    // back the defect found. A default defect is returned only after an expectation has already
    // failed.
    auto open_region_of = [&](auto fill) {
        IntersectionNetworkBuilder builder(fixture.block.model, tol);
        fill(builder);
        auto network = std::move(builder).finish();
        // An open region is no defect to the finishing step; it comes to light only when the
        // regions are closed.
        EXPECT_TRUE(network.has_value());
        const auto closed = close_regions(*network, fixture.block.model, tol);
        EXPECT_FALSE(closed.has_value());
        if (closed) return NetworkDefect{};
        const auto* inconsistent = closed.error().get_if<BooleanError::InconsistentNetwork>();
        EXPECT_NE(inconsistent, nullptr);
        return inconsistent != nullptr ? inconsistent->defect : NetworkDefect{};
    };
    using Kind = NetworkDefect::Kind;
    EXPECT_EQ(open_region_of([&](auto& b) { b.add_region(fixture.top, fixture.top); }),
              (NetworkDefect{Kind::OpenRegion, 0}));
    // Two sides of a triangle meet at (0.8, 0.2) but leave (0.2, 0.2) and (0.5, 0.8) without a
    // second span, so the chain cannot return to its start.
    EXPECT_EQ(open_region_of([&](auto& b) {
                  fixture.record(b, segment({0.2, 0.2, 1}, {0.8, 0.2, 1}), fixture.top);
                  fixture.record(b, segment({0.8, 0.2, 1}, {0.5, 0.8, 1}), fixture.top);
                  b.add_region(fixture.top, fixture.top);
              }),
              (NetworkDefect{Kind::OpenRegion, 0}));
    // The second region has no member: its own index is reported.
    EXPECT_EQ(open_region_of([&](auto& b) {
                  // The circle lies on the top face on both sides, so it serves the first region
                  // but not the one pairing top and bottom. Sharing just one of the two faces does
                  // not make a span a member.
                  fixture.record(b, circle_arc({0.5, 0.5, 1}, 0.3, 0.0, 2.0 * pi), fixture.top);
                  b.add_region(fixture.top, fixture.top);
                  b.add_region(fixture.top, fixture.bottom);
              }),
              (NetworkDefect{Kind::OpenRegion, 1}));

    // A network without regions has nothing to close and succeeds, unlike a region without spans.
    IntersectionNetwork empty;
    EXPECT_TRUE(close_regions(empty, fixture.block.model, tol).has_value());
}

}  // namespace
}  // namespace vorel::builders::boolean
