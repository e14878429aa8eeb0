/*
 * Checks how copy_lineage pairs the cells of one solid with those of another lying on it within a
 * tolerance. Each row holds two solid makers and whether the second counts as a copy of the first.
 * The test builds both into one model as target and tool, lists their cells and asks for the
 * lineage. Where none is expected the row ends there; otherwise vertices, edges and faces must
 * pair off one to one, and paired faces must have the same kind of surface.
 */
#include "boolean/copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "boolean/operand.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

// `v` turned by t about the unit axis u.
Vector3 turned(const Vector3& u, double t, const Vector3& v) {
    // This is 1 - cos(t), written so that small angles keep their digits. For t = 1e-9, cos(t)
    // rounds to 1 and the plain difference to 0, while this form gives 5e-19.
    const double fall = 2 * std::sin(t / 2) * std::sin(t / 2);
    // Rodrigues' formula, which holds only for an axis u of unit length.
    return std::cos(t) * v + std::sin(t) * geometry::cross(u, v) + fall * geometry::dot(u, v) * u;
}

// Drops the error of a failed build and leaves an empty optional; the argument is taken by value
// so that the shape can be moved out of it.
template <class Made>
std::optional<modeling::SolidShape> solid_or_none(Made made) {
    if (!made) return std::nullopt;
    return std::move(*made);
}

// A cylinder of radius 1 and length 2 about the origin, turned by t about
// the unit axis u through the origin, its radius and length grown by `grow`.
fixtures::MakeSolid turned_cylinder(const Vector3& u, double t, double grow = 0) {
    return [=] {
        const Vector3 z = turned(u, t, {0, 0, 1});
        // The base lies half the length below the origin, so growth is shared by both ends: with
        // grow = 0 the cylinder reaches from -1 to 1 along z. The x direction is turned along with
        // z, which keeps the two perpendicular.
        const Frame frame = Frame::from_xz(Point3{0, 0, 0} - (1 + grow / 2) * z, turned(u, t, {1, 0, 0}), z);
        return solid_or_none(modeling::cylinder_at_with(frame, 1 + grow, 2 + grow));
    };
}

fixtures::MakeSolid block_at(const Point3& origin, double side) {
    return [=] { return solid_or_none(modeling::block_at_with(fixtures::frame_at(origin), side, side, side)); };
}

fixtures::MakeSolid ball_at(const Point3& centre, double radius) {
    return [=] { return solid_or_none(modeling::sphere_at_with(fixtures::frame_at(centre), radius)); };
}

// Holds makers, not solids, so a row's solids are built only when the test reaches it. The flag is
// the answer expected at the tolerance the test uses.
struct CopyRow {
    std::string name;
    fixtures::MakeSolid original;
    fixtures::MakeSolid copy;
    bool is_copy;
};

// A tolerance of 3e-9 against copies turned or moved by less (each cell of
// the copy then goes to the one cell of the original it lies on, and every
// cell of the original is met once) and by more, or grown by more (none).
TEST(CopyLineage, MatchesEachCellOfACopyWithinTheTolerance) {
    constexpr double tolerance = 3e-9;
    const Vector3 slant = Vector3{0.3, -0.5, 0.8}.normalized();
    const Vector3 across{1, 0, 0};
    // The rims lie sqrt(2) from the centre, so a turn by 1e-9 moves points by at most 1.42e-9,
    // below 3e-9, and one by 1e-8 across the axis moves some by 1.4e-8. The block's shift (2e-9,
    // 0, -1e-9) is 2.24e-9 long. Growth by 1e-8 moves the wall by 1e-8 and each end by 5e-9, both
    // too far.
    const std::vector<CopyRow> rows = {
        {"cylinder built again", turned_cylinder(across, 0), turned_cylinder(across, 0), true},
        {"cylinder turned by 1e-9 across its axis", turned_cylinder(across, 0), turned_cylinder(across, 1e-9), true},
        {"cylinder turned by 1e-9 about a slant", turned_cylinder(across, 0), turned_cylinder(slant, 1e-9), true},
        {"cylinder turned by 1e-8 across its axis", turned_cylinder(across, 0), turned_cylinder(across, 1e-8), false},
        {"cylinder turned by 1e-8 about a slant", turned_cylinder(across, 0), turned_cylinder(slant, 1e-8), false},
        {"cylinder grown by 1e-8", turned_cylinder(across, 0), turned_cylinder(across, 0, 1e-8), false},
        {"block moved by 2e-9", block_at({0, 0, 0}, 2), block_at({2e-9, 0, -1e-9}, 2), true},
        {"block moved by 1e-8", block_at({0, 0, 0}, 2), block_at({1e-8, 0, 0}, 2), false},
        {"block of another size", block_at({0, 0, 0}, 2), block_at({0, 0, 0}, 2.5), false},
        {"ball moved by 2e-9", ball_at({0, 0, 0}, 1), ball_at({0, 2e-9, 0}, 1), true},
        {"ball moved by 1e-8", ball_at({0, 0, 0}, 1), ball_at({0, 1e-8, 0}, 1), false},
        {"block and cylinder", block_at({-1, -1, -1}, 2), turned_cylinder(across, 0), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both solids go into one model because copy_lineage takes a single model for the two sets
        // of cells.
        auto operands = fixtures::operands_of(row.original, {row.copy});
        ASSERT_TRUE(operands);
        const auto original = operand_cells(operands->model, BooleanOperand::of(operands->target));
        const auto copy = operand_cells(operands->model, BooleanOperand::of(operands->tools.front()));
        ASSERT_TRUE(original && copy);
        const auto lineage = copy_lineage(operands->model, *original, *copy, tolerance);
        ASSERT_EQ(lineage.has_value(), row.is_copy);
        if (!lineage) continue;
        // Each cell of the copy must have exactly one image. Comparing the sorted images with the
        // sorted originals then shows a pairing one to one, since an original met twice or left
        // out would make the lists differ.
        const auto expect_each_met_once = [](const auto& cells, const auto& images, const auto& originals) {
            ASSERT_EQ(images.size(), cells.size());
            std::vector<typename std::decay_t<decltype(originals)>::value_type> met;
            for (const auto key : cells) {
                ASSERT_TRUE(images.contains(key));
                ASSERT_EQ(images.at(key).size(), 1u);
                met.push_back(images.at(key).front());
            }
            std::ranges::sort(met);
            auto sorted = originals;
            std::ranges::sort(sorted);
            EXPECT_EQ(met, sorted);
        };
        expect_each_met_once(copy->vertices, lineage->vertices, original->vertices);
        expect_each_met_once(copy->edges, lineage->edges, original->edges);
        expect_each_met_once(copy->faces, lineage->faces, original->faces);
        // The index of the surface variant tells its kind, so a plane may not be paired with a
        // cylinder even if their borders agree.
        for (const auto& [face, image] : lineage->faces) {
            EXPECT_EQ(operands->model.faces().get(face)->surface.value.index(),
                      operands->model.faces().get(image.front())->surface.value.index());
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
