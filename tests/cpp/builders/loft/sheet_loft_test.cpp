/*
 * Checks that add_loft either commits a complete sheet or leaves the model unchanged. Sections are
 * opened from the run's profile keys and handed over with an optional degree across them. The
 * refusal cases compare a text dump from before and after the call, and both tests check that no
 * transaction stays open.
 */
#include "builders/loft/sheet_loft.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/loft/loft_fixtures.h"
#include "model/views/sheet.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::loft {
namespace {

using namespace fixtures;
using geometry::nurbs::NurbsError;

// The sections come out in the order of run.profiles, which is the order the loft passes through
// them.
std::vector<OpenSection> sections_of(const Run& run) {
    std::vector<OpenSection> sections;
    for (const auto key : run.profiles) sections.push_back(open_section(run.model, key));
    return sections;
}

TEST(LoftSheet, ARefusalLeavesTheModelAsItWas) {
    struct Row {
        const char* name;
        std::optional<std::size_t> v_degree;
        LoftError error;
    };
    // Two sections can carry degree 1 at most, as degree 2 needs three. Both errors end in 0 and
    // 2, and the same run is built for each row.
    const Row rows[] = {
        // Refused inside the loft's transaction, while skinning.
        {"degree zero", 0, LoftError::SkinningFailed{NurbsError::DegreeZero{}, 0, 2}},
        // Refused by the plan, before the transaction.
        {"degree two", 2, LoftError::SkinningFailed{NurbsError::SkinningDegreeTooHigh{2, 2}, 0, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = one_model({closed_polygon(square_points(2, 0)), closed_polygon(square_points(1, 1))});
        const std::string before = text_of(run.model);
        const auto sheet = add_loft(run.model, sections_of(run), row.v_degree);
        ASSERT_FALSE(sheet.has_value());
        EXPECT_EQ(sheet.error(), row.error);
        EXPECT_EQ(text_of(run.model), before);
        // An equal dump would not by itself show that the transaction was closed, so that is
        // checked separately.
        EXPECT_FALSE(run.model.has_active_transaction());
    }
}

TEST(LoftSheet, TheSheetCommitsAndKeepsTheSectionsAsWires) {
    auto run = one_model({closed_polygon(square_points(2, 0)), closed_polygon(square_points(1, 1)),
                          closed_polygon(square_points(2, 2))});
    const auto sheet = add_loft(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    EXPECT_FALSE(run.model.has_active_transaction());
    // Three wires of four corners and edges; the sheet, skinned through the
    // middle section, of 8 corners, 2 x 4 section edges and 4 sides.
    topology::fixtures::expect_valid_with_cells(run.model.topology(), {20, 24, 7, 4});
    for (const auto key : run.profiles) EXPECT_TRUE(run.model.profiles().contains(key));
    // Only the 4 sides are registered as faces. The map counts 7 two-cells because each of the
    // three wires adds one.
    EXPECT_EQ(run.model.faces().size(), 4u);
    EXPECT_TRUE(run.model.sheets().contains(*sheet));
}

}  // namespace
}  // namespace vorel::builders::loft
