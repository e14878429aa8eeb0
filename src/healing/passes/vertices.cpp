#include "healing/passes/vertices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "builders/profiles/planar_pcurves.h"
#include "builders/removal/remove_cell.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/trimmed_curve.h"
#include "healing/passes/passes.h"
#include "healing/predicates/curve.h"
#include "healing/predicates/pcurve.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::healing::passes::vertices {

namespace {

using builders::removal::DartSet;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

constexpr std::array<std::size_t, 3> edge_involutions{0, 2, 3};
constexpr std::array<std::size_t, 3> vertex_involutions{1, 2, 3};
constexpr double full_turn = 2.0 * std::numbers::pi;
constexpr double coincident_squared = 1e-18;
constexpr double short_pcurve = 1e-9;

double distance_from_line(const Vector3& offset, const Vector3& u) {
    return (offset - u * geometry::dot(offset, u)).length();
}

// The line from q1 to q2 through p and every sample, or none.
std::optional<Curve> fused_line(std::span<const Point3> samples, const Point3& q1, const Point3& p, const Point3& q2,
                                double l) {
    const double c = (q2 - q1).length();
    if (!(c > l)) return std::nullopt;
    const Vector3 u = (q2 - q1) / c;
    const double t = geometry::dot(u, p - q1);
    if (!(l < t && t < c - l) || !(distance_from_line(p - q1, u) <= l)) return std::nullopt;
    for (const auto& s : samples) {
        const double along = geometry::dot(u, s - q1);
        if (!(-l <= along && along <= c + l) || !(distance_from_line(s - q1, u) <= l)) return std::nullopt;
    }
    return Curve{geometry::dim3::Line{{q1, u}, c}};
}

// The sample farthest from both q1 and `other`.
std::optional<Point3> third_point(std::span<const Point3> samples, const Point3& q1, const Point3& other) {
    if (samples.empty()) return std::nullopt;
    const auto spread = [&](const Point3& s) { return std::fmin((s - q1).length(), (s - other).length()); };
    Point3 best = samples.front();
    double best_spread = spread(best);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const double value = spread(samples[k]);
        if (value >= best_spread) {
            best = samples[k];
            best_spread = value;
        }
    }
    if (!((best - q1).length_squared() > 0.0) || !((best - other).length_squared() > 0.0)) return std::nullopt;
    return best;
}

double angle_in(const geometry::dim3::Frame& frame, const Point3& point) {
    const Vector3 offset = point - frame.origin;
    return std::atan2(geometry::dot(offset, frame.y_dir), geometry::dot(offset, frame.x_dir));
}

// The angle in [0, 2 pi).
double positive_angle(double angle) { return angle < 0.0 ? angle + full_turn : angle; }

bool clear_of_full_turn(double angle, double a) { return angle > a && full_turn - angle > a; }

