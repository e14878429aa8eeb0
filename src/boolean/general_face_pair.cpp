#include "boolean/general_face_pair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "boolean/broad_phase.h"
#include "boolean/edge_bound_contact.h"
#include "boolean/edge_branches.h"
#include "boolean/straight_pcurve.h"
#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/intersections/surface_surface/presented.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

namespace ssi = geometry::dim3::intersections;
using ssi::analytic::AnalyticSection;
using ssi::analytic::AnalyticSurfaceIntersection;
using geometry::Point2;

// A face's uv box: u and v ranges.
struct UvBox {
    double u_lo;
    double u_hi;
    double v_lo;
    double v_hi;
};

BooleanError intersection_failed(ssi::IntersectionError error) {
    return BooleanError::IntersectionFailed{std::move(error)};
}

const topology::FaceAttr& live_face(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return *attr;
}

// The face's uv box widened by a hundredth of its extent on every side.
std::optional<UvBox> widened_uv_box(const model::Model& model, topology::FaceKey face) {
    const auto bounds = face_uv_bounds(model::views::Face(model, face, false));
    if (!bounds) return std::nullopt;
    const double u_lo = bounds->first.start.value;
    const double u_hi = bounds->first.end.value;
    const double v_lo = bounds->second.start.value;
    const double v_hi = bounds->second.end.value;
    const double du = 0.01 * (u_hi - u_lo);
    const double dv = 0.01 * (v_hi - v_lo);
    return UvBox{u_lo - du, u_hi + du, v_lo - dv, v_hi + dv};
}

// Narrows [lo, hi] to the parameters s at which p0 + s d lies between `low`
// and `high` on one axis; an axis along which the pcurve moves no more than
// `slack` does not constrain, and a NaN end is ignored.
void narrow_to_slab(double p0, double d, double low, double high, double slack, double& lo, double& hi) {
    if (!(std::fabs(d) > slack)) return;
    const double a = (low - p0) / d;
    const double b = (high - p0) / d;
    const double smaller = std::fmin(a, b);
    const double larger = std::fmax(a, b);
    if (!std::isnan(smaller)) lo = std::fmax(lo, smaller);
    if (!std::isnan(larger)) hi = std::fmin(hi, larger);
}

void narrow_to_box(const geometry::dim2::TrimmedCurve2& pcurve, const UvBox& box, double slack, double& lo,
                   double& hi) {
    const Point2 p0 = pcurve.point_at(0.0);
    const Point2 p1 = pcurve.point_at(1.0);
    narrow_to_slab(p0.x, p1.x - p0.x, box.u_lo, box.u_hi, slack, lo, hi);
    narrow_to_slab(p0.y, p1.y - p0.y, box.v_lo, box.v_hi, slack, lo, hi);
}

// How one line section fares against both widened boxes: kept as its part
// inside both, dropped when that part is no longer than `slack`, or none
// when the boxes leave it unbounded (the closed form is then given up).
enum class Clip : std::uint8_t { Kept, Dropped, Unbounded };

// The whole periods that move `middle` nearest to the middle of [low, high],
// none for a direction that does not wrap.
double period_shift(double middle, double low, double high, std::optional<double> period) {
    if (!period || !geometry::dim3::is_usable_period(*period)) return 0.0;
    return *period * std::round((0.5 * (low + high) - middle) / *period);
}

// The straight pcurve moved by whole periods of its surface so that its
// middle lies nearest the middle of the face's box: a section's pcurve on a
// wall is placed in the surface's first period, the face's box may lie
// across its start (a half cylinder about u = 0), and a line that moves in u
// would otherwise miss the box.
geometry::dim2::TrimmedCurve2 placed_in_box(const geometry::dim2::TrimmedCurve2& pcurve, const UvBox& box,
                                            const geometry::dim3::SurfacePeriodicity& periods) {
    const Point2 p0 = pcurve.point_at(0.0);
    const Point2 p1 = pcurve.point_at(1.0);
    const double du = period_shift(0.5 * (p0.x + p1.x), box.u_lo, box.u_hi, periods.period_u());
    const double dv = period_shift(0.5 * (p0.y + p1.y), box.v_lo, box.v_hi, periods.period_v());
    if (du == 0.0 && dv == 0.0) return pcurve;
    return straight_pcurve({p0.x + du, p0.y + dv}, {p1.x + du, p1.y + dv});
}

