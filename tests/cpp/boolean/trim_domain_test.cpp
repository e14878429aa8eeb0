// Trim domains of faces with many holes, as cuts leave them: the searches
// that pass over a hole's polyline by its box must answer as the plain
// searches over every segment do.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/loop.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "model/views/trim_domain_reference.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using model::views::fixtures::plain_boundary_distance;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::views::Face;
using model::views::FaceTrimDomain;
using model::views::TrimClassification;

// Inside by the even-odd rule: inside the first polyline and no other, every
// polyline tested.
bool plain_inside(const FaceTrimDomain& trim, Point2 point) {
    // A point may have several images in the domain, and one inside image is enough. The first
    // polyline is the outer boundary and the rest are holes, so the trim must have at least one
    // polyline.
    for (const Point2& image : trim.domain().images(point)) {
        if (!model::views::is_inside_polyline(image, trim.polylines().front())) continue;
        const bool in_hole = std::ranges::any_of(trim.polylines().begin() + 1, trim.polylines().end(),
                                                 [&](const auto& hole) {
                                                     return model::views::is_inside_polyline(image, hole);
                                                 });
        if (!in_hole) return true;
    }
    return false;
}

TEST(TrimDomain, FacesWithManyHolesAnswerAsThePlainSearchesDo) {
    auto plate = modeling::block_at_with(Frame::xyz(), 6.0, 4.0, 1.0);
    ASSERT_TRUE(plate.has_value());
    model::Model& model = plate->model;
    topology::SolidKey solid = plate->key;
    // Holes of several sizes, two of them close together.
    const Point3 centres[] = {{1, 1, -1}, {2.2, 1.1, -1}, {4.5, 2.5, -1}, {1.5, 3, -1}};
    // The first two holes are the close pair: their centres are about 1.20 apart and the radii sum
    // to 0.9, leaving a gap of about 0.30. Points there have two candidates for the nearest hole.
    const double radii[] = {0.5, 0.4, 1.0, 0.3};
    for (std::size_t k = 0; k < 4; ++k) {
        // Each cylinder starts at z = -1 and is 3 high, so it passes the plate's z range of 0 to 1
        // by 1 on both sides. Its caps never lie in a plate face, and each cut goes right through.
        auto tool = modeling::cylinder_at_with(Frame::from_xy(centres[k], Vector3{1, 0, 0}, Vector3{0, 1, 0}), radii[k],
                                               3.0);
        ASSERT_TRUE(tool.has_value());
        const auto* attr = tool->model.solids().get(tool->key);
        // The Boolean below takes target and tools as keys of one model, so the cylinder must
        // first be merged into the plate's model.
        const auto merged = model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(tool->model, tool->key, attr->outer_shell));
            });
        ASSERT_TRUE(merged.has_value());
        // The merge returns a dart, not a solid key, so the cutter is found as the solid that is
        // not the plate. This relies on the model holding just those two at this point in each
        // turn.
        topology::SolidKey cutter{};
        for (const auto& [key, attr] : model.solids()) {
            if (key != solid) cutter = key;
        }
        const std::vector<topology::SolidKey> tools{cutter};
        const auto cut = operations::boolean(model, solid, tools, BooleanOperation::Cut, BooleanOptions{});
        ASSERT_TRUE(cut.has_value());
        // The next turn has to cut the result of this one, and the search above compares against
        // this key.
        solid = cut->solid;
    }
    std::size_t holed = 0;
    for (const auto& [key, attr] : model.faces()) {
        const Face face(model, key, false);
        // Five loops are the outer boundary plus the four holes, which singles out the pierced
        // faces.
        if (face.loops().size() < 5) continue;
        ++holed;
        const auto trim = FaceTrimDomain::create(face, 1e-7);
        ASSERT_TRUE(trim.has_value());
        const Point2 lo = trim->domain().min;
        const Point2 hi = trim->domain().max;
        // The grid runs past the domain on every side, by 10/120 of its width and 10/80 of its
        // height, so points outside the outer boundary are tested too.
        for (int i = -10; i <= 130; ++i) {
            for (int j = -10; j <= 90; ++j) {
                const Point2 point{lo.x + (hi.x - lo.x) * i / 120.0, lo.y + (hi.y - lo.y) * j / 80.0};
                // Exact equality is intended: passing over a polyline by its box may save work but
                // must not change the minimum, even in the last bit.
                EXPECT_EQ(trim->boundary_distance(point), plain_boundary_distance(*trim, point))
                    << point.x << ", " << point.y;
                const TrimClassification where = trim->classify(point);
                // On the boundary the classification has a third answer that the even-odd rule
                // lacks, so only the distance is compared there.
                if (where.is<TrimClassification::OnBoundary>()) continue;
                EXPECT_EQ(where.is<TrimClassification::Inside>(), plain_inside(*trim, point))
                    << point.x << ", " << point.y;
            }
        }
    }
    // The top and the bottom of the plate.
    EXPECT_EQ(holed, 2u);
}

}  // namespace
}  // namespace vorel::builders::boolean
