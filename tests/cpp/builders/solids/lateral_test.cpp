/*
 * Runs straight edges and sweep vectors through prepare_lateral_face, which either refuses with an
 * error naming the dart or yields a plane with four corners in the plane's parameters. The table
 * covers both sides of the length and angle limits, and accepted rows are checked by mapping the
 * corners back to space. A second test covers corner_segment, which joins two parameter points by
 * a 2D line.
 */
#include "builders/solids/lateral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "builders/builder_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::solids {
namespace {

using builders::fixtures::EditSession;
using builders::fixtures::free_edge;
using geometry::Point3;
using geometry::Vector3;
namespace dim3 = geometry::dim3;

// `v` turned by `angle` (rad) towards the unit vector `across`, which is
// perpendicular to it.
Vector3 turned(const Vector3& v, const Vector3& across, double angle) {
    // Because `across` is a unit vector perpendicular to `v`, the result keeps the length of `v`;
    // a longer `across` would change both the length and the angle.
    return v * std::cos(angle) + across * (v.length() * std::sin(angle));
}

TEST(PrepareLateralFace, StraightEdgesSweepAPlaneOrAreRefused) {
    const Vector3 unit = Vector3{1, 2, 2} / 3.0;
    const Vector3 across = Vector3{2, 1, -2} / 3.0;
    struct Case {
        const char* name;
        Point3 end;
        Vector3 vector;
        std::optional<ExtrudeError> error;
    };
    // An empty error means the row must give a plane. The size of the cross product alone cannot
    // decide: the chord of 1000 at 2e-12 rad has 2e-9 and is refused, while the two 3e-5 sides at
    // a right angle have only 9e-10 and pass.
    const Case cases[] = {
        {"chord of 1e-10", {1e-10, 0, 0}, {0, 0, 1}, ExtrudeError::ZeroLengthEdge{topology::Dart{0}}},
        {"vector along the chord", {1, 0, 0}, {-3, 0, 0}, ExtrudeError::DegenerateSweep{topology::Dart{0}}},
        {"unit chord, vector 1e-8 rad off", Point3::from_vector(unit), turned(unit, across, 1e-8), std::nullopt},
        {"chord of 1000, unit vector 2e-12 rad off", Point3::from_vector(unit * 1000.0), turned(unit, across, 2e-12),
         ExtrudeError::DegenerateSweep{topology::Dart{0}}},
        {"general", {3, 1, 0}, {0.5, -1, 4}, std::nullopt},
        // Along or across is an angle: a side of a block 3e-5 across sweeps
        // a plane, and the same chord with a vector 1e-10 rad off does not.
        {"chord and vector of 3e-5 at a right angle", {3e-5, 0, 0}, {0, 3e-5, 0}, std::nullopt},
        {"chord of 3e-5, vector 1e-3 rad off", Point3::from_vector(unit * 3e-5), turned(unit * 3e-5, across, 1e-3),
         std::nullopt},
        {"chord of 3e-5, vector 1e-10 rad off", Point3::from_vector(unit * 3e-5), turned(unit * 3e-5, across, 1e-10),
         ExtrudeError::DegenerateSweep{topology::Dart{0}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The call and the expected errors name Dart{0}, so each row needs a new session in which
        // the free edge is added first.
        EditSession session;
        static_cast<void>(free_edge(session.edit(), {0, 0, 0}, row.end));
        const auto support = prepare_lateral_face(session.model(), topology::Dart{0}, row.vector);
        if (row.error) {
            ASSERT_FALSE(support.has_value());
            EXPECT_EQ(support.error(), *row.error);
            continue;
        }
        ASSERT_TRUE(support.has_value()) << support.error().display();
        const auto* plane = support->surface.get_if<dim3::Plane>();
        ASSERT_NE(plane, nullptr);
        const auto& frame = plane->frame;
        EXPECT_NEAR(dot(frame.x_dir, frame.y_dir), 0.0, 1e-12);
        EXPECT_NEAR(frame.y_dir.length(), 1.0, 1e-12);
        // The corners map back onto M, N, N + v and M + v.
        const Point3 expected[] = {{0, 0, 0}, row.end, row.end + row.vector, Point3{0, 0, 0} + row.vector};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto& c = support->corners[k];
            // The allowed gap grows with the chord but stays at 1e-9 or more: the general row,
            // with a chord of about 3.16, gets 3.16e-9.
            const double slack = 1e-9 * std::max(1.0, (row.end - Point3{0, 0, 0}).length());
            EXPECT_NEAR(std::sqrt(distance_squared(support->surface.point_at(c.x, c.y), expected[k])), 0.0, slack) << k;
        }
        EXPECT_EQ(support->end_point, row.end);
    }
}

TEST(CornerSegment, RunsFromCornerToCornerOverTheUnitInterval) {
    const auto segment = corner_segment({1, 2}, {4, 6});
    EXPECT_EQ(segment.curve.point_at(segment.interval.end.value), (geometry::Point2{4, 6}));
    EXPECT_EQ(segment.interval.start.value, 0.0);
    // The gap of 1e-10 runs along y, so a direction of (1, 0) can only be the fixed fallback:
    // normalising the gap would give (0, 1).
    const auto collapsed = corner_segment({1, 2}, {1, 2 + 1e-10});
    const auto* line = collapsed.curve.get_if<geometry::dim2::Line2>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, (geometry::Vector2{1, 0}));
    EXPECT_EQ(line->scale, 0.0);
}

}  // namespace
}  // namespace vorel::builders::solids