// The circle through q1, the run's far point (p for a closing arc, else q2)
// and the sample farthest from both, with every sample on it, or none. The
// three points lie well apart, so the circle is as exact as they are: p
// itself may lie next to an end, and a circle through points 1e-7 apart
// has a radius off by rounding over 1e-7. `leaves_against_y` tells whether
// the first edge leaves q1 against the circle frame's y direction, which
// orients a closing circle.
template <class LeavesAgainstY>
std::optional<Curve> fused_arc(std::span<const Point3> samples, const Point3& q1, const Point3& p, const Point3& q2,
                               double l, double a, LeavesAgainstY leaves_against_y) {
    const bool closes = !((q2 - q1).length() > l);
    const Point3& far = closes ? p : q2;
    const std::optional<Point3> b = third_point(samples, q1, far);
    if (!b) return std::nullopt;
    const Vector3 va = far - q1;
    const Vector3 vb = *b - q1;
    const Vector3 n = geometry::cross(va, vb);
    const double n2 = n.length_squared();
    if (!(n2 > l * l)) return std::nullopt;
    const Point3 centre = q1 + geometry::cross(vb * va.length_squared() - va * vb.length_squared(), n) / (2.0 * n2);
    const double radius = (q1 - centre).length();
    if (!std::isfinite(radius) || !(radius > l)) return std::nullopt;
    // An open run turns from q1 through p to q2: the samples of an edge may
    // go round the other way, so b alone does not tell the sense.
    const bool against_run = !closes && geometry::dot(n, geometry::cross(p - q1, q2 - q1)) < 0.0;
    const Vector3 normal = (against_run ? -1.0 : 1.0) * n / std::sqrt(n2);
    for (const auto& s : samples) {
        const Vector3 offset = s - centre;
        const double height = geometry::dot(normal, offset);
        if (!(std::abs(height) <= l) || !(std::abs((offset - normal * height).length() - radius) <= l)) {
            return std::nullopt;
        }
    }
    const auto frame = geometry::dim3::Frame::from_xz(centre, q1 - centre, normal);
    Curve circle = geometry::dim3::Circle{geometry::dim3::Plane{frame}, radius};
    const double theta_p = angle_in(frame, p);
    if (!(std::abs(theta_p) > a)) return std::nullopt;
    if (closes) return leaves_against_y(frame.y_dir) ? circle.reversed() : circle;
    // The frame's z makes the positive sense run q1, p, q2: both angles lie
    // in (0, 2 pi), p before q2, and the circle is never reversed.
    const double p_angle = positive_angle(theta_p);
    const double q_angle = positive_angle(angle_in(frame, q2));
    if (!clear_of_full_turn(p_angle, a) || !clear_of_full_turn(q_angle, a)) return std::nullopt;
    return circle;
}

// Shifts `value` by whole periods to within half a period of `previous`;
// a value that is not finite stays as it is.
double unwrapped(double value, double previous, double period) {
    if (!std::isfinite(value) || !std::isfinite(previous)) return value;
    if (previous > value + period / 2.0) value += std::ceil((previous - value - period / 2.0) / period) * period;
    if (value - period / 2.0 > previous) value -= std::ceil((value - period / 2.0 - previous) / period) * period;
    return value;
}

geometry::dim2::TrimmedCurve2 chart_line(Point2 from, Point2 to) {
    const geometry::Vector2 d = to - from;
    const double length = std::hypot(d.x, d.y);
    const geometry::dim2::Line2 line = length <= short_pcurve ? geometry::dim2::Line2{from, {1.0, 0.0}, 0.0}
                                                              : geometry::dim2::Line2{from, d / length, length};
    return {line, {{0.0}, {1.0}}};
}

std::optional<geometry::dim2::TrimmedCurve2> chart_circle(Point2 first, Point2 middle, Point2 last, double l) {
    const double d = 2.0 *
                     (first.x * (middle.y - last.y) + middle.x * (last.y - first.y) + last.x * (first.y - middle.y));
    if (!(std::abs(d) > l)) return std::nullopt;
    const auto sq = [](Point2 p) { return p.x * p.x + p.y * p.y; };
    const Point2 centre{(sq(first) * (middle.y - last.y) + sq(middle) * (last.y - first.y) +
                         sq(last) * (first.y - middle.y)) /
                            d,
                        (sq(first) * (last.x - middle.x) + sq(middle) * (first.x - last.x) +
                         sq(last) * (middle.x - first.x)) /
                            d};
    const double radius = std::hypot(first.x - centre.x, first.y - centre.y);
    if (!(radius > l)) return std::nullopt;
    const geometry::Vector2 x = (first - centre) / radius;
    const geometry::Vector2 y{-x.y, x.x};
    const auto angle = [&](Point2 p) {
        const geometry::Vector2 offset = p - centre;
        return std::atan2(offset.x * y.x + offset.y * y.y, offset.x * x.x + offset.y * x.y);
    };
    const double middle_angle = angle(middle);
    if (middle_angle == 0.0) return std::nullopt;
    double last_angle = angle(last);
    if (middle_angle > 0.0 && last_angle <= middle_angle) last_angle += full_turn;
    if (middle_angle < 0.0 && last_angle >= middle_angle) last_angle -= full_turn;
    return geometry::dim2::TrimmedCurve2{geometry::dim2::Circle2{centre, x, y, radius}, {{0.0}, {last_angle}}};
}

