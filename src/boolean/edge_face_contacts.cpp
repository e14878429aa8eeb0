#include "boolean/edge_face_contacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "boolean/imprint_chains.h"
#include "boolean/turns.h"
#include "boolean/vertex_probes.h"
#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/curve_surface.h"
#include "geometry/dim3/intersections/analytic/roots.h"
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/reparam.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;
namespace nurbs = geometry::dim3::nurbs;
namespace analytic = geometry::dim3::intersections::analytic;
using dim3::intersections::CurveSurfaceIntersection;
using dim3::intersections::CurveSurfaceIntersections;
using dim3::intersections::IntersectionOptions;
using geometry::Point2;
using geometry::Point3;
using geometry::nurbs::NurbsError;

// A lying-in stretch is sampled at this many parameters for its pcurve on a
// curved surface (the ends included).
constexpr std::size_t stretch_samples = 33;

std::unexpected<BooleanError> contact_curve_failed(NurbsError error) {
    return std::unexpected(BooleanError(BooleanError::ContactCurveFailed{std::move(error)}));
}

Deferred deferred_imprint(faces::FaceImprint imprint) { return Deferred{{}, Deferred::Imprint{std::move(imprint)}}; }

bool is_conic_angle(const dim3::Curve& curve) { return curve.is<dim3::Circle>() || curve.is<dim3::Ellipse>(); }

// What the edge and the face are made of, read once per probe.
struct EdgeFacePair {
    model::views::EdgeCore edge;
    const dim3::Curve& curve;
    const dim3::Surface& surface;
    geometry::Interval interval;
    const model::views::FaceTrimDomain& domain;
};

// What the intersection of the edge's curve with the face's surface found.
// `searched` is the prepared curve when the general search answered, whose
// hits carry the parameters of the curve's and the surface's NURBS forms;
// it is null for the closed form, whose parameters are native.
struct EdgeFaceHits {
    CurveSurfaceIntersections found;
    std::shared_ptr<const dim3::intersections::PreparedCurve> searched;
};

// Whether the line lies on the cylinder's wall: along its axis within the
// angular tolerance and as far from it as the radius within the linear
// tolerance. The search over the wall's form finds no end to such a line
// (every patch it splits off holds more of it).
bool lies_on_cylinder(const dim3::Line& line, const dim3::Cylinder& cylinder, const IntersectionOptions& options) {
    const geometry::Vector3& axis = cylinder.frame.z_dir;
    if (cross(line.axis.direction, axis).length() > options.angular_tolerance) return false;
    const geometry::Vector3 offset = line.axis.origin - cylinder.frame.origin;
    const double off_axis = (offset - dot(offset, axis) * axis).length();
    return std::fabs(off_axis - cylinder.radius) <= options.linear_tolerance;
}

// The stretch of the line within the linear tolerance of the plane, where it
// runs along it within the angular tolerance (so that the closed form has no
// single crossing) and comes within the tolerance somewhere. Its distance
// from the plane is i + j t exactly, so the stretch is the parameter
// interval where that stays within the tolerance, unbounded for a parallel
// line. The search over the plane's form would split pieces along such a
// line until its budget ran out wherever the line leaves the plane inside
// the edge.
std::optional<CurveSurfaceIntersection::Overlap> line_along_plane(const dim3::Line& line, const dim3::Plane& plane,
                                                                  const IntersectionOptions& options) {
    const geometry::Vector3& n = plane.frame.z_dir;
    const double i = dot(line.axis.origin - plane.frame.origin, n);
    const double j = line.scale * dot(line.axis.direction, n);
    const double tolerance = options.linear_tolerance;
    if (!(std::fabs(j) <= options.angular_tolerance)) return std::nullopt;
    if (j == 0.0) {
        if (!(std::fabs(i) <= tolerance)) return std::nullopt;
        constexpr double unbounded = std::numeric_limits<double>::infinity();
        return CurveSurfaceIntersection::Overlap{-unbounded, unbounded};
    }
    const double a = (-tolerance - i) / j;
    const double b = (tolerance - i) / j;
    return CurveSurfaceIntersection::Overlap{std::min(a, b), std::max(a, b)};
}

