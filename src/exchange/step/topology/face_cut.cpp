#include "exchange/step/topology/face_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "exchange/step/convert/curves.h"
#include "exchange/step/schema/units.h"
#include "exchange/step/topology/export_memo.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::exchange::step::topology {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Curve;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using part21::EntityId;

constexpr double tolerance = 1e-9;

bool coordinates_match(double a, double b, const std::optional<double>& period) {
    const double d = std::abs(a - b);
    if (!period) return d <= tolerance;
    const double wrapped = std::fmod(d, *period);
    return std::min(wrapped, *period - wrapped) <= tolerance;
}

// Whether two runs of stretches in the chart are one seam's.
bool same_run(geometry::Vector2 a, geometry::Vector2 b) {
    return std::abs(a.x - b.x) <= seam_run_gap && std::abs(a.y - b.y) <= seam_run_gap;
}

Curve circle(const Frame& frame, double radius) { return Circle{geometry::dim3::Plane{frame}, radius}; }

// The straight seam from the support point at `from` to the one at `to`.
std::optional<Curve> line_between(const Surface& surface, Point2 from, Point2 to) {
    const Point3 a = surface.point_at(from.x, from.y);
    const Point3 b = surface.point_at(to.x, to.y);
    const Vector3 d = b - a;
    const double length = d.length();
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    return Curve{geometry::dim3::Line{geometry::Axis{a, d / length}, length}};
}

Vector3 radial(const Frame& frame, double u) {
    return (std::cos(u) * frame.x_dir + std::sin(u) * frame.y_dir).normalized();
}

// The analytic curve of a seam along v (u fixed at `from.x`) or along u (v
// fixed at `from.y`), or none where the support has none there.
std::optional<Curve> seam_curve(const Surface& surface, bool along_v, Point2 from, Point2 to) {
    using namespace geometry::dim3;
    if (surface.is<Plane>()) return line_between(surface, from, to);
    if (const auto* cylinder = surface.get_if<Cylinder>()) {
        if (along_v) return line_between(surface, from, to);
        const Frame& f = cylinder->frame;
        return circle(Frame::from_xz(f.origin + from.y * f.z_dir, f.x_dir, f.z_dir), cylinder->radius);
    }
    if (const auto* cone = surface.get_if<Cone>()) {
        if (along_v) return line_between(surface, from, to);
        const Frame& f = cone->frame;
        const double rho = cone->reference_radius + from.y * std::sin(cone->half_angle);
        if (!(rho > tolerance)) return std::nullopt;
        return circle(Frame::from_xz(f.origin + from.y * std::cos(cone->half_angle) * f.z_dir, f.x_dir, f.z_dir), rho);
    }
    if (const auto* sphere = surface.get_if<Sphere>()) {
        const Frame& f = sphere->frame;
        if (along_v) return circle(Frame::from_xy(f.origin, radial(f, from.x), f.z_dir), sphere->radius);
        const double rho = sphere->radius * std::cos(from.y);
        if (!(std::abs(rho) > tolerance)) return std::nullopt;
        return circle(Frame::from_xz(f.origin + sphere->radius * std::sin(from.y) * f.z_dir, f.x_dir, f.z_dir), rho);
    }
    if (const auto* torus = surface.get_if<Torus>()) {
        const Frame& f = torus->frame;
        if (along_v) {
            const Vector3 x = radial(f, from.x);
            return circle(Frame::from_xy(f.origin + torus->major_radius * x, x, f.z_dir), torus->minor_radius);
        }
        const double rho = torus->major_radius + torus->minor_radius * std::cos(from.y);
        if (!(std::abs(rho) > tolerance)) return std::nullopt;
        return circle(Frame::from_xz(f.origin + torus->minor_radius * std::sin(from.y) * f.z_dir, f.x_dir, f.z_dir),
                      rho);
    }
    if (const auto* nurbs = surface.get_if<nurbs::NurbsSurface>()) {
        auto isocurve = along_v ? nurbs->isocurve_u(from.x) : nurbs->isocurve_v(from.y);
        if (!isocurve) return std::nullopt;
        return Curve{std::move(*isocurve)};
    }
    return std::nullopt;
}

