#include "builders/faces/split.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "builders/faces/edge_uses.h"
#include "builders/faces/imprint_records.h"
#include "builders/faces/support.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/curve_operations.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using topology::Dart;
using topology::Dim;

// Where the reversed flag samples the curve and the face's pcurve: close to
// the ends, yet clear of a vertex that both ends may share.
constexpr double end_sample = 0.0001;

FaceEdgeSplitError edge_split_failed(edges::EdgeSplitError error) {
    return FaceEdgeSplitError::BoundaryEdgeSplitFailed{std::move(error)};
}

// The first dart of the face's loops that lies on the edge's 1-cell.
std::optional<Dart> dart_on_edge(const model::Model& model, topology::FaceKey face, Dart edge_seed) {
    const auto& map = model.topology();
    const Dart cell = map.cell_representative(edge_seed, Dim::One);
    for (const Dart dart : face_edge_darts(model, face)) {
        if (map.cell_representative(dart, Dim::One) == cell) return dart;
    }
    return std::nullopt;
}

// Whether the edge split must run the pieces against the curve: for an edge
// closed at one vertex or without one, exactly when the face's dart runs
// against the edge's seed or the face's pcurve starts near the curve's end.
std::expected<bool, FaceEdgeSplitError> split_runs_reversed(const model::Model& model, topology::FaceKey face,
                                                            const topology::EdgeAttr& edge_attr, topology::EdgeKey edge,
                                                            Dart dart) {
    if (model::views::EdgeCore(model, edge, dart).classify().bounded() != nullptr) return false;
    const auto pcurve = model::views::Face(model, face, false).pcurve(dart);
    if (!pcurve) return std::unexpected(FaceEdgeSplitError::MissingPcurve{face, dart});
    const auto& surface = model.faces().get(face)->surface;
    const auto uv = pcurve->point_at(end_sample);
    const auto s = surface.point_at(uv.x, uv.y);
    const auto interval = model::views::EdgeCore(model, edge, edge_attr.dart).parameter_interval();
    const auto a = edge_attr.curve.point_at(interval.at(geometry::NormalizedParam{end_sample}).value);
    const auto b = edge_attr.curve.point_at(interval.at(geometry::NormalizedParam{1.0 - end_sample}).value);
    const auto opposite = model.cell_orientation_from_seed(edge_attr.dart, dart, Dim::One);
    VOREL_CHECK(opposite.has_value(), "edge orientation requires dart to belong to edge");
    const bool starts_near_end = distance_squared(s, b) < distance_squared(s, a);
    return *opposite != starts_near_end;
}

// The rounding of a curve's points near `point`: a few units in the last
// place of the larger of its coordinates and those of the curve's box. A
// split point off the curve by no more than that is left there, so that a
// straight pcurve (a polyline) cut at its foot keeps its control points.
double rounding_of(const geometry::dim2::NurbsCurve2& curve, geometry::Point2 point) {
    double scale = std::max(std::abs(point.x), std::abs(point.y));
    if (const auto& box = curve.hull_box()) {
        for (const geometry::Point2& corner : {box->first, box->second}) {
            scale = std::max({scale, std::abs(corner.x), std::abs(corner.y)});
        }
    }
    return 32.0 * std::numeric_limits<double>::epsilon() * scale;
}

