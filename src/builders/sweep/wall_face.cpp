/*
 * Builds one wall of a sweep as a free polygon of three or four sides and gives it its geometry.
 * Both entry points lay out the darts first, then register the cells and the face through one
 * shared routine, and last pick from the dart order the handles by which the wall is joined to
 * others. The dart numbering ties these steps together: side i owns darts 2i and 2i + 1, in loop
 * order. Errors come from laying out the polygon and are passed on unchanged.
 */
#include "builders/sweep/wall_face.h"

#include <span>
#include <vector>

#include "builders/scaffold.h"
#include "builders/solids/lateral.h"
#include "topology/face_attr.h"

namespace vorel::builders::sweep {
namespace {

using model::edit::EditOrigin;
using model::edit::ModelEdit;
using model::edit::ModelEditError;
using topology::Dart;

// The darts d0 ... d(2n - 1) of a free polygon of n sides: edge i on d(2i)
// and d(2i + 1), vertex i on the 0-cell of d(2i).
std::expected<std::vector<Dart>, ModelEditError> polygon_darts(ModelEdit& edit, std::size_t n) {
    auto sides = scaffold::polygon(edit, n);
    if (!sides) return std::unexpected(sides.error());
    std::vector<Dart> darts;
    darts.reserve(2 * n);
    // The pairs are flattened in loop order, on which the fixed indices used further down, such as
    // d[7], depend.
    for (const auto& [a, b] : *sides) {
        darts.push_back(a);
        darts.push_back(b);
    }
    return darts;
}

// Registers the vertices and edges of the polygon, the profile and the face
// with the pcurves; returns the face.
topology::FaceKey register_wall(ModelEdit& edit, topology::EdgeKey edge, geometry::dim3::Surface surface,
                                std::span<geometry::dim3::Curve> curves, std::span<const geometry::Point3> points,
                                std::span<const std::pair<geometry::Point2, geometry::Point2>> params,
                                const std::vector<Dart>& darts) {
    const auto origin = EditOrigin::from(edge);
    const auto& map = edit.model().topology();
    topology::PcurveMap pcurves;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        // The first dart of side i stands for its edge, keys its pcurve and lies on its starting
        // vertex, so `points` and `params` must be indexed like `curves` and be at least as long.
        const Dart at = darts[2 * i];
        static_cast<void>(
            edit.add_vertex_with_origin({map.cell_representative(at, topology::Dim::Zero), points[i], {}}, origin));
        static_cast<void>(edit.add_edge_with_origin({at, std::move(curves[i]), {}}, origin));
        pcurves.emplace(at, solids::corner_segment(params[i].first, params[i].second));
    }
    static_cast<void>(edit.add_profile_with_origin(darts[0], origin));
    return edit.add_face_with_origin(topology::FaceAttr::with_pcurves(std::move(surface), darts[0], {},
                                                                      std::move(pcurves)),
                                     origin);
}

}  // namespace

std::expected<WallFace, ModelEditError> add_quad_wall(ModelEdit& edit, topology::EdgeKey edge,
                                                      geometry::dim3::Surface surface,
                                                      std::array<geometry::dim3::Curve, 4> curves,
                                                      const std::array<geometry::Point3, 4>& points,
                                                      const std::array<geometry::Point2, 4>& params) {
    auto darts = polygon_darts(edit, 4);
    if (!darts) return std::unexpected(darts.error());
    std::array<std::pair<geometry::Point2, geometry::Point2>, 4> sides;
    // The last side wraps round: for i = 3 the index (3 + 1) % 4 is 0, so its pcurve ends at
    // params[0] and the loop closes.
    for (std::size_t i = 0; i < 4; ++i) sides[i] = {params[i], params[(i + 1) % 4]};
    const auto& d = *darts;
    const auto face = register_wall(edit, edge, std::move(surface), curves, points, sides, d);
    // Side 3 runs back to vertex 0, so its second dart d7 lies at the start point on the first
    // section, while side 1 leaves vertex 1 by d2. Side 2 is the last section reversed, which puts
    // the start point at its second dart, d5.
    return WallFace{true, d[7], true, d[2], face, d[0], d[5]};
}

std::expected<WallFace, ModelEditError> add_triangle_wall(
    ModelEdit& edit, topology::EdgeKey edge, geometry::dim3::Surface surface,
    std::array<geometry::dim3::Curve, 3> curves, const std::array<geometry::Point3, 3>& points,
    const std::array<std::pair<geometry::Point2, geometry::Point2>, 3>& params, bool apex_at_start) {
    auto darts = polygon_darts(edit, 3);
    if (!darts) return std::unexpected(darts.error());
    const auto& d = *darts;
    const auto face = register_wall(edit, edge, std::move(surface), curves, points, params, d);
    // With the apex at the start, side 2 is the last section reversed and ends in the apex, so the
    // top is d5. With the apex at the end, side 1 is that section and ends at the start point with
    // d3, while side 2 is the start side and d5 its dart.
    return WallFace{!apex_at_start, d[5], apex_at_start, d[2], face, d[0], apex_at_start ? d[5] : d[3]};
}

}  // namespace vorel::builders::sweep
