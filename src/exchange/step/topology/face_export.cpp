#include "exchange/step/topology/face_export.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/step/convert/curves.h"
#include "exchange/step/schema/units.h"
#include "exchange/step/topology/bridge.h"
#include "exchange/step/topology/face_cut.h"
#include "exchange/step/topology/rim_corners.h"
#include "exchange/step/topology/seamed_face.h"
#include "exchange/step/topology/support_surface.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {

namespace {

using part21::EntityId;
using part21::Record;
using part21::Value;
using vorel::topology::Dart;
using vorel::topology::EdgeKey;

using IdResult = std::expected<EntityId, StepError>;

// Distance (mm) from the ends of a NURBS curve within which a vertex stands
// where the curve closes: the uncertainty the written file declares.
constexpr double closing_gap = 1e-7;

// A point inside the edge: the middle of a face's pcurve of it, on the
// face's surface; none when no face holds a pcurve of it.
std::optional<geometry::Point3> point_inside(const model::Model& model, const model::views::EdgeCore& edge, Dart seed) {
    for (const auto& face : edge.faces()) {
        const auto pcurve = face.pcurve(seed);
        if (!pcurve) continue;
        const auto uv = pcurve->point_at(0.5);
        return model.faces().get(face.key())->surface.point_at(uv.x, uv.y);
    }
    return std::nullopt;
}

// The edge's stretch of its curve from its seed dart. Where a NURBS curve
// closes at one of the edge's vertices, that vertex's parameter lies at
// either end of the curve's domain, and the nearest point may name the
// wrong one (a closed section curve kept whole under each of the edges it
// was split into): the stretch is the one that holds the edge's inside, as
// the faces' pcurves place it.
geometry::Interval written_stretch(const model::Model& model, EdgeKey key, Dart seed,
                                   const geometry::dim3::Curve& curve) {
    const model::views::EdgeCore edge(model, key, seed);
    const geometry::Interval stretch = edge.parameter_interval();
    const auto* nurbs = std::get_if<geometry::dim3::nurbs::NurbsCurve>(&curve.value);
    if (nurbs == nullptr) return stretch;
    const auto [lo, hi] = nurbs->domain();
    const geometry::Point3 closing = nurbs->point_at(lo);
    if (!(geometry::distance(closing, nurbs->point_at(hi)) <= closing_gap)) return stretch;
    double ends[] = {stretch.start.value, stretch.end.value};
    const bool at_closing[] = {geometry::distance(nurbs->point_at(ends[0]), closing) <= closing_gap,
                               geometry::distance(nurbs->point_at(ends[1]), closing) <= closing_gap};
    if (at_closing[0] == at_closing[1]) return stretch;
    const auto inside = point_inside(model, edge, seed);
    if (!inside) return stretch;
    const double t = curve.parameter_at(*inside);
    if (t > std::min(ends[0], ends[1]) && t < std::max(ends[0], ends[1])) return stretch;
    double& end = ends[at_closing[0] ? 0 : 1];
    end = std::abs(end - lo) <= std::abs(end - hi) ? hi : lo;
    return {{ends[0]}, {ends[1]}};
}

// The EDGE_CURVE of a real edge, written on its first use in the export,
// in the edge's own direction from its seed dart.
IdResult edge_curve(InstanceBuilder& builder, const model::Model& model, EdgeKey key, ExportMemo& memo) {
    if (const auto found = memo.edge_curves.find(key); found != memo.edge_curves.end()) return found->second;
    const auto* attr = model.edges().get(key);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto corners = edge_corners(model, attr->dart);
    if (!corners) return std::unexpected(corners.error());
    const auto start = write_corner(builder, model, corners->first, memo);
    if (!start) return std::unexpected(start.error());
    const auto end = write_corner(builder, model, corners->second, memo);
    if (!end) return std::unexpected(end.error());
    const auto curve = convert::write_curve(builder, attr->curve);
    if (!curve) return std::unexpected(curve.error());
    const auto interval = written_stretch(model, key, attr->dart, attr->curve);
    const bool same_sense = interval.end.value >= interval.start.value;
    const EntityId id = builder.add(schema::EdgeCurve{*start, *end, *curve, same_sense}.record());
    memo.edge_curves.emplace(key, id);
    return id;
}

// The vertex point at the start of each element of the bound (pass 1).
std::expected<std::vector<EntityId>, StepError> start_vertices(InstanceBuilder& builder, const model::Model& model,
                                                               const SeamedBound& bound, FaceCut& cut,
                                                               ExportMemo& memo) {
    std::vector<EntityId> starts;
    starts.reserve(bound.edges.size());
    const std::size_t n = bound.edges.size();
    // The vertex point at the start (or the end) of a real edge use.
    const auto edge_end = [&](Dart dart, bool at_end) -> std::expected<EntityId, TopologyError> {
        const auto corners = edge_corners(model, dart);
        if (!corners) return std::unexpected(corners.error());
        return write_corner(builder, model, at_end ? corners->second : corners->first, memo);
    };
    // An edge use starts at its start corner; a stretch after an edge use
    // at that use's end corner, any other at its own chart corner.
    const auto start_of = [&](std::size_t j) -> std::expected<EntityId, TopologyError> {
        if (const auto* edge = bound.edges[j].get_if<SeamedEdge::Edge>()) return edge_end(edge->dart, false);
        if (const auto* before = bound.edges[(j + n - 1) % n].get_if<SeamedEdge::Edge>()) {
            return edge_end(before->dart, true);
        }
        return cut.corner(builder, bound.edges[j].get_if<SeamedEdge::Stretch>()->from);
    };
    for (std::size_t j = 0; j < n; ++j) {
        const auto id = start_of(j);
        if (!id) return std::unexpected(id.error());
        starts.push_back(*id);
    }
    return starts;
}

std::expected<EdgeUse, StepError> real_edge_use(InstanceBuilder& builder, const model::Model& model, Dart dart,
                                                ExportMemo& memo) {
    const auto key = registered_edge(model, dart);
    if (!key) return std::unexpected(key.error());
    const auto edge = edge_curve(builder, model, *key, memo);
    if (!edge) return std::unexpected(edge.error());
    const Dart seed = model.edges().get(*key)->dart;
    const auto opposite = model.cell_orientation_from_seed(seed, dart, vorel::topology::Dim::One);
    VOREL_CHECK(opposite.has_value(), "edge orientation requires dart to belong to edge");
    return EdgeUse{*edge, !*opposite};
}

// The oriented edges, the loop and the bound of one seamed bound (pass 2).
IdResult write_bound(InstanceBuilder& builder, const model::Model& model, const SeamedBound& bound, FaceCut& cut,
                     ExportMemo& memo) {
    const auto starts = start_vertices(builder, model, bound, cut, memo);
    if (!starts) return std::unexpected(starts.error());
    const std::size_t n = bound.edges.size();
    Value::List oriented;
    oriented.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        const SeamedEdge& element = bound.edges[j];
        std::expected<EdgeUse, StepError> use = element.get_if<SeamedEdge::Edge>() != nullptr
                                                    ? real_edge_use(builder, model,
                                                                    element.get_if<SeamedEdge::Edge>()->dart, memo)
                                                    : cut.seam(builder, *element.get_if<SeamedEdge::Stretch>(),
                                                               (*starts)[j], (*starts)[(j + 1) % n]);
        if (!use) return std::unexpected(use.error());
        oriented.push_back(
            Value::ref(builder.add(Record{"ORIENTED_EDGE",
                                          {Value::text(""), Value::derived(), Value::derived(), Value::ref(use->edge),
                                           Value::enumeration(use->orientation ? "T" : "F")}})));
    }
    const EntityId loop = builder.add(Record{"EDGE_LOOP", {Value::text(""), Value::list(std::move(oriented))}});
    return builder.add(Record{bound.outer ? "FACE_OUTER_BOUND" : "FACE_BOUND",
                              {Value::text(""), Value::ref(loop), Value::enumeration("T")}});
}

}  // namespace

