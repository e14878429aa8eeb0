/*
 * Pins the default intersection options and the rule by which is_valid judges their fields. A
 * table pairs a single change with the expected verdict, and one loop applies each change to fresh
 * defaults and compares. The rules fall into groups: tolerances must be finite and above zero, the
 * box margin may also be zero, the counts must be at least 1, and max_step may not be less than
 * min_step.
 */
#include "geometry/dim3/intersections/intersection_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vorel::geometry::dim3::intersections {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The smallest positive double. It is still greater than zero, so it shows that a tolerance has no
// lower limit other than zero itself.
constexpr double subnormal = std::numeric_limits<double>::denorm_min();

TEST(IntersectionOptions, DefaultsAreTheStandardSettingAndValid) {
    const IntersectionOptions options;
    EXPECT_EQ(options.linear_tolerance, 1e-9);
    EXPECT_EQ(options.fit_tolerance, 1e-9);
    // The square root of the fit tolerance's default, about 3.16e-5, so it is far looser than the
    // other tolerances. The exact comparison expects the same rounded value that std::sqrt gives.
    EXPECT_EQ(options.simplification_tolerance, std::sqrt(1e-9));
    EXPECT_EQ(options.step_tolerance, 1e-10);
    EXPECT_EQ(options.angular_tolerance, 1e-8);
    EXPECT_EQ(options.box_margin, 1e-9);
    EXPECT_EQ(options.max_depth, 32u);
    EXPECT_EQ(options.min_piece_size, 1e-8);
    EXPECT_EQ(options.max_newton_iterations, 20u);
    EXPECT_EQ(options.min_step, 1e-6);
    EXPECT_EQ(options.max_step, 0.02);
    EXPECT_EQ(options.max_trace_points, 4096u);
    EXPECT_TRUE(options.recognize_analytic);
    EXPECT_TRUE(options.is_valid());
}

struct Row {
    const char* name;
    // Edits options that start at their defaults, so a rule that ties two fields sees the other
    // one at its default: max_step = 0.5e-6 is refused because min_step is still 1e-6.
    std::function<void(IntersectionOptions&)> change;
    bool valid;
};

// The standard options with one change each; every field's rule.
const std::vector<Row>& rows() {
    using O = IntersectionOptions;
    // Zero, negative zero, infinity and NaN are separate rows because they fail in different ways.
    // Negative zero compares equal to zero, so the box margin accepts it and the linear tolerance
    // refuses it. NaN makes ordered comparisons false, so a check written as "reject if value <=
    // 0" would let it through.
    static const std::vector<Row> table = {
        {"BoxMarginZero", [](O& o) { o.box_margin = 0.0; }, true},
        {"BoxMarginNegativeZero", [](O& o) { o.box_margin = -0.0; }, true},
        {"BoxMarginSlightlyNegative", [](O& o) { o.box_margin = -1e-12; }, false},
        {"BoxMarginInfinite", [](O& o) { o.box_margin = inf; }, false},
        {"BoxMarginNaN", [](O& o) { o.box_margin = nan; }, false},
        {"MaxStepEqualToMinStep", [](O& o) { o.max_step = o.min_step; }, true},
        {"MaxStepBelowMinStep", [](O& o) { o.max_step = 0.5e-6; }, false},
        {"MaxStepNaN", [](O& o) { o.max_step = nan; }, false},
        {"MaxStepInfinite", [](O& o) { o.max_step = inf; }, false},
        {"MinStepNaN", [](O& o) { o.min_step = nan; }, false},
        {"MinStepZero", [](O& o) { o.min_step = 0.0; }, false},
        {"LinearToleranceSubnormal", [](O& o) { o.linear_tolerance = subnormal; }, true},
        {"LinearToleranceZero", [](O& o) { o.linear_tolerance = 0.0; }, false},
        {"LinearToleranceNegativeZero", [](O& o) { o.linear_tolerance = -0.0; }, false},
        {"LinearToleranceNegative", [](O& o) { o.linear_tolerance = -1e-9; }, false},
        {"LinearToleranceInfinite", [](O& o) { o.linear_tolerance = inf; }, false},
        {"LinearToleranceNaN", [](O& o) { o.linear_tolerance = nan; }, false},
        {"FitToleranceZero", [](O& o) { o.fit_tolerance = 0.0; }, false},
        {"FitToleranceNaN", [](O& o) { o.fit_tolerance = nan; }, false},
        {"SimplificationToleranceZero", [](O& o) { o.simplification_tolerance = 0.0; }, false},
        {"SimplificationToleranceInfinite", [](O& o) { o.simplification_tolerance = inf; }, false},
        {"StepToleranceZero", [](O& o) { o.step_tolerance = 0.0; }, false},
        {"StepToleranceNaN", [](O& o) { o.step_tolerance = nan; }, false},
        {"AngularToleranceZero", [](O& o) { o.angular_tolerance = 0.0; }, false},
        {"AngularToleranceNegativeInfinite", [](O& o) { o.angular_tolerance = -inf; }, false},
        {"MinPieceSizeZero", [](O& o) { o.min_piece_size = 0.0; }, false},
        {"MinPieceSizeNaN", [](O& o) { o.min_piece_size = nan; }, false},
        {"MaxDepthZero", [](O& o) { o.max_depth = 0; }, false},
        {"MaxDepthOne", [](O& o) { o.max_depth = 1; }, true},
        {"MaxNewtonIterationsZero", [](O& o) { o.max_newton_iterations = 0; }, false},
        {"MaxTracePointsZero", [](O& o) { o.max_trace_points = 0; }, false},
        {"RecognizeAnalyticOff", [](O& o) { o.recognize_analytic = false; }, true},
    };
    // The table is a function-local static, built on the first call, so the returned reference
    // stays valid after the function returns.
    return table;
}

TEST(IntersectionOptions, ValidatesEveryFieldByItsRule) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // Constructed anew for each row, since a change left over from an earlier row could make a
        // valid row fail.
        IntersectionOptions options;
        row.change(options);
        EXPECT_EQ(options.is_valid(), row.valid);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