// The closed form for a line or a circle where one exists (a line on a
// cylinder's wall lies in it over the whole edge), else the search over the
// prepared curve and surface.
std::expected<EdgeFaceHits, BooleanError> intersect_edge_face(const model::Model& model, PreparedGeometry& prepared,
                                                              topology::EdgeKey edge, topology::FaceKey face,
                                                              const dim3::Curve& curve, const dim3::Surface& surface,
                                                              const IntersectionOptions& options) {
    const auto* line = curve.get_if<dim3::Line>();
    const auto* cylinder = surface.get_if<dim3::Cylinder>();
    if (line != nullptr && cylinder != nullptr && lies_on_cylinder(*line, *cylinder, options)) {
        CurveSurfaceIntersections whole;
        whole.intersections.emplace_back(CurveSurfaceIntersection::Overlap{-std::numeric_limits<double>::infinity(),
                                                                           std::numeric_limits<double>::infinity()});
        return EdgeFaceHits{std::move(whole), nullptr};
    }
    const auto* plane = surface.get_if<dim3::Plane>();
    if (line != nullptr && plane != nullptr) {
        if (const auto stretch = line_along_plane(*line, *plane, options)) {
            // The stretch is in the line's own parameter, which its NURBS
            // form shares: it is cut from that form as a searched one is.
            auto prepared_curve = prepared.curve(model, edge);
            if (!prepared_curve) return std::unexpected(prepared_curve.error());
            CurveSurfaceIntersections along;
            along.intersections.emplace_back(*stretch);
            return EdgeFaceHits{std::move(along), std::move(*prepared_curve)};
        }
    }
    if (curve.is<dim3::Line>() || curve.is<dim3::Circle>()) {
        auto answer = dim3::intersections::analytic::intersect_analytic_curve_surface(curve, surface, options);
        if (!answer) return std::unexpected(BooleanError::IntersectionFailed{std::move(answer.error())});
        if (auto* closed = std::get_if<CurveSurfaceIntersections>(&*answer)) {
            return EdgeFaceHits{std::move(*closed), nullptr};
        }
    }
    auto prepared_curve = prepared.curve(model, edge);
    if (!prepared_curve) return std::unexpected(prepared_curve.error());
    const auto prepared_surface = prepared.face(model, face, options.linear_tolerance);
    if (!prepared_surface) return std::unexpected(prepared_surface.error());
    auto found = dim3::intersections::curve_surface::intersect_prepared_curve_surface(**prepared_curve,
                                                                                      **prepared_surface, options);
    if (!found) return std::unexpected(BooleanError::IntersectionFailed{std::move(found.error())});
    return EdgeFaceHits{std::move(*found), std::move(*prepared_curve)};
}

// `value` moved by whole periods next to `reference`; unchanged without a
// usable period.
double nearest_period_to(double value, double reference, std::optional<double> period) {
    if (!period || !dim3::is_usable_period(*period) || !std::isfinite(value) || !std::isfinite(reference)) {
        return value;
    }
    return value + std::round((reference - value) / *period) * *period;
}

// The surface's own (u, v) of a searched hit. The search reports the
// parameters of the surface's NURBS form, which on the circular directions
// of an analytic surface match the angle at the form's knots only (by
// several hundredths of a radian between them), while the trim domain and
// the normal take the surface's own; the point's projection, moved by whole
// periods next to the reported pair, keeps the face's chart.
Point2 native_uv(const dim3::Surface& surface, const CurveSurfaceIntersection::Point& hit) {
    const Point2 reported{hit.u, hit.v};
    const auto projected = surface.param_at(hit.point);
    if (!projected) return reported;
    const auto periods = surface.periodicity();
    return {nearest_period_to(projected->x, reported.x, periods.period_u()),
            nearest_period_to(projected->y, reported.y, periods.period_v())};
}

