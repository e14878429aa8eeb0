#include "blend/vertex/treat.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "blend/network/network.h"
#include "blend/vertex/context.h"
#include "blend/vertex/corner_cut.h"
#include "blend/vertex/mitre.h"
#include "blend/vertex/run_out.h"
#include "blend/vertex/smooth.h"
#include "blend/vertex/trihedral.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::treat {

namespace {

using blend::VertexBlend;
using blend::VertexContext;
using network::NetworkVertex;
using network::RingSlot;

// Leaving tangents whose dot product is at most this run on through the
// vertex: they are opposite within the tangency tolerance.
constexpr double continuing_dot = -0.9999683772233983;

constexpr std::string_view corner_not_three = "only a corner where three faces meet is cut";
constexpr std::string_view vertex_not_three = "only vertices where three faces meet are blended";
constexpr std::string_view nothing_selected = "a network vertex has no selected edge";

bool is_marked(const RingSlot& slot) { return slot.edge.has_value(); }

// The first slot k such that slots k and k + 1 are both marked; with two of
// three slots marked there is one.
std::size_t first_marked_pair(std::span<const RingSlot> ring) {
    for (std::size_t k = 0; k < 3; ++k) {
        if (is_marked(ring[k]) && is_marked(ring[(k + 1) % 3])) return k;
    }
    VOREL_CHECK(false, "two marked slots of three should be neighbours");
    return 0;
}

// Two blended edges: one section where they continue each other, else a
// mitre. Both treatments refuse blends of mixed convexity before they read
// any rail.
std::expected<VertexBlend, BlendError> treat_pair(const VertexContext& context) {
    const auto& ring = context.vertex.ring;
    std::vector<std::size_t> edges;
    for (const auto& slot : ring) {
        if (is_marked(slot)) edges.push_back(*slot.edge);
    }
    const double turn = dot(context.tangent_leaving(edges[0]), context.tangent_leaving(edges[1]));
    const auto paired = NetworkVertex::ring_from(ring, first_marked_pair(ring));
    // A NaN turn, from an edge without a tangent at the vertex, is no
    // continuation.
    if (turn <= continuing_dot) return smooth::smooth(context, paired);
    return mitre::mitre(context, paired);
}

std::expected<VertexBlend, BlendError> treat_marked(const VertexContext& context) {
    const auto& ring = context.vertex.ring;
    for (const auto& slot : ring) {
        if (!is_marked(slot)) continue;
        VOREL_CHECK(*slot.edge < context.sections.size() && *slot.edge < context.network.edges.size(),
                    "a marked slot's edge should have a section");
    }
    const auto marked = std::ranges::count_if(ring, is_marked);
    if (marked == 0) return std::unexpected(BlendError::InconsistentSurgery{nothing_selected});
    if (marked == 1) {
        const auto first = static_cast<std::size_t>(std::ranges::find_if(ring, is_marked) - ring.begin());
        return run_out::run_out(context, NetworkVertex::ring_from(ring, first));
    }
    if (marked == 2) return treat_pair(context);
    return trihedral::close_trihedral(context);
}

}  // namespace

std::expected<VertexBlend, BlendError> treat_vertex(const model::Model& model, const network::BlendNetwork& network,
                                                    std::size_t vertex_index,
                                                    std::span<const section::edge_section::EdgeSection> sections,
                                                    double amount, BlendKind kind) {
    VOREL_CHECK(vertex_index < network.vertices.size(), "a treated vertex should be in the network");
    const NetworkVertex& vertex = network.vertices[vertex_index];
    const VertexContext context{model, network, sections, vertex, vertex_index};
    if (vertex.corner_cut) {
        if (kind == BlendKind::Round) return std::unexpected(BlendError::SolidVertexFillet{vertex.key});
        if (vertex.ring.size() != 3) {
            return std::unexpected(BlendError::UnsupportedVertex{vertex.key, corner_not_three});
        }
        return corner_cut::cut_corner(context, amount);
    }
    if (vertex.ring.size() != 3) return std::unexpected(BlendError::UnsupportedVertex{vertex.key, vertex_not_three});
    return treat_marked(context);
}

}  // namespace vorel::builders::blend::vertex::treat