geometry::Interval run_of(const Curve& curve, const Point3& from, const Point3& to);

// Whether `pcurve` maps onto the run of `curve` from `from` to `to`: its
// ends onto the two points and every one of its samples onto the run. The
// polyline comparison of `traces` measures chords, which stray from a
// curved run by more than a tight tolerance; this test measures against the
// curve itself. A continuous pcurve that starts and ends on the run's ends
// and never leaves it covers it whole.
bool maps_onto_run(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
                   const Curve& curve, const Point3& from, const Point3& to, double l) {
    const geometry::dim3::TrimmedCurve run{curve, run_of(curve, from, to)};
    const auto mapped = [&](double s) {
        const auto uv = pcurve.point_at(s);
        return surface.point_at(uv.x, uv.y);
    };
    if (!((mapped(0.0) - from).length() <= l) || !((mapped(1.0) - to).length() <= l)) return false;
    // A run whose ends coincide is a whole turn, which a pcurve staying at
    // its start (a point, or a row that collapses there) also starts and
    // ends on: its middle must lie halfway round.
    if ((to - from).length_squared() <= coincident_squared) {
        const auto middle = mapped(0.5);
        const double fraction = (run_of(curve, from, middle).end.value - run.interval.start.value) /
                                (run.interval.end.value - run.interval.start.value);
        if (!(0.25 < fraction && fraction < 0.75)) return false;
    }
    constexpr int samples = 48;
    for (int i = 1; i < samples; ++i) {
        if (!run.contains(mapped(static_cast<double>(i) / samples), l)) return false;
    }
    return true;
}

// Whether `pcurve` runs round a whole turn of `curve` from `from` in the
// curve's sense: its point a quarter along lies on the turn's first half.
// A pcurve run the other way round also starts and ends at `from` and
// traces the same points, which the tests of its ends and samples pass.
// True for a run that is no whole turn, whose ends tell its sense.
bool runs_with_turn(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
                    const Curve& curve, const Point3& from, const Point3& to) {
    if (!((to - from).length_squared() <= coincident_squared)) return true;
    const auto uv = pcurve.point_at(0.25);
    const geometry::Interval turn = run_of(curve, from, to);
    const double fraction = (run_of(curve, from, surface.point_at(uv.x, uv.y)).end.value - turn.start.value) /
                            (turn.end.value - turn.start.value);
    return 0.0 < fraction && fraction < 0.5;
}

// The end of a pcurve of `face` whose surface point lies within `l` of
// `point`, if any: where the face's loop already passes that point in
// (u, v), in the turn the loop uses.
std::optional<Point2> loop_point_at(const topology::FaceAttr& face, const Point3& point, double l) {
    for (const auto& [dart, pcurve] : face.pcurves) {
        for (double s : {0.0, 1.0}) {
            const Point2 uv = pcurve.point_at(s);
            if ((face.surface.point_at(uv.x, uv.y) - point).length() <= l) return uv;
        }
    }
    return std::nullopt;
}

// The end of a pcurve of `face` (its edge uses `uses`) along a use of
// `edge` whose surface point lies nearest `point`, within `l` of it: where
// the face's loop already meets that vertex in (u, v). Beside a pole the
// loop meets it on the pole's row, while a vertex within the tolerance of
// the pole has parameters off that row, and only through the row do the
// loop's pcurves meet there when they part at different u.
std::optional<Point2> edge_end_near(const model::Model& model, const topology::FaceAttr& face,
                                    std::span<const EdgeUse> uses, EdgeKey edge, const Point3& point, double l) {
    std::optional<Point2> nearest;
    double least = l;
    for (const EdgeUse& use : uses) {
        if (use.edge != edge) continue;
        for (const Dart dart : {use.dart, model.topology().alpha(0, use.dart)}) {
            const auto found = face.pcurves.find(dart);
            if (found == face.pcurves.end()) continue;
            for (double s : {0.0, 1.0}) {
                const Point2 uv = found->second.point_at(s);
                const double gap = (face.surface.point_at(uv.x, uv.y) - point).length();
                if (gap <= least) {
                    least = gap;
                    nearest = uv;
                }
            }
        }
    }
    return nearest;
}