Clip clip_line_section(AnalyticSection& section, const UvBox& box_a, const UvBox& box_b,
                       const geometry::dim3::SurfacePeriodicity& periods_a,
                       const geometry::dim3::SurfacePeriodicity& periods_b, double slack) {
    const auto pcurve_a = placed_in_box(section.pcurve_a, box_a, periods_a);
    const auto pcurve_b = placed_in_box(section.pcurve_b, box_b, periods_b);
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    narrow_to_box(pcurve_a, box_a, slack, lo, hi);
    narrow_to_box(pcurve_b, box_b, slack, lo, hi);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return Clip::Unbounded;
    if (hi - lo <= slack) return Clip::Dropped;
    const geometry::Interval carrier = section.curve.interval;
    section.curve.interval = {carrier.at(geometry::NormalizedParam{lo}), carrier.at(geometry::NormalizedParam{hi})};
    section.pcurve_a = straight_pcurve(pcurve_a.point_at(lo), pcurve_a.point_at(hi));
    section.pcurve_b = straight_pcurve(pcurve_b.point_at(lo), pcurve_b.point_at(hi));
    return Clip::Kept;
}

bool is_line_section(const AnalyticSection& section) { return section.curve.curve.is<geometry::dim3::Line>(); }

// The closed-form sections with their line sections cut to both faces'
// widened uv boxes; none when a line section cannot be cut (a face without
// a box, or a box that leaves it unbounded), so that the pair is marched.
// Sections without a line among them come back as they are.
std::optional<AnalyticSurfaceIntersection> clipped_to_boxes(AnalyticSurfaceIntersection answer,
                                                            const model::Model& model, topology::FaceKey first,
                                                            topology::FaceKey second, double slack) {
    auto* sections = std::get_if<AnalyticSurfaceIntersection::Sections>(&answer.value);
    if (sections == nullptr) return answer;
    // Only line sections are cut, so without one the faces' boxes, whose
    // reading walks their whole boundaries, are never needed.
    if (std::ranges::none_of(sections->sections, is_line_section)) return answer;
    const auto box_a = widened_uv_box(model, first);
    const auto box_b = widened_uv_box(model, second);
    if (!box_a || !box_b) return std::nullopt;
    const auto periods_a = live_face(model, first).surface.periodicity();
    const auto periods_b = live_face(model, second).surface.periodicity();
    std::vector<AnalyticSection> kept;
    for (auto& section : sections->sections) {
        if (!is_line_section(section)) {
            kept.push_back(std::move(section));
            continue;
        }
        switch (clip_line_section(section, *box_a, *box_b, periods_a, periods_b, slack)) {
            case Clip::Kept: kept.push_back(std::move(section)); break;
            case Clip::Dropped: break;
            case Clip::Unbounded: return std::nullopt;
        }
    }
    sections->sections = std::move(kept);
    return answer;
}

// A ball that holds the cylinder face's widened uv box; none when the face
// has no box.
std::optional<ssi::analytic::SectionBound> cylinder_face_bound(const model::Model& model, topology::FaceKey face,
                                                               const geometry::dim3::Cylinder& cylinder) {
    const auto box = widened_uv_box(model, face);
    if (!box) return std::nullopt;
    const auto& frame = cylinder.frame;
    return ssi::analytic::SectionBound{frame.origin + (0.5 * (box->v_lo + box->v_hi)) * frame.z_dir,
                                       std::hypot(cylinder.radius, 0.5 * (box->v_hi - box->v_lo))};
}

