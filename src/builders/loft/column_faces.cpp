/*
 * Turns one skinned surface into a face of the model: boundary curves are taken off the surface,
 * darts are linked into loops, and vertices, edges, profiles and the face are registered on them.
 * The boundary is laid out in the unit square of the surface's parameters, and curves that must
 * run back across it are reversed to agree with their pcurves. Both builders take their curves
 * before they add a dart, so a failed isocurve leaves the edit untouched. The darts they return
 * are picked by position, so that later sewing joins matching ends.
 */
#include "builders/loft/column_faces.h"

#include <array>
#include <utility>

#include "builders/scaffold.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "topology/embedding/entity_owner.h"
#include "topology/face_attr.h"

namespace vorel::builders::loft {
namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;

EditOrigin origin_of(std::span<const topology::edit::EditKey> lineage) {
    return EditOrigin::from_many({lineage.begin(), lineage.end()});
}

// The straight pcurve from `from` one unit along `direction`, on [0, 1].
geometry::dim2::TrimmedCurve2 unit_segment(const Point2& from, const Vector2& direction) {
    return {geometry::dim2::Line2{from, direction, 1.0}, {{0.0}, {1.0}}};
}

LoftError skinning_failed(const geometry::nurbs::NurbsError& error, std::size_t column, const NurbsSurface& surface) {
    // A NURBS direction has as many knots as control points plus the degree plus one, so the count
    // can be read back: 8 knots at degree 3 give 4 rows.
    const std::size_t rows = surface.knots_v().size() - surface.degree_v() - 1;
    return LoftError::SkinningFailed{error, column, rows};
}

// Returns the sides in boundary order, each starting at the corner where the one before it ends:
// (0, 0), (1, 0), (1, 1), (0, 1). Isocurves run with rising parameter, so those at v = 1 and u = 0
// are reversed to lead back to the start.
std::expected<std::array<NurbsCurve, 4>, LoftError> quad_boundary(const NurbsSurface& surface, std::size_t column) {
    auto e0 = surface.isocurve_v(0.0);
    if (!e0) return std::unexpected(skinning_failed(e0.error(), column, surface));
    auto e1 = surface.isocurve_u(1.0);
    if (!e1) return std::unexpected(skinning_failed(e1.error(), column, surface));
    auto e2 = surface.isocurve_v(1.0);
    if (!e2) return std::unexpected(skinning_failed(e2.error(), column, surface));
    auto e3 = surface.isocurve_u(0.0);
    if (!e3) return std::unexpected(skinning_failed(e3.error(), column, surface));
    return std::array<NurbsCurve, 4>{std::move(*e0), std::move(*e1), e2->reversed(), e3->reversed()};
}

std::expected<void, LoftError> link(ModelEdit& edit, Dim dim, Dart a, Dart b) {
    // The explicit constructor of LoftError wraps the edit error as ModelEditFailed.
    if (auto linked = edit.link(dim, a, b); !linked) return std::unexpected(LoftError(linked.error()));
    return {};
}

}  // namespace

std::expected<LoftColumnFace, LoftError> add_loft_quad_face(ModelEdit& edit, std::size_t column, NurbsSurface surface,
                                                            std::span<const topology::edit::EditKey> lineage) {
    auto boundary = quad_boundary(surface, column);
    if (!boundary) return std::unexpected(boundary.error());
    // Evaluated while the surface is still held here; it is moved into the face attribute further
    // down.
    const std::array<geometry::Point3, 4> corners{surface.point_at(0.0, 0.0), surface.point_at(1.0, 0.0),
                                                  surface.point_at(1.0, 1.0), surface.point_at(0.0, 1.0)};
    std::array<Dart, 8> d{};
    for (auto& dart : d) dart = edit.add_dart();
    // Darts 2k and 2k + 1 become the start and the end of side k: (0, 1), (2, 3), (4, 5), (6, 7).
    for (std::size_t k = 0; k < 8; k += 2) {
        if (auto linked = link(edit, Dim::Zero, d[k], d[k + 1]); !linked) return std::unexpected(linked.error());
    }
    // Joins the end of each side to the start of the next: (1, 2), (3, 4), (5, 6), and through the
    // remainder (7, 0), which closes the boundary.
    for (std::size_t k = 1; k < 8; k += 2) {
        if (auto linked = link(edit, Dim::One, d[k], d[(k + 1) % 8]); !linked) return std::unexpected(linked.error());
    }
    for (std::size_t side = 0; side < 4; ++side) {
        // Corner k goes on the dart that starts side k, so `corners` must keep the order of the
        // boundary.
        static_cast<void>(edit.add_vertex_with_origin({d[2 * side], corners[side], {}}, origin_of(lineage)));
    }
    for (std::size_t side = 0; side < 4; ++side) {
        static_cast<void>(
            edit.add_edge_with_origin({d[2 * side], std::move((*boundary)[side]), {}}, origin_of(lineage)));
    }
    // Keyed by the dart that starts each side and run the same way as its edge curve: the one on
    // d[4] goes from (1, 1) to (0, 1), like the reversed curve.
    topology::PcurveMap pcurves;
    pcurves.emplace(d[0], unit_segment({0.0, 0.0}, {1.0, 0.0}));
    pcurves.emplace(d[2], unit_segment({1.0, 0.0}, {0.0, 1.0}));
    pcurves.emplace(d[4], unit_segment({1.0, 1.0}, {-1.0, 0.0}));
    pcurves.emplace(d[6], unit_segment({0.0, 1.0}, {0.0, -1.0}));
    static_cast<void>(edit.add_profile_with_origin(d[0], origin_of(lineage)));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(std::move(surface), d[0], {},
                                                                                 std::move(pcurves)),
                                                origin_of(lineage));
    // d[7] ends the u = 0 side at (0, 0) and d[2] starts the u = 1 side at (1, 0), so sewing one
    // column's d[2] to the next one's d[7] pairs their ends on the first section. d[0] and d[5]
    // both lie at u = 0, on v = 0 and v = 1, which is the end the cap sewing expects.
    return LoftColumnFace{LoftColumnFace::Kind::Quad, d[7], d[2], face, d[0], d[5], d[0]};
}

