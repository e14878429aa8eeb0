/*
 * Checks that reversing planned loops and faces is a consistent flip: a loop's uses come back in
 * opposite order with their ends swapped and its signed area negated, while a face keeps its loops
 * in place and turns each one. A small helper builds straight uses along the x axis, and the same
 * three-use loop feeds the bounded and capped cases.
 */
#include "exchange/step/topology/plan_records.h"

#include <gtest/gtest.h>

#include "geometry/dim2/line2.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Interval;
using geometry::dim2::Line2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Frame;
using geometry::dim3::Plane;

PlannedUse use(std::uint64_t edge, std::uint64_t from, std::uint64_t to, double x0, double x1) {
    return {geometry::dim3::Line{{{x0, 0, 0}, {1, 0, 0}}, x1 - x0},
            TrimmedCurve2{Line2{{x0, 0}, {1, 0}, 1.0}, Interval{{0.0}, {x1 - x0}}},
            part21::EntityId{edge},
            part21::EntityId{from},
            part21::EntityId{to},
            {x0, 0, 0},
            {x1, 0, 0},
            true};
}

TEST(PlannedFace, ReversesLoopsUseByUse) {
    const PlannedLoop loop{{use(1, 10, 11, 0, 1), use(2, 11, 12, 1, 3), use(3, 12, 10, 3, 0)}, 2.5};
    const PlannedLoop reversed = loop.reversed();
    EXPECT_EQ(reversed.area, -2.5);
    ASSERT_EQ(reversed.uses.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Reversal walks the chain backwards so it still joins end to end: vertices 10, 11, 12, 10
        // become 10, 12, 11, 10, and edge 3 comes first.
        const PlannedUse& before = loop.uses[2 - k];
        const PlannedUse& after = reversed.uses[k];
        EXPECT_EQ(after.edge, before.edge);
        EXPECT_EQ(after.start_vertex, before.end_vertex);
        EXPECT_EQ(after.end_vertex, before.start_vertex);
        EXPECT_EQ(after.start_point, before.end_point);
        EXPECT_EQ(after.pcurve.point_at(0.0), before.pcurve.point_at(1.0));
        EXPECT_EQ(after.forward, !before.forward);
        // The 3D curve stays as it was; the swapped ends and the forward flag carry the direction.
        EXPECT_EQ(after.curve, before.curve);
    }

    // The outer index stays valid only because loops keep their positions, unlike the uses inside
    // them.
    const PlannedFace bounded = PlannedFace::Bounded{Plane{Frame::xyz()}, {loop, loop.reversed()}, 1};
    const PlannedFace once = bounded.reversed();
    const auto& faces = std::get<PlannedFace::Bounded>(once.value);
    EXPECT_EQ(faces.outer, 1u);
    EXPECT_EQ(faces.loops[0], reversed);
    EXPECT_EQ(once.reversed(), bounded);

    // A cap covers the same end of the chart used either way.
    const PlannedFace::Bounded::Cap cap{geometry::dim2::Axis2::U, geometry::dim2::DomainSide::High};
    const PlannedFace capped = PlannedFace::Bounded{Plane{Frame::xyz()}, {loop}, std::nullopt, std::nullopt, cap};
    const PlannedFace capped_once = capped.reversed();
    const auto& turned = std::get<PlannedFace::Bounded>(capped_once.value);
    EXPECT_EQ(turned.cap, cap);
    EXPECT_FALSE(turned.outer.has_value());
    EXPECT_EQ(turned.loops[0], reversed);

    // With no loops to turn, the flag alone records the reversal.
    const PlannedFace boundaryless = PlannedFace::Boundaryless{Plane{Frame::xyz()}, false};
    EXPECT_TRUE(std::get<PlannedFace::Boundaryless>(boundaryless.reversed().value).reversed);
    EXPECT_EQ(boundaryless.reversed().reversed(), boundaryless);
}

}  // namespace
}  // namespace vorel::exchange::step::topology
