/*
 * Pins how Boolean tolerances come out of a policy: a relative factor is turned into budgets by a
 * scale, while explicit budgets pass through as given if they are valid. The first tests hand the
 * scale to `resolve` directly. The later ones let `from_operands` measure it as the diagonal of a
 * box around chosen cells of a model, often with vertices, edges or faces left out so that one
 * kind of cell alone decides the result. Cells hold keys, so they have to be measured against the
 * model they were taken from.
 */
#include "boolean/tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/axis.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::EditSession;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A set that passes validation, so a test can spoil one field and know that field caused the
// refusal. The last value is the scale; 2.0 differs from the scales the tests pass or measure
// alongside it (50, 1 and the cube's sqrt(3)), which shows whose scale survived.
BooleanTolerances valid_budgets() { return {1e-6, 1e-6, 1e-10, 1e-8, 1e-6, 1e-4, 1e-5, 1e-5, 2.0}; }

TEST(BooleanTolerances, ResolveARelativeFactorAgainstTheScale) {
    const auto unit = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(unit->linear_tolerance, 1e-9);
    EXPECT_EQ(unit->fit_tolerance, 1e-9);
    EXPECT_EQ(unit->step_tolerance, 1e-10);
    EXPECT_EQ(unit->angular_tolerance, 1e-8);
    EXPECT_EQ(unit->box_margin, 1e-9);
    // Multiplied here instead of written as 1e-7, because the exact comparison would fail if the
    // rounded product and the literal differed in their last bit.
    const double hundred_a = 100.0 * 1e-9;
    EXPECT_EQ(unit->probe_clearance, hundred_a);
    // The square root of the factor: sqrt(1e-9) = 3.162e-5. At scale 1 the simplification and
    // contact budgets coincide.
    EXPECT_EQ(unit->simplification_tolerance, 3.1622776601683795e-05);
    EXPECT_EQ(unit->contact_tolerance, 3.1622776601683795e-05);
    EXPECT_EQ(unit->scale, 1.0);

    // Scale 4 separates the budgets that grow with the model from those that do not. Being a power
    // of two, it multiplies without rounding, so 4 * 1e-9 equals the literal 4e-9 exactly.
    const auto scaled = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 4.0);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->linear_tolerance, 4e-9);
    EXPECT_EQ(scaled->simplification_tolerance, 4.0 * 3.1622776601683795e-05);
    // The contact budget is the root of scale times linear tolerance: sqrt(4 * 4e-9) = 1.265e-4,
    // which is again 4 * sqrt(1e-9). The step budget below stays at 1e-10, since 4 is far too
    // small a scale to lift it.
    EXPECT_EQ(scaled->contact_tolerance, std::sqrt(4.0 * 4e-9));
    EXPECT_EQ(scaled->step_tolerance, 1e-10);
}

TEST(BooleanTolerances, TheStepBudgetStaysAboveTheRoundingOfCoordinatesAtLargeScales) {
    // A plane's parameters are lengths: at the scale s they round by about
    // s * 2^-53, which 1e-10 no longer covers from s = 1e5 on.
    struct Row {
        const char* name;
        double scale;
        double step;
    };
    // The first three rows sit on the constant floor of 1e-10. The last lies beyond the crossover
    // at 1e5, where the budget follows the scale: 1e7 * 1e-15 = 1e-8.
    const Row rows[] = {
        {"a thousandth", 1e-3, 1e-10},
        {"unit", 1.0, 1e-10},
        {"ten thousand", 1e4, 1e-10},
        {"ten million", 1e7, 1e-8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto resolved = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), row.scale);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_DOUBLE_EQ(resolved->step_tolerance, row.step);
        // Keeps a margin over rounding, not just a fixed value. At 1e7 the right side is about
        // 8.9e-9, just under the budget of 1e-8; a flat 1e-10 would fail here.
        EXPECT_GT(resolved->step_tolerance, 4.0 * std::numeric_limits<double>::epsilon() * row.scale);
    }
}

TEST(BooleanTolerances, KeepAnExplicitPolicyUnchanged) {
    const auto budgets = valid_budgets();
    // The scale argument 50 must leave no trace: neither the budgets nor the stored scale of 2 may
    // change.
    const auto resolved = BooleanTolerances::resolve(BooleanTolerancePolicy::explicit_budgets(budgets), 50.0);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, budgets);
    EXPECT_EQ(resolved->scale, 2.0);
}

