/*
 * Runs validate_gmap on small maps and compares the error it returns with the exact one expected.
 * Each row of the failing table starts from six darts that every alpha maps to themselves, then
 * edits the arrays and wraps them in a GMap. The expected values pin the search order: lower alpha
 * first, then dart by dart, with bounds and involution tested together.
 */
#include "topology/validation.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/check.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology {
namespace {

using fixtures::identity_alphas;

using Alphas = std::array<std::vector<Dart>, 4>;

// Writes both directions, which keeps the array an involution; the rows about commuting need this
// to get past the involution check.
void pair(std::vector<Dart>& array, std::size_t a, std::size_t b) {
    array[a] = Dart{b};
    array[b] = Dart{a};
}

struct ValidationCase {
    const char* name;
    std::function<void(Alphas&)> edit;
    GMapValidationError expected;
};

TEST(ValidateGMap, ReportsTheFirstViolation) {
    const std::vector<ValidationCase> cases{
        {"image_that_does_not_map_back",
         [](Alphas& a) {
             pair(a[0], 0, 1);
             // alpha_1 takes dart 0 to 5 and 5 to 3, so back is 3. Dart 5 fails too, but dart 0 is
             // reached first.
             a[1][0] = Dart{5};
             a[1][5] = Dart{3};
         },
         GMapValidationError::not_involution(1, Dart{0}, Dart{5}, Dart{3})},
        {"image_equal_to_the_dart_count", [](Alphas& a) { a[2][3] = Dart{6}; },
         GMapValidationError::out_of_bounds(2, Dart{3}, Dart{6})},
        {"lower_involution_reported_before_higher",
         [](Alphas& a) {
             a[2][1] = Dart{7};
             a[0][4] = Dart{5};
         },
         GMapValidationError::not_involution(0, Dart{4}, Dart{5}, Dart{5})},
        {"bounds_and_involution_tested_dart_by_dart",
         [](Alphas& a) {
             // Dart 1 is out of bounds, yet dart 0 is reported; a separate bounds pass would have
             // named dart 1.
             a[3][1] = Dart{9};
             a[3][0] = Dart{2};
         },
         GMapValidationError::not_involution(3, Dart{0}, Dart{2}, Dart{2})},
        {"alpha_0_and_alpha_2_do_not_commute",
         [](Alphas& a) {
             pair(a[0], 0, 1);
             pair(a[0], 2, 3);
             pair(a[2], 0, 2);
         },
         GMapValidationError::composition_not_involution(0, 2, Dart{0}, Dart{2})},
        {"alpha_1_and_alpha_3_do_not_commute",
         [](Alphas& a) {
             // The right alpha is applied first, then the left, twice: 0 goes to 2, 2, 0, then 1.
             // Starting with alpha_1 would end at 2, so this row fixes the order.
             pair(a[1], 0, 1);
             pair(a[3], 0, 2);
         },
         GMapValidationError::composition_not_involution(1, 3, Dart{0}, Dart{1})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Alphas alphas = identity_alphas(6);
        row.edit(alphas);
        const auto result = validate_gmap(GMap(alphas, {}));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.expected) << result.error().debug();
    }
}

TEST(ValidateGMap, AcceptsSewnFacesAndIgnoresFreeSlots) {
    EXPECT_TRUE(validate_gmap(fixtures::two_sewn_triangles()).has_value());
    // Dart 40 is listed as free though only darts 0 and 1 exist, and the map still passes.
    EXPECT_TRUE(validate_gmap(GMap(identity_alphas(2), {Dart{40}})).has_value());
}

TEST(ValidateGMap, ShortArrayIsAnInternalFailure) {
    Alphas alphas = identity_alphas(4);
    // Arrays of unequal length throw instead of coming back as a validation error.
    alphas[3].pop_back();
    EXPECT_THROW((void)validate_gmap(GMap(alphas, {})), support::InternalFailure);
}

TEST(GMapValidationError, DebugFormListsTheFieldsInOrder) {
    EXPECT_EQ(GMapValidationError::not_involution(1, Dart{4}, Dart{9}, Dart{5}).debug(),
              "AlphaNotInvolution { dim: 1, dart: Dart(4), linked: Dart(9), back: Dart(5) }");
    EXPECT_EQ(GMapValidationError::out_of_bounds(2, Dart{3}, Dart{6}).debug(),
              "AlphaOutOfBounds { dim: 2, dart: Dart(3), linked: Dart(6) }");
    EXPECT_EQ(GMapValidationError::composition_not_involution(0, 3, Dart{1}, Dart{2}).debug(),
              "AlphaCompositionNotInvolution { left: 0, right: 3, dart: Dart(1), back: Dart(2) }");
    EXPECT_EQ(GMapValidationError::out_of_bounds(2, Dart{3}, Dart{6}).display(),
              "alpha_2 of Dart(3) links to Dart(6), which is not a dart of the map");
}

}  // namespace
}  // namespace vorel::topology
