#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/value.h"
#include "exchange/step/schema/attributes.h"

namespace vorel::exchange::step::schema {

// The attribute groups of a B-spline, read wherever they sit (after the name
// of the most specific simple record, or alone in a member record of a
// complex instance) and written as the values of one group. Written forms
// are always .UNSPECIFIED., with self-intersection .F..

// degree, control_points_list, curve_form, closed_curve, self_intersect.
struct CurveSpline {
    std::int64_t degree = 0;
    std::vector<part21::EntityId> control_points;
    bool closed = false;

    [[nodiscard]] static SchemaResult<CurveSpline> read(Attributes& attributes);
    [[nodiscard]] std::vector<part21::Value> params() const;
    friend bool operator==(const CurveSpline&, const CurveSpline&) = default;
};

// knot_multiplicities, knots, knot_spec.
struct CurveKnots {
    std::vector<std::int64_t> multiplicities;
    std::vector<double> knots;

    [[nodiscard]] static SchemaResult<CurveKnots> read(Attributes& attributes);
    [[nodiscard]] std::vector<part21::Value> params() const;
    friend bool operator==(const CurveKnots&, const CurveKnots&) = default;
};

// u_degree, v_degree, control_points_list, surface_form, u_closed, v_closed,
// self_intersect.
struct SurfaceSpline {
    std::int64_t u_degree = 0;
    std::int64_t v_degree = 0;
    std::vector<std::vector<part21::EntityId>> control_points;
    bool u_closed = false;
    bool v_closed = false;

    [[nodiscard]] static SchemaResult<SurfaceSpline> read(Attributes& attributes);
    [[nodiscard]] std::vector<part21::Value> params() const;
    friend bool operator==(const SurfaceSpline&, const SurfaceSpline&) = default;
};

// u_multiplicities, v_multiplicities, u_knots, v_knots, knot_spec.
struct SurfaceKnots {
    std::vector<std::int64_t> u_multiplicities;
    std::vector<std::int64_t> v_multiplicities;
    std::vector<double> u_knots;
    std::vector<double> v_knots;

    [[nodiscard]] static SchemaResult<SurfaceKnots> read(Attributes& attributes);
    [[nodiscard]] std::vector<part21::Value> params() const;
    friend bool operator==(const SurfaceKnots&, const SurfaceKnots&) = default;
};

// The weights of a rational surface, one row per row of control points.
struct SurfaceWeights {
    std::vector<std::vector<double>> rows;
    friend bool operator==(const SurfaceWeights&, const SurfaceWeights&) = default;
};

struct BSplineCurve {
    CurveSpline spline;
    CurveKnots knots;
    std::optional<std::vector<double>> weights;
};

struct BSplineSurface {
    SurfaceSpline spline;
    SurfaceKnots knots;
    std::optional<SurfaceWeights> weights;
};

// A non-negative degree; zero is accepted here.
[[nodiscard]] SchemaResult<std::int64_t> degree(Attributes& attributes);

// Rows of reals (integers refused) from the elements of a weights attribute.
[[nodiscard]] SchemaResult<SurfaceWeights> real_grid(const part21::Value::List& rows, const Origin& origin);

// Rows of references from the elements of a surface's control-point list.
[[nodiscard]] SchemaResult<std::vector<std::vector<part21::EntityId>>> reference_grid(const part21::Value::List& rows,
                                                                                      const Origin& origin);

// REPRESENTATION_ITEM(''), a member of every complex B-spline instance.
[[nodiscard]] part21::Record representation_item();

}  // namespace vorel::exchange::step::schema
