/*
 * Checks how curve parameters print in debug and display form, and that native and normalized
 * parameters cannot be mixed up by implicit conversion.
 */
#include "geometry/param.h"

#include <gtest/gtest.h>

namespace vorel::geometry {
namespace {

TEST(Param, NativeDebugFormAndNormalizedDisplayForm) {
    struct Row {
        double value;
        const char* debug;
        const char* display;
    };
    // Debug keeps a fraction or an exponent, display writes plain digits, and negative zero keeps
    // its sign in both.
    const Row table[] = {
        {1.0, "1.0", "1"},    {0.5, "0.5", "0.5"}, {1e16, "1e16", "10000000000000000"}, {1.5e-5, "1.5e-5", "0.000015"},
        {-0.0, "-0.0", "-0"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.debug);
        EXPECT_EQ(NativeParam{row.value}.debug(), row.debug);
        EXPECT_EQ(NormalizedParam{row.value}.display(), row.display);
    }
}

TEST(Param, MarkersMakeDistinctTypes) {
    // Checked while compiling: a conversion added in either direction stops the build.
    static_assert(!std::is_convertible_v<NativeParam, NormalizedParam>);
    static_assert(!std::is_convertible_v<NormalizedParam, NativeParam>);
    static_assert(std::is_same_v<Param<>, NativeParam>);
    EXPECT_LT(NativeParam{0.25}, NativeParam{0.5});
}

}  // namespace
}  // namespace vorel::geometry
