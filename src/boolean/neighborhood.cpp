#include "boolean/neighborhood.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "builders/faces/exact_side.h"
#include "builders/faces/support.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/analytic/curve_surface.h"
#include "geometry/dim3/intersections/analytic/revolved_torus.h"
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using geometry::dim3::Surface;
using geometry::dim3::intersections::CurveSurfaceIntersection;
using geometry::dim3::intersections::CurveSurfaceIntersections;
using geometry::dim3::intersections::IntersectionError;
using geometry::dim3::intersections::IntersectionOptions;
using geometry::dim3::intersections::PreparedCurve;
using geometry::dim3::intersections::PreparedSurface;
using model::views::TrimClassification;

const Surface& surface_of(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return attr->surface;
}

// The predicate of a face on `surface`: closed forms where they exist.
RayPredicate predicate_of(const Surface& surface) {
    if (surface.is<geometry::dim3::Plane>()) return RayPredicate::Plane;
    if (surface.is<geometry::dim3::Cylinder>() || surface.is<geometry::dim3::Sphere>()) return RayPredicate::Analytic;
    if (const auto* cone = surface.get_if<geometry::dim3::Cone>()) {
        return std::isfinite(std::tan(cone->half_angle)) ? RayPredicate::Analytic : RayPredicate::Prepared;
    }
    return RayPredicate::Prepared;
}

// Whether every boundary edge use of `face` has a pcurve, as its trim
// domain needs.
bool has_every_pcurve(const model::views::Face& face) {
    return std::ranges::all_of(face.loops(), [&](const model::views::Loop& loop) {
        return std::ranges::all_of(loop.darts(), [&](topology::Dart dart) { return face.pcurve(dart).has_value(); });
    });
}

// Whether `param_at` of the surface gives the nearest surface point to
// any point, by a closed form.
bool has_nearest_point_form(const Surface& surface) {
    return surface.is<geometry::dim3::Plane>() || surface.is<geometry::dim3::Cylinder>() ||
           surface.is<geometry::dim3::Sphere>() || surface.is<geometry::dim3::Torus>();
}

// A lower bound of the distance from `point` to a ruled surface whose
// profile is a circle (a round wall extruded along a slant); none for any
// other surface or a direction in the circle's plane. Moving points along
// the direction onto the circle's plane carries the surface onto the circle
// and stretches no distance by more than 1 / |cos a|, a the angle between
// the direction and the plane's normal, so the point lies at least its
// radial gap from the circle there times |cos a| off the surface. Near the
// line where a plane along the slant touches the wall (a slot's side), a
// point lifted off both is as far from the wall as from the plane, to that
// factor, where its box alone says nothing.
std::optional<double> round_ruled_distance(const Surface& surface, const Point3& point) {
    const auto* ruled = surface.get_if<geometry::dim3::RuledSurface>();
    if (ruled == nullptr) return std::nullopt;
    const auto* circle = ruled->curve.get_if<geometry::dim3::Circle>();
    if (circle == nullptr) return std::nullopt;
    const Point3& centre = circle->plane.frame.origin;
    const Vector3 normal = circle->plane.frame.z_dir.normalized();
    const double rise = dot(ruled->direction, normal);
    const double cosine = rise / ruled->direction.length();
    // Negated: a NaN cosine bounds nothing.
    if (!(std::abs(cosine) > 0.0)) return std::nullopt;
    const Point3 foot = point - (dot(point - centre, normal) / rise) * ruled->direction;
    return std::abs(geometry::distance(foot, centre) - circle->radius) * std::abs(cosine);
}

// How far at most a surface of revolution whose profile is `circle` lies
// from `torus`, the ring torus it traces: a point of the circle leaves the
// torus's meridian plane through the circle's centre by at most r sin a, a
// the angle between that plane and the circle's, and so lies at most
// 2 r sin a off the torus (r sin a off the meridian circle it stands for,
// which is no farther from the tube's centre circle than r).
double revolved_torus_gap(const geometry::dim3::Circle& circle, const geometry::dim3::Torus& torus) {
    const Vector3& k = torus.frame.z_dir;
    const Point3& centre = circle.plane.frame.origin;
    const Vector3 radial = centre - torus.frame.origin;
    const Vector3 meridian_normal = cross(k, radial - dot(radial, k) * k).normalized();
    const double sine = cross(circle.plane.frame.z_dir.normalized(), meridian_normal).length();
    return 2.0 * std::fabs(circle.radius) * sine;
}