// `curve` made to pass through `point` at the inner parameter `t`: a NURBS
// curve gets the knot t to multiplicity p, so that its point there is one
// control point, and that point moved onto `point`; the curve moves by at
// most that distance, and only over the spans beside t. Other kinds, and
// a NURBS curve through the point within rounding, stay as they are. The split
// point lies on the edge's curve, which a fitted pcurve follows only
// within the fit's tolerance: the pieces cut at the point's foot on the
// pcurve would end off the point's own parameters, where every other
// pcurve that meets the new vertex ends.
geometry::dim2::Curve2 curve_through(const geometry::dim2::Curve2& curve, double t, geometry::Point2 point) {
    const auto* nurbs = std::get_if<geometry::dim2::NurbsCurve2>(&curve.value);
    if (nurbs == nullptr || !(geometry::distance(nurbs->point_at(t), point) > rounding_of(*nurbs, point))) return curve;
    const auto [lo, hi] = nurbs->domain();
    if (!(lo < t && t < hi)) return curve;
    geometry::dim2::NurbsCurve2 raised = *nurbs;
    const auto multiplicity = [&] { return static_cast<std::size_t>(std::ranges::count(raised.knots(), t)); };
    for (std::size_t k = multiplicity(); k < raised.degree(); ++k) raised.insert_knot(t);
    if (multiplicity() != raised.degree()) return curve;
    const auto knots = raised.knots().values();
    const auto first = static_cast<std::size_t>(std::ranges::find(knots, t) - knots.begin());
    VOREL_CHECK(first >= 1 && first - 1 < raised.control_points().size(), "an inner knot has a control point");
    std::vector<geometry::dim3::nurbs::HPoint2> points(raised.control_points().begin(), raised.control_points().end());
    points[first - 1] = geometry::dim3::nurbs::HPoint2::from_cartesian(point, points[first - 1].w);
    auto moved = geometry::dim2::NurbsCurve2::create(raised.degree(),
                                                     *geometry::dim2::ControlPolygon2::from_homogeneous(
                                                         std::move(points)),
                                                     raised.knots(),
                                                     std::vector<double>(raised.interpolation_parameters().begin(),
                                                                         raised.interpolation_parameters().end()));
    if (!moved) return curve;
    return geometry::dim2::Curve2{std::move(*moved)};
}

// The native parameter at `fraction` of the pcurve's interval, moved onto
// an inner knot of a NURBS pcurve that lies within the parameter tolerance
// of it: cut that close beside a knot (a corner of a polyline, met again
// after rounding), a piece would keep a span too narrow to cut into Bezier
// pieces, and every curve search on it would fail.
geometry::NativeParam split_parameter(const geometry::dim2::TrimmedCurve2& pcurve, double fraction) {
    const geometry::NativeParam middle = pcurve.interval.at(geometry::NormalizedParam{fraction});
    const auto* nurbs = std::get_if<geometry::dim2::NurbsCurve2>(&pcurve.curve.value);
    if (nurbs == nullptr) return middle;
    const double snapped = geometry::nurbs::snap_to_knot(nurbs->knots().values(), middle.value);
    const auto [lo, hi] = std::minmax(pcurve.interval.start.value, pcurve.interval.end.value);
    if (!(lo < snapped && snapped < hi)) return middle;
    return geometry::NativeParam{snapped};
}

// The pcurve records, all computed before the edge changes.
using PcurveRecords = std::variant<std::vector<IncidentFacePcurve>, std::vector<RebasedFacePcurve>>;

std::expected<PcurveRecords, FaceEdgeSplitError> pcurve_records(const model::Model& model,
                                                                const topology::EdgeAttr& edge_attr,
                                                                topology::EdgeKey edge, double fraction,
                                                                double off_pcurve) {
    const auto point = edge_point_at(model, edge, fraction);
    if (!point) return std::unexpected(edge_split_failed(point.error()));
    auto occurrences = edge_face_occurrences(model, edge);
    if (!occurrences) return std::unexpected(edge_split_failed(occurrences.error()));
    const bool vertexless =
        model::views::EdgeCore(model, edge, edge_attr.dart).classify().is<model::views::Edge::Vertexless>();
    if (vertexless) {
        auto rebased = rebased_face_pcurves(model, std::move(*occurrences), *point, off_pcurve);
        if (!rebased) return std::unexpected(rebased.error());
        return PcurveRecords{std::move(*rebased)};
    }
    auto incident = incident_face_pcurves(model, std::move(*occurrences), *point, off_pcurve);
    if (!incident) return std::unexpected(incident.error());
    return PcurveRecords{std::move(*incident)};
}

topology::FaceAttr* live_face(model::edit::ModelEdit& edit, topology::FaceKey face) {
    return edit.model().edit_faces().get(face);
}

std::expected<void, FaceEdgeSplitError> store(model::edit::ModelEdit& edit,
                                              const std::vector<IncidentFacePcurve>& records) {
    for (const auto& record : records) {
        const Dart second_dart = edit.model().topology().alpha(Dim::One,
                                                               edit.model().topology().alpha(Dim::Zero, record.dart));
        auto* attr = live_face(edit, record.face);
        if (attr == nullptr) return std::unexpected(FaceEdgeSplitError::MissingFace{record.face});
        const auto& interval = record.pcurve.interval;
        const geometry::NativeParam middle = split_parameter(record.pcurve, record.fraction);
        const auto curve = curve_through(record.pcurve.curve, middle.value, record.point);
        attr->pcurves.insert_or_assign(record.dart, geometry::dim2::TrimmedCurve2{curve, {interval.start, middle}});
        attr->pcurves.insert_or_assign(second_dart, geometry::dim2::TrimmedCurve2{curve, {middle, interval.end}});
    }
    return {};
}

