#include "boolean/face_face_contacts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "boolean/edge_edge_contacts.h"
#include "boolean/edge_face_contacts.h"
#include "boolean/general_face_pair.h"
#include "boolean/line_intervals.h"
#include "boolean/straight_pcurve.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Plane;
using Range = std::pair<double, double>;

const topology::FaceAttr& live_face(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return *attr;
}

// Points of the face to test against another face: the start and the
// middle of every boundary pcurve on the face's surface, then their mean.
std::vector<Point3> probe_points(const model::views::Face& face, const geometry::dim3::Surface& surface) {
    std::vector<Point3> points;
    for (const auto& loop : face.loops()) {
        for (const auto& edge : loop.edges()) {
            const auto pcurve = face.pcurve(edge.core().dart());
            if (!pcurve) continue;
            for (const double s : {0.0, 0.5}) {
                const auto uv = pcurve->point_at(s);
                points.push_back(surface.point_at(uv.x, uv.y));
            }
        }
    }
    if (points.empty()) return points;
    Vector3 sum{0.0, 0.0, 0.0};
    for (const auto& p : points) sum = sum + p.to_vector();
    points.push_back(Point3::from_vector(sum / static_cast<double>(points.size())));
    return points;
}

// Whether `point` of a plane lies inside the face of trim `domain` farther
// than `clearance` (mm; a plane's chart is in mm) from its boundary.
bool is_inside_beyond(const geometry::dim3::Surface& surface, const model::views::FaceTrimDomain& domain,
                      const Point3& point, double clearance) {
    const auto uv = surface.param_at(point);
    if (!uv) return false;
    const auto where = domain.classify(*uv);
    const auto* inside = where.get_if<model::views::TrimClassification::Inside>();
    return inside != nullptr && inside->distance > clearance;
}

// Whether some probe point of `face` (trim `own`) lies inside `other`
// farther than `clearance` from its boundary. A boundary point inside
// `other` has points of the face beside it there; the mean counts only
// where it lies inside the face itself, which a face that is not convex
// need not hold (an L beside the square in its notch). A point nearer than
// the clearance marks an overlap whose sides the network, at that
// tolerance, merges into one span along both faces' edges: a touch along
// that span, which a region could not close around.
bool has_point_inside(const model::Model& model, topology::FaceKey face, const geometry::dim3::Surface& surface,
                      const model::views::FaceTrimDomain& own, const geometry::dim3::Surface& other_surface,
                      const model::views::FaceTrimDomain& other, double clearance) {
    const auto points = probe_points(model::views::Face(model, face, false), surface);
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!is_inside_beyond(other_surface, other, points[k], clearance)) continue;
        if (k + 1 < points.size()) return true;
        if (is_inside_beyond(surface, own, points[k], clearance)) return true;
    }
    return false;
}

// Two parallel planes: one CoincidentFaces when they are one plane and a
// probe point of either face lies inside the other beyond the tolerance,
// else nothing.
std::expected<Probed, BooleanError> parallel_planes(const model::Model& model, TrimCache& trims,
                                                    topology::FaceKey first, const Plane& plane_a,
                                                    topology::FaceKey second, const Plane& plane_b,
                                                    const geometry::dim3::intersections::IntersectionOptions& options) {
    const double offset = dot(plane_a.frame.z_dir, plane_b.frame.origin - plane_a.frame.origin);
    if (std::fabs(offset) > options.linear_tolerance) return Probed{};
    const auto domain_a = trims.get(model, first, options.step_tolerance);
    if (!domain_a) return std::unexpected(domain_a.error());
    const auto domain_b = trims.get(model, second, options.step_tolerance);
    if (!domain_b) return std::unexpected(domain_b.error());
    const geometry::dim3::Surface surface_a{plane_a};
    const geometry::dim3::Surface surface_b{plane_b};
    const double clearance = options.linear_tolerance;
    if (has_point_inside(model, first, surface_a, **domain_a, surface_b, **domain_b, clearance) ||
        has_point_inside(model, second, surface_b, **domain_b, surface_a, **domain_a, clearance)) {
        return Probed::of({Contact::CoincidentFaces{}});
    }
    return Probed{};
}

