/*
 * Checks how the imprints recorded on a face are tidied up: duplicates go, straight pieces that
 * form a path from boundary to boundary become one degree-1 curve, and pieces that form no such
 * path stay as they were recorded. The chain tests build pieces on flat square faces, put them in
 * a recorder, run the normalisation, which rewrites the recorder in place, and compare the
 * resulting lists, order included. Joined curves are compared with knots worked out here from the
 * 3D chord lengths. The polyline builder and the test for a point on a face's boundary are called
 * directly at the end.
 */
#include "boolean/imprint_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/surface.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;
using builders::fixtures::EditSession;
using faces::FaceImprint;
using geometry::Point2;
using geometry::Point3;
using geometry::nurbs::NurbsError;
using topology::FaceKey;

// Passed for both tolerances of the normalisation, so these tests cannot tell which of the two a
// step uses. Offsets below are multiples of it: half a tolerance must count as equal, two
// tolerances as different.
constexpr double tol = 1e-6;

// The square face 0 <= x, y <= 4 on z = 0, with imprints made between 3D
// points of it.
struct SquareFace {
    // Must stay declared before the face: members are initialised in this order, and the
    // constructor builds the face into the session.
    EditSession session;
    FaceKey face;

    SquareFace() : face(faces::fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}})) {}

    [[nodiscard]] const model::Model& model() { return session.model(); }
    // Asks the face's surface, which does not stop at the face's sides, so a point outside the
    // square works too, such as {6, 0, 0} in the boundary test. The point must have parameters
    // there, since the result is dereferenced directly.
    [[nodiscard]] Point2 uv(const Point3& p) { return *model().faces().get(face)->surface.param_at(p); }
    // Curve and pcurve both run from a to b, so swapping the arguments reverses the two together.
    [[nodiscard]] FaceImprint straight(const Point3& a, const Point3& b) {
        return {faces::fixtures::segment3(a, b), faces::fixtures::segment2(uv(a), uv(b))};
    }
    // The half circle of radius 1 about `centre`, from angle 0 to pi.
    [[nodiscard]] FaceImprint half_circle(const Point3& centre) {
        const dim3::Circle circle{{dim3::Frame::from_xy(centre, {1, 0, 0}, {0, 1, 0})}, 1.0};
        const Point2 c = uv(centre);
        // The 2D axes are the images of the circle's points at angles 0 and pi/2, taken relative
        // to the centre's image. Equal angles then name the same point on both circles, however u
        // and v lie in the plane. For the centre (2, 2) these points are (3, 2) and (2, 3), and
        // the half circle ends at (1, 2).
        const Point2 east = uv(circle.point_at(0.0));
        const Point2 north = uv(circle.point_at(0.5 * std::numbers::pi));
        const dim2::Circle2 circle2{c, east - c, north - c, 1.0};
        return {{circle, {{0.0}, {std::numbers::pi}}}, {circle2, {{0.0}, {std::numbers::pi}}}};
    }
    // The face's list after normalising a recorder that holds `imprints` on
    // it.
    [[nodiscard]] std::vector<FaceImprint> normalized(const std::vector<FaceImprint>& imprints) {
        ContactRecorder recorder;
        recorder.imprints[face] = imprints;
        const auto done = normalize_face_imprint_chains(model(), recorder, tol, tol);
        EXPECT_TRUE(done.has_value());
        // The normalisation may neither add nor drop a face. This is checked before the lookup
        // below, because indexing by a key that has no entry would create an empty one.
        EXPECT_EQ(recorder.imprints.size(), 1u);
        return recorder.imprints[face];
    }
};

std::vector<Point3> cartesian(const dim3::nurbs::NurbsCurve& curve) {
    std::vector<Point3> points;
    // Control points are homogeneous, so each coordinate is divided by the weight before it can be
    // compared with a plain point.
    for (const auto& h : curve.control_points()) points.push_back({h.x / h.w, h.y / h.w, h.z / h.w});
    return points;
}

std::vector<Point2> cartesian(const dim2::NurbsCurve2& curve) {
    std::vector<Point2> points;
    for (const auto& h : curve.control_points()) points.push_back({h.x / h.w, h.y / h.w});
    return points;
}

