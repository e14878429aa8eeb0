/*
 * Joins two blends at a vertex along a single curve. mitre first finds the curve's ends: S, where
 * the lines of two rails cross, and T, where the first blend lands on the edge between them, a
 * spot the second blend must reach too. mitre_curve then picks the curve by section shape, a
 * segment for two planar chamfers or a conic arc for two planar rounds, and closed_pair receives
 * it with S and T. The first refusal ends the work, so the curve is made only once both ends are
 * settled.
 */
#include "blend/vertex/mitre.h"

#include <cmath>
#include <utility>

#include "blend/section/lines.h"
#include "blend/vertex/conic.h"
#include "blend/vertex/pair.h"

namespace vorel::builders::blend::vertex::mitre {

namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

// Points on curves (sqrt(1e-9) mm).
constexpr double position_tolerance = 3.1622776601683795e-05;
constexpr double radius_tolerance = 1e-9;

constexpr std::string_view curved_rails = "only straight rails are mitred";
constexpr std::string_view rails_apart = "its rails on the shared face do not meet";
constexpr std::string_view landings_apart = "its two blends land apart on the edge between them, which needs a patch";
constexpr std::string_view no_mitre = "these two blends have no mitre";
constexpr std::string_view radii_differ = "rounds of different radius meet here";
constexpr std::string_view axes_apart = "its rounds' axes do not meet";
constexpr std::string_view no_common_curve = "its rounds do not meet along one curve";

// Gives the refusals raised here one kind, naming the vertex; those of read_pair and land pass
// through mitre unchanged.
BlendError refused(const blend::VertexContext& context, std::string_view reason) {
    return BlendError::UnsupportedVertex{context.vertex.key, reason};
}

// The mitre of two rounds from S to T: the section of the first cylinder by
// the plane through the axes' meeting point that bisects the two edges'
// chords.
std::expected<TrimmedCurve, BlendError> round_mitre(const blend::VertexContext& context, const pair::BlendedPair& pair,
                                                    const SectionShape::PlanarRound& first,
                                                    const SectionShape::PlanarRound& second, const Point3& s,
                                                    const Point3& t) {
    // Two cylinders whose axes meet share a curve in the bisecting plane only if their radii are
    // equal. Past this check the first radius stands for both.
    if (!(std::abs(first.radius - second.radius) <= radius_tolerance)) {
        return std::unexpected(refused(context, radii_differ));
    }
    const auto center = section::lines::line_line(first.origin, first.direction, second.origin, second.direction);
    if (!center) return std::unexpected(refused(context, axes_apart));
    // Both chords are unit vectors leaving the vertex, so their difference is normal to the plane
    // that mirrors one onto the other. Chords along x and y give (1, -1, 0), the plane x = y; an
    // axis along x then has cosine 0.707 to the normal, and radius 2 gives an ellipse of about
    // 2.83 by 2.
    const Vector3 normal = context.leaving(pair.e0) - context.leaving(pair.e1);
    // With the vertex as reference, the arc whose middle lies nearer the vertex is taken.
    auto arc = conic::cylinder_section_arc(first.origin, first.direction, *center, normal, s, first.radius, t,
                                           context.vertex.point);
    // An empty result covers a plane parallel to the axis as well as S or T lying off the section.
    if (!arc) return std::unexpected(refused(context, no_common_curve));
    return std::move(*arc);
}

std::expected<TrimmedCurve, BlendError> mitre_curve(const blend::VertexContext& context, const pair::BlendedPair& pair,
                                                    const Point3& s, const Point3& t) {
    const SectionShape& first = context.section(pair.e0).shape;
    const SectionShape& second = context.section(pair.e1).shape;
    if (first.get_if<SectionShape::PlanarChamfer>() != nullptr &&
        second.get_if<SectionShape::PlanarChamfer>() != nullptr) {
        // Two chamfer planes meet in a straight line, so the two ends fix the joint. They must be
        // distinct, as segment requires.
        return blend::segment(s, t);
    }
    const auto* first_round = first.get_if<SectionShape::PlanarRound>();
    const auto* second_round = second.get_if<SectionShape::PlanarRound>();
    if (first_round != nullptr && second_round != nullptr) {
        return round_mitre(context, pair, *first_round, *second_round, s, t);
    }
    // Reached by a chamfer paired with a round, and by other shapes such as a wall chamfer.
    return std::unexpected(refused(context, no_mitre));
}

}  // namespace

std::expected<blend::VertexBlend, BlendError> mitre(const blend::VertexContext& context,
                                                    std::span<const network::RingSlot> ring) {
    const auto pair = pair::read_pair(context, ring);
    if (!pair) return std::unexpected(pair.error());
    const auto* rail0 = context.section(pair->e0).rails[pair->a0].get_if<geometry::dim3::Line>();
    const auto* rail1 = context.section(pair->e1).rails[pair->a1].get_if<geometry::dim3::Line>();
    if (rail0 == nullptr || rail1 == nullptr) return std::unexpected(refused(context, curved_rails));
    const auto s = section::lines::line_line(rail0->axis.origin, rail0->axis.direction, rail1->axis.origin,
                                             rail1->axis.direction);
    if (!s) return std::unexpected(refused(context, rails_apart));
    // land also makes sure that the edge is straight and that the point falls strictly inside it,
    // so neither is tested again here.
    const auto t = context.land(pair->e0, pair->c0, pair->e2);
    if (!t) return std::unexpected(t.error());
    const auto u = context.land(pair->e1, pair->c1, pair->e2);
    if (!u) return std::unexpected(u.error());
    // One curve can end at only one point, so the two landings must agree within the tolerance; T
    // then serves for both and U is dropped.
    if (!(geometry::distance(*t, *u) <= position_tolerance)) return std::unexpected(refused(context, landings_apart));
    auto curve = mitre_curve(context, *pair, *s, *t);
    if (!curve) return std::unexpected(std::move(curve).error());
    return pair::closed_pair(context, *pair, *s, *t, std::move(curve).value());
}

}  // namespace vorel::builders::blend::vertex::mitre
