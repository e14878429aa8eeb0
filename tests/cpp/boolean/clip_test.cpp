#include "boolean/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "boolean/network_fixtures.h"
#include "boolean/operations.h"
#include "boolean/prism_fixtures.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;
using dim3::intersections::SurfaceIntersectionBranch;
using geometry::Interval;
using geometry::NativeParam;
using geometry::Point2;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;

constexpr double snap = 0.01;
constexpr double pi = std::numbers::pi;

Interval unit() { return {NativeParam{0.0}, NativeParam{1.0}}; }

dim3::TrimmedCurve straight(const Point3& p0, const Point3& p1) {
    return {dim3::Line{{p0, (p1 - p0).normalized()}, geometry::distance(p0, p1)}, unit()};
}

dim2::TrimmedCurve2 straight2(const Point2& a, const Point2& b) {
    const auto d = b - a;
    const double length = std::hypot(d.x, d.y);
    return {dim2::Line2{a, {d.x / length, d.y / length}, length}, unit()};
}

// Two crossing prisms: A = [0, 1]^3, B = [0.5, 1.5] x [-0.5, 0.5] x
// [0.25, 0.75]; the face of A on x = 1 and the top face of B on z = 0.75.
struct CrossingFaces {
    fixtures::PrismPair prisms = fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                                      fixtures::rectangle(0.5, -0.5, 1.5, 0.5, 0.25), {0, 0, 0.5});
    FaceKey side = face_through(0, {1, 0.2, 0.3}, {1, 0.7, 0.1}, {1, 0.4, 0.9});
    FaceKey top_of_a = face_through(0, {0.2, 0.3, 1}, {0.7, 0.1, 1}, {0.4, 0.9, 1});
    FaceKey top_of_b = face_through(1, {0.6, -0.2, 0.75}, {1.2, 0.1, 0.75}, {0.9, 0.4, 0.75});
    PairKind pair = PairKind::FaceFace{side, top_of_b};
    BooleanOptions options;

    [[nodiscard]] const model::Model& model() const { return prisms.model; }
    [[nodiscard]] const dim3::Surface& surface(FaceKey face) const { return model().faces().get(face)->surface; }
    [[nodiscard]] Point2 uv(FaceKey face, const Point3& p) const { return *surface(face).param_at(p); }
    [[nodiscard]] dim2::TrimmedCurve2 pcurve(FaceKey face, const Point3& p0, const Point3& p1) const {
        return straight2(uv(face, p0), uv(face, p1));
    }

    // The branch of the two faces' planes from p0 to p1 (both on x = 1, z =
    // 0.75), its pcurves straight.
    [[nodiscard]] Deferred branch(const Point3& p0, const Point3& p1) const {
        return Deferred{{},
                        Deferred::Branch{std::make_unique<SurfaceIntersectionBranch>(SurfaceIntersectionBranch{
                                             straight(p0, p1), {}, pcurve(side, p0, p1), pcurve(top_of_b, p0, p1)}),
                                         false}};
    }

    // The edge of A through `p`.
    [[nodiscard]] BooleanCell edge_of_a(const Point3& p) const {
        return BooleanCell::of(testing::edge_through(model(), prisms.cells[0].edges, p));
    }
    // Point contacts at `points` of `cell` (of A) with B's top face; by
    // default of A's edge on x = 1, y = 0, which bounds the side face.
    [[nodiscard]] std::vector<RawIntersection::Point> contacts(const std::vector<Point3>& points,
                                                               std::optional<BooleanCell> cell = {}) const {
        std::vector<RawIntersection::Point> out;
        for (const Point3& p : points) {
            out.push_back({p, cell.value_or(edge_of_a({1, 0, 0.5})), BooleanCell::of(top_of_b), false});
        }
        return out;
    }

    [[nodiscard]] std::expected<std::vector<Contact>, BooleanError> clip(
        Deferred deferred, const std::vector<RawIntersection::Point>& snaps, const PairKind* other = nullptr) const {
        TrimCache trims;
        return contacts::clip_deferred(model(), trims, other ? *other : pair, std::move(deferred), snaps, snap,
                                       options);
    }