// The knots [0, 0, chord fractions of the inner points, 1, 1].
std::vector<double> chord_knots(const std::vector<Point3>& points) {
    // For the path A-B-C-D below, the chords are about 1.414, 2.062 and 1.803 long, 5.279 in all,
    // which gives the inner knots 0.268 and 0.658. Walked from D to A they are 0.342 and 0.732, so
    // a curve with its knots the wrong way round fails the comparison.
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) total += geometry::distance(points[i - 1], points[i]);
    std::vector<double> knots{0.0, 0.0};
    double run = 0.0;
    // Stops before the last chord, whose end is the knot 1 added below. With two points the loop
    // adds nothing and the knots are [0, 0, 1, 1]; n points give n + 2 knots, as degree 1 needs.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        run += geometry::distance(points[i - 1], points[i]);
        knots.push_back(run / total);
    }
    knots.insert(knots.end(), {1.0, 1.0});
    return knots;
}

// Expects a degree-1 curve and pcurve through exactly these points, both over the whole interval
// [0, 1]. The fatal checks leave only this helper, not the test that calls it, and they guard the
// pointers used after them.
void expect_polyline(const FaceImprint& imprint, const std::vector<Point3>& points, const std::vector<Point2>& uvs) {
    const auto* curve = imprint.curve.curve.get_if<dim3::nurbs::NurbsCurve>();
    const auto* pcurve = imprint.pcurve.curve.get_if<dim2::NurbsCurve2>();
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(pcurve, nullptr);
    EXPECT_EQ(curve->degree(), 1u);
    EXPECT_EQ(pcurve->degree(), 1u);
    EXPECT_EQ(cartesian(*curve), points);
    EXPECT_EQ(cartesian(*pcurve), uvs);
    // The pcurve is held to the knots of the 3D chords too, not to knots from its own chord
    // lengths. With shared knots, one parameter names the same corner of the path on both curves.
    // The comparison is exact, so the sums above must be formed in the same order as in the tested
    // code.
    const auto knots = chord_knots(points);
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), knots);
    EXPECT_EQ(std::vector<double>(pcurve->knots().begin(), pcurve->knots().end()), knots);
    EXPECT_EQ(imprint.curve.interval, (geometry::Interval{{0.0}, {1.0}}));
    EXPECT_EQ(imprint.pcurve.interval, (geometry::Interval{{0.0}, {1.0}}));
}

// A path A-B-C-D with A on the left side and D on the right side; the
// chords are of three different lengths, so that the knots tell the
// direction.
const Point3 A{0, 1, 0};
const Point3 B{1, 2, 0};
const Point3 C{3, 2.5, 0};
const Point3 D{4, 1, 0};