// A lower bound of the distance from `point` to a surface of revolution
// whose profile is a circle clear of the axis: its distance from the torus
// that the circle traces, less how far the surface may lie from that torus;
// none for any other surface. Beside the rim where a straight tube
// continues a bend revolved from the tube's circle, a point off the bend is
// as far from it as from the torus, where its box alone says nothing.
std::optional<double> revolved_circle_distance(const Surface& surface, const Point3& point, double tolerance) {
    IntersectionOptions options;
    options.linear_tolerance = tolerance;
    const auto revolved = geometry::dim3::intersections::analytic::revolved_torus(surface, options);
    if (!revolved) return std::nullopt;
    const auto* circle = surface.get_if<geometry::dim3::SurfaceOfRevolution>()->curve.get_if<geometry::dim3::Circle>();
    VOREL_CHECK(circle != nullptr, "a surface that traces a torus revolves a circle");
    const Surface torus{revolved->torus};
    const auto uv = torus.param_at(point);
    if (!uv) return std::nullopt;
    const double off = geometry::distance(torus.point_at(uv->x, uv->y), point);
    return std::fmax(off - revolved_torus_gap(*circle, revolved->torus), 0.0);
}

// The distance from `point` to the box; NaN for a NaN coordinate.
double distance_outside(const Point3& point, const Bounds& box) {
    const auto gap = [](double x, double lo, double hi) { return std::max({lo - x, x - hi, 0.0}); };
    return std::hypot(gap(point.x, box.min.x, box.max.x), gap(point.y, box.min.y, box.max.y),
                      gap(point.z, box.min.z, box.max.z));
}

// The parameters of the point of the support surface of `face` nearest
// `point`, the image next to the face's parameter box, when that point lies
// within `tolerance` of `point`.
std::optional<Point2> uv_near(const model::Model& model, const RayFace& face, const Point3& point, double tolerance) {
    if (face.predicate == RayPredicate::Plane &&
        std::abs(dot(point - face.plane_origin, face.plane_normal)) > tolerance) {
        return std::nullopt;
    }
    const Surface& surface = surface_of(model, face.face);
    const auto found = surface.param_at(point);
    if (!found) return std::nullopt;
    const Point2 uv = faces::periodic_image_near(surface, *found, face.uv_centre);
    if (geometry::distance_squared(surface.point_at(uv.x, uv.y), point) > tolerance * tolerance) return std::nullopt;
    return uv;
}

bool is_inside(const model::views::FaceTrimDomain& domain, Point2 uv) {
    return domain.classify(uv).is<TrimClassification::Inside>();
}

// How far from the trim boundary of `face` a ray must cross it to count:
// beyond the on-boundary tolerance and beyond what the polylines may stray
// from the exact boundary.
double clearance(const RayFace& face, const BooleanTolerances& tolerances) {
    const auto& domain = face.domain();
    return std::max({domain.tolerance(), domain.polyline_deviation(), 2.0 * tolerances.step_tolerance});
}

// Whether a crossing at `uv`, `distance` from the trim polylines of `face`,
// lies too near its boundary to count: within `reach` times the clearance.
// Only the pieces that are not straight stray from their polylines, so a
// crossing nearer than that to a straight piece (a rim a sliver away) is
// clear once it lies twice their deviation off every curved piece.
bool is_near_trim(const RayFace& face, Point2 uv, double distance, const BooleanTolerances& tolerances,
                  double reach = 1.0) {
    if (distance > reach * clearance(face, tolerances)) return false;
    const auto& domain = face.domain();
    if (distance <= std::max(domain.tolerance(), 2.0 * tolerances.step_tolerance)) return true;
    return !(domain.curved_boundary_distance(uv) > 2.0 * domain.polyline_deviation());
}

// How far the distance from `uv` to the trim polylines of `face` may stray
// from that to its exact boundary: the clearance, but only the on-boundary
// tolerance twice the polylines' deviation off every curved piece, where
// the nearest pieces are straight and their polylines exact (as in
// `is_near_trim`).
double trim_doubt_at(const RayFace& face, Point2 uv, const BooleanTolerances& tolerances) {
    const auto& domain = face.domain();
    if (domain.curved_boundary_distance(uv) > 2.0 * domain.polyline_deviation()) {
        return std::max(domain.tolerance(), 2.0 * tolerances.step_tolerance);
    }
    return clearance(face, tolerances);
}

