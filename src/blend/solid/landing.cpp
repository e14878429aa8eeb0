/*
 * Checks edges that are not blended themselves but are shortened at both ends by neighbouring
 * vertex treatments. Every landing point is turned into a normalised parameter and gathered by
 * edge, and then each edge with two landings is tested for their order along it. Nothing is
 * changed in the model or the network.
 */
#include "blend/solid/landing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "blend/network/network.h"
#include "model/model.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::blend::solid {

namespace {

using errors::BlendError;
using topology::EdgeKey;
using topology::VertexKey;

// Two landings closer than this (in normalised parameter) already overlap.
constexpr double landing_slack = 1e-9;
// The parameter period of circles and ellipses.
constexpr double full_turn = 2.0 * std::numbers::pi;

// Where one treatment lands on an edge: its vertex and the normalised
// parameter of the landing point.
struct LandingAt {
    // Tells check_edge which end of the edge the landing belongs to, since landings are gathered
    // in network order and not in edge order.
    VertexKey vertex;
    double parameter = 0.0;
};

// The key must be in the model; a missing one trips the check.
model::views::EdgeCore edge_view(const model::Model& model, EdgeKey key) {
    const auto* edge = model.edges().get(key);
    VOREL_CHECK(edge != nullptr, "edge should be in the model");
    return {model, key, edge->dart};
}

// The normalised parameter of `point` on the edge, a turn of a conic
// taken nearest the middle of the edge's interval.
double normalised_parameter(const model::views::EdgeCore& view, const geometry::Point3& point) {
    const auto curve = view.trimmed_curve();
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    double t = curve.curve.parameter_at(point);
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        const double middle = t0 + 0.5 * (t1 - t0);
        // The result may fall outside 0 to 1. On an arc from 0 to 1 radian a point found at 6.2
        // moves back one turn to about -0.083, just before the start, instead of far beyond the
        // end.
        t += std::round((middle - t) / full_turn) * full_turn;
    }
    // An interval of no length gives 0 for every point, so two landings on it count as
    // overlapping.
    return t1 == t0 ? 0.0 : (t - t0) / (t1 - t0);
}

// Expects exactly two landings, one from each end vertex. Only the first is compared with the
// start vertex; the other is taken to belong to the far end.
std::expected<void, BlendError> check_edge(const model::Model& model, EdgeKey key,
                                           const std::vector<LandingAt>& landings) {
    const auto classified = edge_view(model, key).classify();
    const auto* bounded = classified.bounded();
    if (bounded == nullptr) return std::unexpected(BlendError(BlendError::UnsupportedEdge{key, "it is closed"}));
    const VertexKey start = bounded->vertices().first.key();
    const bool first_at_start = landings[0].vertex == start;
    const double at_start = landings[first_at_start ? 0 : 1].parameter;
    const double at_end = landings[first_at_start ? 1 : 0].parameter;
    // Landings at 0.3 from the start and 0.7 from the end pass; 0.6 and 0.4 have crossed and are
    // refused, as are equal ones or a parameter that is not a number.
    if (!(at_start < at_end - landing_slack)) {
        return std::unexpected(BlendError(BlendError::EdgeMisfit{key, "the blends at its two ends overlap"}));
    }
    return {};
}

}  // namespace

std::expected<void, BlendError> check_landings(const model::Model& model, const network::BlendNetwork& network,
                                               std::span<const vertex::blend::VertexBlend> blends) {
    std::map<EdgeKey, std::vector<LandingAt>> landings;
    const std::size_t count = std::min(network.vertices.size(), blends.size());
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& landing : blends[i].landings) {
            const auto view = edge_view(model, landing.edge);
            landings[landing.edge].push_back({network.vertices[i].key, normalised_parameter(view, landing.point)});
        }
    }
    for (const auto& [key, at] : landings) {
        // A single landing has no opposite one to run into.
        if (at.size() != 2) continue;
        if (auto checked = check_edge(model, key, at); !checked) return checked;
    }
    return {};
}

}  // namespace vorel::builders::blend::solid