IdResult write_face(InstanceBuilder& builder, const model::Model& model, const model::views::Face& face,
                    ExportMemo& memo) {
    const auto* attr = model.faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    auto seamed = SeamedFace::of_face(face);
    if (!seamed) return std::unexpected(TopologyError{TopologyError::NoSeamedBoundary{face.key(), seamed.error()}});
    if (auto bridged = bridge_crossing_holes(face, *seamed); !bridged) {
        return std::unexpected(TopologyError{TopologyError::NoSeamedBoundary{face.key(), std::move(bridged.error())}});
    }
    if (auto led = lead_cut_to_rim_corners(face, *seamed); !led) {
        return std::unexpected(TopologyError{TopologyError::NoSeamedBoundary{face.key(), std::move(led.error())}});
    }

    const double d = geometry::dot(face.normal_at(0.0, 0.0), attr->surface.normal_at(0.0, 0.0));
    if (d == 0.0 || !std::isfinite(d)) return std::unexpected(TopologyError{TopologyError::UnknownSense{face.key()}});

    const auto support = write_support(builder, attr->surface);
    if (!support) return std::unexpected(support.error());
    FaceCut cut(attr->surface, face.key());
    Value::List bounds;
    bounds.reserve(seamed->bounds.size());
    for (const SeamedBound& bound : seamed->bounds) {
        const auto id = write_bound(builder, model, bound, cut, memo);
        if (!id) return std::unexpected(id.error());
        bounds.push_back(Value::ref(*id));
    }
    return builder.add(Record{"ADVANCED_FACE",
                              {Value::text(""), Value::list(std::move(bounds)), Value::ref(*support),
                               Value::enumeration(d > 0.0 ? "T" : "F")}});
}

IdResult write_shell(InstanceBuilder& builder, const model::Model& model, const model::views::Sheet& sheet,
                     ExportMemo& memo) {
    Value::List faces;
    for (const model::views::Face& face : sheet.faces()) {
        const auto id = write_face(builder, model, face, memo);
        if (!id) return std::unexpected(id.error());
        faces.push_back(Value::ref(*id));
    }
    return builder.add(Record{"CLOSED_SHELL", {Value::text(""), Value::list(std::move(faces))}});
}

}  // namespace vorel::exchange::step::topology
