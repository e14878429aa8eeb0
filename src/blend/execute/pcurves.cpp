/*
 * Stores 2D curves on faces and works out the new extent of an edge's 2D curve once its ends have
 * moved. edge_face_darts finds where an edge's pcurves are kept, retrimmed_pcurve computes the
 * replacement for one such place without changing the model, and write_pcurve stores a curve. A
 * planar face gets a fresh projection of the 3D edge. On other surfaces the old 2D curve is kept
 * and only its interval changes, so the new ends must still lie on that curve's image.
 */
#include "blend/execute/pcurves.h"

#include <cmath>
#include <optional>

#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/surface.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::execute {

namespace {

using errors::BlendError;
using geometry::Point2;
using geometry::Point3;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Surface;
using geometry::dim3::SurfacePeriodicity;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;

// A point of a curve counts as on a pcurve's image within sqrt(1e-9) mm.
constexpr double on_curve = 3.1622776601683795e-05;
// Just below one half, so that a parameter half a period from the reference
// rounds towards it rather than across.
constexpr double half_period = 0.49999999999999994;

// `value` moved by whole periods next to `reference`.
double next_to(double value, double reference, double period) {
    // With value 9, reference 1 and period 10, turns is -0.8. Adding the signed half gives about
    // -1.3, which truncates to -1, so the result is -1, two away from the reference instead of
    // eight.
    const double turns = (reference - value) / period;
    return value + period * std::trunc(turns + std::copysign(half_period, turns));
}

// The normalised parameter on `pcurve` of the point x of the surface.
std::expected<double, BlendError> normalised_parameter(const Surface& surface, const TrimmedCurve2& pcurve,
                                                       const Point3& x, EdgeKey edge) {
    const BlendError off_curve = BlendError::UnsupportedEdge{edge, "its moved end is not on its old pcurve"};
    const auto found = surface.param_at(x);
    if (!found) return std::unexpected(off_curve);
    Point2 uv = *found;
    // On a periodic surface the parameters of a point are fixed only up to whole periods. The
    // middle of the old pcurve tells which copy to use.
    const Point2 reference = pcurve.point_at(0.5);
    std::visit(
        [&](const auto& periodic) {
            using Kind = std::remove_cvref_t<decltype(periodic)>;
            if constexpr (std::is_same_v<Kind, SurfacePeriodicity::U>) {
                uv.x = next_to(uv.x, reference.x, periodic.period);
            } else if constexpr (std::is_same_v<Kind, SurfacePeriodicity::V>) {
                uv.y = next_to(uv.y, reference.y, periodic.period);
            } else if constexpr (std::is_same_v<Kind, SurfacePeriodicity::UV>) {
                uv.x = next_to(uv.x, reference.x, periodic.period_u);
                uv.y = next_to(uv.y, reference.y, periodic.period_v);
            }
        },
        surface.periodicity().value);
    const double m0 = pcurve.interval.start.value;
    const double m1 = pcurve.interval.end.value;
    const double t = pcurve.native_parameter_at(uv);
    // s is 0 at the old start and 1 at the old end and is not clamped here, so an edge that grew
    // can leave that range: parameter 7 on the interval from 2 to 6 gives 1.25. The zero-length
    // case avoids a division by zero.
    const double s = m1 == m0 ? 0.0 : (t - m0) / (m1 - m0);
    const Point2 on_pcurve = pcurve.point_at(s);
    const Point3 back = surface.point_at(on_pcurve.x, on_pcurve.y);
    // The distance is measured in space rather than in surface parameters, whose scale can vary
    // over the surface. The negated form also refuses a NaN distance, which a plain greater-than
    // test would let through.
    if (!((back - x).length() <= on_curve)) return std::unexpected(off_curve);
    return s;
}

}  // namespace

void write_pcurve(model::Model& model, FaceKey face, Dart dart, TrimmedCurve2 pcurve) {
    if (!model.faces().contains(face)) return;
    model.edit_faces().get(face)->pcurves.insert_or_assign(dart, std::move(pcurve));
}

std::vector<std::pair<FaceKey, Dart>> edge_face_darts(const model::Model& model, EdgeKey edge) {
    const auto* record = model.edges().get(edge);
    VOREL_CHECK(record != nullptr, "edge key should be in map");
    std::vector<std::pair<FaceKey, Dart>> found;
    const auto involutions = topology::orbit_indices(Dim::One);
    auto orbit = model.topology().orbit(record->dart, involutions);
    while (const auto dart = orbit.next()) {
        const auto face = model.get_key<model::Cell2>(model.cell_representative(*dart, Dim::Two));
        if (!face) continue;
        const auto* attr = model.faces().get(*face);
        VOREL_CHECK(attr != nullptr, "face key should be in map");
        // A dart counts only if the face stores a curve under that very dart. The same face can
        // therefore appear twice, once for each of two darts of the edge.
        if (attr->pcurves.contains(*dart)) found.emplace_back(*face, *dart);
    }
    return found;
}

std::expected<TrimmedCurve2, BlendError> retrimmed_pcurve(const model::Model& model, EdgeKey edge, FaceKey face,
                                                          Dart dart) {
    // The curve comes from whatever edge the dart belongs to now; the `edge` argument only names
    // the edge in a refusal.
    const auto key = model.get_key<model::Cell1>(model.cell_representative(dart, Dim::One));
    if (!key || !model.edges().contains(*key)) {
        return std::unexpected(BlendError(BlendError::InconsistentSurgery{"a surviving edge lost its key"}));
    }
    const auto piece = model::views::EdgeCore(model, *key, dart).trimmed_curve();
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    // This branch comes before the lookup of the old pcurve because a projection does not need
    // one.
    if (const auto* plane = attr->surface.get_if<geometry::dim3::Plane>()) {
        auto projected = profiles::curve_pcurve(piece, plane->frame);
        if (!projected) return std::unexpected(BlendError(BlendError::PcurveUnwritable{projected.error()}));
        return *projected;
    }
    const auto stored = attr->pcurves.find(dart);
    if (stored == attr->pcurves.end()) {
        return std::unexpected(
            BlendError(BlendError::UnsupportedEdge{edge, "it has no pcurve on a face its end moves on"}));
    }
    const TrimmedCurve2& old = stored->second;
    const auto s0 = normalised_parameter(attr->surface, old, piece.curve.point_at(piece.interval.start.value), edge);
    if (!s0) return std::unexpected(s0.error());
    const auto s1 = normalised_parameter(attr->surface, old, piece.curve.point_at(piece.interval.end.value), edge);
    if (!s1) return std::unexpected(s1.error());
    const double m0 = old.interval.start.value;
    const double m1 = old.interval.end.value;
    // Undoes the normalisation: on an old interval from 2 to 6, s0 = 0.25 and s1 = 1.25 give the
    // interval from 3 to 7.
    return TrimmedCurve2{old.curve, geometry::Interval{geometry::NativeParam{m0 + *s0 * (m1 - m0)},
                                                       geometry::NativeParam{m0 + *s1 * (m1 - m0)}}};
}

}  // namespace vorel::builders::blend::execute