// The point contact of a crossing, or none when it lies off the edge or not
// strictly inside the face's trim.
std::optional<Contact> point_contact(const EdgeFacePair& pair, const CurveSurfaceIntersection::Point& hit,
                                     const dim3::intersections::PreparedCurve* searched,
                                     const IntersectionOptions& options, double contact_tolerance) {
    double t = hit.t;
    if (searched == nullptr) {
        // Angles come back in one fixed turn; the edge's interval may lie in
        // another.
        if (is_conic_angle(pair.curve)) {
            t = nearest_turn_to(t, pair.interval.start.value +
                                       0.5 * (pair.interval.end.value - pair.interval.start.value));
        }
        const double slack = options.step_tolerance;
        if (!(pair.interval.min() - slack <= t && t <= pair.interval.max() + slack)) return std::nullopt;
    } else if (!pair.edge.trimmed_curve().contains(hit.point, options.linear_tolerance)) {
        return std::nullopt;
    }
    const Point2 uv = searched == nullptr ? Point2{hit.u, hit.v} : native_uv(pair.surface, hit);
    if (!pair.domain.classify(uv).is<model::views::TrimClassification::Inside>()) return std::nullopt;

    // A crossing computed a little away from an end of the edge that lies
    // on the surface is that end.
    const double linear = options.linear_tolerance;
    const auto on_surface = [&](const Point3& v) {
        const auto on = pair.surface.param_at(v);
        return on && geometry::distance_squared(pair.surface.point_at(on->x, on->y), v) <= linear * linear;
    };
    const auto grazed = grazed_vertex(std::span(&pair.edge, 1), hit.point, linear, contact_tolerance, on_surface);
    const Point3 point = grazed.value_or(hit.point);

    // A searched t belongs to the curve's NURBS form, whose tangent there
    // has the direction of the curve's own.
    const auto tangent = searched == nullptr ? pair.curve.derivative_at(t, 1) : searched->nurbs().derivative_at(t, 1);
    const auto normal = pair.surface.normal_at(uv.x, uv.y);
    const bool tangential = std::fabs(geometry::dot(tangent, normal)) <=
                            options.angular_tolerance * tangent.length() * normal.length();
    return Contact::Point{point, tangential};
}

// The stretch of a line edge from where it touches the surface (`hit`, a
// tangent point of the closed form) to an end of the edge that lies on the
// surface inside the face: a line tangent to a curved wall leaves it only by
// the square of its distance from the touch over the curvature's diameter,
// so it lies within the tolerance over a stretch, and an end there (a
// block's corner on a round just past where the round starts) ends the
// stretch. The faces that meet along the edge cross the surface all along
// it, so the stretch, not the touch alone, bounds their sections there.
// None when no end of the edge lies so.
std::optional<dim3::TrimmedCurve> touching_stretch(const EdgeFacePair& pair, const CurveSurfaceIntersection::Point& hit,
                                                   const IntersectionOptions& options) {
    if (!pair.curve.is<dim3::Line>()) return std::nullopt;
    const double linear = options.linear_tolerance;
    const auto lies_on = [&](double t) {
        const Point3 p = pair.curve.point_at(t);
        const auto on = pair.surface.param_at(p);
        if (!on || geometry::distance(pair.surface.point_at(on->x, on->y), p) > linear) return false;
        return !pair.domain.classify(*on).is<model::views::TrimClassification::Outside>();
    };
    const auto touches = [&] {
        const auto on = pair.surface.param_at(hit.point);
        if (!on) return false;
        const auto tangent = pair.curve.derivative_at(hit.t, 1);
        const auto normal = pair.surface.normal_at(on->x, on->y);
        return std::fabs(geometry::dot(tangent, normal)) <=
               options.angular_tolerance * tangent.length() * normal.length();
    };
    if (!(pair.interval.min() < hit.t && hit.t < pair.interval.max()) || !touches()) return std::nullopt;
    double lo = hit.t;
    double hi = hit.t;
    for (const double end : {pair.interval.min(), pair.interval.max()}) {
        if (geometry::distance(pair.curve.point_at(end), hit.point) <= linear) continue;
        if (!lies_on(end) || !lies_on(0.5 * (end + hit.t))) continue;
        lo = std::min(lo, end);
        hi = std::max(hi, end);
    }
    if (lo == hi) return std::nullopt;
    return dim3::TrimmedCurve{pair.curve, {{lo}, {hi}}};
}