// `own` moved across onto the degenerate row of `surface` nearest `old`, a
// point on such a row, its place along the row kept.
Point2 onto_row(const geometry::dim3::Surface& surface, Point2 old, Point2 own) {
    const auto nearest = [](const std::vector<double>& rows, double at) {
        std::optional<double> found;
        for (double row : rows) {
            if (!found || std::abs(row - at) < std::abs(*found - at)) found = row;
        }
        return found;
    };
    if (const auto row = nearest(surface.degenerate_rows(geometry::dim2::Axis2::V), old.y)) return {own.x, *row};
    if (const auto row = nearest(surface.degenerate_rows(geometry::dim2::Axis2::U), old.x)) return {*row, own.y};
    return own;
}

// Where the loop of a face already meets the two far ends of the fused
// edge in (u, v), each when known.
struct ChartEnds {
    std::optional<Point2> start;
    std::optional<Point2> end;
};

// The pcurve of `curve` from `from` to `to` on a face that is not planar,
// its start moved by whole periods onto `anchor` when one is given. Where
// an end of the old pcurves `kept` lies on a pole's row, a line or circle
// ending on that row is tried first, so that the loop still meets its
// neighbours through the row; the fit between the vertices' own
// parameters after it.
std::expected<geometry::dim2::TrimmedCurve2, SkipReason> fitted_pcurve(const geometry::dim3::Surface& surface,
                                                                       const Curve& curve, const Point3& from,
                                                                       const Point3& to, double l,
                                                                       std::optional<Point2> anchor = std::nullopt,
                                                                       const ChartEnds& kept = {}) {
    const auto samples = predicates::curve::sample_between(curve, from, to);
    std::vector<Point2> uv;
    uv.reserve(samples.size());
    for (const auto& s : samples) {
        const auto found = surface.param_at(s);
        if (!found) return std::unexpected(SkipReason::PcurveNotJoinable);
        uv.push_back(*found);
    }
    if (uv.empty()) return std::unexpected(SkipReason::PcurveNotJoinable);
    // Where an old end lies on a pole's row, the vertex's own parameters
    // are moved across onto that row (their place along it kept), and the
    // samples run on from the old start's turn.
    const auto on_row = [&](const std::optional<Point2>& old) {
        return old && surface.is_degenerate_at(old->x, old->y);
    };
    const bool keeps_start = on_row(kept.start);
    const bool keeps_end = on_row(kept.end);
    if (keeps_start) anchor = kept.start;
    const auto periodicity = surface.periodicity();
    if (anchor) {
        if (const auto period = periodicity.period_u()) uv[0].x = unwrapped(uv[0].x, anchor->x, *period);
        if (const auto period = periodicity.period_v()) uv[0].y = unwrapped(uv[0].y, anchor->y, *period);
    }
    for (std::size_t i = 1; i < uv.size(); ++i) {
        if (const auto period = periodicity.period_u()) uv[i].x = unwrapped(uv[i].x, uv[i - 1].x, *period);
        if (const auto period = periodicity.period_v()) uv[i].y = unwrapped(uv[i].y, uv[i - 1].y, *period);
    }
    const auto fits = [&](const geometry::dim2::TrimmedCurve2& candidate) {
        return (predicates::pcurve::traces(surface, candidate, samples, l) ||
                maps_onto_run(surface, candidate, curve, from, to, l)) &&
               runs_with_turn(surface, candidate, curve, from, to);
    };
    const auto fitted = [&](Point2 first, Point2 last) -> std::optional<geometry::dim2::TrimmedCurve2> {
        auto line = chart_line(first, last);
        if (fits(line)) return line;
        const auto circle = chart_circle(first, uv[6], last, l);
        if (circle && fits(*circle)) return *circle;
        return std::nullopt;
    };
    if (keeps_start || keeps_end) {
        const Point2 first = keeps_start ? onto_row(surface, *kept.start, uv.front()) : uv.front();
        const Point2 last = keeps_end ? onto_row(surface, *kept.end, uv.back()) : uv.back();
        if (auto found = fitted(first, last)) return std::move(*found);
    }
    // A whole turn starts and ends at one vertex, which on a surface closing
    // on itself at a seam without a period (a lofted wall's) projects to
    // either side of the seam: the old pcurves' ends tell which side each
    // end of the turn takes.
    if (kept.start && kept.end && (to - from).length_squared() <= coincident_squared) {
        if (auto found = fitted(*kept.start, *kept.end)) return std::move(*found);
    }
    if (auto found = fitted(uv.front(), uv.back())) return std::move(*found);
    return std::unexpected(SkipReason::PcurveNotJoinable);
}

