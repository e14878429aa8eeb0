#pragma once

#include <expected>
#include <span>
#include <vector>

#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/operations.h"

// How one new imprint edge is divided among the spans of the noded
// network: the positions at which it is cut, and the span and order key of
// each part.
namespace vorel::builders::boolean {

// The positions along the imprint at which a piece from `s0` to `s1` is to
// be cut, ends included: the ends of every refinement entry strictly inside
// the piece by more than `parameter_slack`, sorted, values within the slack
// of the last one kept dropped, running from s0 to s1.
[[nodiscard]] std::vector<double> section_positions(double s0, double s1, std::span<const SpanRefinement> refinement,
                                                    double parameter_slack);

// The span of the noded network that the part of an imprint between
// positions `x0` and `x1` lies on, and the part's order key along that span
// (its smaller normalised position there, measured from the span's start).
struct SectionSpan {
    IntersectionSpanId span;
    double order_key = 0.0;

    friend bool operator==(const SectionSpan&, const SectionSpan&) = default;
};

// The first refinement entry of `imprint` whose range, widened by
// `parameter_slack`, holds the middle of [x0, x1]. Errors:
// UnattributedSection naming the imprint's span when there is none.
[[nodiscard]] std::expected<SectionSpan, BooleanError> attribute_section(double x0, double x1,
                                                                         const SpanImprint& imprint,
                                                                         double parameter_slack);

}  // namespace vorel::builders::boolean