private:
    [[nodiscard]] FaceKey face_through(std::size_t operand, const Point3& a, const Point3& b, const Point3& c) const {
        const FaceKey face = fixtures::face_through(model(), prisms.cells[operand].faces, a, b, c);
        EXPECT_FALSE(face.is_null()) << "no face through the points";
        return face;
    }
};

const Contact::Imprint& imprint_at(const std::vector<Contact>& contacts, std::size_t i) {
    return *contacts.at(i).get_if<Contact::Imprint>();
}

TEST(CutPieces, MergesNearParametersAndDropsTinyPieces) {
    const double step = 1e-6;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<double> cuts;
        std::vector<std::pair<double, double>> pieces;
    };
    const std::vector<Row> rows = {
        {"no cut", {}, {{0.0, 1.0}}},
        {"unsorted cuts", {0.75, 0.25}, {{0.0, 0.25}, {0.25, 0.75}, {0.75, 1.0}}},
        {"a run merges into its smallest", {0.5 + 0.5e-6, 0.5, 0.5 + 0.9e-6}, {{0.0, 0.5}, {0.5, 1.0}}},
        {"a cut within step of an end", {0.5e-6, 1.0 - 0.5e-6}, {{0.0, 1.0 - 0.5e-6}}},
        {"repeated ends", {0.0, 1.0, 1.0}, {{0.0, 1.0}}},
        {"not a number", {nan, 0.5}, {{0.0, 0.5}, {0.5, 1.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cut_pieces(row.cuts, step), row.pieces);
    }
    // With a step below the piece floor, a piece of 1e-9 vanishes and one a
    // little longer stays.
    EXPECT_EQ(cut_pieces({0.5, 0.5 + 1e-9}, 1e-12).size(), 2u);
    EXPECT_EQ(cut_pieces({0.5, 0.5 + 4e-9}, 1e-12).size(), 3u);
}

TEST(ClipImprint, KeepsThePiecesInsideTheFaceAndSnapsItsCrossings) {
    const CrossingFaces fixture;
    // A line over A's top face from x = -0.5 to 1.5 at y = 0.5: its trim
    // crossings are at 0.25 and 0.75.
    const Point3 p0{-0.5, 0.5, 1.0};
    const Point3 p1{1.5, 0.5, 1.0};
    const faces::FaceImprint imprint{straight(p0, p1), fixture.pcurve(fixture.top_of_a, p0, p1)};
    const EdgeKey edge = fixture.prisms.cells[1].edges.front();
    const PairKind pair = PairKind::EdgeFace{edge, fixture.top_of_a};

    struct Row {
        const char* name;
        std::vector<Point3> snaps;
        double start;
    };
    const std::vector<Row> rows = {
        {"crossings without snap points", {}, 0.25},
        {"a snap point near no crossing", {{0.5, 0.5, 1.0}}, 0.25},
        {"a snap point near a crossing", {{0.5, 0.5, 1.0}, {0.001, 0.5, 1.0}, {0.002, 0.5, 1.0}}, 0.2505},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto contacts = fixture.clip(Deferred{{}, Deferred::Imprint{imprint}}, fixture.contacts(row.snaps),
                                           &pair);
        ASSERT_TRUE(contacts.has_value()) << contacts.error().display();
        ASSERT_EQ(contacts->size(), 2u);
        const auto& along = *contacts->at(0).get_if<Contact::EdgeCurve>();
        const auto& on_face = imprint_at(*contacts, 1);
        EXPECT_EQ(along.cell, ContactCell::Edge);
        EXPECT_EQ(on_face.cell, ContactCell::Face);
        EXPECT_FALSE(on_face.tangential);
        EXPECT_NEAR(on_face.imprint.curve.interval.start.value, row.start, 1e-12);
        EXPECT_NEAR(on_face.imprint.curve.interval.end.value, 0.75, 1e-12);
        EXPECT_EQ(along.curve, on_face.imprint.curve);
        EXPECT_EQ(on_face.imprint.pcurve.interval, on_face.imprint.curve.interval);

        ContactRecorder recorder;
        pair::record(recorder, pair, *contacts);
        EXPECT_EQ(recorder.imprints.at(fixture.top_of_a).size(), 1u);
        ASSERT_EQ(recorder.raw.size(), 1u);
        EXPECT_EQ(recorder.raw[0].get_if<RawIntersection::EdgeCurve>()->edge, edge);
    }
}

TEST(ClipBranch, KeepsThePiecesInsideBothFaces) {
    const CrossingFaces fixture;
    struct Row {
        const char* name;
        Point3 from;
        Point3 to;
        // The kept piece's interval on the branch, if any.
        std::optional<std::pair<double, double>> piece;
    };
    const std::vector<Row> rows = {
        // Crossings of A at y = 0 and 1 (0.5, 1.0), of B at y = -0.5 and 0.5.
        {"crossing both trims", {1, -1, 0.75}, {1, 1, 0.75}, std::pair{0.5, 0.75}},
        {"inside both, crossing nothing", {1, 0.1, 0.75}, {1, 0.4, 0.75}, std::pair{0.0, 1.0}},
        {"midpoint outside the second face", {1, 0.6, 0.75}, {1, 0.9, 0.75}, std::nullopt},
        {"midpoint outside the first face", {1, -0.4, 0.75}, {1, -0.1, 0.75}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto contacts = fixture.clip(fixture.branch(row.from, row.to), {});
        ASSERT_TRUE(contacts.has_value()) << contacts.error().display();
        if (!row.piece) {
            EXPECT_TRUE(contacts->empty());
            continue;
        }
        ASSERT_EQ(contacts->size(), 2u);
        const auto& first = imprint_at(*contacts, 0);
        const auto& second = imprint_at(*contacts, 1);
        EXPECT_EQ(first.cell, ContactCell::First);
        EXPECT_EQ(second.cell, ContactCell::Second);
        EXPECT_NEAR(first.imprint.curve.interval.start.value, row.piece->first, 1e-12);
        EXPECT_NEAR(first.imprint.curve.interval.end.value, row.piece->second, 1e-12);
        EXPECT_EQ(first.imprint.curve, second.imprint.curve);
        EXPECT_NEAR(geometry::distance(first.imprint.pcurve.point_at(0.5),
                                       fixture.uv(fixture.side, first.imprint.curve.curve.point_at(
                                                                    first.imprint.curve.interval.at({0.5}).value))),
                    0.0, 1e-12);
        EXPECT_NEAR(geometry::distance(second.imprint.pcurve.point_at(0.5),
                                       fixture.uv(fixture.top_of_b,
                                                  second.imprint.curve.curve.point_at(
                                                      second.imprint.curve.interval.at({0.5}).value))),
                    0.0, 1e-12);
    }
}

TEST(ClipBranch, DropsAPieceWhoseMidpointIsOnATrim) {
    const CrossingFaces fixture;
    // The pcurve on B runs along B's boundary y = 0.5.
    auto deferred = fixture.branch({1, 0.1, 0.75}, {1, 0.4, 0.75});
    auto& branch = *std::get<Deferred::Branch>(deferred.value).branch;
    branch.pcurve_b = fixture.pcurve(fixture.top_of_b, {0.7, 0.5, 0.75}, {0.9, 0.5, 0.75});
    const auto contacts = fixture.clip(std::move(deferred), {});
    ASSERT_TRUE(contacts.has_value());
    EXPECT_TRUE(contacts->empty());
}

TEST(ClipBranch, SnapsPieceEndsToPointContactsNearCrossings) {
    const CrossingFaces fixture;
    const Point3 from{1, -1, 0.75};
    const Point3 to{1, 1, 0.75};
    // Off the branch by 1e-3 in z, beside the crossing at y = 0 (s = 0.5).
    const Point3 off{1, 0.002, 0.751};
    // On the branch beside the same crossing.
    const Point3 on{1, 0.001, 0.75};
    const Point3 crossing{1, 0, 0.75};
    // A's edge on x = 0, y = 0 bounds neither face: the third edge at A's
    // corner (1, 0, 0.75) would be its like.
    const BooleanCell far_edge = fixture.edge_of_a({0, 0, 0.5});
    const BooleanCell vertex = BooleanCell::of(
        testing::vertex_at(fixture.model(), fixture.prisms.cells[0].vertices, {1, 0, 1}));
    struct Row {
        const char* name;
        std::vector<RawIntersection::Point> snaps;
        // Shift of B's pcurve, so that a snap point on the branch still
        // moves its end.
        double shift_b;
        Point3 start;
        bool curve_kept;
    };
    const std::vector<Row> rows = {
        {"off the branch", fixture.contacts({off}), 0.0, off, false},
        {"two at one parameter, the first wins", fixture.contacts({off, {1, 0.002, 0.749}}), 0.0, off, false},
        {"near no crossing", fixture.contacts({{1, 0.25, 0.75}}), 0.0, crossing, true},
        {"on the branch", fixture.contacts({on}), 1e-5, on, true},
        {"off the branch, of a vertex of the first face", fixture.contacts({off}, vertex), 0.0, off, false},
        {"off the branch, of an edge bounding neither face", fixture.contacts({off}, far_edge), 0.0, crossing, true},
        {"on both surfaces, of an edge bounding neither face", fixture.contacts({on}, far_edge), 1e-5, on, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto deferred = fixture.branch(from, to);
        auto& branch = *std::get<Deferred::Branch>(deferred.value).branch;
        branch.pcurve_b = *branch.pcurve_b.translated(row.shift_b, 0.0);
        const auto contacts = fixture.clip(std::move(deferred), row.snaps);
        ASSERT_TRUE(contacts.has_value()) << contacts.error().display();
        ASSERT_EQ(contacts->size(), 2u);
        const auto& first = imprint_at(*contacts, 0).imprint;
        const auto& second = imprint_at(*contacts, 1).imprint;
        EXPECT_EQ(first.curve, second.curve);
        EXPECT_EQ(first.curve.curve.is<dim3::Line>(), row.curve_kept);
        const Point3 start = first.curve.curve.point_at(first.curve.interval.start.value);
        if (row.curve_kept) {
            EXPECT_NEAR(geometry::distance(start, row.start), 0.0, 1e-12);
        } else {
            EXPECT_EQ(start, row.start);
        }
        // The far end stays where the trim of B cut it, at y = 0.5 (a little
        // off where B's pcurve is shifted).
        EXPECT_NEAR(geometry::distance(first.curve.curve.point_at(first.curve.interval.end.value), {1, 0.5, 0.75}), 0.0,
                    row.shift_b == 0.0 ? 1e-12 : 1e-4);
        // Both pcurves start at the snap point's (u, v).
        EXPECT_NEAR(geometry::distance(first.pcurve.point_at(0.0), fixture.uv(fixture.side, row.start)), 0.0, 1e-12);
        EXPECT_NEAR(geometry::distance(second.pcurve.point_at(0.0), fixture.uv(fixture.top_of_b, row.start)), 0.0,
                    1e-12);
    }
}

TEST(ClipDeferred, ReportsFailedCrossingsAndCurves) {
    CrossingFaces fixture;
    {
        SCOPED_TRACE("crossing settings refused");
        BooleanOptions options = fixture.options;
        fixture.options.intersection.max_depth = 0;
        const auto contacts = fixture.clip(fixture.branch({1, -1, 0.75}, {1, 1, 0.75}), {});
        ASSERT_FALSE(contacts.has_value());
        EXPECT_TRUE(contacts.error().is<BooleanError::TrimIntersectionFailed>());
        EXPECT_EQ(contacts.error().display(), "Boolean trim intersection failed");
        fixture.options = options;
    }
    {
        SCOPED_TRACE("a snapped end of a curve without NURBS form");
        auto deferred = fixture.branch({1, -1, 0.75}, {1, 1, 0.75});
        auto& branch = *std::get<Deferred::Branch>(deferred.value).branch;
        // A helix whose turn runs from y = -1 to 1 along x = 1, z = 0.75
        // nowhere near: only the pcurves decide the pieces, and the snapped
        // end lies far from the helix.
        branch.curve = {dim3::Helix{dim3::Frame::xyz(), 1.0, 1.0}, unit()};
        const Point3 near_crossing = branch.curve.curve.point_at(0.5);
        const auto contacts = fixture.clip(std::move(deferred),
                                           fixture.contacts({near_crossing + geometry::Vector3{0, 0, 0.001}}));
        ASSERT_FALSE(contacts.has_value());
        EXPECT_TRUE(contacts.error().is<BooleanError::ContactCurveFailed>());
        EXPECT_EQ(contacts.error().display(), "Boolean contact-curve construction failed");
    }
}

TEST(ClipDeferred, RefusesItemsThatDoNotFitThePair) {
    const CrossingFaces fixture;
    const EdgeKey edge = fixture.prisms.cells[1].edges.front();
    const Point3 p0{0.2, 0.5, 1.0};
    const Point3 p1{0.8, 0.5, 1.0};
    const faces::FaceImprint imprint{straight(p0, p1), fixture.pcurve(fixture.top_of_a, p0, p1)};
    const PairKind edge_face = PairKind::EdgeFace{edge, fixture.top_of_b};
    const PairKind face_face = fixture.pair;
    try {
        (void)fixture.clip(Deferred{{}, Deferred::Imprint{imprint}}, {}, &face_face);
        ADD_FAILURE() << "an imprint on a face-face pair";
    } catch (const support::InternalFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), face_face.debug() + " has two faces; address one of them by slot");
    }
    try {
        (void)fixture.clip(fixture.branch({1, 0.1, 0.75}, {1, 0.4, 0.75}), {}, &edge_face);
        ADD_FAILURE() << "a branch on an edge-face pair";
    } catch (const support::InternalFailure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "First of " + edge_face.debug() + " is " + BooleanCell::of(edge).debug() + ", not a face");
    }
}