// The closed form of the two faces' surfaces; two cylinder faces are
// solved within the smaller of their bounds, which holds every point of
// both, and a plane with a cylinder face within the cylinder face's.
std::expected<std::optional<AnalyticSurfaceIntersection>, ssi::IntersectionError> analytic_answer(
    const model::Model& model, topology::FaceKey first, topology::FaceKey second,
    const geometry::dim3::Surface& surface_a, const geometry::dim3::Surface& surface_b,
    const ssi::IntersectionOptions& options) {
    const auto* cylinder_a = surface_a.get_if<geometry::dim3::Cylinder>();
    const auto* cylinder_b = surface_b.get_if<geometry::dim3::Cylinder>();
    if (cylinder_a != nullptr && cylinder_b != nullptr) {
        const auto bound_a = cylinder_face_bound(model, first, *cylinder_a);
        const auto bound_b = cylinder_face_bound(model, second, *cylinder_b);
        if (bound_a && bound_b) {
            const auto& bound = bound_a->radius <= bound_b->radius ? *bound_a : *bound_b;
            return ssi::analytic::cylinder_cylinder(*cylinder_a, *cylinder_b, options, bound);
        }
    }
    const auto* plane_a = surface_a.get_if<geometry::dim3::Plane>();
    const auto* plane_b = surface_b.get_if<geometry::dim3::Plane>();
    if (plane_a != nullptr && cylinder_b != nullptr) {
        if (const auto bound = cylinder_face_bound(model, second, *cylinder_b)) {
            return ssi::analytic::plane_cylinder(*plane_a, *cylinder_b, false, options, *bound);
        }
    }
    if (cylinder_a != nullptr && plane_b != nullptr) {
        if (const auto bound = cylinder_face_bound(model, first, *cylinder_a)) {
            return ssi::analytic::plane_cylinder(*plane_b, *cylinder_a, true, options, *bound);
        }
    }
    return ssi::analytic::intersect_analytic_surfaces(surface_a, surface_b, options);
}

// The closed-form answer of the two faces' surfaces in the common form, or
// none when their kinds have no closed form or it must be given up.
std::expected<std::optional<ssi::SurfaceSurfaceIntersections>, BooleanError> closed_form(
    const model::Model& model, topology::FaceKey first, topology::FaceKey second,
    const geometry::dim3::Surface& surface_a, const geometry::dim3::Surface& surface_b,
    const ssi::IntersectionOptions& options) {
    auto answer = analytic_answer(model, first, second, surface_a, surface_b, options);
    if (!answer) return std::unexpected(intersection_failed(std::move(answer.error())));
    if (!*answer) return std::nullopt;
    auto clipped = clipped_to_boxes(std::move(**answer), model, first, second, options.step_tolerance);
    if (!clipped) return std::nullopt;
    return ssi::surface_surface::presented(std::move(*clipped), surface_a, surface_b, options.linear_tolerance,
                                           options.simplification_tolerance);
}

// The marched answer over both faces' prepared surfaces; none when the
// surfaces cannot meet.
std::expected<std::optional<ssi::SurfaceSurfaceIntersections>, BooleanError> marched(
    const model::Model& model, PreparedGeometry& prepared, topology::FaceKey first, topology::FaceKey second,
    const ssi::IntersectionOptions& options) {
    const auto surface_a = prepared.face(model, first, options.linear_tolerance);
    if (!surface_a) return std::unexpected(surface_a.error());
    const auto surface_b = prepared.face(model, second, options.linear_tolerance);
    if (!surface_b) return std::unexpected(surface_b.error());
    auto answer = ssi::surface_surface::intersect_surfaces(**surface_a, **surface_b, options);
    if (!answer) return std::unexpected(intersection_failed(std::move(answer.error())));
    if (!*answer) return std::nullopt;
    return without_edge_branches(std::move(**answer), model, first, second, options.linear_tolerance);
}