// Where a hit lies on a face's trim: inside it or not, and how far from
// its boundary polylines.
struct TrimPlace {
    bool inside = false;
    double distance = 0.0;
};

// One classification answers both, but for a point on a boundary pcurve,
// whose distance to the polylines is measured apart.
TrimPlace trim_place(const RayFace& face, Point2 uv) {
    const auto& domain = face.domain();
    const TrimClassification where = domain.classify(uv);
    if (const auto* inside = where.get_if<TrimClassification::Inside>()) return {true, inside->distance};
    if (const auto* outside = where.get_if<TrimClassification::Outside>()) return {false, outside->distance};
    return {false, domain.boundary_distance(uv)};
}

// How far the point at `uv` on a face lies outside its trim in its chart,
// less the trim's doubt there; zero inside it or within the doubt. A point
// on the support surface beside the face (a sliver of another operand's
// face that lies in it just past an edge) is that far from the face, not
// on it.
double outside_trim(const RayFace& face, Point2 uv, const BooleanTolerances& tolerances) {
    const TrimPlace place = trim_place(face, uv);
    if (place.inside) return 0.0;
    return std::fmax(place.distance - trim_doubt_at(face, uv, tolerances), 0.0);
}

// How far (mm) at least a point of the surface moves per unit of its chart
// distance, over steps of up to half a turn: 1 on a plane, whose parameters
// are lengths; on a cylinder, whose u is an angle, a step (du, dv) moves it
// by the hypot of the chord 2 r sin(du / 2), at least 2 r du / pi, and dv.
// Zero where no such floor is at hand (a sphere's speed in u vanishes at
// its poles). A point on a cylinder just past a face's rim (an edge of
// another operand a few 1e-8 mm beyond it, turned by a tenth of a
// microradian) is that far from the face, not on it.
double least_chart_speed(const Surface& surface) {
    if (surface.is<geometry::dim3::Plane>()) return 1.0;
    if (const auto* cylinder = surface.get_if<geometry::dim3::Cylinder>()) {
        return std::fmin(1.0, 2.0 * cylinder->radius / std::numbers::pi);
    }
    return 0.0;
}

// Where one hit of a ray stands: not counted, counted, or the direction is
// abandoned.
enum class HitVerdict : std::uint8_t { Skip, Count, Abandon };

// The common judgement of a hit at `uv` on a curved face, `along` the ray
// from its start, with the surface normal there. A curved face's pcurves
// are fits of its edges, off them by up to as much again as the polylines
// are off the pcurves: a hit on an edge between two faces (a ray in the
// plane that cut them apart) lies outside both polylines by a little more
// than their own deviation, so the margin is twice the clearance.
HitVerdict judge_curved_hit(const RayFace& face, Point2 uv, double along, const Vector3& surface_normal,
                            const Vector3& direction, const BooleanTolerances& tolerances) {
    const TrimPlace place = trim_place(face, uv);
    if (is_near_trim(face, uv, place.distance, tolerances, 2.0)) return HitVerdict::Abandon;
    if (!place.inside) return HitVerdict::Skip;
    if (along <= tolerances.linear_tolerance) return HitVerdict::Abandon;
    if (std::abs(dot(surface_normal, direction)) <= tolerances.angular_tolerance) return HitVerdict::Abandon;
    return HitVerdict::Count;
}

}  // namespace

const model::views::FaceTrimDomain& RayFace::domain() const {
    if (!trim) {
        auto made = model::views::FaceTrimDomain::create(model::views::Face(*model, face, false), trim_tolerance);
        VOREL_CHECK(made.has_value(), "a ray face's trim should build once its pcurves are known");
        trim = std::move(*made);
    }
    return *trim;
}

Vector3 ray_direction(std::size_t index, std::size_t count) {
    const double i = static_cast<double>(index);
    const double z = 1.0 - (i + 0.5) * 2.0 / static_cast<double>(count);
    const double r = std::sqrt(1.0 - z * z);
    const double theta = i * 2.399963229728653;
    return {r * std::cos(theta), r * std::sin(theta), z};
}

IntersectionOptions ray_options(const BooleanTolerances& tolerances) {
    IntersectionOptions options;
    options.linear_tolerance = tolerances.linear_tolerance;
    options.step_tolerance = tolerances.step_tolerance;
    return options;
}