// The parameter run of `curve` from `from` to `to`: a conic runs forwards,
// a whole turn when the two coincide.
geometry::Interval run_of(const Curve& curve, const Point3& from, const Point3& to) {
    const double t0 = curve.parameter_at(from);
    double t1 = curve.parameter_at(to);
    if (curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        if ((to - from).length_squared() <= coincident_squared) {
            t1 = t0 + full_turn;
        } else {
            double span = std::fmod(t1 - t0, full_turn);
            if (span < 0.0) span += full_turn;
            t1 = t0 + span;
        }
    }
    return {{t0}, {t1}};
}

std::optional<FaceKey> face_at(const model::Model& model, Dart dart) {
    return model.get_key<model::Cell2>(model.cell_representative(dart, Dim::Two));
}

// The smallest dart's 0-cell vertex point.
const topology::VertexAttr* vertex_at(const model::Model& model, Dart dart) {
    const auto key = model.get_key<model::Cell0>(model.cell_representative(dart, Dim::Zero));
    return key ? model.vertices().get(*key) : nullptr;
}

// Whether the first edge leaves q1 against `y`: the direction of its trimmed
// curve seen from d1, along its interval.
bool leaves_against(const model::Model& model, EdgeKey edge, Dart d1, const Vector3& y) {
    const auto trimmed = model::views::EdgeCore(model, edge, d1).trimmed_curve();
    const double t0 = trimmed.interval.start.value;
    const double t1 = trimmed.interval.end.value;
    const Vector3 tangent = trimmed.curve.derivative_at(t0, 1) * (t1 >= t0 ? 1.0 : -1.0);
    return geometry::dot(tangent, y) < 0.0;
}

topology::edit::EditKey lineage_edge(EdgeKey edge) { return edge; }

// Whether `point` lies on a row of the surface of a face around the vertex
// at `dart` that collapses to a point (a sphere's pole): the pcurves of the
// two edges there meet only through that row, at different places along it,
// and no one pcurve runs on across it.
bool is_on_collapsed_row(const model::Model& model, Dart dart, const Point3& point) {
    return std::ranges::any_of(incident_faces(model, dart), [&](FaceKey face) {
        const auto* attr = model.faces().get(face);
        if (attr == nullptr || attr->surface.is<geometry::dim3::Plane>()) return false;
        const auto uv = attr->surface.param_at(point);
        return uv && attr->surface.is_degenerate_at(uv->x, uv->y);
    });
}

}  // namespace

std::optional<Dart> surviving_dart(const model::Model& model, EdgeKey edge, const DartSet& vertex) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::nullopt;
    std::optional<Dart> smallest;
    for (Dart d : model.topology().orbit(attr->dart, edge_involutions)) {
        if (vertex.contains(d)) continue;
        if (!smallest || d < *smallest) smallest = d;
    }
    return smallest;
}

