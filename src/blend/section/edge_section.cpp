#include "blend/section/edge_section.h"

#include <array>
#include <cmath>
#include <string_view>

#include "blend/network/network.h"
#include "blend/section/crease.h"
#include "blend/section/lines.h"
#include "blend/section/planar_section.h"
#include "blend/section/ring_section.h"
#include "blend/section/swept_section.h"
#include "blend/section/wall_chamfer.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "support/check.h"

namespace vorel::builders::blend::section::edge_section {

namespace {

using geometry::dot;
using geometry::dim3::Plane;
using geometry::dim3::Surface;

// |inward_0 . normal_1| at or below this: the faces continue each other
// (sqrt(1e-9)).
constexpr double flat = 3.1622776601683795e-05;
// The fractions at which the general path samples the edge's convexity.
constexpr std::array<double, 5> convexity_samples{0.1, 0.3, 0.5, 0.7, 0.9};
// Two ends closer than this (squared, mm^2) close the edge.
constexpr double squared_closing = 1e-18;

std::array<const Surface*, 2> surfaces_of(const model::Model& model, const network::NetworkEdge& edge) {
    std::array<const Surface*, 2> surfaces{};
    for (int side = 0; side < 2; ++side) {
        const auto* record = model.faces().get(edge.faces[side].face);
        VOREL_CHECK(record != nullptr, "face should be in the model");
        surfaces[side] = &record->surface;
    }
    return surfaces;
}

bool is_plane(const Surface* surface) { return surface->is<Plane>(); }

bool closes_on_itself(const geometry::dim3::TrimmedCurve& piece) {
    return geometry::distance_squared(piece.curve.point_at(piece.interval.start.value),
                                      piece.curve.point_at(piece.interval.end.value)) <= squared_closing;
}

// The side whose wall a chamfer along a free-form edge between a plane and
// another surface runs down; none when the edge takes another path. A
// closed edge has no chord to set its plane rail off along, so it takes the
// general path.
std::optional<int> wall_side(const network::NetworkEdge& edge, const std::array<const Surface*, 2>& surfaces,
                             BlendKind kind) {
    if (kind != BlendKind::Bevel || !edge.curve.curve.is<geometry::dim3::nurbs::NurbsCurve>()) return std::nullopt;
    if (is_plane(surfaces[0]) == is_plane(surfaces[1]) || closes_on_itself(edge.curve)) return std::nullopt;
    return is_plane(surfaces[0]) ? 1 : 0;
}

BlendError unsupported(topology::EdgeKey key, std::string_view reason) {
    return BlendError(BlendError::UnsupportedEdge{key, reason});
}

// Whether the edge is convex, from the crease at five fractions, all of
// which must agree. FlatEdge where the faces continue each other.
std::expected<bool, BlendError> convexity(const crease::Crease& crease) {
    double previous = 0.0;
    for (const double x : convexity_samples) {
        const auto frame = crease.frame_at(x);
        if (!frame) return std::unexpected(unsupported(crease.edge, "it cannot be located on its faces"));
        const double q = dot(frame->inward[0], frame->feet[1].normal);
        if (!(std::abs(q) > flat)) return std::unexpected(BlendError(BlendError::FlatEdge{crease.edge}));
        if (previous != 0.0 && (q < 0.0) != (previous < 0.0))
            return std::unexpected(unsupported(crease.edge, "it turns from convex to concave along its length"));
        previous = q;
    }
    return previous < 0.0;
}

std::expected<EdgeSection, BlendError> general_section(const model::Model& model, const network::NetworkEdge& edge,
                                                       BlendKind kind, double amount) {
    const crease::Crease crease = crease::Crease::along(model, edge);
    const auto convex = convexity(crease);
    if (!convex) return std::unexpected(convex.error());
    if (const auto circle = circle_of(edge.curve)) {
        if (shares_axis(*crease.surfaces[0], *circle) && shares_axis(*crease.surfaces[1], *circle))
            return ring_section(crease, *circle, kind, amount, *convex);
    }
    return swept_section(crease, kind, amount, *convex);
}

}  // namespace

std::expected<EdgeSection, BlendError> solve_section(const model::Model& model, const network::NetworkEdge& edge,
                                                     BlendKind kind, double amount) {
    const auto surfaces = surfaces_of(model, edge);
    if (is_plane(surfaces[0]) && is_plane(surfaces[1]) && lines::is_straight(edge.curve))
        return planar_section(model, edge, kind, amount);
    if (const auto wall = wall_side(edge, surfaces, kind)) return wall_chamfer(model, edge, *wall, amount);
    return general_section(model, edge, kind, amount);
}

}  // namespace vorel::builders::blend::section::edge_section
