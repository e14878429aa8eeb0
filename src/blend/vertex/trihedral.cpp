#include "blend/vertex/trihedral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "blend/section/edge_section.h"
#include "blend/section/lines.h"
#include "blend/vertex/conic.h"
#include "blend/vertex/context.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/sphere.h"
#include "model/model.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::trihedral {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

std::optional<Point3> solve_planes(std::span<const Vector3> normals, std::span<const double> offsets) {
    VOREL_CHECK(normals.size() >= 3 && offsets.size() >= 3, "three planes should be given");
    const Vector3& a = normals[0];
    const Vector3& b = normals[1];
    const Vector3& c = normals[2];
    // The columns of the inverse of the matrix with rows a, b, c are the
    // cross products of pairs of rows over the determinant.
    const Vector3 bc = cross(b, c);
    const Vector3 ca = cross(c, a);
    const Vector3 ab = cross(a, b);
    const double determinant = dot(a, bc);
    if (determinant == 0.0) return std::nullopt;
    const Vector3 solution = (offsets[0] * bc + offsets[1] * ca + offsets[2] * ab) / determinant;
    return Point3{solution.x, solution.y, solution.z};
}

Vector3 any_perpendicular(const Vector3& v) {
    const Vector3 unit = v / v.length();
    const Vector3 seed = std::abs(unit.x) < 0.9 ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
    const Vector3 square = seed - dot(seed, unit) * unit;
    return square / square.length();
}

namespace {

using blend::VertexBlend;
using blend::VertexContext;
using errors::BlendError;
using geometry::dim3::Frame;
using section::edge_section::EdgeSection;
using section::edge_section::SectionShape;

// Points nearer than this are one point.
constexpr double length_tolerance = 3.1622776601683795e-05;
// Radii of rounds that share one ball may differ by this much.
constexpr double radius_tolerance = 1e-9;

constexpr std::string_view mixed_convexity = "convex and concave blends meet here";
constexpr std::string_view rail_not_line = "only straight rails meet at a corner";
constexpr std::string_view rails_apart = "two rails on one face do not meet";
constexpr std::string_view no_common_corner = "these three blends have no common corner";
constexpr std::string_view radii_differ = "rounds of different radius meet here";
constexpr std::string_view faces_no_point = "its three faces do not meet at one point";
constexpr std::string_view off_the_ball = "its rounds do not meet on one ball";
constexpr std::string_view no_end_arc = "a round does not end on the ball";
constexpr std::string_view bevels_no_point = "its three bevels do not meet at one point";
constexpr std::string_view apex_on_corner = "its bevels meet at a face corner";

std::size_t next(std::size_t k) { return (k + 1) % 3; }
std::size_t previous(std::size_t k) { return (k + 2) % 3; }

// The three blended edges around the vertex, in ring order.
struct Corner {
    const VertexContext& context;
    std::array<std::size_t, 3> edges{};
    std::array<const EdgeSection*, 3> sections{};
    // rails[k][s]: the point index where e_k's rail of side s ends, the
    // corner of F_(k-1) or of F_k.
    std::array<std::array<std::size_t, 2>, 3> rails{};

    [[nodiscard]] BlendError unsupported(std::string_view reason) const {
        return BlendError::UnsupportedVertex{context.vertex.key, reason};
    }
    [[nodiscard]] topology::FaceKey face(std::size_t k) const { return context.vertex.ring[k].face; }
};

Corner corner_of(const VertexContext& context) {
    Corner corner{.context = context};
    VOREL_CHECK(context.vertex.ring.size() == 3, "a trihedral corner should have three faces");
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& edge = context.vertex.ring[k].edge;
        VOREL_CHECK(edge.has_value(), "every edge of a trihedral corner should be blended");
        corner.edges[k] = *edge;
        corner.sections[k] = &context.section(*edge);
    }
    return corner;
}