std::expected<std::vector<FacePcurve>, SkipReason> fused_pcurves(double linear_tolerance, const model::Model& model,
                                                                 const DartSet& vertex, const FusedEdge& fused) {
    std::vector<FacePcurve> entries;
    const auto second_key = model::views::edge_at(model, fused.second_dart);
    if (!second_key) return std::unexpected(SkipReason::Unregistered);
    const EdgeKey second = *second_key;
    for (FaceKey face : incident_faces(model, fused.first_dart)) {
        const auto* attr = model.faces().get(face);
        if (attr == nullptr) return std::unexpected(SkipReason::Unregistered);
        const auto uses = face_edge_uses(model, face);
        const auto use = std::ranges::find_if(uses, [&](const EdgeUse& u) { return u.edge == fused.edge; });
        if (use == uses.end()) return std::unexpected(SkipReason::Unregistered);
        const Dart e = use->dart;
        if (!attr->pcurves.contains(e) && !attr->pcurves.contains(model.topology().alpha(0, e))) continue;
        Dart key = e;
        Curve curve = fused.curve;
        Point3 from = fused.start;
        Point3 to = fused.end;
        if (vertex.contains(e)) {
            std::optional<Dart> across;
            for (Dart x : model.topology().orbit(fused.second_dart, edge_involutions)) {
                if (!vertex.contains(x) && face_at(model, x) == face) {
                    across = x;
                    break;
                }
            }
            if (!across) return std::unexpected(SkipReason::Unregistered);
            key = *across;
            curve = fused.curve.reversed();
            std::swap(from, to);
        }
        if (const auto* plane = attr->surface.get_if<geometry::dim3::Plane>()) {
            const geometry::dim3::TrimmedCurve run{curve, run_of(curve, from, to)};
            auto pcurve = builders::profiles::curve_pcurve(run, plane->frame);
            if (!pcurve) return std::unexpected(SkipReason::PcurveNotJoinable);
            entries.push_back({face, key, std::move(*pcurve)});
            continue;
        }
        // The first edge's far end is `from` unless the use runs the other way.
        const bool reversed_use = vertex.contains(e);
        const ChartEnds kept{edge_end_near(model, *attr, uses, reversed_use ? second : fused.edge, from,
                                           linear_tolerance),
                             edge_end_near(model, *attr, uses, reversed_use ? fused.edge : second, to,
                                           linear_tolerance)};
        auto pcurve = fitted_pcurve(attr->surface, curve, from, to, linear_tolerance,
                                    loop_point_at(*attr, from, linear_tolerance), kept);
        if (!pcurve) return std::unexpected(pcurve.error());
        entries.push_back({face, key, std::move(*pcurve)});
    }
    return entries;
}

