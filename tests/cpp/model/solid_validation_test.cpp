/*
 * Checks that a solid's shells are accepted when they are closed and that the first problem is
 * reported with the solid and dart concerned. The fixture holds one closed and one open shell,
 * both with sheets, and each case adds solids anchored on them. Bad input comes back as an error
 * value, while a shell without a sheet raises an internal failure.
 */
#include "model/solid_validation.h"

#include <gtest/gtest.h>

#include "model/edit/transaction_fixtures.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::failure_text;
using fixtures::model_of;
using topology::SolidAttr;
using Kind = SolidValidationError::Kind;

// A tetrahedron (darts 0-23, closed) followed by an open triangle (24-29).
class SolidManifoldTest : public ::testing::Test {
protected:
    Model model = model_of(topology::fixtures::triangle(fixtures::tetrahedron()));

    // Validation expects a sheet on the shells it inspects, so both components get one; otherwise
    // the open triangle could not be tested for closedness alone.
    void SetUp() override {
        (void)model.edit_sheets().insert({Dart{0}, {}});
        (void)model.edit_sheets().insert({Dart{24}, {}});
    }

    topology::SolidKey add_solid(Dart outer, std::optional<std::vector<Dart>> inner = std::nullopt) {
        return model.edit_solids().insert(SolidAttr{{}, outer, std::move(inner)});
    }

    [[nodiscard]] std::optional<Kind> failure(topology::SolidKey solid) const {
        const auto result = validate_solid_manifold(model, solid);
        if (result) return std::nullopt;
        return result.error().kind;
    }
};

TEST_F(SolidManifoldTest, ClosedRegisteredShellPasses) {
    // The sheet was registered at dart 0, so finding it from dart 5 requires looking up the whole
    // shell, not comparing darts.
    const auto solid = add_solid(Dart{5});
    EXPECT_TRUE(validate_solid_manifold(model, solid).has_value());
    expect_valid_with_cells(model.topology(), {7, 9, 5, 2});
}

TEST_F(SolidManifoldTest, ReportsTheFirstBadShell) {
    const auto open = add_solid(Dart{26});
    EXPECT_EQ(validate_solid_manifold(model, open).error(),
              (SolidValidationError{Kind::ShellNotClosed, {}, open, Dart{26}, {}}));
    const auto out_of_range = add_solid(Dart{30});
    EXPECT_EQ(validate_solid_manifold(model, out_of_range).error(),
              (SolidValidationError{Kind::ShellDartOutOfRange, {}, out_of_range, Dart{30}, {}}));
    // A solid anchored outside the map leaves no embedding index to build.
    (void)model.edit_solids().remove(out_of_range);
    // The outer shell and the inner one at 3 both lie on the closed tetrahedron, so the check
    // passes them and stops at 24, on the open triangle.
    const auto bad_inner = add_solid(Dart{0}, std::vector<Dart>{Dart{3}, Dart{24}});
    EXPECT_EQ(validate_solid_manifold(model, bad_inner).error(),
              (SolidValidationError{Kind::ShellNotClosed, {}, bad_inner, Dart{24}, {}}));
    // The counts add the tetrahedron and the triangle: 4 + 3 vertices, 6 + 3 edges, 4 + 1 faces
    // and 1 + 1 volumes.
    expect_valid_with_cells(model.topology(), {7, 9, 5, 2});
}

TEST_F(SolidManifoldTest, StaleKeyIsUnregistered) {
    const auto solid = add_solid(Dart{0});
    (void)model.edit_solids().remove(solid);
    EXPECT_EQ(failure(solid), Kind::UnregisteredSolid);
    // This key was never handed out, and it gets the same answer as one whose solid was removed.
    EXPECT_EQ(failure({7, 1}), Kind::UnregisteredSolid);
}

TEST_F(SolidManifoldTest, MapErrorComesFirst) {
    model.edit_topology().set_alpha(1, Dart{24}, Dart{26});
    // The key is unregistered as well, so getting InvalidMap shows that the map is validated
    // before the solid is looked up.
    const auto result = validate_solid_manifold(model, {7, 1});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::InvalidMap);
    EXPECT_EQ(result.error().map_error, topology::validate_gmap(model.topology()).error());
}

TEST_F(SolidManifoldTest, ShellWithoutSheetIsAnInternalFailure) {
    // SetUp registers sheets in the fixture's model, not in this one, so the closed shell at dart
    // 0 has none.
    Model bare = model_of(fixtures::tetrahedron());
    const auto solid = bare.edit_solids().insert(SolidAttr{{}, Dart{0}, std::nullopt});
    EXPECT_EQ(failure_text([&] { (void)validate_solid_manifold(bare, solid); }),
              "solid shell must have a registered sheet");
}

}  // namespace
}  // namespace vorel::model