TEST(SnappedPcurve, MovesOneEndOfLinesAndNurbsOnly) {
    const auto line = straight2({0, 0}, {2, 0});
    const auto nurbs = dim2::TrimmedCurve2::whole(*line.to_nurbs());
    const dim2::TrimmedCurve2 circle{dim2::Circle2{{0, 0}, {1, 0}, {0, 1}, 1.0}, {NativeParam{0.0}, NativeParam{pi}}};
    struct Row {
        const char* name;
        dim2::TrimmedCurve2 pcurve;
        bool at_start;
        Point2 start;
        Point2 end;
    };
    const std::vector<Row> rows = {
        {"line start", line, true, {0.5, 1}, {2, 0}},   {"line end", line, false, {0, 0}, {2.5, 1}},
        {"nurbs start", nurbs, true, {0.5, 1}, {2, 0}}, {"nurbs end", nurbs, false, {0, 0}, {2.5, 1}},
        {"circle", circle, true, {1, 0}, {-1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto moved = snapped_pcurve(row.pcurve, row.at_start, 0.5, 1.0);
        ASSERT_TRUE(moved.has_value());
        EXPECT_NEAR(geometry::distance(moved->point_at(0.0), row.start), 0.0, 1e-12);
        EXPECT_NEAR(geometry::distance(moved->point_at(1.0), row.end), 0.0, 1e-12);
        if (row.pcurve.curve.is<dim2::Circle2>()) {
            EXPECT_EQ(*moved, row.pcurve);
        }
        // No move at all leaves the pcurve as it is.
        EXPECT_EQ(*snapped_pcurve(row.pcurve, row.at_start, 0.0, 0.0), row.pcurve);
    }
    // A line pulled onto its other end keeps a zero scale.
    const auto collapsed = snapped_pcurve(line, true, 2.0, 0.0);
    ASSERT_TRUE(collapsed.has_value());
    EXPECT_EQ(collapsed->curve.get_if<dim2::Line2>()->scale, 0.0);
}

// A polyline pcurve that sweeps up a length of 2e9 per unit of parameter
// after its knot at 0.5, as a sphere's u sweeps next to its pole, trimmed
// 5e-10 past the knot: the trim's cut within 1e-9 of the knot lands at the
// knot, 1 below the pcurve's end. Both ends of the moved pcurve stay the
// trimmed pcurve's own, the moved one moved.
TEST(SnappedPcurve, KeepsTheEndsOfANurbsTrimmedNextToAKnot) {
    const std::vector<Point2> points = {{0, 0}, {1, 0}, {1, 1e9}};
    auto polygon = dim2::ControlPolygon2::from_cartesian(points, std::vector<double>(points.size(), 1.0));
    auto knots = dim3::nurbs::KnotVector::create({0, 0, 0.5, 1, 1});
    auto nurbs = dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knots).value());
    ASSERT_TRUE(nurbs.has_value());
    const dim2::TrimmedCurve2 pcurve{*nurbs, {NativeParam{0.0}, NativeParam{0.5 + 5e-10}}};
    ASSERT_NEAR(geometry::distance(pcurve.point_at(1.0), {1, 1}), 0.0, 1e-6);
    struct Row {
        const char* name;
        bool at_start;
        Point2 start;
        Point2 end;
    };
    const Row rows[] = {
        {"start moved", true, {0.5, 0}, {1, 1}},
        {"end moved", false, {0, 0}, {1.5, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto moved = snapped_pcurve(pcurve, row.at_start, 0.5, 0.0);
        ASSERT_TRUE(moved.has_value());
        EXPECT_NEAR(geometry::distance(moved->point_at(0.0), row.start), 0.0, 1e-6);
        EXPECT_NEAR(geometry::distance(moved->point_at(1.0), row.end), 0.0, 1e-6);
    }
}

// A polyline pcurve whose end span is a reach of 2^-23 wide but for the
// rounding of its knot (8.5e-15 off, as the knots of a trimmed piece come
// out of their normalisation): the move of either end, spread over that
// reach, stays in the end span, and no knot is put 8.5e-15 from its end,
// where the pcurve would have a span too short for its Bezier form (the
// imprint's pcurves then could not be intersected with each other).
TEST(SnappedPcurve, LeavesNoSliverSpanWhereTheReachMeetsAKnot) {
    const double reach = std::ldexp(1.0, -23);
    const double rounding = 8.5e-15;
    struct Row {
        const char* name;
        bool at_start;
        double knot;
    };
    const Row rows[] = {
        {"start moved", true, reach + rounding},
        {"end moved", false, 1.0 - reach - rounding},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Point2> points = {{0, 0}, {1, 0}, {1, 1}};
        auto polygon = dim2::ControlPolygon2::from_cartesian(points, std::vector<double>(points.size(), 1.0));
        auto knots = dim3::nurbs::KnotVector::create({0, 0, row.knot, 1, 1});
        auto nurbs = dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knots).value());
        ASSERT_TRUE(nurbs.has_value());
        const auto pcurve = dim2::TrimmedCurve2::whole(*nurbs);
        const auto moved = snapped_pcurve(pcurve, row.at_start, 0.0, 1e-3, reach);
        ASSERT_TRUE(moved.has_value());
        const double end = row.at_start ? 0.0 : 1.0;
        EXPECT_NEAR(geometry::distance(moved->point_at(end), pcurve.point_at(end) + geometry::Vector2{0.0, 1e-3}), 0.0,
                    1e-15);
        EXPECT_EQ(moved->point_at(1.0 - end), pcurve.point_at(1.0 - end));
        EXPECT_EQ(moved->point_at(0.5), pcurve.point_at(0.5));
        const auto* curve = moved->curve.get_if<dim2::NurbsCurve2>();
        ASSERT_NE(curve, nullptr);
        const auto values = curve->knots().values();
        for (std::size_t k = 1; k < values.size(); ++k) {
            if (values[k] == values[k - 1]) continue;
            EXPECT_GT(values[k] - values[k - 1], 1e-9) << "knot " << k;
        }
    }
}