TEST(BooleanTolerances, RefuseInvalidBudgetsAndScales) {
    struct Row {
        const char* name;
        BooleanTolerancePolicy policy;
        double scale;
        bool valid;
    };
    // Takes a pointer to member, so each row changes a single field of an otherwise valid set.
    auto with = [](double BooleanTolerances::* field, double value) {
        auto budgets = valid_budgets();
        budgets.*field = value;
        return BooleanTolerancePolicy::explicit_budgets(budgets);
    };
    // NaN has rows of its own because every ordered comparison with it is false, so a check such
    // as `value <= 0` would let it through. The smallest subnormal is still positive and finite,
    // hence a legal factor. The box margin is the one budget here that may be zero, and -0.0
    // counts as zero because it compares equal to it.
    const std::vector<Row> rows = {
        {"zero factor", BooleanTolerancePolicy::relative(0.0), 1.0, false},
        {"negative factor", BooleanTolerancePolicy::relative(-1e-9), 1.0, false},
        {"nan factor", BooleanTolerancePolicy::relative(nan), 1.0, false},
        {"zero scale", BooleanTolerancePolicy::relative(1e-9), 0.0, false},
        {"infinite scale", BooleanTolerancePolicy::relative(1e-9), inf, false},
        {"nan scale", BooleanTolerancePolicy::relative(1e-9), nan, false},
        {"subnormal factor", BooleanTolerancePolicy::relative(std::numeric_limits<double>::denorm_min()), 1.0, true},
        {"negative linear", with(&BooleanTolerances::linear_tolerance, -1e-6), 1.0, false},
        {"infinite fit", with(&BooleanTolerances::fit_tolerance, inf), 1.0, false},
        {"zero step", with(&BooleanTolerances::step_tolerance, 0.0), 1.0, false},
        {"nan angular", with(&BooleanTolerances::angular_tolerance, nan), 1.0, false},
        {"zero probe clearance", with(&BooleanTolerances::probe_clearance, 0.0), 1.0, false},
        {"negative contact", with(&BooleanTolerances::contact_tolerance, -1.0), 1.0, false},
        {"zero explicit scale", with(&BooleanTolerances::scale, 0.0), 1.0, false},
        {"zero box margin", with(&BooleanTolerances::box_margin, 0.0), 1.0, true},
        {"negative zero box margin", with(&BooleanTolerances::box_margin, -0.0), 1.0, true},
        {"negative box margin", with(&BooleanTolerances::box_margin, -1e-9), 1.0, false},
        {"infinite box margin", with(&BooleanTolerances::box_margin, inf), 1.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto resolved = BooleanTolerances::resolve(row.policy, row.scale);
        EXPECT_EQ(resolved.has_value(), row.valid);
        // `error()` may only be read when no value is held, so a row wrongly accepted is reported
        // by the check above and goes no further.
        if (!row.valid && !resolved) {
            EXPECT_EQ(resolved.error().display(), "Boolean tolerance policy contains an invalid or non-finite budget");
        }
    }
}

// The cells of a whole operand solid.
OperandCells cells_of(const modeling::SolidShape& shape) {
    // GoogleTest's ASSERT macros return from the enclosing function without a value, so a helper
    // with a result has to use EXPECT.
    auto cells = operand_cells(shape.model, BooleanOperand::of(shape.key));
    EXPECT_TRUE(cells.has_value());
    return std::move(*cells);
}

TEST(BooleanTolerancesFromOperands, MeasureTheOperandsBox) {
    const auto policy = BooleanTolerancePolicy::relative(1e-9);
    auto cube = modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    ASSERT_TRUE(cube.has_value());
    const std::vector<OperandCells> cells = {cells_of(*cube)};
    const auto resolved = BooleanTolerances::from_operands(cube->model, cells, policy);
    ASSERT_TRUE(resolved.has_value());
    // The scale is the unit cube's diagonal, sqrt(3) = 1.732, times the factor 1e-9. The contact
    // budget follows as sqrt(1.732 * 1.732e-9) = sqrt(3e-9) = 5.477e-5.
    EXPECT_EQ(resolved->linear_tolerance, 1.7320508075688772e-09);
    EXPECT_EQ(resolved->probe_clearance, 100.0 * 1.7320508075688772e-09);
    EXPECT_EQ(resolved->contact_tolerance, 5.477225575051661e-05);

    // One vertex: every point equal, so the scale is one.
    const std::vector<OperandCells> vertex = {OperandCells{{cells[0].vertices.front()}, {}, {}}};
    // The diagonal is zero here, and `resolve` refuses a zero scale, so this case needs its own
    // fallback. It differs from the cases below, where there is no point to measure and the answer
    // is an error.
    const auto single = BooleanTolerances::from_operands(cube->model, vertex, policy);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->scale, 1.0);

    // Planar faces add no point at all.
    const std::vector<OperandCells> faces = {OperandCells{{}, {}, cells[0].faces}};
    const auto planar = BooleanTolerances::from_operands(cube->model, faces, policy);
    ASSERT_FALSE(planar.has_value());
    EXPECT_TRUE(planar.error().is<BooleanError::InvalidTolerancePolicy>());

    const auto nothing = BooleanTolerances::from_operands(cube->model, {}, policy);
    ASSERT_FALSE(nothing.has_value());
    EXPECT_TRUE(nothing.error().is<BooleanError::InvalidTolerancePolicy>());

    // An explicit policy keeps its own scale whatever the operands' size.
    const auto budgets = valid_budgets();
    // Measured from the cube, the scale would be 1.732; comparing the whole set shows that the
    // given 2.0 is kept.
    const auto given = BooleanTolerances::from_operands(cube->model, cells,
                                                        BooleanTolerancePolicy::explicit_budgets(budgets));
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(*given, budgets);
}

