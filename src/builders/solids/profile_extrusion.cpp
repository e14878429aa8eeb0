#include "builders/solids/profile_extrusion.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "builders/sheets.h"
#include "builders/solids/lateral.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/line.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "model/isolate.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/merge_topology.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::solids {
namespace {

using geometry::Point3;
using geometry::Vector3;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
namespace dim3 = geometry::dim3;
namespace tolerance = geometry::tolerance;

// What one profile edge sweeps, read before the first face is made.
struct SweptEdge {
    Dart dart;
    LateralSupport support;
    dim3::Curve bottom;
    dim3::Curve top;
    EditOrigin source;
    EditOrigin start;
    EditOrigin end;
};

// The straight edge from `from` to `to`, parameter 0 to 1.
dim3::Line side_line(const Point3& from, const Point3& to) {
    const Vector3 rise = to - from;
    const double length = rise.length();
    return {{from, rise / length}, length};
}

// The bottom and top curves of the face swept by the edge read from a dart
// with interval [t0, t1]. The bottom edge is stored from the face's start
// corner and the top edge from its end corner, and a conic edge runs
// forward along its curve from its stored dart; so an arc takes its curve
// turned where the stored dart runs against it, the bottom when the dart
// runs against the curve and the top otherwise.
std::pair<dim3::Curve, dim3::Curve> cap_curves(const dim3::Curve& curve, double t0, double t1, bool full_turn,
                                               const Vector3& vector) {
    const auto motion = geometry::Rigid::translation_by(vector);
    const bool conic = curve.is<dim3::Circle>() || curve.is<dim3::Ellipse>();
    if (!conic || full_turn) return {curve, curve.moved(motion)};
    dim3::Curve bottom = t1 > t0 ? curve : curve.reversed();
    dim3::Curve top = bottom.reversed().moved(motion);
    return {std::move(bottom), std::move(top)};
}

std::expected<SweptEdge, ExtrudeError> swept_edge(const model::Model& model, Dart dart, const Vector3& vector) {
    auto support = prepare_lateral_face(model, dart, vector, false);
    if (!support) return std::unexpected(support.error());
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    VOREL_CHECK(key.has_value(), "edge key should be in map");
    const auto edge = model::views::EdgeCore(model, *key, dart).classify();
    const auto interval = edge.core().parameter_interval();
    const auto* attr = model.edges().get(*key);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const bool full_turn = geometry::distance_squared(support->start_point, support->end_point) <=
                           tolerance::squared_length;
    auto [bottom, top] = cap_curves(attr->curve, interval.start.value, interval.end.value, full_turn, vector);
    const auto source = EditOrigin::from(*key);
    SweptEdge swept{dart, std::move(*support), std::move(bottom), std::move(top), source, source, source};
    if (const auto* bounded = edge.bounded()) {
        const auto [start, end] = bounded->vertices();
        swept.start = EditOrigin::from(start.key());
        swept.end = EditOrigin::from(end.key());
    }
    return swept;
}

// The face swept by one edge, with its four corners and four edges.
std::expected<ExtrudedFace, ExtrudeError> add_sheet_face(ModelEdit& edit, const SweptEdge& swept, const Vector3& vector,
                                                         std::array<Dart, 8>& darts) {
    const auto quad = add_quad_darts(edit);
    if (!quad) return std::unexpected(quad.error());
    darts = *quad;
    const Point3 m = swept.support.start_point;
    const Point3 n = swept.support.end_point;
    static_cast<void>(edit.add_vertex_with_origin({darts[0], m, {}}, swept.start));
    static_cast<void>(edit.add_vertex_with_origin({darts[2], n, {}}, swept.end));
    static_cast<void>(edit.add_vertex_with_origin({darts[4], n + vector, {}}, swept.end));
    static_cast<void>(edit.add_vertex_with_origin({darts[6], m + vector, {}}, swept.start));
    static_cast<void>(edit.add_edge_with_origin({darts[0], swept.bottom, {}}, swept.source));
    static_cast<void>(edit.add_edge_with_origin({darts[2], side_line(n, n + vector), {}}, swept.end));
    static_cast<void>(edit.add_edge_with_origin({darts[4], swept.top, {}}, swept.source));
    static_cast<void>(edit.add_edge_with_origin({darts[6], side_line(m + vector, m), {}}, swept.start));
    static_cast<void>(edit.add_profile_with_origin(darts[0], swept.source));
    auto pcurves = quad_pcurves(darts, swept.support.corners, false);
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(swept.support.surface, darts[0], {},
                                                                                 std::move(pcurves)),
                                                swept.source);
    return ExtrudedFace{face, darts[7], darts[2]};
}

}  // namespace

std::expected<topology::SheetKey, ExtrudeError> add_extruded_profile_edit(ModelEdit& edit, topology::ProfileKey profile,
                                                                          const Vector3& vector) {
    if (auto checked = check_direction(vector); !checked) return std::unexpected(checked.error());
    const auto& model = edit.model();
    const auto* attr = model.profiles().get(profile);
    VOREL_CHECK(attr != nullptr, "profile should be in the model");
    const Dart seed = attr->dart;
    const model::views::Profile view(model, seed);
    const bool closed = view.is_closed();
    // Every edge is read before the first face is made, so that the model's
    // derived indexes are built once.
    std::vector<SweptEdge> swept;
    for (const auto& edge : view.edges()) {
        auto read = swept_edge(model, edge.core().dart(), vector);
        if (!read) return std::unexpected(read.error());
        swept.push_back(std::move(*read));
    }
    const Dart seed_partner = model.topology().alpha(Dim::Zero, seed);

    std::vector<ExtrudedFace> faces;
    faces.reserve(swept.size());
    std::optional<Dart> root;
    for (const auto& edge : swept) {
        std::array<Dart, 8> darts{};
        auto face = add_sheet_face(edit, edge, vector, darts);
        if (!face) return std::unexpected(face.error());
        faces.push_back(*face);
        // The top edge above the seed's own end: dart 5 sits above the
        // bottom start, dart 4 above the bottom end.
        if (edge.dart == seed) {
            root = darts[5];
        } else if (edge.dart == seed_partner) {
            root = darts[4];
        }
    }
    for (std::size_t i = 0; i + 1 < faces.size(); ++i) {
        if (auto sewn = sheets::sew_adjacent_sweep_edges(edit, faces[i].end_side, faces[i + 1].start_side); !sewn) {
            return std::unexpected(sewn.error());
        }
    }
    if (closed && !faces.empty()) {
        if (auto sewn = sheets::sew_adjacent_sweep_edges(edit, faces.back().end_side, faces.front().start_side);
            !sewn) {
            return std::unexpected(sewn.error());
        }
    }
    VOREL_CHECK(root.has_value(), "profile dart must belong to one of its profile edges");
    return edit.add_sheet_with_origin(*root, EditOrigin::from(profile));
}

std::expected<ProfileSheet, ExtrudeError> extrude_profile(const model::views::Profile& profile, const Vector3& vector) {
    auto copy = model::isolate(profile);
    model::Model working = std::move(copy.model);
    const auto key = working.profile_key(copy.dart);
    VOREL_CHECK(key.has_value(), "profile key should be in map");
    auto sheet = working.run_transaction(
        [&](ModelEdit& edit) { return add_extruded_profile_edit(edit, *key, vector); });
    if (!sheet) return std::unexpected(sheet.error());
    return ProfileSheet{std::move(working), *sheet};
}

}  // namespace vorel::builders::solids