// The two points where a line edge really crosses a cylinder's wall, where
// the closed form merged them into the touch `hit` since the line dips into
// the wall by no more than the tolerance, but a face along the edge has its
// section with the wall pass the edge by more. Near the touch the wall is
// the plane of its normal n there; a face leaving the edge along w (square
// to it) meets that plane d / |w . n| beyond the edge for the dip d, so its
// section crosses the edge at the line's own two crossings, 2 sqrt(2 r d)
// apart (some 1e-4 mm for a dip of 1e-9 on a radius of 1, thousands of
// tolerances off the touch), and the edge's contacts must lie there for the
// section's ends to meet them. None where every such section stays within
// the tolerance of the edge: there the edge and the sections all touch the
// wall at one point.
std::optional<std::array<CurveSurfaceIntersection::Point, 2>> dipping_crossings(
    const EdgeFacePair& pair, const CurveSurfaceIntersection::Point& hit, const IntersectionOptions& options) {
    const auto* line = pair.curve.get_if<dim3::Line>();
    const auto* cylinder = pair.surface.get_if<dim3::Cylinder>();
    if (line == nullptr || cylinder == nullptr) return std::nullopt;
    const geometry::Vector3& z = cylinder->frame.z_dir;
    const geometry::Vector3 u = line->scale * line->axis.direction;
    const geometry::Vector3 offset = line->axis.origin - cylinder->frame.origin;
    const geometry::Vector3 u_radial = u - dot(u, z) * z;
    const geometry::Vector3 offset_radial = offset - dot(offset, z) * z;
    const double run = u_radial.length();
    if (!(run > 0.0)) return std::nullopt;
    const double dip = cylinder->radius - cross(offset_radial, u_radial).length() / run;
    if (!(dip > 0.0 && dip <= options.linear_tolerance)) return std::nullopt;

    const geometry::Vector3 wall = pair.surface.normal_at(hit.u, hit.v);
    const geometry::Vector3 along = line->axis.direction;
    const auto passes_beyond = [&](const model::views::Face& face) {
        const auto* attr = pair.edge.model().faces().get(face.key());
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const auto uv = attr->surface.param_at(hit.point);
        if (!uv) return false;
        const geometry::Vector3 normal = attr->surface.normal_at(uv->x, uv->y);
        // A face along the wall there (a block's side on a hole's wall) is
        // tangent to it, and its section touches it as the edge does.
        if (cross(normal, wall).length() <= options.angular_tolerance * normal.length() * wall.length()) return false;
        const geometry::Vector3 across = cross(along, normal);
        const double slope = std::fabs(dot(across, wall)) / (across.length() * wall.length());
        return dip > options.linear_tolerance * slope;
    };
    const auto faces = pair.edge.faces();
    if (std::ranges::none_of(faces, passes_beyond)) return std::nullopt;

    const auto roots = analytic::line_radius_roots(offset_radial, u_radial, cylinder->radius, 0.0);
    if (roots.size() != 2) return std::nullopt;
    std::array<CurveSurfaceIntersection::Point, 2> crossings;
    for (std::size_t i = 0; i < 2; ++i) {
        const Point3 p = line->point_at(roots[i]);
        const auto uv = pair.surface.param_at(p);
        if (!uv) return std::nullopt;
        crossings[i] = {p, roots[i], uv->x, uv->y};
    }
    return crossings;
}

// The curve's NURBS form between the NURBS parameters a and b with its knots
// rescaled to run from 0 to 1.
std::expected<dim3::Curve, NurbsError> unit_piece(const nurbs::NurbsCurve& form, double a, double b) {
    auto piece = form.trimmed(a, b);
    if (!piece) return std::unexpected(std::move(piece.error()));
    const auto [first, last] = piece->domain();
    std::vector<double> knots(piece->knots().begin(), piece->knots().end());
    for (double& k : knots) k = (k - first) / (last - first);
    auto rescaled = nurbs::KnotVector::create(std::move(knots));
    if (!rescaled) return std::unexpected(std::move(rescaled.error()));
    auto curve = nurbs::NurbsCurve::create(piece->degree(), piece->control_points(), std::move(*rescaled));
    if (!curve) return std::unexpected(std::move(curve.error()));
    return dim3::Curve(std::move(*curve));
}

using Stretches = std::vector<dim3::TrimmedCurve>;