TEST(BooleanTolerancesFromOperands, BoxSurfacesOverTheirWholeDomain) {
    auto ball = modeling::sphere_at_with(dim3::Frame::xyz(), 2.0);
    ASSERT_TRUE(ball.has_value());
    const auto cells = cells_of(*ball);
    ASSERT_EQ(cells.faces.size(), 1u);
    // Vertices and edges are dropped so that only the sphere's surface can supply the box.
    const std::vector<OperandCells> face_only = {OperandCells{{}, {}, cells.faces}};
    const auto resolved = BooleanTolerances::from_operands(ball->model, face_only,
                                                           BooleanTolerancePolicy::relative(1.0));
    ASSERT_TRUE(resolved.has_value());
    // The sphere's box is the cube of side 4 about the origin.
    EXPECT_DOUBLE_EQ(resolved->scale, 4.0 * std::sqrt(3.0));

    // A boxless face among boxed points blocks nothing.
    auto cube = modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    ASSERT_TRUE(cube.has_value());
    const auto both = BooleanTolerances::from_operands(cube->model, std::vector<OperandCells>{cells_of(*cube)},
                                                       BooleanTolerancePolicy::relative(1.0));
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->scale, std::sqrt(3.0));
}

// The scale of one edge on `curve` from `start` to `end`, alone in a model.
std::expected<BooleanTolerances, BooleanError> edge_tolerances(const geometry::Point3& start,
                                                               const geometry::Point3& end, dim3::Curve curve) {
    // The edge's key belongs to this session's model, so the measuring below has to happen while
    // the session is alive. With the factor 1.0 the result's scale can be read straight off as the
    // box diagonal.
    EditSession session;
    const auto edge = edges::add_edge_edit(session.edit(), start, end, std::move(curve));
    EXPECT_TRUE(edge.has_value());
    const std::vector<OperandCells> cells = {OperandCells{{}, {*edge}, {}}};
    return BooleanTolerances::from_operands(session.model(), cells, BooleanTolerancePolicy::relative(1.0));
}

TEST(BooleanTolerancesFromOperands, CountEdgeCurvesUntrimmed) {
    const dim3::Circle circle{{dim3::Frame::xyz()}, 1.0};
    // Trimmed to their arcs, the two edges would differ: the quarter's box has the diagonal
    // sqrt(2), the half's sqrt(5). Taking the whole circle gives both a 2 by 2 box and sqrt(8).
    const auto quarter = edge_tolerances({1, 0, 0}, {0, 1, 0}, circle);
    const auto half = edge_tolerances({0, 1, 0}, {0, -1, 0}, circle);
    ASSERT_TRUE(quarter.has_value());
    ASSERT_TRUE(half.has_value());
    // The control points of the whole circle span [-1, 1] x [-1, 1] in z = 0.
    EXPECT_DOUBLE_EQ(quarter->scale, std::sqrt(8.0));
    EXPECT_EQ(quarter->scale, half->scale);

    // A helix has no exact rational NURBS form. The edge is refused with the curve error, not the
    // policy error, and no scale is made up from its ends.
    const auto helix = dim3::Helix::from_axis(geometry::Axis{{0, 0, 0}, {0, 0, 1}}, 1.0, 1.0);
    const auto turned = edge_tolerances(helix.point_at(0.0), helix.point_at(1.0), helix);
    ASSERT_FALSE(turned.has_value());
    EXPECT_EQ(turned.error().display(), "Boolean contact-curve construction failed");
    EXPECT_TRUE(turned.error().is<BooleanError::ContactCurveFailed>());
}

// A line carries any parameter; its NURBS form, over [0, 1], may lie far
// from the edge, which counts by its two ends alone.
TEST(BooleanTolerancesFromOperands, CountAStraightEdgeByItsEnds) {
    const geometry::Point3 start{1, 2, 3};
    const geometry::Point3 end{3, 2, 3};
    for (const double first : {0.0, 5.0, -40.0}) {
        SCOPED_TRACE(first);
        // Moves the line's origin back by `first`, so the same edge sits elsewhere along it. For 5
        // the origin is at x = -4 and the edge runs from distance 5 to 7; for -40 it is at x = 41.
        // The scale must remain the edge's length, 3 - 1 = 2.
        const dim3::Line line{{start - first * geometry::Vector3{1, 0, 0}, {1, 0, 0}}, 1.0};
        const auto resolved = edge_tolerances(start, end, line);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->scale, 2.0);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