std::expected<SolidRayCaster, BooleanError> SolidRayCaster::build(const model::Model& model,
                                                                  std::span<const topology::FaceKey> faces,
                                                                  const BooleanTolerances& tolerances,
                                                                  std::size_t rays) {
    // Each face's box and parameter ranges come from one walk of its loops.
    const auto face_boxes = Bounds::faces_with_ranges(model, faces, tolerances.linear_tolerance);
    std::vector<std::optional<Bounds>> boxes;
    boxes.reserve(face_boxes.size());
    for (const auto& face_box : face_boxes) boxes.push_back(face_box.box);
    auto bounds = Bounds::united_boxes(boxes);
    std::vector<RayFace> ray_faces;
    ray_faces.reserve(faces.size());
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const topology::FaceKey key = faces[k];
        VOREL_CHECK(model.contains(key), "face should be in the model");
        const Surface& surface = surface_of(model, key);
        const model::views::Face view(model, key, false);
        const auto& uv_box = face_boxes[k].ranges;
        const RayPredicate predicate = predicate_of(surface);
        std::shared_ptr<const PreparedSurface> prepared;
        if (predicate == RayPredicate::Prepared) {
            if (!uv_box) return std::unexpected(BooleanError::NoClassifier{BooleanCell::of(key)});
            auto made = PreparedSurface::over(surface, uv_box->first.min(), uv_box->first.max(), uv_box->second.min(),
                                              uv_box->second.max());
            if (!made) {
                return std::unexpected(
                    BooleanError::IntersectionFailed{IntersectionError::Nurbs{std::move(made.error())}});
            }
            prepared = std::make_shared<const PreparedSurface>(std::move(*made));
        }
        // A trim that cannot be built fails here, as if every trim were
        // built now: only such a face's trim is.
        std::optional<model::views::FaceTrimDomain> trim;
        if (!has_every_pcurve(view)) {
            auto domain = model::views::FaceTrimDomain::create(view, tolerances.step_tolerance);
            if (!domain) {
                return std::unexpected(BooleanError::MissingTrimCurve{domain.error().face, domain.error().edge});
            }
            trim = std::move(*domain);
        }
        RayFace face{.face = key,
                     .predicate = predicate,
                     .model = &model,
                     .trim_tolerance = tolerances.step_tolerance,
                     .trim = std::move(trim),
                     .plane_origin = {},
                     .plane_normal = {},
                     .uv_centre = {},
                     .prepared = std::move(prepared),
                     .box = boxes[k]};
        if (const auto* plane = surface.get_if<geometry::dim3::Plane>()) {
            face.plane_origin = plane->frame.origin;
            face.plane_normal = plane->frame.z_dir;
        }
        if (uv_box) {
            face.uv_centre = {(uv_box->first.min() + uv_box->first.max()) / 2.0,
                              (uv_box->second.min() + uv_box->second.max()) / 2.0};
        }
        ray_faces.push_back(std::move(face));
    }
    return SolidRayCaster(model, bounds, std::move(ray_faces), tolerances, rays);
}

std::expected<FragmentClass, BooleanError> SolidRayCaster::classify(const Point3& point, const Vector3& normal,
                                                                    topology::FaceKey cell) const {
    if (bounds_) {
        // Negated comparisons: a NaN coordinate counts as outside.
        const bool inside = bounds_->min.x <= point.x && point.x <= bounds_->max.x && bounds_->min.y <= point.y &&
                            point.y <= bounds_->max.y && bounds_->min.z <= point.z && point.z <= bounds_->max.z;
        if (!inside) return FragmentClass::Outside;
    }
    if (faces_.empty()) return FragmentClass::Outside;
    if (const auto on_face = coincidence(point, normal)) return *on_face;

    std::optional<std::size_t> first_parity;
    for (std::size_t index = 0; index < rays_; ++index) {
        ++directions_cast_;
        const auto count = crossings(point, ray_direction(index, rays_));
        if (!count) continue;
        const std::size_t parity = *count % 2;
        if (!first_parity) {
            first_parity = parity;
            continue;
        }
        if (parity != *first_parity) break;
        return parity == 1 ? FragmentClass::Inside : FragmentClass::Outside;
    }
    return std::unexpected(BooleanError::AmbiguousClassification{BooleanCell::of(cell), point, rays_});
}