// The piece of a line or NURBS edge over which the search of its form
// `form` found the curve lying in the surface, as a NURBS curve over [0, 1];
// none when it is no longer than the step tolerance in the NURBS parameter.
std::expected<Stretches, BooleanError> searched_stretch(const EdgeFacePair& pair,
                                                        const CurveSurfaceIntersection::Overlap& hit,
                                                        const nurbs::NurbsCurve& form, double step_tolerance) {
    const auto [k_lo, k_hi] = form.domain();
    // Lines and NURBS curves share their parameter with the searched form.
    const double m0 = pair.interval.start.value;
    const double m1 = pair.interval.end.value;
    const double lo = std::max(std::min(m0, m1), k_lo);
    const double hi = std::min(std::max(m0, m1), k_hi);
    // The edge's interval misses the domain of the curve's NURBS form: no
    // stretch of it can be cut from that form.
    if (!(lo <= hi)) return contact_curve_failed(NurbsError::ParameterOutOfRange{std::min(m0, m1), k_lo, k_hi});
    const double s0 = std::clamp(hit.start, lo, hi);
    const double s1 = std::clamp(hit.end, lo, hi);
    if (std::fabs(s1 - s0) <= step_tolerance) return Stretches{};
    auto piece = unit_piece(form, s0, s1);
    if (!piece) return contact_curve_failed(std::move(piece.error()));
    return Stretches{{std::move(*piece), {{0.0}, {1.0}}}};
}

// The NURBS form of a circle or an ellipse runs over one turn, [0, 2pi], in
// four rational quarter pieces with knots at the quarter angles.
constexpr double quarter_turn = std::numbers::pi / 2.0;
const geometry::Reparam conic_form_parameter = geometry::Reparam::arc(
    {.max_span = quarter_turn, .native_start = 0.0, .native_end = full_turn, .arc_start = 0.0, .arc_end = full_turn});

// The angle at the parameter s of that form: the inverse of
// `conic_form_parameter` (in a quarter of half angle h, the fraction f of
// its parameter lies at the angle 2 atan(f sin h / (1 - f (1 - cos h)))).
double conic_form_angle(double s) {
    const double quarter = std::clamp(std::floor(s / quarter_turn), 0.0, 3.0);
    const double f = (s - quarter * quarter_turn) / quarter_turn;
    const double h = quarter_turn / 2.0;
    return quarter * quarter_turn + 2.0 * std::atan(f * std::sin(h) / (1.0 - f * (1.0 - std::cos(h))));
}

// The parameter of that form at any angle: the form's own within the turn
// that holds the angle, plus the whole turns before it. It rises with the
// angle across turns, so the difference of two values measures the
// stretch between them wherever it lies (an edge whose interval starts a
// rounding below angle 0 has its whole turn there too).
double unwrapped_form_parameter(double angle) {
    const double turns = std::floor(angle / full_turn) * full_turn;
    return turns + conic_form_parameter.map(angle - turns);
}

// The pieces of a circle or ellipse edge over which the search found the
// curve lying in the surface, each the conic over its angles (so that its
// parameter runs with the angle, as a pcurve sampled along it does). The search
// reports one turn of the curve, while the edge's interval may lie in
// another turn or run across angle 0; so the stretch is taken back to
// angles and met with the edge's interval turn by turn (a stretch that
// misses angle 0 can meet an edge across angle 0 at both of its ends).
Stretches searched_conic_stretches(const EdgeFacePair& pair, const CurveSurfaceIntersection::Overlap& hit,
                                   double step_tolerance) {
    double a0 = conic_form_angle(std::clamp(hit.start, 0.0, full_turn));
    double a1 = conic_form_angle(std::clamp(hit.end, 0.0, full_turn));
    const double lo = pair.interval.min();
    const double hi = pair.interval.max();
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(lo) || !std::isfinite(hi)) return Stretches{};
    Stretches stretches;
    const auto add = [&](double a, double b) {
        if (b <= a || unwrapped_form_parameter(b) - unwrapped_form_parameter(a) <= step_tolerance) return;
        stretches.push_back({pair.curve, {{a}, {b}}});
    };
    // A stretch over the whole turn holds the whole edge.
    if (a0 <= step_tolerance && a1 >= full_turn - step_tolerance) {
        add(lo, hi);
        return stretches;
    }
    // Both the edge and the stretch span at most a turn: three turns of the
    // stretch cover every meeting.
    const double first = std::floor((lo - a1) / full_turn);
    for (double k = first; k <= first + 2.0; k += 1.0)
        add(std::max(lo, a0 + k * full_turn), std::min(hi, a1 + k * full_turn));
    return stretches;
}

