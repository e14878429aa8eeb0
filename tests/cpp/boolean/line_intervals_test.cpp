#include "boolean/line_intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/contacts.h"
#include "boolean/face_boolean.h"
#include "boolean/face_fixtures.h"
#include "boolean/face_pair_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/polygon_with_holes.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "modeling/faces.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using builders::fixtures::EditSession;
using geometry::Point3;
using geometry::Vector3;
using topology::FaceKey;
using Intervals = std::vector<std::pair<double, double>>;

constexpr double step_tolerance = 1e-10;

Intervals intervals_of(const model::Model& model, FaceKey face, const Point3& origin, const Vector3& direction,
                       const geometry::dim3::intersections::IntersectionOptions& options = {}) {
    TrimCache trims;
    auto trim = trims.get(model, face, step_tolerance);
    EXPECT_TRUE(trim.has_value());
    auto intervals = line_intervals_in_face(model::views::Face(model, face, false), std::move(*trim), origin, direction,
                                            options);
    EXPECT_TRUE(intervals.has_value());
    return intervals.value_or(Intervals{});
}

// A line and the stretches of it inside the face under test.
struct LineRow {
    const char* name;
    Point3 origin;
    Vector3 direction;
    Intervals expected;
};

void expect_intervals(const Intervals& found, const Intervals& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR(found[i].second, expected[i].second, 1e-9);
    }
}

TEST(LineIntervalsInFace, StretchesOfLinesOnASquareFace) {
    EditSession session;
    const FaceKey square = faces::fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const double diagonal = std::sqrt(0.5);
    const std::vector<LineRow> rows = {
        {"side to opposite side", {-1, 1, 0}, {1, 0, 0}, {{1.0, 5.0}}},
        {"side to side, run backwards", {2, 3, 0}, {0, -1, 0}, {{-1.0, 3.0}}},
        {"corner to corner", {0, 0, 0}, {diagonal, diagonal, 0}, {{0.0, 4.0 * std::sqrt(2.0)}}},
        {"outside the face", {-1, 6, 0}, {1, 0, 0}, {}},
        {"across the plane", {1, 1, 0}, {0, 0, 1}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_intervals(intervals_of(session.model(), square, row.origin, row.direction), row.expected);
    }
}

TEST(LineIntervalsInFace, AHoleSplitsTheStretch) {
    EditSession session;
    const std::vector<Point3> outer = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::vector<std::vector<Point3>> holes = {{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}};
    const auto face = faces::add_polygon_with_holes_edit(session.edit(), geometry::dim3::Frame::xyz(), outer, holes);
    ASSERT_TRUE(face.has_value());
    expect_intervals(intervals_of(session.model(), *face, {-2, 2, 0}, {1, 0, 0}), {{2.0, 3.0}, {5.0, 6.0}});
    expect_intervals(intervals_of(session.model(), *face, {-2, 0.5, 0}, {1, 0, 0}), {{2.0, 6.0}});
}

TEST(LineIntervalsInFace, LinesAcrossADiscReachItsCircle) {
    // Two unit discs about (0, 0, 2): one bounded by a circle edge without
    // vertex, the top cap of a cylinder by one with a vertex at (1, 0, 2).
    // The trim polylines cut inside the circle, so a line whose ends on the
    // circle are the disc's extremes along it must still reach the circle.
    fixtures::FacePairScene scene;
    const auto circle = modeling::circle_with(fixtures::frame_at({0, 0, 2}), 1.0);
    ASSERT_TRUE(circle.has_value());
    const FaceKey vertexless = scene.add(circle->model, circle->key);
    const auto cylinder = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 1.0, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    const FaceKey cap = scene.face_of(cylinder->model, [](const geometry::dim3::Surface& surface) {
        const auto* plane = surface.get_if<geometry::dim3::Plane>();
        return plane != nullptr && plane->frame.origin.z > 1.0;
    });
    const double diagonal = std::sqrt(0.5);
    const double half_chord = std::sqrt(0.75);
    const double near_half_chord = std::sqrt(1.0 - 1e-4);
    const std::vector<LineRow> rows = {
        {"through the centre along x, and the vertex", {-3, 0, 2}, {1, 0, 0}, {{2.0, 4.0}}},
        {"through the centre along y", {0, -3, 2}, {0, 1, 0}, {{2.0, 4.0}}},
        {"through the centre along y, run backwards", {0, 3, 2}, {0, -1, 0}, {{2.0, 4.0}}},
        {"through the centre along a diagonal",
         {-2, -2, 2},
         {diagonal, diagonal, 0},
         {{2.0 * std::sqrt(2.0) - 1.0, 2.0 * std::sqrt(2.0) + 1.0}}},
        {"the chord from the vertex to (0, 1)", {1, 0, 2}, {-diagonal, diagonal, 0}, {{0.0, std::sqrt(2.0)}}},
        {"just off the centre", {0.01, -3, 2}, {0, 1, 0}, {{3.0 - near_half_chord, 3.0 + near_half_chord}}},
        {"off the centre", {0.5, -3, 2}, {0, 1, 0}, {{3.0 - half_chord, 3.0 + half_chord}}},
        {"touching the circle", {1, -3, 2}, {0, 1, 0}, {}},
        // A chord 6e-5 long, all of it within the linear tolerance of the
        // circle: a touch, not a stretch across the disc.
        {"touching the circle within the tolerance", {1 - 0.5e-9, -3, 2}, {0, 1, 0}, {}},
    };
    for (const auto& [disc, disc_name] : {std::pair{vertexless, "disc without vertex"}, std::pair{cap, "cap"}}) {
        SCOPED_TRACE(disc_name);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            expect_intervals(intervals_of(scene.model(), disc, row.origin, row.direction), row.expected);
        }
    }
}

