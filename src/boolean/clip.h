#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/operations.h"
#include "boolean/options.h"
#include "boolean/pair.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector2.h"
#include "model/model.h"
#include "model/views/face_trim_domain.h"

// Clipping of what a probe found on the untrimmed surfaces of faces: an
// edge stretch lying in a face's surface and a branch of two faces'
// surfaces are cut where they cross the faces' trims, kept where they lie
// inside, and their ends made to meet the point contacts already found.
// Distances in mm; parameters normalised from 0 at a curve's start to 1 at
// its end.
namespace vorel::builders::boolean {

namespace contacts {

// The contacts that `deferred` of `pair` leaves once clipped to the trims of
// the pair's faces: for an imprint, an edge curve and an imprint per piece
// inside the face; for a branch, an imprint on each face per piece inside
// both. Piece ends meet the first of the point contacts `snap_points` within
// `snap_distance` of a trim crossing; a branch takes only those of a cell
// that bounds one of its faces, or lying on both faces' surfaces within the
// linear tolerance. Trim domains come from `trims` with the step tolerance of
// `options`. Errors: MissingTrimCurve, TrimIntersectionFailed,
// ContactCurveFailed; nothing is returned on error. A deferred item that
// does not fit the pair is an internal failure.
[[nodiscard]] std::expected<std::vector<Contact>, BooleanError> clip_deferred(
    const model::Model& model, TrimCache& trims, const PairKind& pair, Deferred deferred,
    std::span<const RawIntersection::Point> snap_points, double snap_distance, const BooleanOptions& options);

}  // namespace contacts

// The pieces of an edge stretch lying in the surface of the pair's face that
// lie inside the face's trim, as an edge curve and an imprint each.
[[nodiscard]] std::expected<std::vector<Contact>, BooleanError> clip_imprint_to_trim(
    const model::Model& model, TrimCache& trims, const PairKind& pair, const faces::FaceImprint& imprint,
    std::span<const RawIntersection::Point> snap_points, double snap_distance, const BooleanOptions& options);

// `curve` with its domain carried on past its lower or upper end to `t`,
// its parameter kept: the end span there goes on as the same (rational)
// polynomial, the knots at that end moved to `t` and the other knots kept.
// The curve itself for `t` inside the domain; none for a weight that the
// extension would make non-positive, or a curve it cannot rebuild.
[[nodiscard]] std::optional<geometry::dim2::NurbsCurve2> nurbs_extended_to(const geometry::dim2::NurbsCurve2& curve,
                                                                           double t);

// How much of `pcurve` (a fraction of it, next to its start when
// `at_start`, else its end) a move of that end by `offset` in the chart of
// `surface` may be spread over: the whole pcurve, else the longest stretch
// halved down from it along which the move, carried whole, shifts the
// surface point by at most the larger of `tolerance` (mm) and twice the
// end's own shift. Where the chart is even the whole pcurve passes. Beside
// a ball's pole a chart move of a thousandth of a radian in u shifts the end
// by a few 1e-10 mm, but spread along the meridian the pcurve follows it
// would bend the pcurve a hundred micrometres off its section.
[[nodiscard]] double snap_reach(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
                                bool at_start, geometry::Vector2 offset, double tolerance);

// `pcurve` with its start (`at_start`) or its end moved by (du, dv), the
// move spread over the fraction `reach` of the pcurve next to that end: a
// line with the whole reach is rebuilt between its new ends over [0, 1];
// a NURBS curve, and a line with a shorter reach as a polyline, has its end
// control point moved, after a knot at the reach where its end span is
// longer, and is returned over its whole domain; a circle or an ellipse
// moves its end along itself to the target when the move is longer than
// the chart's tolerance and the target lies on it, and is otherwise
// returned unchanged. A zero move returns a copy. Errors: those of
// converting or rebuilding the NURBS form.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, geometry::nurbs::NurbsError> snapped_pcurve(
    const geometry::dim2::TrimmedCurve2& pcurve, bool at_start, double du, double dv, double reach = 1.0);

// `pcurve` moved by the whole periods of `surface` that bring its midpoint
// nearest the reference point of the face's trim `domain` (the centre of its
// surface box, else of its first loop polyline's box, else the origin).
// Errors: those of the move.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, geometry::nurbs::NurbsError> periodic_pcurve_image(
    const geometry::dim2::TrimmedCurve2& pcurve, const geometry::dim3::Surface& surface,
    const model::views::FaceTrimDomain& domain);

// The normalised parameter on `curve` of the point of its untrimmed curve
// nearest `q`, an angle first moved by whole turns next to the interval's
// middle; clamped to [0, 1], 0 for an empty interval.
[[nodiscard]] double normalized_parameter_of(const geometry::dim3::TrimmedCurve& curve, const geometry::Point3& q);

// The pieces (a, b) between the cut parameters 0, 1 and `cuts`: sorted, each
// run of values within `step_tolerance` of the first value kept merged
// into it, pieces of length at most 1e-9 dropped. Non-finite cuts are
// ignored.
[[nodiscard]] std::vector<std::pair<double, double>> cut_pieces(std::vector<double> cuts, double step_tolerance);

}  // namespace vorel::builders::boolean