// Whether probe points of `face`, on `plane`, lie farther than `tolerance`
// (mm) from `other` on both of its sides: the planes cross within the face,
// however small their angle.
bool straddles(const model::Model& model, topology::FaceKey face, const Plane& plane, const Plane& other,
               double tolerance) {
    bool above = false;
    bool below = false;
    for (const Point3& p : probe_points(model::views::Face(model, face, false), geometry::dim3::Surface{plane})) {
        const double offset = dot(other.frame.z_dir, p - other.frame.origin);
        above = above || offset > tolerance;
        below = below || offset < -tolerance;
    }
    return above && below;
}

// The stretches of the line `origin` + t `direction` inside the face.
std::expected<std::vector<Range>, BooleanError> stretches_in_face(
    const model::Model& model, TrimCache& trims, topology::FaceKey face, const Point3& origin, const Vector3& direction,
    const geometry::dim3::intersections::IntersectionOptions& options) {
    auto domain = trims.get(model, face, options.step_tolerance);
    if (!domain) return std::unexpected(domain.error());
    return line_intervals_in_face(model::views::Face(model, face, false), std::move(*domain), origin, direction,
                                  options);
}

// Whether `t` splits the stretches: one ends there and the next starts
// there, as where the line touches a hole of the face.
bool splits_at(std::span<const Range> stretches, double t) {
    return std::ranges::any_of(stretches, [&](const Range& r) { return r.second == t; }) &&
           std::ranges::any_of(stretches, [&](const Range& r) { return r.first == t; });
}

// The end of a common stretch when the two faces' ends `a` and `b` there
// lie within `tolerance` of each other: the end that is a crossing of the
// other face's boundary rather than a touch of a hole, which is found only
// to about the square root of the rounding. A block's edge on a ring's
// inner rim, its side along the tangent there, would else leave a piece of
// the side's section shorter than the tolerance between the two.
double settled_end(double end, double a, double b, std::span<const Range> in_a, std::span<const Range> in_b,
                   double tolerance) {
    if (a == b || std::fabs(a - b) > tolerance) return end;
    const bool touch_a = splits_at(in_a, a);
    const bool touch_b = splits_at(in_b, b);
    if (touch_a && !touch_b) return b;
    if (touch_b && !touch_a) return a;
    return end;
}

// The imprint of the segment from q0 to q1 on the plane.
faces::FaceImprint segment_imprint(const geometry::dim3::TrimmedCurve& segment, const Plane& plane, const Point3& q0,
                                   const Point3& q1) {
    const geometry::dim3::Surface surface{plane};
    const auto uv0 = surface.param_at(q0);
    const auto uv1 = surface.param_at(q1);
    VOREL_CHECK(uv0.has_value() && uv1.has_value(), "planar parameter projection");
    return {segment, straight_pcurve(*uv0, *uv1)};
}

// Below this sine of their angle two planes cross along a line that is
// found, across itself, only to about the rounding of the planes over the
// sine: 1e-16 mm over 1e-8 rad is 1e-8 mm, several linear tolerances. A
// line crossing a face's edge at such a sine is found along itself only so
// well where it leaves the face.
constexpr double slight_crossing = 1e-5;

// The straight boundary edges of `face` that pass within `tolerance` (mm)
// of `p`.
std::vector<topology::EdgeKey> lines_through(const model::Model& model, topology::FaceKey face, const Point3& p,
                                             double tolerance) {
    std::vector<topology::EdgeKey> through;
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        const auto curve = edge.core().trimmed_curve();
        if (curve.curve.is<geometry::dim3::Line>() && curve.contains(p, tolerance)) {
            through.push_back(edge.core().key());
        }
    }
    return through;
}

