#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "measure/solid_properties.h"
#include "model/solid_validation.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

// Vertices of a result this close are one point (mm): both the dips below
// and the linear tolerance there (1.1e-7 mm) lie far under it.
constexpr double one_point = 1e-6;

// The cylinder (radius 10, length 100 along z) drilled across by a
// cylinder of radius 3 about the line through (0, 0, 50) along `axis`, and
// a block whose top face lies `dip` (mm) above the hole's bottom line
// z = 47, within the tolerance: the face's circle on the outer wall touches
// each exit of the hole at its bottom, where the exit dips below the circle
// by `dip` over some 1e-4 mm. The fuse keeps the wall above the circle, the
// exits touching the circle's loop there.
struct Row {
    std::string name;
    Vector3 axis;
    double dip = 0.0;
};

// Fuses the drilled cylinder of `row` with its block in one model; the
// result's solid, or none (after a failed expectation).
std::optional<topology::SolidKey> fused_across_the_exits(model::Model& model, const Row& row) {
    const Vector3 across = row.axis.x != 0.0 ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
    const Frame drill_frame = Frame::from_xz(Point3{0, 0, 50} - 15.0 * row.axis, across, row.axis);
    auto operands = fixtures::operands_of(fixtures::maker([] {
                                              return modeling::cylinder_at_with(Frame::from_xz({0, 0, 0}, {1, 0, 0},
                                                                                               {0, 0, 1}),
                                                                                10, 100);
                                          }),
                                          {fixtures::maker(
                                              [=] { return modeling::cylinder_at_with(drill_frame, 3, 30); })});
    if (!operands) return std::nullopt;
    model = std::move(operands->model);
    const auto drilled = operations::boolean(model, operands->target, operands->tools, BooleanOperation::Cut,
                                             BooleanOptions{});
    EXPECT_TRUE(drilled.has_value()) << drilled.error().display();
    if (!drilled) return std::nullopt;
    const double top = 47.0 + row.dip;
    const auto block = modeling::block_at_with(Frame::from_xz({-20, -20, top - 60}, {1, 0, 0}, {0, 0, 1}), 40, 40, 60);
    EXPECT_TRUE(block.has_value());
    if (!block) return std::nullopt;
    const std::vector<topology::SolidKey> tools = {fixtures::copy_solid_into(model, *block)};
    const auto fused = operations::boolean(model, drilled->solid, tools, BooleanOperation::Fuse, BooleanOptions{});
    EXPECT_TRUE(fused.has_value()) << fused.error().display();
    if (!fused) return std::nullopt;
    return fused->solid;
}

// Each exit's vertex where it touches the circle and the circle's ends
// there are one point: two vertices apart by the dip's share would leave
// the exit crossing the circle in the wall's chart, and the wall would not
// mesh. The result then meshes closed about the volume it measures.
TEST(SolidBooleanTouchingExit, ExitVerticesAndCircleEndsAreOnePointAndTheFuseMeshesClosed) {
    const std::vector<Row> rows = {
        {"along y, 1e-8 up into the hole", {0, 1, 0}, 1e-8},
        {"along y, 1e-7 up into the hole", {0, 1, 0}, 1e-7},
        {"along x, 1e-8 up into the hole", {1, 0, 0}, 1e-8},
        {"along x, 1e-7 up into the hole", {1, 0, 0}, 1e-7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model::Model model;
        const auto solid = fused_across_the_exits(model, row);
        ASSERT_TRUE(solid.has_value());
        EXPECT_TRUE(model::validate_solid_manifold(model, *solid).has_value());
        const model::views::Solid view(model, *solid, model.solids().get(*solid)->outer_shell);
        std::vector<Point3> points;
        for (const auto& vertex : view.vertices()) points.push_back(model.vertices().get(vertex.key())->point);
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const double apart = geometry::distance(points[i], points[j]);
                EXPECT_TRUE(apart == 0.0 || apart > one_point) << i << " and " << j << " lie " << apart << " apart";
            }
        }
        namespace mesh_checks = tessellate::fixtures;
        const tessellate::TessellationSettings settings{64, 32, 64};
        const auto record = tessellate::tessellate_with(view, settings);
        ASSERT_TRUE(record.has_value()) << tessellate::display(record.error().error);
        const auto mesh = mesh_checks::shared_mesh(*record);
        EXPECT_TRUE(mesh_checks::open_edges(mesh).empty());
        const auto measured = measure::solid_volume_properties(model, view);
        ASSERT_TRUE(measured.has_value()) << measured.error().display();
        const double sag = mesh_checks::sag_bound(model, *record, settings);
        EXPECT_NEAR(mesh_checks::enclosed_volume(mesh), measured->amount, sag * mesh_checks::triangle_area(mesh));
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
