#pragma once

#include <expected>
#include <span>
#include <variant>

#include "boolean/errors.h"
#include "boolean/operand.h"
#include "model/model.h"
#include "support/variant_access.h"

// The nine tolerance budgets of a Boolean and the policy they come from.
// Budgets are in mm, except `angular_tolerance` (rad) and `step_tolerance`
// (a curve or surface parameter step).
namespace vorel::builders::boolean {

struct BooleanTolerancePolicy;

struct BooleanTolerances {
    double linear_tolerance = 0.0;
    double fit_tolerance = 0.0;
    double step_tolerance = 0.0;
    double angular_tolerance = 0.0;
    double box_margin = 0.0;
    double probe_clearance = 0.0;
    double simplification_tolerance = 0.0;
    double contact_tolerance = 0.0;
    double scale = 0.0;

    friend constexpr bool operator==(const BooleanTolerances&, const BooleanTolerances&) = default;

    // The budgets of `policy` for operands of scale `scale` (mm). Errors:
    // InvalidTolerancePolicy for a scale that is not finite and positive or a
    // budget outside its range.
    [[nodiscard]] static std::expected<BooleanTolerances, BooleanError> resolve(const BooleanTolerancePolicy& policy,
                                                                                double scale);

    // The budgets of `policy` for the size of the operands' cells: the
    // diagonal of the box of their vertices, their edges' control points and
    // the corners of their faces' surface boxes. Errors: ContactCurveFailed
    // for an edge curve without a NURBS form; InvalidTolerancePolicy for no
    // point, a non-finite point or a budget out of range.
    [[nodiscard]] static std::expected<BooleanTolerances, BooleanError> from_operands(
        const model::Model& model, std::span<const OperandCells> operands, const BooleanTolerancePolicy& policy);
};

// Where the budgets come from: a factor on the operands' scale, or nine
// explicit budgets.
struct BooleanTolerancePolicy : support::VariantAccess<BooleanTolerancePolicy> {
    struct Relative {
        double factor = 0.0;
        friend constexpr bool operator==(const Relative&, const Relative&) = default;
    };
    struct Explicit {
        BooleanTolerances budgets;
        friend constexpr bool operator==(const Explicit&, const Explicit&) = default;
    };

    using Variant = std::variant<Relative, Explicit>;
    Variant value;

    [[nodiscard]] static BooleanTolerancePolicy relative(double factor) { return {{}, Relative{factor}}; }
    [[nodiscard]] static BooleanTolerancePolicy explicit_budgets(const BooleanTolerances& budgets) {
        return {{}, Explicit{budgets}};
    }

    friend bool operator==(const BooleanTolerancePolicy&, const BooleanTolerancePolicy&) = default;
};

// The size of operands with these cells (mm): the diagonal of the box of
// their vertices, their edges' control points and the corners of their
// faces' surface boxes, 1.0 when every point is the same. Errors:
// ContactCurveFailed for an edge curve without a NURBS form;
// InvalidTolerancePolicy for no point or a non-finite one.
[[nodiscard]] std::expected<double, BooleanError> operand_scale(const model::Model& model,
                                                                std::span<const OperandCells> operands);

}  // namespace vorel::builders::boolean