bool is_inside(const model::views::FaceTrimDomain& domain, const Point2& uv) {
    return domain.classify(uv).is<model::views::TrimClassification::Inside>();
}

bool holds_coincidence(const ssi::SurfaceSurfaceIntersections& answer) {
    return std::ranges::any_of(answer.intersections, [](const ssi::SurfaceSurfaceIntersection& item) {
        return item.is<ssi::SurfaceSurfaceIntersection::Coincident>();
    });
}

// The answer as the pair's probe result: points inside both trims, every
// branch deferred, coincident regions counted, the reasons kept.
std::expected<Probed, BooleanError> translated(const model::Model& model, TrimCache& trims, topology::FaceKey first,
                                               topology::FaceKey second, ssi::SurfaceSurfaceIntersections answer,
                                               double step_tolerance) {
    if (answer.intersections.empty() && answer.incomplete.empty()) return Probed{};
    const auto domain_a = trims.get(model, first, step_tolerance);
    if (!domain_a) return std::unexpected(domain_a.error());
    const auto domain_b = trims.get(model, second, step_tolerance);
    if (!domain_b) return std::unexpected(domain_b.error());

    Probed probed;
    probed.incomplete.merge(answer.incomplete);
    for (auto& item : answer.intersections) {
        if (const auto* point = item.get_if<ssi::SurfaceSurfacePoint>()) {
            if (is_inside(**domain_a, point->uv_a) && is_inside(**domain_b, point->uv_b)) {
                probed.contacts.emplace_back(Contact::Point{point->point, false});
            }
        } else if (auto* branch = std::get_if<ssi::SurfaceIntersectionBranch>(&item.value)) {
            if (!branch->accepted) ++probed.unaccepted_branches;
            const bool tangential = branch->tangential;
            probed.deferred.push_back(
                Deferred{{},
                         Deferred::Branch{std::make_unique<ssi::SurfaceIntersectionBranch>(std::move(*branch)),
                                          tangential}});
        } else {
            ++probed.coincident_regions;
        }
    }
    return probed;
}

}  // namespace

std::expected<Probed, BooleanError> probe_general_face_pair(const model::Model& model, PreparedGeometry& prepared,
                                                            TrimCache& trims, topology::FaceKey first,
                                                            topology::FaceKey second, const BooleanOptions& options) {
    const auto& surface_a = live_face(model, first).surface;
    const auto& surface_b = live_face(model, second).surface;
    const auto& intersection = options.intersection;
    if (!intersection.is_valid()) return std::unexpected(intersection_failed(ssi::IntersectionError::InvalidOptions{}));

    // Their common points are then the edge probes' to find; a march could
    // only meet them as a tangential section on the faces' rims. So could a
    // torus's closed forms, or cross a rim at a grazing angle off both
    // faces (where a tube is continued by a tube of its radius, or by one
    // standing a hair off its end), which the trims cannot resolve.
    const bool torus = surface_a.is<geometry::dim3::Torus>() || surface_b.is<geometry::dim3::Torus>();
    const auto only_on_edges = [&] {
        return can_meet_only_on_edges(model, first, second, intersection.linear_tolerance);
    };
    if (torus && only_on_edges()) return Probed{};
    auto answer = closed_form(model, first, second, surface_a, surface_b, intersection);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (!*answer) {
        if (!torus && only_on_edges()) return Probed{};
        answer = marched(model, prepared, first, second, intersection);
        if (!answer) return std::unexpected(std::move(answer.error()));
    }
    if (!*answer) return Probed{};
    // One surface under both faces (a shaft of two cylinders of one radius
    // end to end, holes drilled towards each other along one axis): where
    // a plane at an end of one face parts them, they share at most that
    // end's edges, and the edge probes find those.
    if (holds_coincidence(**answer) && only_on_edges()) return Probed{};
    return translated(model, trims, first, second, std::move(**answer), intersection.step_tolerance);
}

}  // namespace vorel::builders::boolean