// The straight rail of e_k on face F_j, whose end is C_j (point j).
std::expected<const geometry::dim3::Line*, BlendError> rail_on(Corner& corner, std::size_t k, std::size_t j) {
    const auto side = corner.context.side_on(corner.edges[k], corner.face(j));
    if (!side) return std::unexpected(side.error());
    const auto s = static_cast<std::size_t>(*side);
    corner.rails[k][s] = j;
    const auto* line = corner.sections[k]->rails[s].get_if<geometry::dim3::Line>();
    if (line == nullptr) return std::unexpected(corner.unsupported(rail_not_line));
    return line;
}

// C_k, where the rails of e_k and e_(k+1) on F_k meet, for k = 0, 1, 2.
std::expected<void, BlendError> add_rail_corners(Corner& corner, VertexBlend& result) {
    for (std::size_t k = 0; k < 3; ++k) {
        const auto first = rail_on(corner, k, k);
        if (!first) return std::unexpected(first.error());
        const auto second = rail_on(corner, next(k), k);
        if (!second) return std::unexpected(second.error());
        const auto meeting = section::lines::line_line((*first)->axis.origin, (*first)->axis.direction,
                                                       (*second)->axis.origin, (*second)->axis.direction);
        if (!meeting) return std::unexpected(corner.unsupported(rails_apart));
        result.points.push_back(*meeting);
    }
    return {};
}

// The polar axis of a corner ball whose patch faces `towards_vertex`: the
// part of the first face's normal `first` square to it, or any square
// direction where the two nearly agree.
Vector3 pole_direction(const Vector3& towards_vertex, const Vector3& first) {
    const Vector3 axis = towards_vertex / towards_vertex.length();
    const Vector3 across = first / first.length() - dot(first / first.length(), axis) * axis;
    // Below this sine the direction is mostly rounding.
    constexpr double least_sine = 1e-3;
    if (!(across.length() > least_sine)) return any_perpendicular(towards_vertex);
    return across / across.length();
}

// Three rounds of one radius ending on one ball.
std::expected<VertexBlend, BlendError> round_corner(const Corner& corner, VertexBlend result) {
    std::array<const SectionShape::PlanarRound*, 3> rounds{};
    for (std::size_t k = 0; k < 3; ++k) rounds[k] = corner.sections[k]->shape.get_if<SectionShape::PlanarRound>();
    const double radius = rounds[0]->radius;
    // Written so that a NaN radius is refused too.
    if (!(std::abs(rounds[1]->radius - radius) <= radius_tolerance &&
          std::abs(rounds[2]->radius - radius) <= radius_tolerance)) {
        return std::unexpected(corner.unsupported(radii_differ));
    }
    const double sign = corner.sections[0]->convex ? 1.0 : -1.0;
    std::array<Vector3, 3> normals{};
    std::array<double, 3> offsets{};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto plane = corner.context.plane(corner.face(k));
        if (!plane) return std::unexpected(plane.error());
        normals[k] = corner.context.model.face_unchecked(corner.face(k)).normal_at(0.0, 0.0);
        const Point3& origin = plane->frame.origin;
        // F_k moved by the radius into the material for convex rounds, out
        // of it for concave ones.
        offsets[k] = dot(normals[k], Vector3{origin.x, origin.y, origin.z}) - sign * radius;
    }
    const auto centre = solve_planes(normals, offsets);
    if (!centre) return std::unexpected(corner.unsupported(faces_no_point));
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3 touch = *centre + sign * radius * normals[k];
        if (!((touch - result.points[k]).length() <= length_tolerance)) {
            return std::unexpected(corner.unsupported(off_the_ball));
        }
    }
    std::array<std::size_t, 3> arcs{};
    for (std::size_t k = 0; k < 3; ++k) {
        // The great circle of the ball square to e_k's axis, from the corner
        // on F_(k-1) to the one on F_k the short way, past the vertex.
        const auto* round = rounds[k];
        auto arc = conic::cylinder_section_arc(round->origin, round->direction, *centre, round->direction,
                                               result.points[previous(k)], radius, result.points[k],
                                               corner.context.vertex.point);
        if (!arc) return std::unexpected(corner.unsupported(no_end_arc));
        arcs[k] = result.joint(previous(k), k, std::move(*arc));
        const auto closed = result.end(corner.edges[k], corner.context.end_of(corner.edges[k]), corner.rails[k],
                                       std::array{arcs[k]});
        if (!closed) return std::unexpected(closed.error());
    }
    // Framed so that the patch lies about (u, v) = (pi, 0), away from both
    // poles and from the seam: the unwrapped face domain closes a loop round
    // a pole only as a cap, which this patch's boundary is not. The pole is
    // tilted towards F_0's corner (at about 55 degrees on a block, the other
    // two below the equator); and since the frame is read off the corner
    // alone, alike corners get alike balls, whose arcs share their pcurves
    // in assembly.
    const Vector3 towards_vertex = sign * (normals[0] + normals[1] + normals[2]);
    const geometry::dim3::Sphere ball{Frame::from_xz(*centre, -towards_vertex,
                                                     pole_direction(towards_vertex, normals[0])),
                                      radius};
    if (auto patched = result.patch(ball, 0, arcs); !patched) return std::unexpected(patched.error());
    return result;
}

