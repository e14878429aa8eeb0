#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "blend/chamfer.h"
#include "blend/fillet.h"
#include "exchange/step/boolean_scenes.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "geometry/dim3/circle.h"
#include "measure/integrate/face_integrals.h"
#include "measure/solid_properties.h"
#include "model/solid_validation.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"

// Cylinders with rounded or bevelled rims, alone and after a Boolean with a
// thin cylinder through a rim band: the band is a ring whose rims are
// closed edges with their vertices away from where the other side's cut
// meets them, and the text read back holds the same solid face by face.
namespace vorel::exchange::step {
namespace {

using builders::boolean::BooleanOperation;
using testing::at;
using testing::SolidShape;

model::views::Solid view_of(const SolidShape& shape) {
    return {shape.model, shape.key, shape.model.solids().get(shape.key)->outer_shell};
}

double volume_of(const SolidShape& shape) {
    const auto properties = measure::solid_volume_properties(shape.model, view_of(shape));
    EXPECT_TRUE(properties.has_value()) << properties.error().display();
    return properties ? properties->amount : std::nan("");
}

// The area of every face of the solid's outer shell, in increasing order.
std::vector<double> face_areas(const SolidShape& shape) {
    std::vector<double> areas;
    for (const model::views::Face& face : view_of(shape).faces()) {
        const auto properties = measure::integrate::sheet_faces_surface_properties(std::span(&face, 1));
        EXPECT_TRUE(properties.has_value());
        areas.push_back(properties ? properties->amount : std::nan(""));
    }
    std::ranges::sort(areas);
    return areas;
}

enum class Rim { Round, Bevel };

// `shape` with the edges `picked` rounded or bevelled by 0.2.
SolidShape blended(SolidShape shape, Rim rim, const std::function<bool(const topology::EdgeAttr&)>& picked) {
    builders::blend::target::BlendTarget target;
    for (const auto& [key, edge] : shape.model.edges()) {
        if (picked(edge)) target.push_back({key});
    }
    const auto done = rim == Rim::Round ? builders::fillet::operations::fillet(shape.model, target, 0.2)
                                        : builders::chamfer::operations::chamfer(shape.model, target, 0.2);
    EXPECT_TRUE(done.has_value()) << done.error().display();
    shape.key = (*shape.model.solids().begin()).first;
    return shape;
}

// A cylinder of radius 1 and height 2 with both rims rounded or bevelled.
SolidShape blended_cylinder(Rim rim) {
    return blended(modeling::cylinder_at_with(at(0, 0, 0), 1, 2).value(), rim,
                   [](const topology::EdgeAttr& edge) { return edge.curve.is<geometry::dim3::Circle>(); });
}

// The blended cylinder after `operation` with a cylinder of radius 0.1 from
// z = `base` up by `height`, standing at (0, 0.85) across the rim bands.
SolidShape with_a_thin_cylinder(Rim rim, BooleanOperation operation, double base, double height) {
    auto result = testing::boolean_of(blended_cylinder(rim),
                                      modeling::cylinder_at_with(at(0, 0.85, base), 0.1, height).value(), operation);
    EXPECT_TRUE(result.has_value());
    return std::move(result).value();
}

// A block of 2 with every edge rounded or bevelled by 0.2, fused with a
// cylinder of radius 0.1 standing at (0.85, 0) across its side y = 0.
SolidShape block_with_a_thin_cylinder(Rim rim) {
    auto result = testing::boolean_of(blended(modeling::block_at_with(at(0, 0, 0), 2, 2, 2).value(), rim,
                                              [](const topology::EdgeAttr&) { return true; }),
                                      modeling::cylinder_at_with(at(0.85, 0, -0.5), 0.1, 3).value(),
                                      BooleanOperation::Fuse);
    EXPECT_TRUE(result.has_value());
    return std::move(result).value();
}

struct Case {
    const char* name;
    std::function<SolidShape()> make;
};

const Case cases[] = {
    {"filleted", [] { return blended_cylinder(Rim::Round); }},
    {"chamfered", [] { return blended_cylinder(Rim::Bevel); }},
    {"filleted_fused", [] { return with_a_thin_cylinder(Rim::Round, BooleanOperation::Fuse, -0.5, 3); }},
    {"filleted_cut", [] { return with_a_thin_cylinder(Rim::Round, BooleanOperation::Cut, -0.5, 3); }},
    {"filleted_common", [] { return with_a_thin_cylinder(Rim::Round, BooleanOperation::Intersect, -0.5, 3); }},
    {"chamfered_fused", [] { return with_a_thin_cylinder(Rim::Bevel, BooleanOperation::Fuse, -0.5, 3); }},
    {"chamfered_cut", [] { return with_a_thin_cylinder(Rim::Bevel, BooleanOperation::Cut, -0.5, 3); }},
    {"chamfered_common", [] { return with_a_thin_cylinder(Rim::Bevel, BooleanOperation::Intersect, -0.5, 3); }},
    // Through the bottom band only, and through the top band only.
    {"filleted_fused_below", [] { return with_a_thin_cylinder(Rim::Round, BooleanOperation::Fuse, -0.5, 1); }},
    {"chamfered_fused_below", [] { return with_a_thin_cylinder(Rim::Bevel, BooleanOperation::Fuse, -0.5, 1); }},
    {"chamfered_fused_above", [] { return with_a_thin_cylinder(Rim::Bevel, BooleanOperation::Fuse, 1.5, 1); }},
    // A block of 2 with every edge rounded or bevelled, fused with the thin
    // cylinder standing across its side y = 0: the cylinder's wall is a ring
    // with a hole that the cut must clear, so both its rims are led to their
    // corners, and it read back with its hole a period off its rims.
    {"filleted_block_fused", [] { return block_with_a_thin_cylinder(Rim::Round); }},
    {"chamfered_block_fused", [] { return block_with_a_thin_cylinder(Rim::Bevel); }},
};

TEST(StepRoundTripRims, BlendedRimsReadBackFaceByFace) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SolidShape written = row.make();
        ASSERT_TRUE(model::validate_solid_manifold(written.model, written.key).has_value());
        const auto exchange = map_to_exchange(written.model, written.key, StepWriteOptions{});
        ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
        const auto text = part21::exchange_to_string(*exchange);
        ASSERT_TRUE(text.has_value());
        const auto read = step_from_string(*text, true);
        ASSERT_TRUE(read.has_value()) << read.error().display();
        ASSERT_EQ(read->solids.size(), 1u);
        for (const auto& skip : read->report.skipped) ADD_FAILURE() << skip.display();
        const SolidShape& back = read->solids.front();
        EXPECT_TRUE(model::validate_solid_manifold(back.model, back.key).has_value());
        const double volume = volume_of(written);
        EXPECT_NEAR(volume_of(back), volume, 1e-9 * volume);
        const auto areas = face_areas(written);
        const auto read_areas = face_areas(back);
        ASSERT_EQ(read_areas.size(), areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(read_areas[i], areas[i], 1e-9 * areas[i]);
        EXPECT_EQ(view_of(back).edges().size(), view_of(written).edges().size());
        const auto mesh = tessellate::tessellate_with(view_of(back), tessellate::TessellationSettings{});
        ASSERT_TRUE(mesh.has_value()) << tessellate::display(mesh.error().error);
        for (const auto& open : tessellate::fixtures::open_edges(tessellate::fixtures::shared_mesh(*mesh))) {
            ADD_FAILURE() << "open mesh edge " << open;
        }
    }
}

}  // namespace
}  // namespace vorel::exchange::step