// The direction of a single piece has no effect on the joined path. In these rows the path starts
// at the boundary end whose piece was recorded first: in "from the middle", D-C comes before A-B,
// so the result runs from D to A although B-C leads the list.
TEST(ImprintChains, JoinsAPathFromBoundaryToBoundaryInAnyRecordingOrder) {
    struct Row {
        const char* name;
        std::vector<std::pair<Point3, Point3>> pieces;
        bool from_a;
    };
    const std::vector<Row> rows = {
        {"in path order", {{A, B}, {B, C}, {C, D}}, true},
        {"last piece first", {{C, D}, {A, B}, {B, C}}, false},
        {"every piece reversed", {{B, A}, {C, B}, {D, C}}, true},
        {"from the middle", {{B, C}, {D, C}, {A, B}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SquareFace square;
        std::vector<FaceImprint> imprints;
        for (const auto& [a, b] : row.pieces) imprints.push_back(square.straight(a, b));
        const auto result = square.normalized(imprints);
        ASSERT_EQ(result.size(), 1u);
        std::vector<Point3> points = {A, B, C, D};
        if (!row.from_a) points = {D, C, B, A};
        std::vector<Point2> uvs;
        for (const auto& p : points) uvs.push_back(square.uv(p));
        expect_polyline(result[0], points, uvs);
    }
}

// A chain that touches the boundary between its ends (at P on the top
// side) is joined only from touch to touch: a section through P would
// pinch the face there, where two of the faces it cuts out have a corner.
TEST(ImprintChains, EndsAJoinedChainWhereItTouchesTheBoundary) {
    // P lies on the side y = 4, while B and C are inside the face, so P is the one inner node of
    // the path where the chain has to end.
    const Point3 P{2, 4, 0};
    SquareFace square;
    const auto uvs_of = [&](const std::vector<Point3>& points) {
        std::vector<Point2> uvs;
        for (const auto& p : points) uvs.push_back(square.uv(p));
        return uvs;
    };
    const auto two_bends = square.normalized(
        {square.straight(A, B), square.straight(B, P), square.straight(P, C), square.straight(C, D)});
    ASSERT_EQ(two_bends.size(), 2u);
    expect_polyline(two_bends[0], {A, B, P}, uvs_of({A, B, P}));
    expect_polyline(two_bends[1], {P, C, D}, uvs_of({P, C, D}));
    // A stretch of one piece stays that piece.
    const auto one_bend = square.normalized({square.straight(P, C), square.straight(A, P), square.straight(C, D)});
    // The stretches come out in the order of the path, not of the recording: P-C was recorded
    // first, yet A-P leads the result.
    ASSERT_EQ(one_bend.size(), 2u);
    EXPECT_EQ(one_bend[0], square.straight(A, P));
    expect_polyline(one_bend[1], {P, C, D}, uvs_of({P, C, D}));
}

// Pieces that cannot be joined come back unchanged, but not always in their recorded order,
// because connected pieces are listed as they are visited. In the star and the closed loop, the
// first recorded piece is followed by its neighbours from the last recorded to the first.
TEST(ImprintChains, KeepsWhatIsNoSimpleChainFromBoundaryToBoundary) {
    SquareFace square;
    // Half a unit short of the side x = 4, so a path that ends here has only one end on the
    // boundary.
    const Point3 inner_d{3.5, 1, 0};
    const Point3 centre{2, 2, 0};
    const auto ab = square.straight(A, B);
    const auto bc = square.straight(B, C);
    const auto cd = square.straight(C, D);
    const auto c_inner = square.straight(C, inner_d);
    const auto across = square.straight({0, 3, 0}, {4, 3, 0});
    const auto b_inner = square.straight(B, {2, 1.5, 0});
    std::vector<FaceImprint> star;
    for (const Point3 end : {Point3{0, 2, 0}, Point3{4, 2, 0}, Point3{2, 0, 0}, Point3{2, 4, 0}}) {
        star.push_back(square.straight(centre, end));
    }
    // Its end at angle pi is (1, 2), which is B, so three pieces meet there. Without the arc, A-B,
    // B-C and C-D alone would be joined, as the first test shows.
    const auto arc = square.half_circle(centre);

    struct Row {
        const char* name;
        std::vector<FaceImprint> recorded;
        std::vector<FaceImprint> expected;
    };
    const std::vector<Row> rows = {
        // The component is visited B-C, then A-B, then C-D.
        {"a path ending inside the face", {bc, c_inner, ab}, {bc, ab, c_inner}},
        {"four pieces at one node", star, {star[0], star[3], star[2], star[1]}},
        {"a circle among straight pieces", {ab, bc, cd, arc}, {ab, bc, cd, arc}},
        {"one piece alone across the face", {across, ab, b_inner}, {across, ab, b_inner}},
        {"a closed loop",
         {square.straight(B, C), square.straight(C, {2, 1, 0}), square.straight({2, 1, 0}, B)},
         {square.straight(B, C), square.straight({2, 1, 0}, B), square.straight(C, {2, 1, 0})}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(square.normalized(row.recorded), row.expected);
    }
}

// Of two equal imprints the one recorded first survives, with its own direction and its own
// pcurve. A-B and B-A therefore leave A-B, and the nudged copy goes rather than the original.
TEST(ImprintChains, DropsDuplicatesEitherWayRound) {
    SquareFace square;
    const auto ab = square.straight(A, B);
    // Only the pcurve moves, by half a tolerance; the 3D curve stays the same.
    auto nudged = ab;
    nudged.pcurve = faces::fixtures::segment2(square.uv(A) + geometry::Vector2{0, 0.5 * tol},
                                              square.uv(B) + geometry::Vector2{0, 0.5 * tol});
    // Shifted by two tolerances in the parameter plane, it is kept although its 3D curve equals
    // that of the first, so equal curves in space are not enough to make a duplicate.
    auto apart = ab;
    apart.pcurve = faces::fixtures::segment2(square.uv(A) + geometry::Vector2{0, 2 * tol},
                                             square.uv(B) + geometry::Vector2{0, 2 * tol});
    const auto arc = square.half_circle({2, 2, 0});
    // Runs between the ends of the arc, (3, 2) and (1, 2), but its middle (2, 2) is a full unit
    // from the arc's middle (2, 3). Comparing ends alone would drop it.
    auto chord = square.straight({3, 2, 0}, {1, 2, 0});

    struct Row {
        const char* name;
        std::vector<FaceImprint> recorded;
        std::vector<FaceImprint> expected;
    };
    const std::vector<Row> rows = {
        {"twice the same way", {ab, ab}, {ab}},
        {"once each way", {ab, square.straight(B, A)}, {ab}},
        {"within the tolerance", {ab, nudged}, {ab}},
        {"beyond the tolerance", {ab, apart}, {ab, apart}},
        // The arc and its chord share their ends only.
        {"same ends, other path", {arc, chord}, {arc, chord}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(square.normalized(row.recorded), row.expected);
    }
}

// A section that runs along two others, along no single one of them: a
// ball's circle on the ball where two half walls meet it along the halves of
// the same rim. Its points on the face are compared with the others' curves
// in space, within the linear tolerance.
TEST(ImprintChains, DropsARunAlongTheEarlierOnes) {
    SquareFace square;
    const auto ab = square.straight(A, B);
    const auto bc = square.straight(B, C);
    // Follows A-B and then B-C, so neither of them covers it alone. Once it is dropped, the two
    // others stay separate, since C is inside the face and they form no path between boundaries.
    const auto abc = *polyline_imprint(std::vector{A, B, C}, std::vector{square.uv(A), square.uv(B), square.uv(C)});
    // Shares its first chord with A-B but leaves B for D, so part of it lies on no earlier piece
    // and the whole imprint is kept.
    const auto abd = *polyline_imprint(std::vector{A, B, D}, std::vector{square.uv(A), square.uv(B), square.uv(D)});
    // Shorter than a hundred tolerances, it lies within the tolerance of
    // any section that passes by.
    const Point3 short_end{B.x + 5 * tol, B.y + 5 * tol, 0};
    const Point3 short_middle = B + 0.5 * (short_end - B);
    const auto stub = *polyline_imprint(std::vector{B, short_middle, short_end},
                                        std::vector{square.uv(B), square.uv(short_middle), square.uv(short_end)});

    struct Row {
        const char* name;
        std::vector<FaceImprint> recorded;
        std::vector<FaceImprint> expected;
    };
    const std::vector<Row> rows = {
        {"along two earlier ones", {ab, bc, abc}, {ab, bc}},
        {"along one earlier one, then off it", {ab, bc, abd}, {ab, bc, abd}},
        {"too short to tell", {ab, bc, stub}, {ab, bc, stub}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(square.normalized(row.recorded), row.expected);
    }
}

// One call handles all the faces of the recorder, each with its own list. On the lower face the
// repeated A-B has to go before the path can be joined: a second piece between A and B would
// otherwise spoil the simple chain. The upper face is left with one piece, which ends inside the
// face and so stays a segment.
TEST(ImprintChains, RewritesEveryFaceAndLeavesTangentialImprints) {
    EditSession session;
    const FaceKey lower = faces::fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const FaceKey upper = faces::fixtures::polygon_face(session, {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}});
    const auto on = [&](FaceKey face, Point3 a, Point3 b) {
        const auto& surface = session.model().faces().get(face)->surface;
        return FaceImprint{faces::fixtures::segment3(a, b),
                           faces::fixtures::segment2(*surface.param_at(a), *surface.param_at(b))};
    };
    const auto raised = [](Point3 p) { return Point3{p.x, p.y, 5}; };
    ContactRecorder recorder;
    recorder.imprints[lower] = {on(lower, A, B), on(lower, B, C), on(lower, C, D), on(lower, A, B)};
    recorder.imprints[upper] = {on(upper, raised(A), raised(B)), on(upper, raised(B), raised(A))};
    recorder.tangential_imprints[lower] = {on(lower, A, B), on(lower, A, B)};
    // Copied before the call, because the recorder is changed in place. The tangential list holds
    // the same piece twice, so it would shrink if duplicates were dropped there as well.
    const auto tangential = recorder.tangential_imprints;

    ASSERT_TRUE(normalize_face_imprint_chains(session.model(), recorder, tol, tol).has_value());
    ASSERT_EQ(recorder.imprints.size(), 2u);
    EXPECT_EQ(recorder.imprints[lower].size(), 1u);
    EXPECT_TRUE(recorder.imprints[lower][0].curve.curve.is<dim3::nurbs::NurbsCurve>());
    EXPECT_EQ(recorder.imprints[upper], (std::vector<FaceImprint>{on(upper, raised(A), raised(B))}));
    EXPECT_EQ(recorder.tangential_imprints, tangential);

    ContactRecorder empty;
    EXPECT_TRUE(normalize_face_imprint_chains(session.model(), empty, tol, tol).has_value());
    EXPECT_TRUE(empty.imprints.empty());
}

TEST(ImprintChains, StaleFaceIsAnInternalFailure) {
    SquareFace square;
    ContactRecorder recorder;
    // Same index but a later version, so the key names no face of the model. The call must throw
    // rather than return an error value.
    const FaceKey stale{square.face.index, square.face.version + 1};
    recorder.imprints[stale] = {square.straight(A, B), square.straight(B, C)};
    EXPECT_THROW((void)normalize_face_imprint_chains(square.model(), recorder, tol, tol), support::InternalFailure);
}

// Knots come from the 3D points alone. The chords 1, 2 and 4 give the inner knots 1/7 and 3/7, and
// a repeated first point gives an inner knot 0, which is accepted. Points that are all equal are
// refused even when their uvs differ, because the total length is 0 and leaves nothing to divide
// by.
TEST(PolylineImprint, ChordLengthKnotsAndRefusedInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::vector<Point3> points;
        std::vector<Point2> uvs;
        std::optional<std::size_t> error_tag;
    };
    // Errors are compared by their kind only, so the values these default-built ones carry do not
    // matter.
    const std::size_t degenerate = NurbsError(NurbsError::DegenerateInterval{}).tag();
    const std::size_t count = NurbsError(NurbsError::KnotCountMismatch{}).tag();
    const std::vector<Row> rows = {
        {"two points", {{0, 0, 0}, {2, 0, 0}}, {{0, 0}, {2, 0}}, std::nullopt},
        {"three chords", {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 4}}, {{0, 0}, {1, 0}, {1, 2}, {5, 2}}, std::nullopt},
        {"a repeated point", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 0}, {0, 0}, {1, 0}}, std::nullopt},
        {"all points equal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0}, {1, 0}, {2, 0}}, degenerate},
        {"one point", {{1, 1, 1}}, {{0, 0}}, degenerate},
        {"a NaN point", {{0, 0, 0}, {nan, 0, 0}, {1, 0, 0}}, {{0, 0}, {0.5, 0}, {1, 0}}, degenerate},
        {"an infinite point", {{0, 0, 0}, {1, 0, 0}, {inf, 0, 0}}, {{0, 0}, {1, 0}, {2, 0}}, degenerate},
        {"fewer uvs than points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0}, {1, 0}}, count},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto imprint = polyline_imprint(row.points, row.uvs);
        if (row.error_tag) {
            ASSERT_FALSE(imprint.has_value());
            EXPECT_EQ(imprint.error().tag(), *row.error_tag);
            continue;
        }
        ASSERT_TRUE(imprint.has_value()) << imprint.error().debug();
        expect_polyline(*imprint, row.points, row.uvs);
    }
}

// The distance is measured to the trimmed sides, not to the lines that carry them: {6, 0, 0} lies
// on the line y = 0 but two units past the corner (4, 0), so it is not on the boundary. The
// tolerance reaches to both sides of the boundary, and a point just outside the face counts.
TEST(PointOnFaceBoundary, WithinTheToleranceOfABoundaryPcurve) {
    SquareFace square;
    const model::views::Face face(square.model(), square.face, false);
    struct Row {
        const char* name;
        Point3 at;
        bool on_boundary;
    };
    const std::vector<Row> rows = {
        {"on a side", {2, 0, 0}, true},
        {"at a corner", {4, 4, 0}, true},
        {"half a tolerance outside", {4 + 0.5 * tol, 2, 0}, true},
        {"two tolerances inside", {2, 4 - 2 * tol, 0}, false},
        {"inside", {2, 2, 0}, false},
        {"on a side's extension", {6, 0, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 uv = square.uv(row.at);
        EXPECT_EQ(point_on_face_boundary(face, uv.x, uv.y, tol), row.on_boundary);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