// Three bevels extended to the apex where their planes meet.
std::expected<VertexBlend, BlendError> bevel_corner(const Corner& corner, VertexBlend result) {
    std::array<Vector3, 3> normals{};
    std::array<double, 3> offsets{};
    for (std::size_t k = 0; k < 3; ++k) {
        const Frame& frame = corner.sections[k]->shape.get_if<SectionShape::PlanarChamfer>()->frame;
        normals[k] = frame.z_dir;
        offsets[k] = dot(frame.z_dir, Vector3{frame.origin.x, frame.origin.y, frame.origin.z});
    }
    const auto apex = solve_planes(normals, offsets);
    if (!apex) return std::unexpected(corner.unsupported(bevels_no_point));
    result.points.push_back(*apex);
    std::array<std::size_t, 3> spokes{};
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3 from = result.points[k];
        if (!((*apex - from).length() > length_tolerance)) {
            return std::unexpected(BlendError::VertexMisfit{corner.context.vertex.key, apex_on_corner});
        }
        spokes[k] = result.joint(k, 3, blend::segment(from, *apex));
    }
    // Each edge's end runs C_(k-1), X, C_k.
    for (std::size_t k = 0; k < 3; ++k) {
        const auto closed = result.end(corner.edges[k], corner.context.end_of(corner.edges[k]), corner.rails[k],
                                       std::array{spokes[previous(k)], spokes[k]});
        if (!closed) return std::unexpected(closed.error());
    }
    return result;
}

template <class Kind>
bool all_of_kind(const Corner& corner) {
    return std::ranges::all_of(corner.sections,
                               [](const EdgeSection* section) { return section->shape.template is<Kind>(); });
}

}  // namespace

std::expected<VertexBlend, BlendError> close_trihedral(const VertexContext& context) {
    Corner corner = corner_of(context);
    const bool convex = corner.sections[0]->convex;
    if (corner.sections[1]->convex != convex || corner.sections[2]->convex != convex) {
        return std::unexpected(corner.unsupported(mixed_convexity));
    }
    VertexBlend result;
    if (auto corners = add_rail_corners(corner, result); !corners) return std::unexpected(corners.error());
    if (all_of_kind<SectionShape::PlanarRound>(corner)) return round_corner(corner, std::move(result));
    if (all_of_kind<SectionShape::PlanarChamfer>(corner)) return bevel_corner(corner, std::move(result));
    return std::unexpected(corner.unsupported(no_common_corner));
}

}  // namespace vorel::builders::blend::vertex::trihedral
