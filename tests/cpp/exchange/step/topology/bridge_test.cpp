#include "exchange/step/topology/bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "modeling/solids.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Point2;
using geometry::dim2::Axis2;
using geometry::dim3::Frame;
using vorel::topology::Dart;

constexpr double pi = std::numbers::pi;

TEST(Bridge, LegsRunAlongParameterLinesToTheNearestCopy) {
    const struct {
        const char* name;
        Point2 from;
        bool from_hole;
        Point2 to;
        Axis2 axis;
        std::vector<Leg> legs;
    } rows[] = {
        {"rim_across_then_along", {0.0, 0.0}, false, {1.0, 2.0}, Axis2::U, {{{0, 0}, {0, 2}}, {{0, 2}, {1, 2}}}},
        {"hole_along_then_across", {0.0, 0.0}, true, {1.0, 2.0}, Axis2::U, {{{0, 0}, {1, 0}}, {{1, 0}, {1, 2}}}},
        {"straight_up", {0.5, 0.0}, false, {0.5, 3.0}, Axis2::U, {{{0.5, 0}, {0.5, 3}}}},
        {"nearer_copy",
         {0.5, 0.0},
         false,
         {0.5 + 2 * pi - 0.25, 1.0},
         Axis2::U,
         {{{0.5, 0}, {0.5, 1}}, {{0.5, 1}, {0.25, 1}}}},
        {"wrap_in_v", {0.0, 0.5}, false, {2.0, 0.5 + 4 * pi}, Axis2::V, {{{0, 0.5}, {2, 0.5}}}},
        {"same_point", {1.0, 1.0}, true, {1.0, 1.0 + 2 * pi}, Axis2::V, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto legs = bridge(row.from, row.from_hole, row.to, row.axis, 2 * pi);
        ASSERT_EQ(legs.size(), row.legs.size());
        for (std::size_t i = 0; i < legs.size(); ++i) {
            EXPECT_NEAR(legs[i].from.x, row.legs[i].from.x, 1e-12);
            EXPECT_NEAR(legs[i].from.y, row.legs[i].from.y, 1e-12);
            EXPECT_NEAR(legs[i].to.x, row.legs[i].to.x, 1e-12);
            EXPECT_NEAR(legs[i].to.y, row.legs[i].to.y, 1e-12);
            const double wrap = row.axis == Axis2::U ? legs[i].to.x - legs[i].from.x : legs[i].to.y - legs[i].from.y;
            EXPECT_LE(std::abs(wrap), pi);
        }
    }
}

TEST(Bridge, HalfTakesDartsCyclically) {
    const std::vector<Dart> darts{Dart{10}, Dart{11}, Dart{12}, Dart{13}};
    const auto darts_of = [](const std::vector<SeamedEdge>& edges) {
        std::vector<std::size_t> out;
        for (const auto& e : edges) out.push_back(e.get_if<SeamedEdge::Edge>()->dart.value);
        return out;
    };
    EXPECT_EQ(darts_of(half(darts, 1, 3)), (std::vector<std::size_t>{11, 12}));
    EXPECT_EQ(darts_of(half(darts, 3, 1)), (std::vector<std::size_t>{13, 10}));
    EXPECT_TRUE(half(darts, 2, 2).empty());
}

// The side face of a cylinder: a ring of two wrapping circles whose cut
// runs along v at one u.
struct Band {
    model::Model model = modeling::cylinder_at_with(Frame::xyz(), 2.0, 5.0).value().model;
    vorel::topology::FaceKey key{};

    Band() {
        for (const auto& [k, attr] : model.faces()) {
            if (attr.surface.is<geometry::dim3::Cylinder>()) key = k;
        }
    }
    [[nodiscard]] model::views::Face face() const { return model.face_unchecked(key); }
};

// A closed polygon hole of straight pieces through `corners`, with darts
// 1000, 1001, ... that name no cell (the bridging only lists them).
void add_hole(SeamedFace& seamed, const std::vector<Point2>& corners) {
    model::views::UnwrappedFaceDomainLoop loop;
    std::vector<Dart> darts;
    SeamedBound bound{{}, false};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point2 a = corners[i];
        const Point2 b = corners[(i + 1) % corners.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const geometry::dim2::Line2 line{a, (b - a) / length, length};
        const geometry::dim3::Curve unused = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
        const model::views::UnwrappedFaceDomainCurve piece{{unused, {{0.0}, {1.0}}},
                                                           {},
                                                           {line, {{0.0}, {1.0}}},
                                                           Dart{1000 + i},
                                                           {0.0, 0.0}};
        loop.curves.push_back(piece);
        darts.push_back(piece.dart);
        bound.edges.push_back(SeamedEdge{{}, SeamedEdge::Edge{piece.dart}});
    }
    seamed.domain->loops.push_back(std::move(loop));
    seamed.inner_darts.push_back(std::move(darts));
    seamed.bounds.push_back(std::move(bound));
}

std::vector<std::size_t> stretch_positions(const SeamedBound& bound) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < bound.edges.size(); ++i) {
        if (bound.edges[i].is<SeamedEdge::Stretch>()) out.push_back(i);
    }
    return out;
}