std::expected<LoftColumnFace, LoftError> add_loft_band_face(
    ModelEdit& edit, std::size_t column, NurbsSurface surface,
    std::pair<std::optional<geometry::Point3>, std::optional<geometry::Point3>> seam_points,
    std::span<const topology::edit::EditKey> lineage) {
    auto c0 = surface.isocurve_v(0.0);
    if (!c0) return std::unexpected(skinning_failed(c0.error(), column, surface));
    auto c1 = surface.isocurve_v(1.0);
    if (!c1) return std::unexpected(skinning_failed(c1.error(), column, surface));
    std::array<NurbsCurve, 2> curves{std::move(*c0), c1->reversed()};
    const std::array<std::optional<geometry::Point3>, 2> seams{seam_points.first, seam_points.second};
    std::array<Dart, 2> a{};
    std::array<Dart, 2> b{};
    for (std::size_t i = 0; i < 2; ++i) {
        a[i] = edit.add_dart();
        b[i] = edit.add_dart();
        if (auto linked = link(edit, Dim::Zero, a[i], b[i]); !linked) return std::unexpected(linked.error());
        // Linked in dimension one as well as zero, the two darts form an edge that closes on
        // itself, a loop of one edge.
        if (auto linked = link(edit, Dim::One, a[i], b[i]); !linked) return std::unexpected(linked.error());
        const auto edge = edit.add_edge_with_origin({a[i], std::move(curves[i]), {}}, origin_of(lineage));
        if (seams[i]) {
            static_cast<void>(edit.add_vertex_with_origin({a[i], *seams[i], {}}, origin_of(lineage)));
        } else {
            edit.own_cell(Dim::Zero, edit.model().topology().cell_representative(a[i], Dim::Zero),
                          topology::embedding::EntityOwner::edge(edge));
        }
        static_cast<void>(edit.add_profile_with_origin(a[i], origin_of(lineage)));
    }
    topology::PcurveMap pcurves;
    pcurves.emplace(a[0], unit_segment({0.0, 0.0}, {1.0, 0.0}));
    pcurves.emplace(a[1], unit_segment({1.0, 1.0}, {-1.0, 0.0}));
    // In parameters each loop crosses the square from one side to the other without coming back,
    // so it is declared as wrapping along u.
    auto attr = topology::FaceAttr::with_loops(std::move(surface),
                                               {topology::LoopDefinition::wrapping(a[0], geometry::dim2::Axis2::U),
                                                topology::LoopDefinition::wrapping(a[1], geometry::dim2::Axis2::U)},
                                               std::move(pcurves));
    const auto face = edit.add_face_with_origin(std::move(attr), origin_of(lineage));
    // Needs the face's key, so it can only follow the registration of the face.
    if (auto cut = scaffold::cut_between_loops(edit, face, a[0], a[1]); !cut) {
        return std::unexpected(LoftError(cut.error()));
    }
    // A band has no sides to sew: both side darts stay at their default, and `sew_columns` passes
    // over the face by its kind. The second curve is reversed, which puts its u = 0 end at b[1].
    return LoftColumnFace{LoftColumnFace::Kind::Band, Dart{}, Dart{}, face, a[0], b[1], a[0]};
}

}  // namespace vorel::builders::loft
