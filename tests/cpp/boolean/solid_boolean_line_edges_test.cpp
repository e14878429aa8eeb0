#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "boolean/operations.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/point3.h"
#include "modeling/solids.h"

// Booleans of a block whose straight edges run over parameter intervals
// other than [0, 1]: a line carries any parameter, and a model read from
// JSON or made by another operation may hold an edge from A to B over
// [3, 4] or [0, 2]. The answers must not depend on it.
namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using Make = fixtures::MakeSolid;

constexpr double pi = std::numbers::pi;

// The block 2 x 2 x 2 from the origin with every straight edge restated so
// that it runs over [start, start + span]: the same points, another
// parameter.
Make restated_block(double start, double span) {
    return [=]() -> std::optional<modeling::SolidShape> {
        auto block = modeling::block_at_with(fixtures::frame_at({0.0, 0.0, 0.0}), 2.0, 2.0, 2.0);
        EXPECT_TRUE(block.has_value());
        if (!block) return std::nullopt;
        for (auto&& [key, edge] : block->model.edit_edges()) {
            auto* line = std::get_if<geometry::dim3::Line>(&edge.curve.value);
            if (line == nullptr) continue;
            line->scale /= span;
            line->axis.origin = line->axis.origin - (start * line->scale) * line->axis.direction;
        }
        return std::move(*block);
    };
}

Make block_of(const Frame& frame, double x, double y, double z) {
    return fixtures::maker([=] { return modeling::block_at_with(frame, x, y, z); });
}

Make cylinder_of(const Frame& frame, double radius, double height) {
    return fixtures::maker([=] { return modeling::cylinder_at_with(frame, radius, height); });
}

Make sphere_of(const Frame& frame, double radius) {
    return fixtures::maker([=] { return modeling::sphere_at_with(frame, radius); });
}

Make torus_of(const Frame& frame, double major, double minor) {
    return fixtures::maker([=] { return modeling::torus_at_with(frame, major, minor); });
}

// Tools that meet the block's edges beyond their first mm, lie flush with
// its faces across them, share its edges, or cross them with curved faces
// searched without a closed form. Each has its exact volume, and the
// common part's where it has one.
struct Tool {
    std::string name;
    Make make;
    double volume = 0.0;
    std::optional<double> common;
};

std::vector<Tool> tools() {
    const Frame along_x = Frame::from_xy(Point3{-0.5, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0}, Vector3{0.0, 0.0, 1.0});
    return {
        {"bar flush with the bottom across an edge", block_of(fixtures::frame_at({1.2, -0.2, 0.0}), 0.6, 0.8, 3.0),
         1.44, 0.72},
        {"bar flush near the edge's start", block_of(fixtures::frame_at({0.2, -0.2, 0.0}), 0.6, 0.8, 3.0), 1.44, 0.72},
        {"copy moved along an edge", block_of(fixtures::frame_at({1.0, 0.0, 0.0}), 2.0, 2.0, 2.0), 8.0, 4.0},
        {"copy moved across two faces", block_of(fixtures::frame_at({0.5, 1.2, 0.0}), 2.0, 2.0, 2.0), 8.0, 2.4},
        {"cylinder about an edge", cylinder_of(along_x, 0.3, 3.0), pi * 0.09 * 3.0, pi * 0.09 / 4.0 * 2.0},
        {"cylinder through top and bottom", cylinder_of(fixtures::frame_at({1.5, 0.5, -0.5}), 0.5, 3.0),
         pi * 0.25 * 3.0, pi * 0.25 * 2.0},
        {"cylinder across a side face", cylinder_of(fixtures::frame_at({1.2, 0.2, -1.0}), 0.4, 3.0), pi * 0.16 * 3.0,
         std::nullopt},
        {"ball over an edge", sphere_of(fixtures::frame_at({1.6, 0.0, 0.4}), 0.6), 4.0 / 3.0 * pi * 0.216,
         std::nullopt},
        {"torus over an edge", torus_of(fixtures::frame_at({1.5, 0.0, 1.0}), 1.0, 0.4), 2.0 * pi * pi * 0.16,
         std::nullopt},
    };
}

// Before, a straight edge was searched over its parameters [0, 1] only:
// its box in the broad phase, its search against a face without a closed
// form (a line lying in a plane) and against another edge (coincident
// lines) all stopped at the parameter 1, so a contact beyond it was lost
// and the coincident region was left open ("network is inconsistent").
TEST(SolidBooleanLineEdges, EdgesOverAnyIntervalGiveExactVolumes) {
    struct Restatement {
        std::string name;
        double start = 0.0;
        double span = 1.0;
    };
    const std::vector<Restatement> restatements{{"[0, 2]", 0.0, 2.0},
                                                {"[3, 4]", 3.0, 1.0},
                                                {"[-1, 1]", -1.0, 2.0},
                                                {"[-7, -4]", -7.0, 3.0}};
    for (const auto& restatement : restatements) {
        const Make block = restated_block(restatement.start, restatement.span);
        for (const auto& tool : tools()) {
            SCOPED_TRACE(restatement.name + ", " + tool.name);
            const auto volume = [&](BooleanOperation operation) {
                return fixtures::measured_boolean(block, {tool.make}, operation);
            };
            const auto fuse = volume(BooleanOperation::Fuse);
            const auto cut = volume(BooleanOperation::Cut);
            const auto common = volume(BooleanOperation::Intersect);
            EXPECT_TRUE(fuse && cut && common);
            if (!fuse || !cut || !common) continue;
            const double budget = 1e-9 * 8.0;
            EXPECT_NEAR(*fuse + *common, 8.0 + tool.volume, budget);
            EXPECT_NEAR(*cut + *common, 8.0, budget);
            if (tool.common) {
                EXPECT_NEAR(*common, *tool.common, budget);
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