// The least sine of the angle between `direction` (a unit vector) and the
// straight edges `edges`; 1 for none.
double least_sine_to(const model::Model& model, std::span<const topology::EdgeKey> edges, const Vector3& direction) {
    double least = 1.0;
    for (const topology::EdgeKey edge : edges) {
        const auto* attr = model.edges().get(edge);
        VOREL_CHECK(attr != nullptr, "edge should be in the model");
        const auto* line = attr->curve.get_if<geometry::dim3::Line>();
        VOREL_CHECK(line != nullptr, "an edge through the end should be straight");
        least = std::fmin(least, cross(direction, line->axis.direction).length() / line->axis.direction.length());
    }
    return least;
}

// Two crossing plane faces, with what probing their edges needs.
struct CrossingFaces {
    const model::Model& model;
    PreparedGeometry& prepared;
    TrimCache& trims;
    topology::FaceKey first;
    const Plane& plane_a;
    topology::FaceKey second;
    const Plane& plane_b;
    const BooleanOptions& options;
    double contact_tolerance;

    [[nodiscard]] bool is_on_both(const Point3& p) const {
        const double linear = options.intersection.linear_tolerance;
        return std::fabs(dot(plane_a.frame.z_dir, p - plane_a.frame.origin)) <= linear &&
               std::fabs(dot(plane_b.frame.z_dir, p - plane_b.frame.origin)) <= linear;
    }
};

// The nearest to `q`, within `window` (mm), of the point contacts of
// `probed` that lie on both planes; `nearest` when none is nearer.
std::optional<Point3> nearer_contact(const CrossingFaces& faces, const Probed& probed, const Point3& q, double& window,
                                     std::optional<Point3> nearest) {
    for (const Contact& contact : probed.contacts) {
        const auto* point = contact.get_if<Contact::Point>();
        if (point == nullptr || !faces.is_on_both(point->point)) continue;
        const double apart = geometry::distance(point->point, q);
        if (apart <= window) {
            window = apart;
            nearest = point->point;
        }
    }
    return nearest;
}

// The nearest to `q` within `window` of the edge probe's crossings of an
// edge of `through_a` with one of `through_b`.
std::expected<std::optional<Point3>, BooleanError> edge_crossing_near(const CrossingFaces& faces,
                                                                      std::span<const topology::EdgeKey> through_a,
                                                                      std::span<const topology::EdgeKey> through_b,
                                                                      const Point3& q, double window) {
    std::optional<Point3> nearest;
    for (const topology::EdgeKey a : through_a) {
        for (const topology::EdgeKey b : through_b) {
            const auto probed = probe_edge_edge(faces.model, faces.prepared, PairKind::EdgeEdge{a, b}, faces.options,
                                                faces.contact_tolerance);
            if (!probed) return std::unexpected(probed.error());
            nearest = nearer_contact(faces, *probed, q, window, nearest);
        }
    }
    return nearest;
}

// The nearest to `q` within `window` of the edge-face probe's crossings of
// an edge of `through_a` with the second face and of one of `through_b`
// with the first.
std::expected<std::optional<Point3>, BooleanError> face_crossing_near(const CrossingFaces& faces,
                                                                      std::span<const topology::EdgeKey> through_a,
                                                                      std::span<const topology::EdgeKey> through_b,
                                                                      const Point3& q, double window) {
    std::optional<Point3> nearest;
    for (const auto& [edges, face] : {std::pair{through_a, faces.second}, std::pair{through_b, faces.first}}) {
        for (const topology::EdgeKey edge : edges) {
            const auto probed = probe_edge_face(faces.model, faces.prepared, faces.trims, edge, face, faces.options,
                                                faces.contact_tolerance);
            if (!probed) return std::unexpected(probed.error());
            nearest = nearer_contact(faces, *probed, q, window, nearest);
        }
    }
    return nearest;
}

