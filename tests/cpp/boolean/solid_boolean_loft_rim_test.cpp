#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/loft_fixtures.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"

// Booleans of a cone lofted through two coaxial discs with a cylinder about
// the same axis, where the rim of one lies inside the other's wall: the
// cone's end circle on the cylinder's wall, or the cylinder's wall passing
// through the cone's end circle. Only the rim edge lying in the wall over
// its whole turn divides that wall there, and the halves of the circle the
// other operand's end face cuts from the cone's wall join again into one
// edge round the wall's seam.
namespace vorel::builders::boolean {
namespace {

using fixtures::MakeSolid;
using geometry::Point3;
using topology::SolidKey;
namespace dim3 = geometry::dim3;
namespace mesh_checks = tessellate::fixtures;

constexpr double pi = std::numbers::pi;

// The volume of the frustum of height h between the radii r0 and r1.
constexpr double frustum(double r0, double r1, double h) { return pi * h / 3.0 * (r0 * r0 + r0 * r1 + r1 * r1); }

// The solid lofted from the disc of radius r0 at height z0 to that of
// radius r1 at z1, about the z axis.
MakeSolid cone(double r0, double z0, double r1, double z1) { return fixtures::lofted_at({{r0, z0}, {r1, z1}}); }

MakeSolid cylinder(double r, double z0, double z1) {
    return fixtures::maker([=] { return modeling::cylinder_at_with(fixtures::frame_at({0, 0, z0}), r, z1 - z0); });
}

// The cylinder about the z axis turned by `turn` (rad), its wall's seam at
// that angle.
MakeSolid turned_cylinder(double r, double z0, double z1, double turn) {
    return fixtures::maker([=] {
        const auto frame = dim3::Frame::from_xz({0, 0, z0}, {std::cos(turn), std::sin(turn), 0}, {0, 0, 1});
        return modeling::cylinder_at_with(frame, r, z1 - z0);
    });
}

// The directed mesh edges used other than as often as their reverse: a
// closed oriented surface that may pinch along an edge, where four
// triangles meet, each way twice.
std::vector<std::pair<std::uint32_t, std::uint32_t>> unbalanced_edges(const mesh_checks::SharedMesh& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const auto& t : mesh.triangles) {
        for (std::size_t e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unbalanced;
    for (const auto& [edge, uses] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != uses) unbalanced.push_back(edge);
    }
    return unbalanced;
}

// Checks that `operation` answers one solid of `volume` (within 1e-9 of
// `scale`) whose mesh is one closed oriented surface enclosing about as
// much; one that may pinch along the rim where the solid does.
void expect_exact_and_meshed(const MakeSolid& a, const MakeSolid& b, BooleanOperation operation, double volume,
                             double scale, bool pinched = false) {
    auto operands = fixtures::operands_of(a, {b});
    ASSERT_TRUE(operands.has_value());
    model::Model& model = operands->model;
    const auto result = operations::boolean(model, operands->target, operands->tools, operation, BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const model::views::Solid view(model, result->solid, model.solids().get(result->solid)->outer_shell);
    const auto measured = measure::solid_volume_properties(model, view);
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(measured->amount, volume, 1e-9 * scale);
    const tessellate::TessellationSettings settings;
    const auto record = tessellate::tessellate_with(view, settings);
    ASSERT_TRUE(record.has_value()) << tessellate::display(record.error().error);
    const auto mesh = mesh_checks::shared_mesh(*record);
    if (pinched) {
        EXPECT_TRUE(unbalanced_edges(mesh).empty());
    } else {
        const auto open = mesh_checks::open_edges(mesh);
        EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
    }
    const double sag = mesh_checks::sag_bound(model, *record, settings);
    EXPECT_NEAR(mesh_checks::enclosed_volume(mesh), measured->amount, sag * mesh_checks::triangle_area(mesh));
}

// Checks the common part, the fuse and the cut of `a` and `b`, of volumes
// `a_volume` and `b_volume` and common volume `common`, against those
// volumes; `cut_pinched` as for `expect_exact_and_meshed`.
void expect_all_exact_and_meshed(const MakeSolid& a, double a_volume, const MakeSolid& b, double b_volume,
                                 double common, bool cut_pinched) {
    const double scale = a_volume + b_volume;
    expect_exact_and_meshed(a, b, BooleanOperation::Intersect, common, scale);
    expect_exact_and_meshed(a, b, BooleanOperation::Fuse, a_volume + b_volume - common, scale);
    expect_exact_and_meshed(a, b, BooleanOperation::Cut, a_volume - common, scale, cut_pinched);
}

TEST(SolidBooleanLoftRim, RimsLyingInTheOtherWallGiveExactClosedResults) {
    struct Row {
        const char* name;
        MakeSolid target;
        double target_volume;
        MakeSolid tool;
        double tool_volume;
        double common;
        // Whether the cut leaves a wedge of the target that meets the rest
        // along the rim circle only.
        bool cut_pinched;
    };
    const std::vector<Row> rows = {
        {"a flaring cone from the cylinder's wall 2 below its top", cylinder(5, 0, 10), frustum(5, 5, 10),
         cone(5, 8, 7, 15), frustum(5, 7, 7), frustum(5, 5, 2), false},
        {"a flaring cone from the cylinder's wall 5 below its top", cylinder(5, 0, 10), frustum(5, 5, 10),
         cone(5, 5, 7, 15), frustum(5, 7, 10), frustum(5, 5, 5), false},
        // The cylinder's top face cuts the cone's wall along a circle whose
        // halves join again round the wall's seam.
        {"a narrowing cone from the cylinder's wall 0.5 below its top", cylinder(5, 0, 10), frustum(5, 5, 10),
         cone(5, 9.5, 1, 20), frustum(5, 1, 10.5), frustum(5, 5 - 4 * 0.5 / 10.5, 0.5), true},
        {"a pipe of the cone's top radius reaching 2 down into it", cone(5, 0, 2, 5), frustum(5, 2, 5),
         cylinder(2, 3, 15), frustum(2, 2, 12), frustum(2, 2, 2), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_all_exact_and_meshed(row.target, row.target_volume, row.tool, row.tool_volume, row.common,
                                    row.cut_pinched);
    }
}

// A flaring cone from the wall of a cylinder turned about its axis by the
// angle (rad) named, so that the wall's seam lies that far beside the
// cone's: the rim's spans run along the wall's patches from a hair past
// their starts to just past their middles. The answers are those of the
// cylinder unturned.
class SolidBooleanLoftRimTurned : public ::testing::TestWithParam<double> {};

TEST_P(SolidBooleanLoftRimTurned, FlaringConeOnTheWallGivesExactClosedResults) {
    expect_all_exact_and_meshed(turned_cylinder(5, 0, 10, GetParam()), frustum(5, 5, 10), cone(5, 8, 7, 15),
                                frustum(5, 7, 7), frustum(5, 5, 2), false);
}

std::string turn_name(const ::testing::TestParamInfo<double>& info) {
    const double turn = info.param;
    const std::string name = turn < 0.0 ? "back_by_1e_minus_" : "by_1e_minus_";
    return name + std::to_string(-std::lround(std::log10(std::fabs(turn))));
}

INSTANTIATE_TEST_SUITE_P(Turns, SolidBooleanLoftRimTurned,
                         ::testing::Values(1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-3, -1e-6, -1e-3), turn_name);

}  // namespace
}  // namespace vorel::builders::boolean
