#include "boolean/contacts.h"

#include <cmath>
#include <optional>
#include <utility>

#include "boolean/broad_phase.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::dim3::intersections::IntersectionError;
using geometry::dim3::intersections::PreparedCurve;
using geometry::dim3::intersections::PreparedSurface;

BooleanError intersection_failed(geometry::nurbs::NurbsError error) {
    return BooleanError::IntersectionFailed{IntersectionError::Nurbs{std::move(error)}};
}

// The range widened by a hundredth on each side, unless its two ends meet
// in space: a full turn or a side collapsed to a pole stays as it is. An end
// on a row that collapses to a point (`collapsed_lo`, `collapsed_hi`: a
// sphere's pole) stays too: past it the window would fold back over the
// surface, its patches there holding normals of both senses.
std::pair<double, double> widened(double lo, double hi, const geometry::Point3& at_lo, const geometry::Point3& at_hi,
                                  double tolerance, bool collapsed_lo, bool collapsed_hi) {
    if (geometry::distance_squared(at_lo, at_hi) <= tolerance * tolerance) return {lo, hi};
    const double margin = 0.01 * (hi - lo);
    return {collapsed_lo ? lo : lo - margin, collapsed_hi ? hi : hi + margin};
}

// `range` in a direction in which the surface wraps by `period`, when it
// spans more than one period: the one period about its middle. A face whose
// loops lie in charts a part of a turn apart (the wall of a branch standing
// on a pipe, its junction laid out a quarter turn from its top rim) has a
// range wider than a turn, and a window over it holds part of the wall
// twice: a section through that part is traced in both images, each trace
// stopped at the window's end, and the two pieces overlap. Over one period
// the tracer wraps at the seam instead and the section is traced once.
std::pair<double, double> within_one_period(std::pair<double, double> range, std::optional<double> period) {
    if (!period || !geometry::dim3::is_usable_period(*period) || !(range.second - range.first > *period)) return range;
    const double middle = range.first + 0.5 * (range.second - range.first);
    return {middle - 0.5 * *period, middle + 0.5 * *period};
}

// The curve searched for an edge: a straight edge as the segment over its
// own interval, in the line's own parameter (the NURBS form of a line
// covers only its parameters [0, 1], while an edge may run over any
// interval); other curves as they are, whose forms cover all of their edges.
std::expected<geometry::dim3::Curve, geometry::nurbs::NurbsError> searched_curve(const model::Model& model,
                                                                                 topology::EdgeKey edge,
                                                                                 const topology::EdgeAttr& attr) {
    const auto* line = attr.curve.get_if<geometry::dim3::Line>();
    if (line == nullptr) return attr.curve;
    const auto interval = model::views::EdgeCore(model, edge, attr.dart).parameter_interval();
    const double lo = interval.min();
    const double hi = interval.max();
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return attr.curve;
    using geometry::dim3::nurbs::HPoint;
    auto polygon = geometry::dim3::nurbs::ControlPolygon::from_homogeneous(
        {HPoint::from_cartesian(line->point_at(lo), 1.0), HPoint::from_cartesian(line->point_at(hi), 1.0)});
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto knots = geometry::dim3::nurbs::KnotVector::create({lo, lo, hi, hi});
    if (!knots) return std::unexpected(std::move(knots.error()));
    auto segment = geometry::dim3::nurbs::NurbsCurve::create(1, std::move(*polygon), std::move(*knots));
    if (!segment) return std::unexpected(std::move(segment.error()));
    return geometry::dim3::Curve(std::move(*segment));
}

std::expected<PreparedSurface, geometry::nurbs::NurbsError> prepare_face_surface(const model::Model& model,
                                                                                 topology::FaceKey key,
                                                                                 const geometry::dim3::Surface& surface,
                                                                                 double tolerance) {
    const auto box = face_uv_bounds(model::views::Face(model, key, false));
    if (!box) return PreparedSurface::create(surface);
    const double u_lo = box->first.start.value;
    const double u_hi = box->first.end.value;
    const double v_lo = box->second.start.value;
    const double v_hi = box->second.end.value;
    const double u_mid = (u_lo + u_hi) / 2.0;
    const double v_mid = (v_lo + v_hi) / 2.0;
    const auto periodicity = surface.periodicity();
    const auto u = within_one_period(widened(u_lo, u_hi, surface.point_at(u_lo, v_mid), surface.point_at(u_hi, v_mid),
                                             tolerance, surface.is_degenerate_at(u_lo, v_mid),
                                             surface.is_degenerate_at(u_hi, v_mid)),
                                     periodicity.period_u());
    const auto v = within_one_period(widened(v_lo, v_hi, surface.point_at(u_mid, v_lo), surface.point_at(u_mid, v_hi),
                                             tolerance, surface.is_degenerate_at(u_mid, v_lo),
                                             surface.is_degenerate_at(u_mid, v_hi)),
                                     periodicity.period_v());
    auto prepared = PreparedSurface::over(surface, u.first, u.second, v.first, v.second);
    if (prepared) return prepared;
    return PreparedSurface::over(surface, u_lo, u_hi, v_lo, v_hi);
}

}  // namespace

std::expected<std::shared_ptr<const PreparedSurface>, BooleanError> PreparedGeometry::face(const model::Model& model,
                                                                                           topology::FaceKey face,
                                                                                           double tolerance) {
    if (const auto held = surfaces.find(face); held != surfaces.end()) return held->second;
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    auto prepared = prepare_face_surface(model, face, attr->surface, tolerance);
    if (!prepared) return std::unexpected(intersection_failed(std::move(prepared.error())));
    auto shared = std::make_shared<const PreparedSurface>(std::move(*prepared));
    surfaces.emplace(face, shared);
    return shared;
}

std::expected<std::shared_ptr<const PreparedCurve>, BooleanError> PreparedGeometry::curve(const model::Model& model,
                                                                                          topology::EdgeKey edge) {
    if (const auto held = curves.find(edge); held != curves.end()) return held->second;
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto curve = searched_curve(model, edge, *attr);
    if (!curve) return std::unexpected(intersection_failed(curve.error()));
    auto prepared = PreparedCurve::create(*curve);
    if (!prepared) return std::unexpected(intersection_failed(std::move(prepared.error())));
    auto shared = std::make_shared<const PreparedCurve>(std::move(*prepared));
    curves.emplace(edge, shared);
    return shared;
}

const ReadEdge& PreparedGeometry::read_edge(const model::Model& model, topology::EdgeKey edge) {
    if (const auto held = edges.find(edge); held != edges.end()) return held->second;
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    auto core = model::views::EdgeCore(model, edge, attr->dart);
    auto trimmed = core.trimmed_curve();
    return edges.emplace(edge, ReadEdge{std::move(core), std::move(trimmed)}).first->second;
}

std::expected<std::shared_ptr<const model::views::FaceTrimDomain>, BooleanError> TrimCache::get(
    const model::Model& model, topology::FaceKey face, double tolerance) {
    if (const auto held = domains.find(face); held != domains.end()) return held->second;
    VOREL_CHECK(model.contains(face), "face should be in the model");
    auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, face, false), tolerance);
    if (!domain) return std::unexpected(BooleanError::MissingTrimCurve{domain.error().face, domain.error().edge});
    auto shared = std::make_shared<const model::views::FaceTrimDomain>(std::move(*domain));
    domains.emplace(face, shared);
    return shared;
}

}  // namespace vorel::builders::boolean