namespace {

// What the pass needs to fuse the two edges at one vertex, or the skip.
struct Fusion {
    FusedEdge fused;
    EdgeKey second;
    DartSet vertex;
    std::vector<FacePcurve> pcurves;
};

std::expected<Fusion, SkipReason> plan_vertex(const model::Model& model, const topology::VertexAttr& attr,
                                              const HealingOptions& options) {
    const double l = options.linear_tolerance;
    const double a = options.angular_tolerance;
    const auto& map = model.topology();
    const Dart d = attr.dart;
    if (!builders::removal::is_removable(map, d, Dim::Zero)) return std::unexpected(SkipReason::NotRemovable);
    DartSet vertex;
    for (Dart x : map.orbit(d, vertex_involutions)) vertex.insert(x);
    std::vector<EdgeKey> edges;
    for (Dart cell : map.incident_cells(d, Dim::Zero, Dim::One)) {
        const auto key = model.get_key<model::Cell1>(map.cell_representative(cell, Dim::One));
        if (!key) return std::unexpected(SkipReason::Unregistered);
        if (std::ranges::find(edges, *key) == edges.end()) edges.push_back(*key);
    }
    if (edges.size() != 2) return std::unexpected(SkipReason::NotBetweenTwoCells);
    if (is_on_collapsed_row(model, d, attr.point)) return std::unexpected(SkipReason::PcurveNotJoinable);
    const EdgeKey first = std::min(edges[0], edges[1]);
    const EdgeKey second = std::max(edges[0], edges[1]);
    const auto d1 = surviving_dart(model, first, vertex);
    const auto d2 = surviving_dart(model, second, vertex);
    if (!d1 || !d2) return std::unexpected(SkipReason::NotRemovable);
    const auto* v1 = vertex_at(model, *d1);
    const auto* v2 = vertex_at(model, *d2);
    const auto* e1 = model.edges().get(first);
    const auto* e2 = model.edges().get(second);
    if (v1 == nullptr || v2 == nullptr || e1 == nullptr || e2 == nullptr) {
        return std::unexpected(SkipReason::MissingGeometry);
    }
    const Point3 q1 = v1->point;
    const Point3 q2 = v2->point;
    const Point3 p = attr.point;
    auto samples = predicates::curve::sample_between(e1->curve, q1, p);
    const auto second_samples = predicates::curve::sample_between(e2->curve, p, q2);
    samples.insert(samples.end(), second_samples.begin(), second_samples.end());
    auto curve = fused_line(samples, q1, p, q2, l);
    if (!curve) {
        curve = fused_arc(samples, q1, p, q2, l, a,
                          [&](const Vector3& y) { return leaves_against(model, first, *d1, y); });
    }
    if (!curve) return std::unexpected(SkipReason::CurvesNotJoinable);
    Fusion fusion{{first, *curve, *d1, *d2, q1, q2}, second, std::move(vertex), {}};
    auto pcurves = fused_pcurves(l, model, fusion.vertex, fusion.fused);
    if (!pcurves) return std::unexpected(pcurves.error());
    fusion.pcurves = std::move(*pcurves);
    return fusion;
}

Dart renumbered(const topology::DartRenumbering& renumbering, Dart dart) {
    const bool held = dart.value < renumbering.new_darts.size() && renumbering.new_darts[dart.value].has_value();
    VOREL_CHECK(held, "a dart outside the removed vertex must survive");
    return *renumbering.new_darts[dart.value];
}

std::expected<void, HealingError> fuse(model::edit::ModelEdit& edit, VertexKey key, Dart dart, const Fusion& fusion,
                                       HealingReport& report) {
    auto& model = edit.model();
    auto removal = builders::removal::remove_cell_edit(edit, dart, Dim::Zero);
    if (!removal) return std::unexpected(HealingError::Removal{std::move(removal.error())});
    const auto* joined = removal->outcome.get_if<builders::removal::RemovalOutcome::JoinedEdges>();
    if (joined == nullptr) {
        return std::unexpected(
            HealingError::ModelEdit{model::edit::MissingLineageAttribute{lineage_edge(fusion.fused.edge)}});
    }
    const Dart d1 = renumbered(removal->renumbering, fusion.fused.first_dart);
    model.invalidate_derived_indexes();
    auto& edge = edit.edge_attr_mut_unchecked(joined->survivor);
    edge.dart = d1;
    edge.curve = fusion.fused.curve;
    DartSet along;
    for (Dart x : model.topology().orbit(d1, edge_involutions)) along.insert(x);
    for (const auto& entry : fusion.pcurves) {
        const Dart key = renumbered(removal->renumbering, entry.dart);
        model.invalidate_derived_indexes();
        auto* face = model.edit_faces().get(entry.face);
        VOREL_CHECK(face != nullptr, "face attribute should be in the map");
        if (!along.empty())
            std::erase_if(face->pcurves, [&](const auto& pcurve) { return along.contains(pcurve.first); });
        face->pcurves.insert_or_assign(key, entry.pcurve);
    }
    report.removed_vertices.push_back(key);
    report.merged_edges.emplace_back(joined->survivor, joined->absorbed);
    return {};
}

}  // namespace

std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                           HealingReport& report) {
    const auto cells = scoped_cells(edit.model(), options);
    if (!cells) return std::unexpected(cells.error());
    return run_pass(edit, options, report, cells->vertices);
}

std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                           HealingReport& report, std::span<const VertexKey> keys) {
    for (VertexKey key : keys) {
        const auto* attr = edit.model().vertices().get(key);
        if (attr == nullptr) continue;
        const Dart dart = attr->dart;
        const auto fusion = plan_vertex(edit.model(), *attr, options);
        if (!fusion) {
            report.skipped.emplace_back(HealedCell::vertex(key), fusion.error());
            continue;
        }
        if (auto fused = fuse(edit, key, dart, *fusion, report); !fused) return fused;
    }
    return {};
}

}  // namespace vorel::healing::passes::vertices