// A square of 4 less a disc of radius 1 about (2, 2): a line along x = 3
// touches the hole at (3, 2), and its stretches on either side meet there,
// also where it dips into the hole by less than the tolerance (crossing the
// circle twice about 6e-5 apart).
TEST(LineIntervalsInFace, LinesTouchingAHoleMeetAtTheTouch) {
    model::Model model;
    const FaceKey square = fixtures::copy_face_into(model, fixtures::square(0, 0, 4));
    const auto disc = modeling::circle_with(fixtures::frame_at({2, 2, 0}), 1.0);
    ASSERT_TRUE(disc.has_value());
    const std::vector drill = {fixtures::copy_face_into(model, *disc)};
    const auto drilled = face_boolean::combine(model, square, drill, BooleanOperation::Cut);
    ASSERT_TRUE(drilled.has_value()) << drilled.error().display();
    ASSERT_EQ(drilled->faces.size(), 1u);
    const double half_chord = std::sqrt(0.75);
    const std::vector<LineRow> rows = {
        {"touching the hole", {3, -1, 0}, {0, 1, 0}, {{1.0, 3.0}, {3.0, 5.0}}},
        {"touching the hole, run backwards", {3, 5, 0}, {0, -1, 0}, {{1.0, 3.0}, {3.0, 5.0}}},
        {"dipping into the hole within the tolerance", {3 - 0.5e-9, -1, 0}, {0, 1, 0}, {{1.0, 3.0}, {3.0, 5.0}}},
        {"across the hole", {2.5, -1, 0}, {0, 1, 0}, {{1.0, 3.0 - half_chord}, {3.0 + half_chord, 5.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_intervals(intervals_of(model, drilled->faces.front(), row.origin, row.direction), row.expected);
    }
}

// A square of 2 less the unit disc about its corner (0, 0): the lines x = 1
// and y = 1 are tangent to the hole's arc at its ends, where it meets the
// square's sides. The arc's crossing, a graze, lands up to sqrt(2 r
// tolerance) off its end; the stretch starts at the side's crossing.
TEST(LineIntervalsInFace, LinesTangentToAnArcAtItsEndStartAtTheEnd) {
    model::Model model;
    const FaceKey square = fixtures::copy_face_into(model, fixtures::square(0, 0, 2));
    const auto disc = modeling::circle_with(fixtures::frame_at({0, 0, 0}), 1.0);
    ASSERT_TRUE(disc.has_value());
    const std::vector drill = {fixtures::copy_face_into(model, *disc)};
    const auto notched = face_boolean::combine(model, square, drill, BooleanOperation::Cut);
    ASSERT_TRUE(notched.has_value()) << notched.error().display();
    ASSERT_EQ(notched->faces.size(), 1u);
    const std::vector<LineRow> rows = {
        {"x = 1 from below", {1, -1, 0}, {0, 1, 0}, {{1.0, 3.0}}},
        {"x = 1 from above", {1, 3, 0}, {0, -1, 0}, {{1.0, 3.0}}},
        {"y = 1 from the left", {-1, 1, 0}, {1, 0, 0}, {{1.0, 3.0}}},
        {"y = 1 from the right", {3, 1, 0}, {-1, 0, 0}, {{1.0, 3.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_intervals(intervals_of(model, notched->faces.front(), row.origin, row.direction), row.expected);
    }
}

TEST(LineIntervalsInFace, FailuresOfTheCrossingsAndStaleFaces) {
    EditSession session;
    const FaceKey square = faces::fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    TrimCache trims;
    const auto trim = *trims.get(session.model(), square, step_tolerance);
    // A depth of zero makes the 2D options invalid.
    geometry::dim3::intersections::IntersectionOptions invalid;
    invalid.max_depth = 0;
    const auto failed = line_intervals_in_face(model::views::Face(session.model(), square, false), trim, {-1, 1, 0},
                                               {1, 0, 0}, invalid);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(), "Boolean trim intersection failed");

    const FaceKey stale{square.index, square.version + 1};
    EXPECT_THROW((void)line_intervals_in_face(model::views::Face(session.model(), stale, false), trim, {-1, 1, 0},
                                              {1, 0, 0}, {}),
                 support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
