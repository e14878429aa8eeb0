/*
 * Makes two failing std::expected results, one holding a wrapped NURBS error and one holding a
 * plain options error, and reads back from each the alternative held, its tag and its debug text.
 */
#include "geometry/dim3/intersections/intersection_error.h"

#include <gtest/gtest.h>

#include <expected>

namespace vorel::geometry::dim3::intersections {
namespace {

std::expected<int, IntersectionError> fails_on_options() {
    return std::unexpected(IntersectionError::InvalidOptions{});
}

std::expected<int, IntersectionError> fails_on_conversion() {
    return std::unexpected(IntersectionError::Nurbs{nurbs::NurbsError::UnsupportedCurveRepresentation{"Helix"}});
}

TEST(IntersectionError, NurbsVariantKeepsTheWrappedError) {
    const auto result = fails_on_conversion();
    ASSERT_FALSE(result.has_value());
    // get_if is asked for a pointer to the alternative, and the assert on it must come before the
    // dereference below.
    const auto* nurbs = result.error().get_if<IntersectionError::Nurbs>();
    ASSERT_NE(nurbs, nullptr);
    EXPECT_TRUE(nurbs->error.is<nurbs::NurbsError::UnsupportedCurveRepresentation>());
    EXPECT_EQ(result.error().tag(), 0u);
    EXPECT_EQ(result.error().debug(), "Nurbs(UnsupportedCurveRepresentation { curve: \"Helix\" })");
}

TEST(IntersectionError, InvalidOptionsCarriesNothing) {
    const auto result = fails_on_options();
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::InvalidOptions>());
    EXPECT_EQ(result.error().tag(), 1u);
    EXPECT_EQ(result.error().debug(), "InvalidOptions");
    // Tags 1 and 0 name different alternatives, so the two errors must compare unequal.
    EXPECT_NE(result.error(), fails_on_conversion().error());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
