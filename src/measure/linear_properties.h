#pragma once

#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/trimmed_curve.h"
#include "measure/measure_error.h"
#include "measure/measured_properties.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "topology/cell_key.h"

namespace vorel::measure {

// One edge's piece of curve: the edge's key and its 3D curve over the
// native interval [t0, t1] in the edge's direction. Both ends must be
// finite; the callers reject an unbounded edge first.
struct Span {
    topology::EdgeKey edge;
    geometry::dim3::TrimmedCurve curve;
};

// Length (mm), centroid and inertia of `spans` as one wire of unit density
// per length; each span counts with its length whatever the direction of
// its interval, and a piece listed twice counts twice. Conics and helices
// are integrated quarter turn by quarter turn, NURBS curves knot span by
// knot span, a line in one panel, each at the measuring tolerance.
// DegenerateMeasure for no span or when all sample points coincide,
// EdgeToleranceNotReached naming the first span that does not converge,
// and the errors of the assembly.
[[nodiscard]] std::expected<MeasuredProperties, MeasureError> linear_properties_for_spans(std::span<const Span> spans);

// The edge as one span over its parameter interval in its own direction;
// UnboundedEdge when an end of that interval is not finite.
[[nodiscard]] std::expected<Span, MeasureError> edge_span(const model::views::EdgeCore& edge);

// One span per edge of the profile, in the profile's order; the first
// unbounded edge ends the gathering with its UnboundedEdge.
[[nodiscard]] std::expected<std::vector<Span>, MeasureError> profile_spans(const model::views::Profile& profile);

}  // namespace vorel::measure
