/*
 * Ends a single blend on the face opposite its edge at a three-faced corner. The ring gives the
 * layout: the blended edge sits in slot 0, its two faces in slots 0 and 2, and the face to be cut
 * in slot 1. The two rails are landed first, then a curve between the landings is inserted across
 * the cut face, and last the edge's end is closed with that curve. The curve's form depends on the
 * section's shape and is made by a callback handed to the insertion. The first refusal met is
 * returned and no partial result leaves.
 */
#include "blend/vertex/run_out.h"

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "blend/vertex/conic.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::run_out {

namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

constexpr std::string_view own_face = "the face it runs out on is one of its own";
constexpr std::string_view round_misses = "its round does not cut the face it runs out on";
constexpr std::string_view no_closed_form = "its blend has no closed-form run-out";

// The maker of the run-out curve across `plane` for the section's shape.
blend::JointMaker run_out_curve(const blend::VertexContext& context, const SectionShape& shape,
                                const geometry::dim3::Plane& plane) {
    const auto key = context.vertex.key;
    const Point3 vertex = context.vertex.point;
    // `shape` is held by reference, so the maker must not outlive the section it came from; the
    // plane, key and vertex point are copied in.
    return [&shape, plane, key, vertex](const Point3& s, const Point3& t) -> std::expected<TrimmedCurve, BlendError> {
        // Both flat kinds of bevel are cut in a straight line, so the two end points are enough.
        if (shape.get_if<SectionShape::PlanarChamfer>() != nullptr || shape.get_if<SectionShape::WallChamfer>()) {
            return blend::segment(s, t);
        }
        // The arc lies where the round's cylinder, given by axis and radius, meets the face's
        // plane, given by origin and normal. The vertex is passed along as the point the arc
        // should run past.
        if (const auto* round = shape.get_if<SectionShape::PlanarRound>()) {
            auto arc = conic::cylinder_section_arc(round->origin, round->direction, plane.frame.origin,
                                                   plane.frame.z_dir, s, round->radius, t, vertex);
            if (!arc) return std::unexpected(BlendError::UnsupportedVertex{key, round_misses});
            return std::move(*arc);
        }
        return std::unexpected(BlendError::UnsupportedVertex{key, no_closed_form});
    };
}

}  // namespace

std::expected<blend::VertexBlend, BlendError> run_out(const blend::VertexContext& context,
                                                      std::span<const network::RingSlot> ring) {
    // Only slot 0 is checked here; the caller picks this treatment when exactly one slot is
    // marked.
    VOREL_CHECK(ring.size() == 3 && ring[0].edge.has_value(), "a run-out's ring should start with its blended slot");
    const std::size_t e = *ring[0].edge;
    const auto a = context.side_on(e, ring[0].face);
    if (!a) return std::unexpected(a.error());
    const auto b = context.side_on(e, ring[2].face);
    if (!b) return std::unexpected(b.error());
    const auto& faces = context.network_edge(e).faces;
    // A face can come round the vertex more than once, so slot 1 may hold a face the blend already
    // borders. That is refused before any landing is computed.
    if (ring[1].face == faces[0].face || ring[1].face == faces[1].face) {
        return std::unexpected(BlendError::UnsupportedVertex{context.vertex.key, own_face});
    }
    const auto plane = context.plane(ring[1].face);
    if (!plane) return std::unexpected(plane.error());
    // Slot 1's edge separates the faces of slots 0 and 1, so the rail on slot 0's face lands
    // there. In the same way, the rail on slot 2's face lands on slot 2's edge.
    const auto landing_a = context.land(e, *a, ring[1].edge_key);
    if (!landing_a) return std::unexpected(landing_a.error());
    const auto landing_b = context.land(e, *b, ring[2].edge_key);
    if (!landing_b) return std::unexpected(landing_b.error());

    blend::VertexBlend result;
    // The order fixes the indices used below: point 0 is the landing of side a, point 1 that of
    // side b.
    result.points = {*landing_a, *landing_b};
    result.landings = {{ring[1].edge_key, *landing_a}, {ring[2].edge_key, *landing_b}};
    const auto joint = result.insert(context.model, ring[1], {0, 1},
                                     run_out_curve(context, context.section(e).shape, *plane));
    if (!joint) return std::unexpected(joint.error());
    // Rails are looked up by side number, not by ring order: with a = 1 and b = 0 the array
    // becomes {1, 0}.
    std::array<std::size_t, 2> rails{};
    rails[static_cast<std::size_t>(*a)] = 0;
    rails[static_cast<std::size_t>(*b)] = 1;
    const std::array<std::size_t, 1> closing{*joint};
    auto ended = result.end(e, context.end_of(e), rails, closing);
    if (!ended) return std::unexpected(std::move(ended).error());
    return result;
}

}  // namespace vorel::builders::blend::vertex::run_out