// The seam that runs straight from `from` to `to` in the chart, where no
// analytic curve of the support does (diagonally, or on a ruled surface or
// a surface of revolution): a cubic B-spline through the support's points
// along the stretch, with twice the samples until it misses the stretch
// between them by at most 1e-10 of its extent and by at most the written
// uncertainty (a stretch some 1e7 mm long needs the most samples for that),
// or by the written uncertainty at 8193 samples. None for a stretch whose
// image is a point or a fit that misses by more.
std::optional<Curve> traced_seam(const Surface& surface, Point2 from, Point2 to) {
    constexpr int most_intervals = 8192;
    constexpr double fine_goal = 1e-10;           // relative to the extent
    constexpr double written_uncertainty = 1e-7;  // mm, the default uncertainty of a written text
    const auto image = [&](double s) {
        return surface.point_at(from.x + s * (to.x - from.x), from.y + s * (to.y - from.y));
    };
    const double extent = geometry::distance(image(0.0), image(0.5)) + geometry::distance(image(0.5), image(1.0));
    if (!(extent > tolerance) || !std::isfinite(extent)) return std::nullopt;
    std::optional<Curve> best;
    double best_miss = std::numeric_limits<double>::infinity();
    for (int intervals = 8; intervals <= most_intervals; intervals *= 2) {
        std::vector<double> parameters(static_cast<std::size_t>(intervals) + 1);
        std::vector<Point3> points(parameters.size());
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            parameters[i] = i + 1 == parameters.size() ? 1.0 : static_cast<double>(i) / intervals;
            points[i] = image(parameters[i]);
        }
        auto fitted = geometry::dim3::nurbs::NurbsCurve::interpolate_with_parameters(points, parameters);
        if (!fitted) return std::nullopt;
        double miss = 0.0;
        for (int k = 1; k < 4 * intervals; k += 2) {
            const double s = static_cast<double>(k) / (4.0 * intervals);
            miss = std::max(miss, geometry::distance(fitted->point_at(s), image(s)));
        }
        if (!(miss < best_miss)) break;
        best_miss = miss;
        best = Curve{std::move(*fitted)};
        if (best_miss <= fine_goal * extent && best_miss <= written_uncertainty) break;
    }
    return best_miss <= written_uncertainty ? best : std::nullopt;
}

}  // namespace

FaceCut::FaceCut(const Surface& support, vorel::topology::FaceKey face) : support_(&support), face_(face) {
    using geometry::dim3::SurfacePeriodicity;
    const SurfacePeriodicity periodicity = support.periodicity();
    if (const auto* u = periodicity.get_if<SurfacePeriodicity::U>()) period_u_ = u->period;
    if (const auto* v = periodicity.get_if<SurfacePeriodicity::V>()) period_v_ = v->period;
    if (const auto* uv = periodicity.get_if<SurfacePeriodicity::UV>()) {
        period_u_ = uv->period_u;
        period_v_ = uv->period_v;
    }
}

EntityId FaceCut::corner(InstanceBuilder& builder, Point2 point) {
    for (const Corner& corner : corners_) {
        if (coordinates_match(point.x, corner.point.x, period_u_) &&
            coordinates_match(point.y, corner.point.y, period_v_)) {
            return corner.id;
        }
    }
    const EntityId id = write_vertex_point(builder, support_->point_at(point.x, point.y));
    corners_.push_back({point, id});
    return id;
}

std::expected<EdgeUse, StepError> FaceCut::seam(InstanceBuilder& builder, const SeamedEdge::Stretch& stretch,
                                                EntityId start, EntityId end) {
    const double du = std::abs(stretch.to.x - stretch.from.x);
    const double dv = std::abs(stretch.to.y - stretch.from.y);
    const bool along_v = du <= tolerance && dv > tolerance;
    const bool along_u = dv <= tolerance && du > tolerance;
    const auto missing = [&] {
        return std::unexpected(StepError{TopologyError{TopologyError::MissingSeamCurve{face_}}});
    };
    if (du <= tolerance && dv <= tolerance) return missing();
    const geometry::Vector2 run = stretch.to - stretch.from;
    std::vector<WrittenSeam>& same_ends = seams_[SeamKey{std::min(start, end), std::max(start, end)}];
    for (const WrittenSeam& seam : same_ends) {
        if (same_run(run, seam.run)) return EdgeUse{seam.edge, true};
        if (same_run(run, -seam.run)) return EdgeUse{seam.edge, false};
    }
    std::optional<Curve> curve;
    if (along_v || along_u) curve = seam_curve(*support_, along_v, stretch.from, stretch.to);
    if (!curve) curve = traced_seam(*support_, stretch.from, stretch.to);
    if (!curve) return missing();
    auto written = convert::write_curve(builder, *curve);
    if (!written) return std::unexpected(written.error());
    bool same_sense = (along_v ? run.y : run.x) > 0.0;
    if (!curve->is<Circle>()) {
        const double t_from = curve->parameter_at(support_->point_at(stretch.from.x, stretch.from.y));
        const double t_to = curve->parameter_at(support_->point_at(stretch.to.x, stretch.to.y));
        same_sense = !(t_to < t_from);
    }
    const EntityId edge = builder.add(schema::EdgeCurve{start, end, *written, same_sense}.record());
    same_ends.push_back(WrittenSeam{edge, run});
    return EdgeUse{edge, true};
}

}  // namespace vorel::exchange::step::topology