// Where a stretch of the line of the planes, of unit `direction`, ends at
// `q`, as the point probes find it when the planes cross at the slight
// sine `sine`, or the line crosses a straight boundary edge through `q` of
// either face at a slight sine: the crossing of an edge of the first face
// through `q` with one of the second, else the crossing of such an edge
// with the other face, the nearest to `q` on both planes within the
// tolerance over the least of those sines; `q` itself when there is none.
// There each point of that window lies on the faces' boundary within the
// tolerance: the end found from the planes and the crossing found from the
// edges may lie several tolerances apart, which would leave two events
// where the network needs one. Two lines that pass within the tolerance of
// both points run within it of each other between them, so the end slides
// along them and bounds nothing new. An edge passes `q` within the
// tolerance and `spread`, how far across the planes' line the stored edges
// may meet it: about (1, 1, 1) by 3e-8 rad the line ends on the copy's
// upright edge 3.8e-9 mm above the block's edge, just past the tolerance,
// though the three meet at one point. A crossing with an edge that passes
// farther would move the end off the edges it lies on.
std::expected<Point3, BooleanError> end_at_boundary_crossing(const CrossingFaces& faces, const Point3& q,
                                                             const Vector3& direction, double sine, double spread) {
    const double linear = faces.options.intersection.linear_tolerance;
    const auto through_a = lines_through(faces.model, faces.first, q, linear + spread);
    const auto through_b = lines_through(faces.model, faces.second, q, linear + spread);
    const double least = std::fmin(sine, std::fmin(least_sine_to(faces.model, through_a, direction),
                                                   least_sine_to(faces.model, through_b, direction)));
    if (least >= slight_crossing) return q;
    const double window = linear / least;
    const auto crossing = edge_crossing_near(faces, through_a, through_b, q, window);
    if (!crossing) return std::unexpected(crossing.error());
    if (*crossing) return **crossing;
    const auto on_face = face_crossing_near(faces, through_a, through_b, q, window);
    if (!on_face) return std::unexpected(on_face.error());
    return on_face->value_or(q);
}

// How far (mm) across the line of two planes crossing at `sine` a point
// of both may lie once rounded, `reach` (mm) along the line from the point
// nearest the first plane's origin `oa`, the second's being `ob`: its
// offset from a plane rounds by the epsilon times those distances, and the
// sine turns that into a distance across the line (the stored edges of the
// turned block meet the line of its faces' planes up to 6e-9 mm off it at
// 3e-8 rad). Nothing at or below the angular tolerance, where the result's
// healing takes the two faces for one plane: about (1, 1, 1) by 1e-8 rad
// the network would close, and the merged faces lose 8 % of the slivers.
double across_spread(const Point3& oa, const Point3& ob, double reach, double sine, double angular_tolerance) {
    if (sine <= angular_tolerance) return 0.0;
    return std::numeric_limits<double>::epsilon() * (geometry::distance(oa, ob) + reach) / sine;
}