std::expected<void, FaceEdgeSplitError> store(model::edit::ModelEdit& edit,
                                              const std::vector<RebasedFacePcurve>& records) {
    for (const auto& record : records) {
        auto* attr = live_face(edit, record.face);
        if (attr == nullptr) return std::unexpected(FaceEdgeSplitError::MissingFace{record.face});
        attr->pcurves.insert_or_assign(record.dart, record.pcurve);
    }
    return {};
}

std::expected<edges::EdgeSplit, FaceEdgeSplitError> split_at(model::edit::ModelEdit& edit, topology::FaceKey face,
                                                             topology::EdgeKey edge, double fraction,
                                                             double off_pcurve) {
    const auto& model = edit.model();
    if (!model.contains(face)) return std::unexpected(FaceEdgeSplitError::MissingFace{face});
    const auto* edge_attr = model.edges().get(edge);
    if (edge_attr == nullptr) return std::unexpected(edge_split_failed(edges::EdgeSplitError::MissingEdge{edge}));
    const auto dart = dart_on_edge(model, face, edge_attr->dart);
    if (!dart || !model::views::edge_at(model, *dart)) {
        return std::unexpected(FaceEdgeSplitError::EdgeNotOnFace{edge, face});
    }
    const auto reversed = split_runs_reversed(model, face, *edge_attr, edge, *dart);
    if (!reversed) return std::unexpected(reversed.error());
    auto records = pcurve_records(model, *edge_attr, edge, fraction, off_pcurve);
    if (!records) return std::unexpected(records.error());

    auto split = edges::split_face_boundary_edge(edit, edge, *reversed, fraction);
    if (!split) return std::unexpected(edge_split_failed(split.error()));
    const auto stored = std::visit([&edit](const auto& list) { return store(edit, list); }, *records);
    if (!stored) return std::unexpected(stored.error());
    return *split;
}

// The start of a pcurve of the edge that does not close, when the edge has
// no vertex: the point it is first cut at.
std::expected<std::optional<geometry::Point3>, FaceEdgeSplitError> seam_to_cut_first(
    const model::Model& model, const topology::EdgeAttr& edge_attr, topology::EdgeKey edge) {
    if (!model::views::EdgeCore(model, edge, edge_attr.dart).classify().is<model::views::Edge::Vertexless>()) {
        return std::nullopt;
    }
    auto occurrences = edge_face_occurrences(model, edge);
    if (!occurrences) return std::unexpected(edge_split_failed(occurrences.error()));
    return open_pcurve_start(model, std::move(*occurrences));
}

}  // namespace

std::expected<edges::EdgeSplit, FaceEdgeSplitError> split_face_edge_edit(model::edit::ModelEdit& edit,
                                                                         topology::FaceKey face, topology::EdgeKey edge,
                                                                         double fraction, double off_pcurve) {
    const auto* edge_attr = edit.model().edges().get(edge);
    if (edge_attr == nullptr || !edit.model().contains(face)) return split_at(edit, face, edge, fraction, off_pcurve);
    const auto seam = seam_to_cut_first(edit.model(), *edge_attr, edge);
    if (!seam) return std::unexpected(seam.error());
    if (!*seam) return split_at(edit, face, edge, fraction, off_pcurve);
    // The vertex goes to the seam first; the cut asked for then splits the
    // edge, now closed at the seam, unless it falls on that vertex.
    const auto point = edge_point_at(edit.model(), edge, fraction);
    if (!point) return std::unexpected(edge_split_failed(point.error()));
    auto placed = split_at(edit, face, edge, edge_fraction_of(edit.model(), edge, **seam), off_pcurve);
    if (!placed || distance(*point, **seam) <= imprint_tolerance) return placed;
    return split_at(edit, face, edge, edge_fraction_of(edit.model(), edge, *point), off_pcurve);
}

}  // namespace vorel::builders::faces
