/*
 * Turns a corner with two blended edges into a record of edges, faces and rail sides, and later
 * turns that record into the finished treatment. The caller works between the two calls: it takes
 * the record, computes the points S and T and a curve joining them, and hands all of it back. No
 * state is kept between the calls. What ties the result together is the numbering, with S as point
 * 0 and T as point 1.
 */
#include "blend/vertex/pair.h"

#include <array>
#include <tuple>
#include <utility>

#include "support/check.h"

namespace vorel::builders::blend::vertex::pair {

namespace {

constexpr std::string_view mixed_convexity = "a convex and a concave blend meet here";

// Rails of side `inner` at point 0, of side `outer` at point 1.
std::array<std::size_t, 2> rails_of(int inner, int outer) {
    // Indexed by side number, so the two sides must be 0 and 1 in some order: inner 1 and outer 0
    // give {1, 0}.
    std::array<std::size_t, 2> rails{};
    rails[static_cast<std::size_t>(inner)] = 0;
    rails[static_cast<std::size_t>(outer)] = 1;
    return rails;
}

}  // namespace

std::expected<BlendedPair, BlendError> read_pair(const blend::VertexContext& context,
                                                 std::span<const network::RingSlot> ring) {
    VOREL_CHECK(ring.size() == 3 && ring[0].edge && ring[1].edge && !ring[2].edge,
                "a blended pair's ring should start with its two blended slots");
    BlendedPair pair{
        .e0 = *ring[0].edge,
        .e1 = *ring[1].edge,
        .e2 = ring[2].edge_key,
        .f0 = ring[0].face,
        .f1 = ring[1].face,
        .f2 = ring[2].face,
    };
    // Tested before the side lookups, so a corner that would fail both ways is reported as mixed
    // convexity.
    if (context.section(pair.e0).convex != context.section(pair.e1).convex) {
        return std::unexpected(BlendError::UnsupportedVertex{context.vertex.key, mixed_convexity});
    }
    // An edge lies between the face of its own slot and that of the slot before, hence F0 and F2
    // for e0, and F1 and F0 for e1. The tuples carry pointers, so writing through `side` fills
    // `pair` itself.
    for (auto [side, edge, face] : {std::tuple{&pair.a0, pair.e0, pair.f0}, std::tuple{&pair.c0, pair.e0, pair.f2},
                                    std::tuple{&pair.a1, pair.e1, pair.f0}, std::tuple{&pair.c1, pair.e1, pair.f1}}) {
        const auto found = context.side_on(edge, face);
        if (!found) return std::unexpected(found.error());
        *side = *found;
    }
    return pair;
}

std::expected<blend::VertexBlend, BlendError> closed_pair(const blend::VertexContext& context, const BlendedPair& pair,
                                                          const geometry::Point3& s, const geometry::Point3& t,
                                                          geometry::dim3::TrimmedCurve curve) {
    blend::VertexBlend result;
    result.points = {s, t};
    const std::size_t joint = result.joint(0, 1, std::move(curve));
    const std::array<std::size_t, 1> closing{joint};
    // Both ends take the same joint index, so the two blends share one closing curve.
    for (const auto& [edge, inner, outer] :
         {std::tuple{pair.e0, pair.a0, pair.c0}, std::tuple{pair.e1, pair.a1, pair.c1}}) {
        auto ended = result.end(edge, context.end_of(edge), rails_of(inner, outer), closing);
        if (!ended) return std::unexpected(std::move(ended).error());
    }
    // T alone gets a landing; S stays on the face between the two blended edges and touches no
    // third edge.
    result.landings.push_back(blend::Landing{.edge = pair.e2, .point = t});
    return result;
}

}  // namespace vorel::builders::blend::vertex::pair