TEST(Bridge, FacesThatAreNoCrossedRingStayAsTheyAre) {
    const Band band;
    const auto base = SeamedFace::of_face(band.face());
    ASSERT_TRUE(base.has_value()) << base.error();
    ASSERT_EQ(stretch_positions(base->bounds[0]).size(), 2u);
    const auto s1 = *base->bounds[0].edges[stretch_positions(base->bounds[0])[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const double mid = (s1.from.y + s1.to.y) / 2;
    const struct {
        const char* name;
        std::vector<Point2> hole;
    } rows[] = {
        {"no_hole", {}},
        {"beside", {{c + 1.0, mid - 1}, {c + 1.3, mid}, {c + 1.0, mid + 1}, {c + 0.7, mid}}},
        {"touching_the_next_copy", {{c - 0.3, mid - 1}, {c, mid}, {c - 0.3, mid + 1}, {c - 0.6, mid}}},
        {"not_finite", {{std::nan(""), mid}, {std::nan(""), mid + 1}, {std::nan(""), mid + 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SeamedFace seamed = *base;
        if (!row.hole.empty()) add_hole(seamed, row.hole);
        const auto before = seamed.bounds;
        ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
        EXPECT_EQ(seamed.bounds, before);
    }

    // A block face has an outer loop: never a ring.
    const model::Model block = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    const auto face = block.face_unchecked((*block.faces().begin()).first);
    auto seamed = SeamedFace::of_face(face);
    ASSERT_TRUE(seamed.has_value());
    add_hole(*seamed, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
    const auto before = seamed->bounds;
    ASSERT_TRUE(bridge_crossing_holes(face, *seamed).has_value());
    EXPECT_EQ(seamed->bounds, before);
}

TEST(Bridge, TheCutRunsAroundAHoleItCrosses) {
    const Band band;
    SeamedFace seamed = SeamedFace::of_face(band.face()).value();
    const auto positions = stretch_positions(seamed.bounds[0]);
    ASSERT_EQ(positions.size(), 2u);
    const auto s1 = *seamed.bounds[0].edges[positions[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const bool upward = s1.to.y > s1.from.y;
    const double low = std::min(s1.from.y, s1.to.y);
    const double high = std::max(s1.from.y, s1.to.y);
    // A diamond across the cut line: corner 0 lowest, corner 2 highest.
    const Point2 bottom{c, low + 1.5};
    const Point2 top{c, high - 1.5};
    add_hole(seamed, {bottom, {c + 0.3, (low + high) / 2}, top, {c - 0.3, (low + high) / 2}});
    const std::vector<SeamedEdge> outer = seamed.bounds[0].edges;

    ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
    ASSERT_EQ(seamed.bounds.size(), 1u);
    const Point2 entry = upward ? bottom : top;
    const Point2 exit = upward ? top : bottom;
    const auto edge = [](std::size_t dart) { return SeamedEdge{{}, SeamedEdge::Edge{Dart{dart}}}; };
    const auto stretch = [](Point2 a, Point2 b) { return SeamedEdge{{}, SeamedEdge::Stretch{a, b}}; };
    const std::vector<SeamedEdge> forward = upward ? std::vector{stretch(s1.from, entry), edge(1000), edge(1001),
                                                                 stretch(exit, s1.to)}
                                                   : std::vector{stretch(s1.from, entry), edge(1002), edge(1003),
                                                                 stretch(exit, s1.to)};
    const std::vector<SeamedEdge> backward = upward ? std::vector{stretch(s1.to, exit), edge(1002), edge(1003),
                                                                  stretch(entry, s1.from)}
                                                    : std::vector{stretch(s1.to, exit), edge(1000), edge(1001),
                                                                  stretch(entry, s1.from)};
    std::vector<SeamedEdge> expected;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const auto& part = i == positions[0] ? forward : i == positions[1] ? backward : std::vector{outer[i]};
        expected.insert(expected.end(), part.begin(), part.end());
    }
    // The returning stretch runs in its own copy of the cut; compare the
    // bound with the forward path's points moved there.
    const auto s2 = *outer[positions[1]].get_if<SeamedEdge::Stretch>();
    const double shift = s2.from.x - s1.to.x;
    for (std::size_t i = positions[1] + forward.size() - 1; i < positions[1] + forward.size() - 1 + 4; ++i) {
        if (auto* s = std::get_if<SeamedEdge::Stretch>(&expected[i].value)) {
            s->from.x += shift;
            s->to.x += shift;
        }
    }
    ASSERT_EQ(seamed.bounds[0].edges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* got = seamed.bounds[0].edges[i].get_if<SeamedEdge::Stretch>();
        const auto* want = expected[i].get_if<SeamedEdge::Stretch>();
        ASSERT_EQ(got == nullptr, want == nullptr);
        if (got == nullptr) {
            EXPECT_EQ(seamed.bounds[0].edges[i], expected[i]);
            continue;
        }
        const double period_shift = std::round((got->from.x - want->from.x) / (2 * pi)) * 2 * pi;
        EXPECT_NEAR(got->from.x - period_shift, want->from.x, 1e-9);
        EXPECT_NEAR(got->from.y, want->from.y, 1e-9);
        EXPECT_NEAR(got->to.x - period_shift, want->to.x, 1e-9);
        EXPECT_NEAR(got->to.y, want->to.y, 1e-9);
    }
}

// A hole across the cut whose lowest and highest sides run along the wrap
// direction (a band's hole cut by two planes square to its axis): legs
// along the level of those sides would run along them, so the bridges run
// halfway between the rim and the hole, and between the hole and the other
// rim, instead.
TEST(Bridge, TheCutRunsAroundAHoleWithSidesAlongTheWrap) {
    const Band band;
    SeamedFace seamed = SeamedFace::of_face(band.face()).value();
    const auto positions = stretch_positions(seamed.bounds[0]);
    ASSERT_EQ(positions.size(), 2u);
    const auto s1 = *seamed.bounds[0].edges[positions[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const double low = std::min(s1.from.y, s1.to.y);
    const double high = std::max(s1.from.y, s1.to.y);
    const double bottom = low + 1.5;
    const double top = high - 1.5;
    add_hole(seamed, {{c - 0.3, bottom}, {c - 0.3, top}, {c + 0.3, top}, {c + 0.3, bottom}});

    ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
    ASSERT_EQ(seamed.bounds.size(), 1u);
    std::vector<std::pair<Point2, Point2>> legs;
    for (const SeamedEdge& element : seamed.bounds[0].edges) {
        if (const auto* s = element.get_if<SeamedEdge::Stretch>()) legs.emplace_back(s->from, s->to);
    }
    // Two bridges each way, of three legs each.
    ASSERT_EQ(legs.size(), 12u);
    const double levels[] = {(s1.from.y + (s1.to.y > s1.from.y ? bottom : top)) / 2,
                             (s1.to.y + (s1.to.y > s1.from.y ? top : bottom)) / 2};
    for (const auto& [from, to] : legs) {
        const bool along_wrap = from.y == to.y;
        EXPECT_TRUE(along_wrap || from.x == to.x);
        if (!along_wrap) continue;
        // Clear of the rims and of the hole's sides.
        EXPECT_TRUE(std::abs(from.y - levels[0]) <= 1e-12 || std::abs(from.y - levels[1]) <= 1e-12) << from.y;
        EXPECT_NEAR(std::abs(to.x - from.x), 0.3, 1e-12);
    }
}

// A hole of one closed edge across the cut (the section of a rod through
// a torus's tube on the rod's wall) has no two corners to split it at: the
// cut runs beside it, along parameter lines clear of it, and it keeps its
// own bound.
TEST(Bridge, TheCutPassesBesideAHoleOfOneCorner) {
    const Band band;
    SeamedFace seamed = SeamedFace::of_face(band.face()).value();
    const auto positions = stretch_positions(seamed.bounds[0]);
    ASSERT_EQ(positions.size(), 2u);
    const auto s1 = *seamed.bounds[0].edges[positions[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const auto s2 = *seamed.bounds[0].edges[positions[1]].get_if<SeamedEdge::Stretch>();
    const double turn = s2.from.x - s1.to.x;
    const double mid = (s1.from.y + s1.to.y) / 2;
    // One piece across the cut line led in from above it: a single corner.
    add_hole(seamed, {{c - 0.3, mid - 0.5}, {c + 0.3, mid - 0.5}});
    auto& loop = seamed.domain->loops.back();
    loop.curves.pop_back();
    loop.curves[0].bridge = {{c + 0.3, mid + 0.5}};
    seamed.inner_darts.back().pop_back();
    seamed.bounds.back().edges.pop_back();
    const SeamedBound hole = seamed.bounds.back();

    ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
    ASSERT_EQ(seamed.bounds.size(), 2u);
    EXPECT_EQ(seamed.bounds[1], hole);
    std::vector<SeamedEdge::Stretch> stretches;
    for (const SeamedEdge& element : seamed.bounds[0].edges) {
        if (const auto* s = element.get_if<SeamedEdge::Stretch>()) stretches.push_back(*s);
        if (const auto* e = element.get_if<SeamedEdge::Edge>()) {
            EXPECT_NE(e->dart, Dart{1000});
        }
    }
    ASSERT_EQ(stretches.size() % 2, 0u);
    const std::size_t half_count = stretches.size() / 2;
    // The way there: joined legs along parameter lines from rim to rim,
    // one of them beside the hole (a tenth of its width off its end, 0.3
    // from the cut); the way back: the same legs reversed a turn on.
    bool beside = false;
    for (std::size_t i = 0; i < half_count; ++i) {
        SCOPED_TRACE(i);
        const auto& leg = stretches[i];
        EXPECT_TRUE(leg.from.x == leg.to.x || leg.from.y == leg.to.y);
        if (i > 0) {
            EXPECT_EQ(leg.from, stretches[i - 1].to);
        }
        if (leg.from.x == leg.to.x && std::abs(leg.from.x - c) > 0.1) {
            beside = true;
            const double wrap = leg.from.x - c;
            EXPECT_NEAR(std::abs(wrap), 0.36, 1e-12);
            EXPECT_LE(std::min(leg.from.y, leg.to.y), mid - 0.5);
            EXPECT_GE(std::max(leg.from.y, leg.to.y), mid + 0.5);
        }
        const auto& back = stretches[stretches.size() - 1 - i];
        EXPECT_NEAR(back.to.x - leg.from.x, turn, 1e-12);
        EXPECT_NEAR(back.from.x - leg.to.x, turn, 1e-12);
        EXPECT_EQ(back.to.y, leg.from.y);
        EXPECT_EQ(back.from.y, leg.to.y);
    }
    EXPECT_TRUE(beside);
    EXPECT_EQ(stretches.front().from, s1.from);
    EXPECT_EQ(stretches[half_count - 1].to, s1.to);
}

// Holes of one corner across the cut, a piece along the wrap direction
// closed by a step across: one that reaches round nearly a whole period
// (5.9 of 2 pi), whose gap to its own next copy is narrower than a tenth
// of its width, and one whose piece lies nearer a rim than a tenth of its
// height. The cut passes beside each within the face: in the gap, between
// the rims.
TEST(Bridge, TheCutPassesBesideAHoleOfOneCornerWithinTheFace) {
    const Band band;
    const SeamedFace base = SeamedFace::of_face(band.face()).value();
    const auto s1 = *base.bounds[0].edges[stretch_positions(base.bounds[0])[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const double low = std::min(s1.from.y, s1.to.y);
    const double high = std::max(s1.from.y, s1.to.y);
    const double mid = (low + high) / 2;
    const struct {
        const char* name;
        double low_end;
        double high_end;
        double piece;
        double step;
    } rows[] = {
        {"round_most_of_a_turn", c - 2.9, c + 3.0, mid - 0.5, mid + 0.5},
        {"near_a_rim", c - 0.3, c + 0.3, low + 0.03, low + 1.03},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SeamedFace seamed = base;
        add_hole(seamed, {{row.low_end, row.piece}, {row.high_end, row.piece}});
        auto& loop = seamed.domain->loops.back();
        loop.curves.pop_back();
        loop.curves[0].bridge = {{row.high_end, row.step}};
        seamed.inner_darts.back().pop_back();
        seamed.bounds.back().edges.pop_back();

        ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
        bool beside = false;
        for (const SeamedEdge& element : seamed.bounds[0].edges) {
            const auto* leg = element.get_if<SeamedEdge::Stretch>();
            if (leg == nullptr || leg->from.x != leg->to.x) continue;
            const auto past = [&](double end) {
                return std::fmod(std::fmod(leg->from.x - end, 2 * pi) + 2 * pi, 2 * pi);
            };
            // Legs along the cut's line, there and back a turn on, aside.
            if (std::min(past(c), 2 * pi - past(c)) <= 1e-9) continue;
            beside = true;
            // Past one end of the hole, short of its next copy.
            const double gap = 2 * pi - (row.high_end - row.low_end);
            EXPECT_TRUE(past(row.high_end) < gap || 2 * pi - past(row.low_end) < gap) << leg->from.x;
            EXPECT_GT(std::min(leg->from.y, leg->to.y), low);
            EXPECT_LT(std::max(leg->from.y, leg->to.y), high);
        }
        EXPECT_TRUE(beside);
    }
}

// Whether `p` lies inside the polygon through `corners` (even-odd).
bool is_in_polygon(Point2 p, const std::vector<Point2>& corners) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point2 a = corners[i];
        const Point2 b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// A hole of one corner across the cut whose corner is an end of the cut,
// on a rim, where the hole is tangent to the rim (as a drilled hole's exit
// curve touches a rim at the vertex the cut runs to): a circle of radius
// 0.5 from that corner into the face. No way passes above or below it
// there, and any way into the corner dips into it in the cusp between it
// and the rim; the cut runs beside it to near the rim and on into the
// corner. The legs join from one end of the cut to the other and lie in
// the face: between the rims, and outside the circle but for a dip of less
// than 1e-6 (the cusp is 1e-6 deep 1e-3 from the corner); the way back runs
// the same legs reversed a turn on, and the hole keeps its own bound.
TEST(Bridge, TheCutPassesBesideAHoleOfOneCornerIntoTheCornerItTouches) {
    const Band band;
    const SeamedFace base = SeamedFace::of_face(band.face()).value();
    const auto positions = stretch_positions(base.bounds[0]);
    ASSERT_EQ(positions.size(), 2u);
    const auto s1 = *base.bounds[0].edges[positions[0]].get_if<SeamedEdge::Stretch>();
    const auto s2 = *base.bounds[0].edges[positions[1]].get_if<SeamedEdge::Stretch>();
    const double turn = s2.from.x - s1.to.x;
    const double low = std::min(s1.from.y, s1.to.y);
    const double high = std::max(s1.from.y, s1.to.y);
    constexpr double radius = 0.5;
    const struct {
        const char* name;
        Point2 corner;
    } rows[] = {{"at_the_end", s1.to}, {"at_the_start", s1.from}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double inward = row.corner.y == high ? -1.0 : 1.0;
        const Point2 center{row.corner.x, row.corner.y + inward * radius};
        // One closed piece from the corner round the circle.
        const geometry::dim2::Circle2 circle{center, {0.0, inward}, {1.0, 0.0}, radius};
        const geometry::dim3::Curve unused = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
        const model::views::UnwrappedFaceDomainCurve piece{{unused, {{0.0}, {1.0}}},
                                                           {},
                                                           {circle, {{-pi}, {pi}}},
                                                           Dart{1000},
                                                           {0.0, 0.0}};
        ASSERT_NEAR(piece.chart_start().x, row.corner.x, 1e-12);
        ASSERT_NEAR(piece.chart_start().y, row.corner.y, 1e-12);
        SeamedFace seamed = base;
        seamed.domain->loops.push_back({{piece}});
        seamed.inner_darts.push_back({piece.dart});
        const SeamedBound hole{{SeamedEdge{{}, SeamedEdge::Edge{piece.dart}}}, false};
        seamed.bounds.push_back(hole);

        ASSERT_TRUE(bridge_crossing_holes(band.face(), seamed).has_value());
        ASSERT_EQ(seamed.bounds.size(), 2u);
        EXPECT_EQ(seamed.bounds[1], hole);
        std::vector<SeamedEdge::Stretch> stretches;
        for (const SeamedEdge& element : seamed.bounds[0].edges) {
            if (const auto* leg = element.get_if<SeamedEdge::Stretch>()) stretches.push_back(*leg);
        }
        ASSERT_EQ(stretches.size() % 2, 0u);
        const std::size_t half_count = stretches.size() / 2;
        ASSERT_GE(half_count, 2u);
        EXPECT_EQ(stretches.front().from, s1.from);
        EXPECT_EQ(stretches[half_count - 1].to, s1.to);
        for (std::size_t i = 0; i < half_count; ++i) {
            SCOPED_TRACE(i);
            const auto& leg = stretches[i];
            if (i > 0) {
                EXPECT_EQ(leg.from, stretches[i - 1].to);
            }
            for (int k = 0; k <= 1024; ++k) {
                const Point2 p = leg.from + (leg.to - leg.from) * (k / 1024.0);
                EXPECT_GE(p.y, low) << k;
                EXPECT_LE(p.y, high) << k;
                EXPECT_GT(std::hypot(p.x - center.x, p.y - center.y), radius - 1e-6)
                    << k << " (" << p.x << ", " << p.y << ")";
            }
            const auto& back = stretches[stretches.size() - 1 - i];
            EXPECT_NEAR(back.to.x - leg.from.x, turn, 1e-12);
            EXPECT_NEAR(back.from.x - leg.to.x, turn, 1e-12);
            EXPECT_EQ(back.to.y, leg.from.y);
            EXPECT_EQ(back.from.y, leg.to.y);
        }
    }
}

// Routes in any direction through a band with one hole: where a route
// exists it runs from its start to its end in joined legs, each clear of
// the boundary and with its middle in the face (between the rims, outside
// the hole); into a closed hole there is none.
TEST(Bridge, RoutesRunInsideTheFace) {
    const Band band;
    const SeamedFace base = SeamedFace::of_face(band.face()).value();
    const auto s1 = *base.bounds[0].edges[stretch_positions(base.bounds[0])[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const double low = std::min(s1.from.y, s1.to.y);
    const double high = std::max(s1.from.y, s1.to.y);
    const Point2 top{c, high};
    const Point2 bottom{c, low};
    const double mid = (low + high) / 2;
    // A square with a narrow slot slanted from its top side down to the
    // corner `slot_end` on the cut's line: no leg along a parameter line
    // reaches that corner from the face.
    const Point2 slot_end{c, mid};
    const std::vector<Point2> slotted{{c - 1, mid - 1.5},   {c + 1, mid - 1.5}, {c + 1, mid + 1.5},
                                      {c + 0.5, mid + 1.5}, slot_end,           {c + 0.3, mid + 1.5},
                                      {c - 1, mid + 1.5}};
    const std::vector<Point2> diamond{{c, mid - 1}, {c + 0.3, mid}, {c, mid + 1}, {c - 0.3, mid}};
    const struct {
        const char* name;
        std::vector<Point2> hole;
        Point2 from;
        Point2 to;
        bool found;
    } rows[] = {
        {"down_a_slanted_slot", slotted, top, slot_end, true},
        {"round_a_hole_on_the_line", diamond, bottom, top, true},
        {"into_a_closed_hole", diamond, top, {c, mid}, false},
    };
    const double period = 2 * pi;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SeamedFace seamed = base;
        add_hole(seamed, row.hole);
        const auto& domain = *seamed.domain;
        // Straight along the cut's line the way meets the hole.
        EXPECT_TRUE(crosses_boundary(domain, row.from, {c, mid + 0.25}, Axis2::U, period));
        const auto legs = route_inside(domain, row.from, row.to, Axis2::U, period);
        ASSERT_EQ(legs.has_value(), row.found);
        if (!legs) continue;
        ASSERT_FALSE(legs->empty());
        EXPECT_EQ(legs->front().from, row.from);
        EXPECT_NEAR(legs->back().to.x, row.to.x, 1e-12);
        EXPECT_NEAR(legs->back().to.y, row.to.y, 1e-12);
        for (std::size_t i = 0; i < legs->size(); ++i) {
            SCOPED_TRACE(i);
            const Leg& leg = (*legs)[i];
            if (i > 0) {
                EXPECT_EQ(leg.from, (*legs)[i - 1].to);
            }
            EXPECT_FALSE(crosses_boundary(domain, leg.from, leg.to, Axis2::U, period));
            const Point2 middle{(leg.from.x + leg.to.x) / 2, (leg.from.y + leg.to.y) / 2};
            EXPECT_GT(middle.y, low);
            EXPECT_LT(middle.y, high);
            EXPECT_FALSE(is_in_polygon(middle, row.hole));
        }
    }
}

TEST(Bridge, FailuresLeaveTheFaceAsItWas) {
    const Band band;
    const SeamedFace base = SeamedFace::of_face(band.face()).value();
    const auto s1 = *base.bounds[0].edges[stretch_positions(base.bounds[0])[0]].get_if<SeamedEdge::Stretch>();
    const double c = s1.from.x;
    const double mid = (s1.from.y + s1.to.y) / 2;
    const std::vector<Point2> diamond{{c, mid - 1}, {c + 0.3, mid}, {c, mid + 1}, {c - 0.3, mid}};
    // A boundary segment running some 1e11 periods along the wrap
    // direction: no bridge can be checked against all its copies.
    const std::vector<Point2> distant{{c + 0.5, mid + 1.5}, {c + 1e12, mid + 1.5}, {c + 0.5, mid + 1.6}};
    const struct {
        const char* name;
        std::vector<std::vector<Point2>> holes;
        bool cut_open_hole;
        std::string error;
    } rows[] = {
        {"hole_cut_open", {diamond}, true, "a hole the cut runs across is itself cut open"},
        {"far_boundary",
         {diamond, distant},
         false,
         "no bridge reaches a hole the cut runs across without crossing the face's "
         "boundary"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SeamedFace seamed = base;
        for (const auto& hole : row.holes) add_hole(seamed, hole);
        if (row.cut_open_hole) {
            seamed.bounds[1].edges.push_back(SeamedEdge{{}, SeamedEdge::Stretch{{c, 0}, {c, 1}}});
        }
        const auto before = seamed.bounds;
        const auto bridged = bridge_crossing_holes(band.face(), seamed);
        ASSERT_FALSE(bridged.has_value());
        EXPECT_EQ(bridged.error(), row.error);
        EXPECT_EQ(seamed.bounds, before);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::topology
