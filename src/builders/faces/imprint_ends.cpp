#include "builders/faces/imprint_ends.h"

#include <algorithm>

#include "builders/faces/chord_path.h"
#include "builders/faces/edge_uses.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/split.h"
#include "builders/faces/support.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using topology::Dart;
using topology::FaceKey;

// The edge split's refusal of a point within 1e-9 of an edge end.
constexpr std::uint8_t too_close_to_edge_end = 25;

// The corner of the face's current boundary that `uv` lies on, if any; the
// boundary is read into `corners` unless they hold it.
std::expected<std::optional<BoundaryCorner>, FaceImprintSplitError> snapped_corner(
    const model::Model& model, FaceKey face, Point2 uv, std::optional<std::vector<BoundaryCorner>>& corners) {
    if (!corners) {
        auto read = face_boundary_edges(model, face);
        if (!read) return std::unexpected(read.error());
        corners = std::move(*read);
    }
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto corner = snap_boundary_corner_on(attr->surface, *corners, uv);
    if (!corner) return std::nullopt;
    return (*corners)[*corner];
}

// The dart of the first boundary edge use that holds `uv`; an edge with two
// vertices holds it only away from its ends.
std::expected<std::optional<Dart>, FaceImprintSplitError> edge_holding(const model::Model& model, FaceKey face,
                                                                       Point2 uv) {
    const model::views::Face view(model, face, false);
    const auto& surface = model.faces().get(face)->surface;
    // The uses in loop order, each classified only once its pcurve holds the
    // point.
    for (const auto& loop : view.loops()) {
        for (const Dart dart : loop.darts()) {
            const auto pcurve = view.pcurve(dart);
            if (!pcurve) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
            const Point2 image = periodic_image_near_pcurve(surface, *pcurve, uv);
            if (!pcurve->contains(image, imprint_tolerance)) continue;
            const auto key = model::views::edge_at(model, dart);
            VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
            if (model::views::EdgeCore(model, *key, dart).classify().bounded() != nullptr) {
                const double position = std::clamp(
                    pcurve->interval.fraction_of(geometry::NativeParam{pcurve->native_parameter_at(image)}).value, 0.0,
                    1.0);
                if (!(position > imprint_tolerance && position < 1.0 - imprint_tolerance)) continue;
            }
            return dart;
        }
    }
    return std::nullopt;
}

// The fraction of the edge's parameter range, from its record's dart, at
// which the surface point at `uv` lies.
double edge_fraction_at(const model::Model& model, FaceKey face, topology::EdgeKey key, Point2 uv) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    return edge_fraction_of(model, key, attr->surface.point_at(uv.x, uv.y));
}

// The vertex of a corner of one of the face's holes that `uv` lies on, if
// any: the corners read for the imprint ends are those of its bounding
// loops, and an end on a hole's vertex is held by no edge away from its ends.
std::expected<std::optional<topology::VertexKey>, FaceImprintSplitError> hole_vertex_at(const model::Model& model,
                                                                                        FaceKey face, Point2 uv) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    for (const Dart seed : attr->inner_vec()) {
        const auto corners = loop_boundary_edges(model, face, seed);
        if (!corners) return std::unexpected(corners.error());
        const auto corner = snap_boundary_corner_on(attr->surface, *corners, uv);
        if (corner && (*corners)[*corner].vertex) return (*corners)[*corner].vertex;
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::optional<topology::VertexKey>, FaceImprintSplitError> imprint_end_vertex(
    model::edit::ModelEdit& edit, FaceKey face, Point2 uv) {
    std::optional<std::vector<BoundaryCorner>> corners;
    return imprint_end_vertex(edit, face, uv, corners);
}

std::expected<std::optional<topology::VertexKey>, FaceImprintSplitError> imprint_end_vertex(
    model::edit::ModelEdit& edit, FaceKey face, Point2 uv, std::optional<std::vector<BoundaryCorner>>& corners) {
    const auto corner = snapped_corner(edit.model(), face, uv, corners);
    if (!corner) return std::unexpected(corner.error());
    // A corner without vertex lies on an edge without one, which the edge
    // split below gives a vertex.
    if (*corner && (*corner)->vertex) return (*corner)->vertex;
    const auto dart = edge_holding(edit.model(), face, uv);
    if (!dart) return std::unexpected(dart.error());
    if (!*dart) return hole_vertex_at(edit.model(), face, uv);
    const auto key = model::views::edge_at(edit.model(), **dart);
    if (!key) return std::unexpected(FaceImprintSplitError::UnkeyedBoundaryEdge{**dart});
    const double fraction = edge_fraction_at(edit.model(), face, *key, uv);
    auto split = split_face_edge_edit(edit, face, *key, fraction);
    if (split) {
        corners.reset();
        return split->vertex();
    }
    if (split.error().code() != too_close_to_edge_end) {
        corners.reset();
        return std::unexpected(FaceImprintSplitError::EdgeSplitFailed{std::move(split.error())});
    }
    // A refused split leaves the model as it was, and the boundary read. The
    // edge may be a hole's: a short arc of a hole's circle (cut where a
    // section crosses it nearly tangent, a few 1e-4 mm apart) holds the
    // points of its vertices' corners a few 1e-12 mm off them inside its
    // pcurve's ends, while its curve's parameter puts them at its ends.
    const auto near = snapped_corner(edit.model(), face, uv, corners);
    if (!near) return std::unexpected(near.error());
    if (*near) return (*near)->vertex;
    return hole_vertex_at(edit.model(), face, uv);
}

}  // namespace vorel::builders::faces