// Two crossing planes: for every common stretch of their line inside both
// faces a pair of straight imprints, the first face's first.
std::expected<Probed, BooleanError> crossing_planes(const model::Model& model, PreparedGeometry& prepared,
                                                    TrimCache& trims, topology::FaceKey first, const Plane& plane_a,
                                                    topology::FaceKey second, const Plane& plane_b, const Vector3& c,
                                                    const BooleanOptions& boolean_options, double contact_tolerance) {
    const auto& options = boolean_options.intersection;
    const Vector3& na = plane_a.frame.z_dir;
    const Vector3& nb = plane_b.frame.z_dir;
    const double c2 = c.length_squared();
    const double sine = std::sqrt(c2);
    const Vector3 direction = c / sine;
    // The point of the line nearest the first plane's origin, taken about
    // that origin: the stretches are measured from it, and a base point near
    // the world origin would put them thousands of face sizes away from the
    // faces of operands far from it, where the crossings' parameters round
    // by more than the tolerance.
    const Point3& oa = plane_a.frame.origin;
    const double hb = dot(nb, plane_b.frame.origin - oa);
    const Point3 p0 = oa + hb * cross(c, na) / c2;

    const auto in_a = stretches_in_face(model, trims, first, p0, direction, options);
    if (!in_a) return std::unexpected(in_a.error());
    const auto in_b = stretches_in_face(model, trims, second, p0, direction, options);
    if (!in_b) return std::unexpected(in_b.error());

    const CrossingFaces faces{model,           prepared,         trims, first, plane_a, second, plane_b,
                              boolean_options, contact_tolerance};
    std::vector<Contact> contacts;
    for (const auto& a : *in_a) {
        for (const auto& b : *in_b) {
            const double tolerance = options.linear_tolerance;
            const double lo = settled_end(std::max(a.first, b.first), a.first, b.first, *in_a, *in_b, tolerance);
            const double hi = settled_end(std::min(a.second, b.second), a.second, b.second, *in_a, *in_b, tolerance);
            if (hi - lo <= options.linear_tolerance) continue;
            Point3 q0 = p0 + lo * direction;
            Point3 q1 = p0 + hi * direction;
            const double spread = across_spread(oa, plane_b.frame.origin, std::fmax(std::fabs(lo), std::fabs(hi)), sine,
                                                options.angular_tolerance);
            const auto e0 = end_at_boundary_crossing(faces, q0, direction, sine, spread);
            if (!e0) return std::unexpected(e0.error());
            const auto e1 = end_at_boundary_crossing(faces, q1, direction, sine, spread);
            if (!e1) return std::unexpected(e1.error());
            // A stretch shorter than the window may find one crossing from
            // both ends: it keeps the ends of the planes.
            if (geometry::distance(*e0, *e1) > options.linear_tolerance) {
                q0 = *e0;
                q1 = *e1;
            }
            const double length = geometry::distance(q0, q1);
            const geometry::dim3::TrimmedCurve segment{geometry::dim3::Line{geometry::Axis{q0, (q1 - q0) / length},
                                                                            length},
                                                       {{0.0}, {1.0}}};
            contacts.emplace_back(
                Contact::Imprint{segment_imprint(segment, plane_a, q0, q1), false, ContactCell::First});
            contacts.emplace_back(
                Contact::Imprint{segment_imprint(segment, plane_b, q0, q1), false, ContactCell::Second});
        }
    }
    return Probed::of(std::move(contacts));
}

}  // namespace

std::expected<Probed, BooleanError> probe_face_face(const model::Model& model, PreparedGeometry& prepared,
                                                    TrimCache& trims, topology::FaceKey first, topology::FaceKey second,
                                                    const BooleanOptions& options, double contact_tolerance) {
    const auto* plane_a = live_face(model, first).surface.get_if<Plane>();
    const auto* plane_b = live_face(model, second).surface.get_if<Plane>();
    if (plane_a == nullptr || plane_b == nullptr) {
        return probe_general_face_pair(model, prepared, trims, first, second, options);
    }
    const auto& intersection = options.intersection;
    const Vector3 c = cross(plane_a->frame.z_dir, plane_b->frame.z_dir);
    const double angular = intersection.angular_tolerance;
    // Planes within the angular tolerance of each other still cross where
    // a face runs from beyond the tolerance on one side of the other plane
    // to beyond it on the other (a face turned by 1e-8 rad about its middle
    // line parts from its old plane by 1e-8 mm at its sides): neither lies
    // on the other there.
    const double linear = intersection.linear_tolerance;
    const bool parallel = c.length_squared() == 0.0 || (c.length_squared() <= angular * angular &&
                                                        !straddles(model, first, *plane_a, *plane_b, linear) &&
                                                        !straddles(model, second, *plane_b, *plane_a, linear));
    if (parallel) return parallel_planes(model, trims, first, *plane_a, second, *plane_b, intersection);
    return crossing_planes(model, prepared, trims, first, *plane_a, second, *plane_b, c, options, contact_tolerance);
}

}  // namespace vorel::builders::boolean
