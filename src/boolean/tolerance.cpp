#include "boolean/tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "model/views/edge_core.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;

// sqrt(1e-9): the simplification budget per unit of scale.
constexpr double simplification_per_scale = 3.1622776601683795e-05;
// The parameter-space budget: 1e-10, or a few units in the last place of a
// coordinate at the operands' scale where that is larger. The parameters of
// a plane are lengths, and near 1e6 mm they round by more than 1e-10, so a
// fixed budget finds no section there; the angles of the curved surfaces
// round alike at any scale, so the budget grows no faster than rounding.
constexpr double least_step_tolerance = 1e-10;
constexpr double step_per_scale = 1e-15;

bool is_positive_budget(double value) { return std::isfinite(value) && value > 0.0; }

bool is_finite_point(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool budgets_are_valid(const BooleanTolerances& t) {
    const std::array<double, 8> positive = {t.linear_tolerance,  t.fit_tolerance,
                                            t.step_tolerance,    t.angular_tolerance,
                                            t.probe_clearance,   t.simplification_tolerance,
                                            t.contact_tolerance, t.scale};
    if (!std::ranges::all_of(positive, is_positive_budget)) return false;
    return std::isfinite(t.box_margin) && t.box_margin >= 0.0;
}

// The points whose box sets the scale of one operand, appended to `points`.
std::expected<void, BooleanError> append_scale_points(const model::Model& model, const OperandCells& cells,
                                                      std::vector<Point3>& points) {
    for (const auto key : cells.vertices) {
        const auto* vertex = model.vertices().get(key);
        VOREL_CHECK(vertex != nullptr, "vertex should be in the model");
        points.push_back(vertex->point);
    }
    for (const auto key : cells.edges) {
        const auto* edge = model.edges().get(key);
        VOREL_CHECK(edge != nullptr, "edge should be in the model");
        // A straight edge counts by its two ends: the NURBS form of its line
        // covers the parameters [0, 1], which the edge may lie far from.
        if (const auto* line = edge->curve.get_if<geometry::dim3::Line>()) {
            const auto interval = model::views::EdgeCore(model, key, edge->dart).parameter_interval();
            points.push_back(line->point_at(interval.start.value));
            points.push_back(line->point_at(interval.end.value));
            continue;
        }
        auto nurbs = edge->curve.to_nurbs();
        if (!nurbs) return std::unexpected(BooleanError::ContactCurveFailed{std::move(nurbs.error())});
        for (const auto& h : nurbs->control_points()) points.push_back(Point3{h.x / h.w, h.y / h.w, h.z / h.w});
    }
    for (const auto key : cells.faces) {
        const auto* face = model.faces().get(key);
        VOREL_CHECK(face != nullptr, "face should be in the model");
        const auto domain = face->surface.domain();
        const auto box = face->surface.bbox_over(domain.u.start.value, domain.u.end.value, domain.v.start.value,
                                                 domain.v.end.value);
        if (!box) continue;
        const auto corners = box->corners();
        if (corners) points.insert(points.end(), corners->begin(), corners->end());
    }
    return {};
}

// The diagonal of the points' box; 1.0 when every point is the same.
std::expected<double, BooleanError> scale_of(const std::vector<Point3>& points) {
    if (points.empty()) return std::unexpected(BooleanError::InvalidTolerancePolicy{});
    Point3 lo = points.front();
    Point3 hi = points.front();
    for (const Point3& p : points) {
        if (!is_finite_point(p)) return std::unexpected(BooleanError::InvalidTolerancePolicy{});
        lo = Point3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = Point3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const double dx = hi.x - lo.x;
    const double dy = hi.y - lo.y;
    const double dz = hi.z - lo.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    return squared == 0.0 ? 1.0 : std::sqrt(squared);
}

}  // namespace

std::expected<BooleanTolerances, BooleanError> BooleanTolerances::resolve(const BooleanTolerancePolicy& policy,
                                                                          double scale) {
    if (!is_positive_budget(scale)) return std::unexpected(BooleanError::InvalidTolerancePolicy{});
    BooleanTolerances budgets;
    if (const auto* given = policy.get_if<BooleanTolerancePolicy::Explicit>()) {
        budgets = given->budgets;
    } else {
        const double a = policy.get_if<BooleanTolerancePolicy::Relative>()->factor * scale;
        const double step = std::max(least_step_tolerance, step_per_scale * scale);
        budgets = {a, a, step, 1e-8, a, 100.0 * a, scale * simplification_per_scale, std::sqrt(scale * a), scale};
    }
    if (!budgets_are_valid(budgets)) return std::unexpected(BooleanError::InvalidTolerancePolicy{});
    return budgets;
}

std::expected<BooleanTolerances, BooleanError> BooleanTolerances::from_operands(const model::Model& model,
                                                                                std::span<const OperandCells> operands,
                                                                                const BooleanTolerancePolicy& policy) {
    const auto scale = operand_scale(model, operands);
    if (!scale) return std::unexpected(scale.error());
    return resolve(policy, *scale);
}

std::expected<double, BooleanError> operand_scale(const model::Model& model, std::span<const OperandCells> operands) {
    std::vector<Point3> points;
    for (const auto& cells : operands) {
        if (auto appended = append_scale_points(model, cells, points); !appended) {
            return std::unexpected(std::move(appended.error()));
        }
    }
    return scale_of(points);
}

}  // namespace vorel::builders::boolean
