#include "builders/faces/exact_side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/annulus.h"
#include "builders/faces/circle.h"
#include "geometry/dim3/frame.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Point2;
using geometry::dim3::Frame;

// A point at `radius` from the origin at `angle` (rad): the plane of the
// unit frame takes (x, y) as its (u, v).
Point2 polar(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }

struct SideRow {
    const char* name;
    Point2 point;
    std::optional<bool> inside;
};

void expect_sides(const model::Model& model, topology::FaceKey face, const std::vector<SideRow>& rows) {
    const auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, face, false), 1e-9);
    ASSERT_TRUE(domain.has_value()) << domain.error().display();
    // The polylines stray from the circles by far more than the points
    // below lie from them.
    ASSERT_GT(domain->polyline_deviation(), 1e-5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_inside_by_exact_crossings(*domain, row.point), row.inside);
    }
}

// Points a micrometre off the circles, which a polyline sampled at 1e-4 of
// the chart cannot place, take the side of the exact circles.
TEST(IsInsideByExactCrossings, PlacesPointsNextToCircularBoundariesByTheCircles) {
    {
        EditSession session;
        const auto disc = add_circle_edit(session.edit(), Frame::xyz(), 1.0);
        ASSERT_TRUE(disc.has_value());
        session.commit_and_expect_cells({1, 1, 1, 1});
        expect_sides(session.model(), *disc,
                     {
                         {"centre", {0, 0}, true},
                         {"just inside the circle", polar(1 - 1e-6, 0.3), true},
                         {"just inside the circle, elsewhere", polar(1 - 1e-6, 2.2), true},
                         {"just outside the circle", polar(1 + 1e-6, 0.3), false},
                         {"far outside", {3, -2}, false},
                         {"on the circle", polar(1, 1.1), std::nullopt},
                     });
    }
    {
        EditSession session;
        const auto ring = add_annulus_edit(session.edit(), Frame::xyz(), 2.0, 1.0);
        ASSERT_TRUE(ring.has_value());
        session.commit_and_expect_cells({2, 3, 1, 1});
        expect_sides(session.model(), *ring,
                     {
                         {"between the circles", polar(1.5, 0.7), true},
                         {"in the hole, next to its circle", polar(1 - 1e-6, 0.3), false},
                         {"in the ring, next to the hole", polar(1 + 1e-6, 0.3), true},
                         {"in the ring, next to the rim", polar(2 - 1e-6, 4.0), true},
                         {"outside, next to the rim", polar(2 + 1e-6, 4.0), false},
                         {"at the centre of the hole", {0, 0}, false},
                     });
    }
}

}  // namespace
}  // namespace vorel::builders::faces