// A NURBS curve carried on past either end keeps its parameter and its
// knots but for those at that end, and its end span goes on as the same
// polynomial: a cubic (x, x^3) stays on that cubic with x its parameter,
// and a rational quarter of the unit circle stays on the circle.
TEST(NurbsExtendedTo, ContinuesAnEndSpanAsTheSamePolynomial) {
    const auto nurbs = [](std::vector<Point2> points, std::vector<double> weights, std::vector<double> knots,
                          std::vector<double> inserted) {
        auto polygon = dim2::ControlPolygon2::from_cartesian(points, weights);
        auto vector = dim3::nurbs::KnotVector::create(std::move(knots));
        auto curve = dim2::NurbsCurve2::create(points.size() == 4 ? 3 : 2, std::move(polygon).value(),
                                               std::move(vector).value());
        VOREL_CHECK(curve.has_value(), "the fixture curve should be made");
        for (const double knot : inserted) curve->insert_knot(knot);
        return *curve;
    };
    const auto cubic = nurbs({{0, 0}, {1.0 / 3, 0}, {2.0 / 3, 0}, {1, 1}}, {1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1},
                             {0.3, 0.7, 0.7});
    const auto quarter = nurbs({{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1}, {0, 0, 0, 1, 1, 1}, {0.4});
    const auto off_cubic = [](const Point2& q, double x) { return geometry::distance(q, {x, x * x * x}); };
    const auto off_circle = [](const Point2& q, double) { return std::fabs(std::hypot(q.x, q.y) - 1.0); };
    struct Row {
        const char* name;
        const dim2::NurbsCurve2& curve;
        double t;
        double (*off)(const Point2&, double);
    };
    const Row rows[] = {
        {"cubic past its end", cubic, 1.25, off_cubic},
        {"cubic before its start", cubic, -0.25, off_cubic},
        {"quarter circle past its end", quarter, 1.3, off_circle},
        {"quarter circle before its start", quarter, -0.3, off_circle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto extended = nurbs_extended_to(row.curve, row.t);
        ASSERT_TRUE(extended.has_value());
        const auto [lo, hi] = extended->domain();
        EXPECT_EQ(lo, std::fmin(row.t, 0.0));
        EXPECT_EQ(hi, std::fmax(row.t, 1.0));
        EXPECT_EQ(extended->interior_knots(), row.curve.interior_knots());
        constexpr int samples = 40;
        for (int k = 0; k <= samples; ++k) {
            const double x = lo + (hi - lo) * k / samples;
            EXPECT_NEAR(row.off(extended->point_at(x), x), 0.0, 1e-12) << "at " << x;
            if (x >= 0.0 && x <= 1.0) {
                EXPECT_NEAR(geometry::distance(extended->point_at(x), row.curve.point_at(x)), 0.0, 1e-14) << "at " << x;
            }
        }
        // Inside the domain the curve stays as it is.
        EXPECT_EQ(nurbs_extended_to(row.curve, 0.5), row.curve);
    }
}

// A meridian of a ball of radius 0.3 (poles along z) from 3e-7 mm off its
// north pole to 3e-7 mm off its south pole, its end moved round the pole by
// a thousandth of a radian in u, as a section of a plane through the pole
// axis ending at a block's edge beside the pole is: the end moves by about
// 3e-10 mm, but the line rebuilt between its new ends slants across the
// chart and leaves the meridian's plane by 1e-4 mm at the equator. Spread
// over its reach the move keeps the meridian within the tolerance of its
// plane; where the chart is even (a move along the meridian, a plane) the
// reach is the whole pcurve.
TEST(SnapReach, ConfinesAMoveRoundABallsPoleToTheEndAndSpreadsAnEvenOne) {
    const dim3::Surface ball = dim3::Sphere{dim3::Frame::xyz(), 0.3};
    const dim3::Surface plane = dim3::Plane{dim3::Frame::xyz()};
    const double u = 1.5 * pi;
    const double v = pi / 2 - 1e-6;
    const auto meridian = straight2({u, v}, {u, -v});
    struct Row {
        const char* name;
        const dim3::Surface& surface;
        dim2::TrimmedCurve2 pcurve;
        bool at_start;
        geometry::Vector2 offset;
        bool whole;
    };
    const Row rows[] = {
        {"start round the north pole", ball, meridian, true, {1e-3, 0.0}, false},
        {"end round the south pole", ball, meridian, false, {-1e-3, 0.0}, false},
        {"end along the meridian", ball, meridian, false, {0.0, 1e-9}, true},
        {"end on a plane", plane, straight2({0, 0}, {2, 0}), false, {0.5, 0.5}, true},
    };
    constexpr double tolerance = 1e-9;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double reach = snap_reach(row.surface, row.pcurve, row.at_start, row.offset, tolerance);
        const auto moved = snapped_pcurve(row.pcurve, row.at_start, row.offset.x, row.offset.y, reach);
        ASSERT_TRUE(moved.has_value());
        const double end = row.at_start ? 0.0 : 1.0;
        EXPECT_NEAR(geometry::distance(moved->point_at(end), row.pcurve.point_at(end) + row.offset), 0.0, 1e-15);
        EXPECT_EQ(moved->point_at(1.0 - end), row.pcurve.point_at(1.0 - end));
        if (row.whole) {
            EXPECT_EQ(reach, 1.0);
            EXPECT_EQ(*moved, *snapped_pcurve(row.pcurve, row.at_start, row.offset.x, row.offset.y));
            continue;
        }
        EXPECT_LT(reach, 1e-4);
        // Every point stays within the tolerance of the meridian's plane x = 0.
        for (int k = 0; k <= 4096; ++k) {
            const double s = row.at_start ? std::pow(2.0, -k / 128.0) : 1.0 - std::pow(2.0, -k / 128.0);
            const Point2 uv = moved->point_at(s);
            EXPECT_LE(std::abs(row.surface.point_at(uv.x, uv.y).x), 1.1 * tolerance) << "at " << s;
        }
    }
}

TEST(PeriodicPcurveImage, MovesABranchNextToACylinderFace) {
    auto cylinder = *modeling::cylinder_at_with(dim3::Frame::xyz(), 1.0, 2.0);
    FaceKey lateral = FaceKey::null();
    for (const auto& [key, face] : cylinder.model.faces()) {
        if (face.surface.is<dim3::Cylinder>()) lateral = key;
    }
    // Its pcurves moved a turn up: the face's domain lies around u = 3 pi.
    cylinder.model.start_transaction();
    for (auto& [dart, pcurve] : cylinder.model.edit_faces().get(lateral)->pcurves) {
        pcurve = *pcurve.translated(2.0 * pi, 0.0);
    }
    const auto domain = *model::views::FaceTrimDomain::create(model::views::Face(cylinder.model, lateral, false), 1e-9);
    const auto& surface = cylinder.model.faces().get(lateral)->surface;
    const auto near_zero = straight2({0.25, 0.5}, {0.75, 0.5});
    const auto moved = periodic_pcurve_image(near_zero, surface, domain);
    ASSERT_TRUE(moved.has_value());
    EXPECT_NEAR(moved->point_at(0.0).x, 0.25 + 2.0 * pi, 1e-12);
    EXPECT_EQ(moved->point_at(0.0).y, 0.5);

    // A plane has no period: nothing moves.
    const auto planar = *modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    const auto& [key, face] = *planar.model.faces().begin();
    const auto flat = *model::views::FaceTrimDomain::create(model::views::Face(planar.model, key, false), 1e-9);
    const auto far = straight2({100, 0}, {101, 0});
    EXPECT_EQ(*periodic_pcurve_image(far, face.surface, flat), far);
}

}  // namespace
}  // namespace vorel::builders::boolean