std::optional<FragmentClass> SolidRayCaster::coincidence(const Point3& point, const Vector3& normal,
                                                         double least_alignment) const {
    for (const RayFace& face : faces_) {
        const auto uv = uv_near(*model_, face, point, tolerances_.linear_tolerance);
        if (!uv || !is_inside(face.domain(), *uv)) continue;
        const Vector3 face_normal = model::views::Face(*model_, face.face, false).normal_at(uv->x, uv->y);
        const double alignment = dot(face_normal, normal);
        // Negated: a NaN alignment passes, as it always did.
        if (std::abs(alignment) < least_alignment * face_normal.length() * normal.length()) continue;
        return alignment > 0.0 ? FragmentClass::OnSame : FragmentClass::OnOpposite;
    }
    return std::nullopt;
}

std::optional<FragmentClass> SolidRayCaster::lying_on(const Point3& point, const Vector3& normal, double angle) const {
    return coincidence(point, normal, std::cos(angle));
}

std::optional<Vector3> SolidRayCaster::smooth_normal_at(const Point3& point, double angle) const {
    std::optional<Vector3> found;
    for (const RayFace& face : faces_) {
        const auto uv = uv_near(*model_, face, point, tolerances_.linear_tolerance);
        if (!uv) continue;
        const TrimPlace place = trim_place(face, *uv);
        if (!place.inside && place.distance > clearance(face, tolerances_)) continue;
        const Vector3 normal = model::views::Face(*model_, face.face, false).normal_at(uv->x, uv->y);
        const double length = normal.length();
        // Negated: a zero or NaN normal tells no side.
        if (!(length > 0.0)) return std::nullopt;
        const Vector3 unit = normal / length;
        if (found && !(dot(*found, unit) >= std::cos(angle))) return std::nullopt;
        if (!found) found = unit;
    }
    return found;
}

bool SolidRayCaster::is_on(const Point3& point) const {
    return std::ranges::any_of(faces_, [&](const RayFace& face) {
        const auto uv = uv_near(*model_, face, point, tolerances_.linear_tolerance);
        if (!uv) return false;
        const TrimPlace place = trim_place(face, *uv);
        return place.inside || place.distance <= clearance(face, tolerances_);
    });
}

double SolidRayCaster::distance_bound(const Point3& point, double enough) const {
    double least = std::numeric_limits<double>::infinity();
    for (const RayFace& face : faces_) {
        if (least <= enough) return least;
        // A NaN distance from the box bounds nothing.
        double bound = face.box ? std::fmax(distance_outside(point, *face.box), 0.0) : 0.0;
        const Surface& surface = surface_of(*model_, face.face);
        if (has_nearest_point_form(surface)) {
            if (const auto uv = surface.param_at(point)) {
                const double off = geometry::distance(surface.point_at(uv->x, uv->y), point);
                bound = std::fmax(bound, off);
                const double speed = least_chart_speed(surface);
                // The trim only raises the bound: a face already as far as
                // the least is not measured against its trim.
                if (speed > 0.0 && bound <= tolerances_.probe_clearance && bound < least) {
                    const Point2 image = faces::periodic_image_near(surface, *uv, face.uv_centre);
                    bound = std::fmax(bound, std::hypot(off, speed * outside_trim(face, image, tolerances_)));
                }
            }
        } else if (const auto off = round_ruled_distance(surface, point)) {
            bound = std::fmax(bound, *off);
        } else if (const auto off = revolved_circle_distance(surface, point, tolerances_.linear_tolerance)) {
            bound = std::fmax(bound, *off);
        }
        least = std::fmin(least, bound);
    }
    return least;
}

bool SolidRayCaster::is_clear_of(const Point3& point) const {
    return distance_bound(point) > tolerances_.linear_tolerance;
}

