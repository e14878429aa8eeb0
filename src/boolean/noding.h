#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "boolean/errors.h"
#include "boolean/graph.h"
#include "boolean/operations.h"
#include "boolean/rerouting.h"
#include "model/model.h"

// Noding of the first network of an operand pair: every span is cut at every
// event lying on it, pass after pass from the same first spans, until the
// events stop growing. Each first span's refinement tells which noded spans
// it became.
namespace vorel::builders::boolean {

// The pieces of each first-network span, in span order.
using SpanRefinements = std::vector<std::vector<SpanRefinement>>;

// Passes of noding before the network counts as not converging.
inline constexpr std::size_t max_noding_passes = 8;

struct NodingPass {
    IntersectionNetworkBuilder builder;
    SpanRefinements refinements;
};

// One pass with `tolerance` (mm): records `events`, then every span of
// `first` cut at each event that lies on it strictly inside (fractions
// within 1e-8 of an end and of each other count once) with uses that agree
// with the span's, then the first network's coincident regions.
[[nodiscard]] NodingPass node_spans(const model::Model& model, const IntersectionNetwork& first,
                                    std::span<const IntersectionEvent> events, double tolerance);

struct NodedNetwork {
    IntersectionNetwork network;
    SpanRefinements refinements;
};

// Passes until a pass adds no event, the first on the first network's
// events. Errors: NodingNotConverged with `max_passes` when the events still
// grow after that many passes; InconsistentNetwork when the last builder
// does not finish.
[[nodiscard]] std::expected<NodedNetwork, BooleanError> node_to_fixed_point(const model::Model& model,
                                                                            const IntersectionNetwork& first,
                                                                            double tolerance,
                                                                            std::size_t max_passes = max_noding_passes);

// Gives every span imprint the refinement of the first-network span it
// names.
void write_refinements(SpanImprints& span_imprints, const SpanRefinements& refinements);

// Drops every span imprint whose noded pieces all run along boundary edges of
// its own face: noding merged it with a span along that boundary (a section
// within the tolerance of both faces at an edge is that edge), which it
// then only retraces, dividing nothing. A face left without imprints loses
// its entry.
void drop_boundary_retraces(const model::Model& model, const IntersectionNetwork& network, SpanImprints& span_imprints);

}  // namespace vorel::builders::boolean