// The pcurve through `uvs`, taken at even steps of the parameter from 0 to
// 1: straight between them, so that it runs with a curve sampled at those
// parameters.
std::expected<dim2::Curve2, NurbsError> even_polyline(std::span<const Point2> uvs) {
    std::vector<double> knots{0.0, 0.0};
    for (std::size_t i = 1; i + 1 < uvs.size(); ++i) {
        knots.push_back(static_cast<double>(i) / static_cast<double>(uvs.size() - 1));
    }
    knots.insert(knots.end(), {1.0, 1.0});
    auto knot_vector = nurbs::KnotVector::create(std::move(knots));
    if (!knot_vector) return std::unexpected(std::move(knot_vector.error()));
    const std::vector<double> weights(uvs.size(), 1.0);
    auto polygon = nurbs::ControlPolygon2::from_cartesian({uvs.begin(), uvs.end()}, weights);
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto pcurve = dim2::NurbsCurve2::create(1, std::move(*polygon), std::move(*knot_vector));
    if (!pcurve) return std::unexpected(std::move(pcurve.error()));
    return dim2::Curve2(std::move(*pcurve));
}

// The imprint of `stretch` on a surface other than a plane: the stretch
// itself, and a pcurve through its (u, v) at even steps of its own
// parameter (a conic's angle), straight where every sample's (u, v) lies on
// the line from the first to the last. The stretch keeps its own curve: a
// polyline through the samples would leave the surface by its chords' sag
// (5e-3 of the radius for a circle in 32 chords, a rim lying in the wall of
// a cylinder turned a microradian about the centre of its end disc), while
// the surface along the pcurve leaves the stretch only by how far its
// (u, v) bends between samples.
std::expected<faces::FaceImprint, BooleanError> sampled_imprint(const dim3::TrimmedCurve& stretch,
                                                                const dim3::Surface& surface, double step_tolerance) {
    const auto periods = surface.periodicity();
    std::vector<Point2> uvs;
    uvs.reserve(stretch_samples);
    for (std::size_t i = 0; i < stretch_samples; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(stretch_samples - 1);
        auto uv = surface.param_at(stretch.curve.point_at(stretch.interval.at(geometry::NormalizedParam{s}).value));
        if (!uv) return contact_curve_failed(std::move(uv.error()));
        // The projection wraps angles into one period; a stretch across the
        // seam must keep running on, so each sample takes the image nearest
        // the sample before it.
        if (!uvs.empty()) {
            uv->x = nearest_period_to(uv->x, uvs.back().x, periods.period_u());
            uv->y = nearest_period_to(uv->y, uvs.back().y, periods.period_v());
        }
        uvs.push_back(*uv);
    }

    const geometry::Vector2 chord = uvs.back() - uvs.front();
    const double length = chord.length();
    const bool straight = length > step_tolerance && std::ranges::all_of(uvs, [&](const Point2& uv) {
                              return std::fabs(geometry::cross(chord, uv - uvs.front())) <= length * step_tolerance;
                          });
    const geometry::Interval whole{{0.0}, {1.0}};
    if (straight) {
        const bool degenerate = length <= geometry::tolerance::length;
        const dim2::Line2 line{uvs.front(), degenerate ? geometry::Vector2{1.0, 0.0} : chord / length,
                               degenerate ? 0.0 : length};
        return faces::FaceImprint{stretch, {dim2::Curve2(line), whole}};
    }
    auto pcurve = even_polyline(uvs);
    if (!pcurve) return contact_curve_failed(std::move(pcurve.error()));
    return faces::FaceImprint{stretch, {std::move(*pcurve), whole}};
}