std::optional<std::size_t> SolidRayCaster::crossings(const Point3& point, const Vector3& direction) const {
    const double linear = tolerances_.linear_tolerance;
    const IntersectionOptions options = ray_options(tolerances_);
    counted_.clear();
    // Two counted hits at one point are one crossing seen on two faces
    // that should not overlap there: the direction cannot be trusted.
    const auto count = [&](const Point3& hit) {
        const bool seen = std::ranges::any_of(counted_, [&](const Point3& earlier) {
            return geometry::distance(earlier, hit) <= linear;
        });
        if (!seen) counted_.push_back(hit);
        return !seen;
    };
    for (const RayFace& face : faces_) {
        const Surface& surface = surface_of(*model_, face.face);
        switch (face.predicate) {
            case RayPredicate::Plane: {
                const double denominator = dot(direction, face.plane_normal);
                const double numerator = dot(face.plane_origin - point, face.plane_normal);
                // A ray within the angular tolerance of the plane still
                // crosses it where it starts off it (a face turned by 1e-8
                // rad about a line of the face the probe lies on, a ray in
                // that face's plane), but so slantwise that it runs within
                // the tolerance of the plane over a long stretch: a crossing
                // inside the face abandons the direction, as one on the
                // plane does.
                const bool grazing = std::abs(denominator) <= tolerances_.angular_tolerance;
                if (grazing && std::abs(numerator) <= linear) return std::nullopt;
                const double t = numerator / denominator;
                // Negated: a ray that never meets the plane (t infinite or
                // NaN, the denominator zero) passes it by.
                if (!(t >= -linear && t < std::numeric_limits<double>::infinity())) continue;
                const auto uv = surface.param_at(point + t * direction);
                if (!uv) return std::nullopt;
                TrimPlace place = trim_place(face, *uv);
                if (is_near_trim(face, *uv, place.distance, tolerances_)) {
                    // Within the polylines' deviation of a curved boundary
                    // the exact boundary decides where it can: a point of
                    // a block's face flush with a ring's bottom, a fraction
                    // of a chord's sag outside its rim, has every ray
                    // start on the ring's bottom plane there.
                    const auto exact = place.distance > face.domain().tolerance()
                                           ? faces::is_inside_by_exact_crossings(face.domain(), *uv)
                                           : std::nullopt;
                    if (!exact) return std::nullopt;
                    place.inside = *exact;
                }
                if (!place.inside) continue;
                if (grazing || t <= linear || !count(point + t * direction)) return std::nullopt;
                break;
            }
            case RayPredicate::Analytic: {
                const Curve ray = geometry::dim3::Line{{point, direction.normalized()}, 1.0};
                const auto answer = geometry::dim3::intersections::analytic::intersect_analytic_curve_surface(ray,
                                                                                                              surface,
                                                                                                              options);
                if (!answer) return std::nullopt;
                const auto* found = std::get_if<CurveSurfaceIntersections>(&*answer);
                if (found == nullptr || !found->is_complete()) return std::nullopt;
                for (const CurveSurfaceIntersection& item : found->intersections) {
                    const auto* hit = item.get_if<CurveSurfaceIntersection::Point>();
                    if (hit == nullptr) return std::nullopt;
                    const double along = dot(hit->point - point, direction);
                    if (along < -linear) continue;
                    const auto uv = surface.param_at(hit->point);
                    if (!uv) return std::nullopt;
                    const Point2 near = faces::periodic_image_near(surface, *uv, face.uv_centre);
                    const HitVerdict verdict = judge_curved_hit(face, near, along, surface.normal_at(near.x, near.y),
                                                                direction, tolerances_);
                    if (verdict == HitVerdict::Abandon) return std::nullopt;
                    if (verdict == HitVerdict::Count && !count(hit->point)) return std::nullopt;
                }
                break;
            }
            case RayPredicate::Prepared: {
                const PreparedSurface& prepared = *face.prepared;
                double reach = 0.0;
                for (const auto& control : prepared.nurbs().control_points().points()) {
                    if (!geometry::dim3::intersections::is_usable_weight(control.weight())) return std::nullopt;
                    reach = std::max(reach, distance(point, control.cartesian()));
                }
                const Vector3 span = (point + (1.0 + reach) * direction) - point;
                const auto curve = PreparedCurve::create(
                    Curve(geometry::dim3::Line{{point, span.normalized()}, span.length()}));
                if (!curve) return std::nullopt;
                const auto found =
                    geometry::dim3::intersections::curve_surface::intersect_prepared_curve_surface(*curve, prepared,
                                                                                                   options);
                if (!found || !found->is_complete()) return std::nullopt;
                const Surface& support = prepared.surface();
                for (const CurveSurfaceIntersection& item : found->intersections) {
                    const auto* hit = item.get_if<CurveSurfaceIntersection::Point>();
                    if (hit == nullptr) return std::nullopt;
                    const auto uv = support.param_at(hit->point);
                    if (!uv) return std::nullopt;
                    const Point2 near = faces::periodic_image_near(support, *uv, face.uv_centre);
                    const HitVerdict verdict = judge_curved_hit(face, near, dot(hit->point - point, direction),
                                                                support.normal_at(near.x, near.y), direction,
                                                                tolerances_);
                    if (verdict == HitVerdict::Abandon) return std::nullopt;
                    if (verdict == HitVerdict::Count && !count(hit->point)) return std::nullopt;
                }
                break;
            }
        }
    }
    return counted_.size();
}

}  // namespace vorel::builders::boolean