// The deferred imprints of the stretches of the edge that lie in the
// surface according to one overlap hit of the closed form (`searched`
// null) or of the search over `searched`.
std::expected<std::vector<Deferred>, BooleanError> lying_in_stretches(
    const EdgeFacePair& pair, const CurveSurfaceIntersection::Overlap& hit,
    const dim3::intersections::PreparedCurve* searched, double step_tolerance) {
    std::expected<Stretches, BooleanError> stretches = Stretches{};
    if (searched == nullptr) {
        // A closed form answers only for a whole curve lying in the surface.
        stretches = Stretches{{pair.curve, pair.interval}};
    } else if (is_conic_angle(pair.curve)) {
        stretches = searched_conic_stretches(pair, hit, step_tolerance);
    } else {
        stretches = searched_stretch(pair, hit, searched->nurbs(), step_tolerance);
    }
    if (!stretches) return std::unexpected(std::move(stretches.error()));

    std::vector<Deferred> deferred;
    for (auto& stretch : *stretches) {
        if (const auto* plane = pair.surface.get_if<dim3::Plane>()) {
            auto pcurve = profiles::curve_pcurve(stretch, plane->frame);
            if (!pcurve) return contact_curve_failed(std::move(pcurve.error()));
            deferred.push_back(deferred_imprint({std::move(stretch), std::move(*pcurve)}));
            continue;
        }
        auto imprint = sampled_imprint(stretch, pair.surface, step_tolerance);
        if (!imprint) return std::unexpected(std::move(imprint.error()));
        deferred.push_back(deferred_imprint(std::move(*imprint)));
    }
    return deferred;
}

}  // namespace

std::expected<Probed, BooleanError> probe_edge_face(const model::Model& model, PreparedGeometry& prepared,
                                                    TrimCache& trims, topology::EdgeKey edge, topology::FaceKey face,
                                                    const BooleanOptions& options, double contact_tolerance) {
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* edge_attr = model.edges().get(edge);
    VOREL_CHECK(edge_attr != nullptr, "edge key should be in map");
    const auto view = model::views::EdgeCore(model, edge, edge_attr->dart).classify();
    const auto* face_attr = model.faces().get(face);
    VOREL_CHECK(face_attr != nullptr, "face should be in the model");
    const IntersectionOptions& intersection = options.intersection;

    const auto domain = trims.get(model, face, intersection.step_tolerance);
    if (!domain) return std::unexpected(domain.error());
    const EdgeFacePair pair{view.core(), edge_attr->curve, face_attr->surface, view.core().parameter_interval(),
                            **domain};

    auto found = intersect_edge_face(model, prepared, edge, face, pair.curve, pair.surface, intersection);
    if (!found) return std::unexpected(std::move(found.error()));
    const auto& result = found->found;

    Probed probed;
    probed.incomplete.merge(result.incomplete);
    for (const auto& hit : result.intersections) {
        if (const auto* point = hit.get_if<CurveSurfaceIntersection::Point>()) {
            if (found->searched == nullptr) {
                if (auto stretch = touching_stretch(pair, *point, intersection)) {
                    auto imprint = sampled_imprint(*stretch, pair.surface, intersection.step_tolerance);
                    if (!imprint) return std::unexpected(std::move(imprint.error()));
                    probed.deferred.push_back(deferred_imprint(std::move(*imprint)));
                    continue;
                }
                if (const auto crossings = dipping_crossings(pair, *point, intersection)) {
                    for (const auto& crossing : *crossings) {
                        if (auto contact = point_contact(pair, crossing, nullptr, intersection, contact_tolerance)) {
                            probed.contacts.push_back(std::move(*contact));
                        }
                    }
                    continue;
                }
            }
            if (auto contact = point_contact(pair, *point, found->searched.get(), intersection, contact_tolerance)) {
                probed.contacts.push_back(std::move(*contact));
            }
            continue;
        }
        auto stretches = lying_in_stretches(pair, std::get<CurveSurfaceIntersection::Overlap>(hit.value),
                                            found->searched.get(), intersection.step_tolerance);
        if (!stretches) return std::unexpected(std::move(stretches.error()));
        for (auto& item : *stretches) probed.deferred.push_back(std::move(item));
    }
    return probed;
}

}  // namespace vorel::builders::boolean
