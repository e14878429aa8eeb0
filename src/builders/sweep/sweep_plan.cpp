/*
 * Reads a face's loops into NURBS curves and builds the wall that one such curve sweeps through
 * one wall group. A run of samples gives a surface skinned through the moved copies of the curve;
 * a corner gives a surface of revolution. In both, u follows the section edge over [0, 1] and v
 * follows the spine, from the bottom at 0 to the top at 1 or at the corner's angle. Geometry is
 * computed and tested before the wall is added to the edit, so a geometric failure adds no part of
 * that wall. Neighbouring walls of a group are built separately and agree on their common side
 * because they share motions, parameters and degree.
 */
#include "builders/sweep/sweep_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/make_compatible.h"
#include "geometry/dim3/nurbs/skinning.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/tolerance.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::sweep {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using geometry::dim3::nurbs::HPoint;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using model::edit::ModelEdit;
namespace tolerance = geometry::tolerance;

// The curve as carried by `motion`.
NurbsCurve moved_curve(const NurbsCurve& curve, const geometry::Rigid& motion) {
    // Goes through the general Curve and is unpacked again, since moving returns a Curve that
    // could hold another kind.
    const Curve moved = Curve(curve).moved(motion);
    const auto* nurbs = moved.get_if<NurbsCurve>();
    VOREL_CHECK(nurbs != nullptr, "a moved NURBS curve stays a NURBS curve");
    return *nurbs;
}

// Each control point projected along `sample.direction` onto the sample's
// mitre plane, its weight kept.
NurbsCurve mitred_curve(const NurbsCurve& curve, const WallSample& sample) {
    // How fast a step along direction approaches the plane. It is the divisor below, so the
    // direction must not lie in the mitre plane.
    const double along = dot(sample.direction, sample.plane_normal);
    std::vector<HPoint> points;
    points.reserve(curve.control_points().size());
    for (const HPoint& point : curve.control_points()) {
        const Point3 p = point.cartesian();
        // The distance to travel along direction, not along the normal. With direction (1, 0, 0),
        // normal (0.8, 0.6, 0), the plane through the origin and p = (0, 1, 0), along is 0.8 and
        // height is 0.6 / 0.8 = 0.75, so p moves to (-0.75, 1, 0), which lies on the plane.
        const double height = dot(p - sample.plane_origin, sample.plane_normal) / along;
        // The projection is affine, so moving the control points with unchanged weights moves the
        // whole rational curve onto the plane, not just its control points.
        points.push_back(HPoint::from_cartesian(p - height * sample.direction, point.weight()));
    }
    auto polygon = geometry::dim3::nurbs::ControlPolygon::from_homogeneous(std::move(points));
    VOREL_CHECK(polygon.has_value(), "a mitred curve keeps its control points");
    // Unchanged knots keep each point at its old u, so the mitred section still lines up with the
    // other samples.
    auto mitred = NurbsCurve::create(curve.degree(), std::move(*polygon), curve.knots());
    VOREL_CHECK(mitred.has_value(), "a mitred curve keeps its degree and knots");
    return std::move(*mitred);
}

// The section at every sample of the group, made compatible.
std::expected<std::vector<NurbsCurve>, SweepError> sampled_sections(const WallGroup::Sampled& group,
                                                                    const SectionEdge& section) {
    std::vector<NurbsCurve> curves;
    curves.reserve(group.samples.size());
    for (const auto& sample : group.samples) {
        NurbsCurve moved = moved_curve(section.curve, sample.motion);
        curves.push_back(sample.mitred ? mitred_curve(moved, sample) : std::move(moved));
    }
    // Skinning needs sections of one degree and one knot vector. The call works on curves in
    // place; its own result is used only for the error.
    if (auto compatible = geometry::dim3::nurbs::make_compatible(curves); !compatible) {
        return std::unexpected(SweepError::WallSkinningFailed{compatible.error(), section.edge});
    }
    return curves;
}

// The four boundary curves of a wall surface over [0, 1]^2, in loop order
// from (0, 0): v = 0, u = 1, v = 1 reversed, u = 0 reversed.
std::expected<std::array<Curve, 4>, geometry::nurbs::NurbsError> wall_boundary(const NurbsSurface& surface) {
    auto first = surface.isocurve_v(0.0);
    if (!first) return std::unexpected(first.error());
    auto end_side = surface.isocurve_u(1.0);
    if (!end_side) return std::unexpected(end_side.error());
    auto last = surface.isocurve_v(1.0);
    if (!last) return std::unexpected(last.error());
    auto start_side = surface.isocurve_u(0.0);
    if (!start_side) return std::unexpected(start_side.error());
    // The curves at v = 1 and u = 0 run with rising parameter, against the loop. Reversed, the
    // third starts at (1, 1), where the second ends, and the fourth starts at (0, 1) and closes
    // the loop at (0, 0).
    return std::array<Curve, 4>{std::move(*first), std::move(*end_side), last->reversed(), start_side->reversed()};
}

std::expected<std::optional<WallFace>, SweepError> build_sampled(ModelEdit& edit, const WallGroup::Sampled& group,
                                                                 const SectionEdge& section) {
    auto curves = sampled_sections(group, section);
    if (!curves) return std::unexpected(curves.error());
    // Depends on the group alone and not on the section, which is what makes neighbouring walls
    // match along their common side.
    const auto parameters = sample_parameters(group);
    auto surface = geometry::dim3::nurbs::skinned_at(*curves, skinning_degree(group), parameters);
    if (!surface) return std::unexpected(SweepError::WallSkinningFailed{surface.error(), section.edge});
    auto boundary = wall_boundary(*surface);
    if (!boundary) return std::unexpected(SweepError::WallBoundaryFailed{boundary.error(), section.edge});
    // Read before the surface is moved into add_quad_wall. Corner i is the start of boundary curve
    // i.
    const std::array<Point3, 4> corners{surface->point_at(0.0, 0.0), surface->point_at(1.0, 0.0),
                                        surface->point_at(1.0, 1.0), surface->point_at(0.0, 1.0)};
    // The (u, v) of each corner, in the same order as corners.
    const std::array<Point2, 4> params{{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};
    auto wall = add_quad_wall(edit, section.edge, std::move(*surface), std::move(*boundary), corners, params);
    // A refused edit has no variant of its own here and becomes TopologyFailed.
    if (!wall) return std::unexpected(SweepError(std::move(wall.error())));
    return std::optional<WallFace>(*wall);
}

// From the foot of `p` on the axis line to `p`.
Vector3 radial(const geometry::Axis& axis, const Point3& p) {
    const Vector3& k = axis.direction;
    // Dividing by the squared length lets the direction have any length. With the axis through the
    // origin along (0, 0, 2) and p = (3, 0, 5), the factor is 10 / 4 = 2.5, the foot is (0, 0, 5)
    // and the result is (3, 0, 0).
    const double squared = k.length_squared();
    // A direction of almost no length gives no line to project on, so the offset from the origin
    // stands in and the division is avoided.
    if (squared < tolerance::squared_length) return p - axis.origin;
    return p - (axis.origin + (dot(p - axis.origin, k) / squared) * k);
}

// Where the section edge arriving at the corner meets the corner's axis.
enum class AxisContact { None, Start, End, Along };

// The test of every control point against the axis and the turn: none may
// lie across the axis from the first one off it, none inside the turn.
// Along when every control point lies on the axis.
std::expected<AxisContact, SweepError> axis_contact(const WallGroup::Corner& corner, const NurbsCurve& arriving,
                                                    topology::EdgeKey edge) {
    // Control points are tested instead of the curve because, with positive weights, the curve
    // stays inside their convex hull. The test is therefore strict: an edge can be refused for a
    // control point although the curve itself keeps clear.
    std::vector<Vector3> radii;
    radii.reserve(arriving.control_points().size());
    for (const HPoint& point : arriving.control_points()) radii.push_back(radial(corner.axis, point.cartesian()));
    const auto off_axis = std::ranges::find_if(radii, [](const Vector3& r) {
        return r.length_squared() > tolerance::squared_length;
    });
    if (off_axis == radii.end()) return AxisContact::Along;
    // The side of the axis on which the whole edge has to stay.
    const Vector3 reference = off_axis->normalized();
    for (const Vector3& r : radii) {
        // Points on the axis are skipped, as they have no side. The others need a positive
        // component along the unit reference: with reference (1, 0, 0), a radius of (-2, 0, 0)
        // fails, and so does (0, 2, 0), a quarter turn away.
        if (r.length() > tolerance::length && dot(reference, r) <= tolerance::length) {
            return std::unexpected(SweepError::EdgeCrossesAxis{edge});
        }
        if (dot(r, corner.turn) > tolerance::length) return std::unexpected(SweepError::EdgeInsideTurn{edge});
    }
    // Contact is judged at the curve's ends, since a wall can narrow to a point only there.
    const bool start_on = radial(corner.axis, arriving.point_at(0.0)).length() <= tolerance::length;
    const bool end_on = radial(corner.axis, arriving.point_at(1.0)).length() <= tolerance::length;
    // Both sides of the wall would shrink to points, and neither the quad nor the triangle below
    // fits that.
    if (start_on && end_on) return std::unexpected(SweepError::EdgeCrossesAxis{edge});
    if (start_on) return AxisContact::Start;
    if (end_on) return AxisContact::End;
    return AxisContact::None;
}

std::expected<std::optional<WallFace>, SweepError> build_corner(ModelEdit& edit, const WallGroup::Corner& corner,
                                                                const SectionEdge& section) {
    // The section is first carried to the corner, where the corner's axis and turn vector apply.
    const NurbsCurve c1 = moved_curve(section.curve, corner.motion);
    auto contact = axis_contact(corner, c1, section.edge);
    if (!contact) return std::unexpected(contact.error());
    // An edge on the axis sweeps no area. The empty result is a success, and callers skip the wall
    // when sewing.
    if (*contact == AxisContact::Along) return std::optional<WallFace>{};
    const double theta = corner.angle;
    // Turns the curve already placed at the corner, so c2 is the top edge of the wall, with the
    // same u as c1.
    const NurbsCurve c2 = moved_curve(c1, geometry::Rigid::rotation_about(corner.axis, theta));
    const Point3 p = c1.point_at(0.0);
    const Point3 q = c1.point_at(1.0);
    const Point3 p_turned = c2.point_at(0.0);
    const Point3 q_turned = c2.point_at(1.0);
    // Here v is the angle of revolution in radians, so the top lies at v = theta and not at 1. A
    // quarter turn puts it at about 1.5708.
    const geometry::dim3::Surface surface = geometry::dim3::SurfaceOfRevolution{c1, corner.axis};
    const Point2 bottom_start{0.0, 0.0};
    const Point2 bottom_end{1.0, 0.0};
    const Point2 top_end{1.0, theta};
    const Point2 top_start{0.0, theta};
    std::expected<WallFace, model::edit::ModelEditError> wall;
    switch (*contact) {
        case AxisContact::None:
            // The loop runs p, q, q_turned, p_turned. The second arc goes back down to p, hence
            // the start at p_turned and the negative angle.
            wall = add_quad_wall(edit, section.edge, surface,
                                 {c1, corner_arc(corner.axis, q, theta), c2.reversed(),
                                  corner_arc(corner.axis, p_turned, -theta)},
                                 {p, q, q_turned, p_turned}, {bottom_start, bottom_end, top_end, top_start});
            break;
        case AxisContact::End:
            // The end q lies on the axis, so the turn leaves it in place and its arc drops out.
            // The parameters still jump there: the first edge ends at (1, 0) and the second starts
            // at (1, theta), two values for one point. That is why they are given as a pair per
            // edge.
            wall = add_triangle_wall(edit, section.edge, surface,
                                     {c1, c2.reversed(), corner_arc(corner.axis, p_turned, -theta)}, {p, q, p_turned},
                                     {{{bottom_start, bottom_end}, {top_end, top_start}, {top_start, bottom_start}}},
                                     false);
            break;
        case AxisContact::Start:
            // The mirrored case: the start p stays in place, c2 reversed leads straight back to
            // it, and the parameter jump lies between (0, theta) and (0, 0).
            wall = add_triangle_wall(edit, section.edge, surface,
                                     {c1, corner_arc(corner.axis, q, theta), c2.reversed()}, {p, q, q_turned},
                                     {{{bottom_start, bottom_end}, {bottom_end, top_end}, {top_end, top_start}}}, true);
            break;
        // Handled by the early return above; listed so that the switch names every contact.
        case AxisContact::Along: break;
    }
    if (!wall) return std::unexpected(SweepError(std::move(wall.error())));
    return std::optional<WallFace>(*wall);
}

}  // namespace

std::vector<double> sample_parameters(const WallGroup::Sampled& group) {
    const std::size_t m = group.samples.size();
    // Guards the division by m - 1 below.
    VOREL_CHECK(m >= 2, "a run of walls has two samples");
    std::vector<double> parameters(m);
    // Five samples give 0, 0.25, 0.5, 0.75 and 1.
    for (std::size_t k = 0; k < m; ++k) parameters[k] = static_cast<double>(k) / static_cast<double>(m - 1);
    // The top boundary is read at v = 1, so the last sample has to sit exactly there.
    parameters.back() = 1.0;
    return parameters;
}

geometry::dim3::nurbs::Degree skinning_degree(const WallGroup::Sampled& group) {
    // A curve through m points can have at most degree m - 1: two samples give 1, three give 2,
    // four or more give 3. The group must not be empty, as the unsigned subtraction would wrap;
    // sample_parameters, called earlier in build_sampled, has checked that.
    return static_cast<geometry::dim3::nurbs::Degree>(std::min<std::size_t>(3, group.samples.size() - 1));
}

std::expected<SectionEdge, SweepError> SweepPlan::read_edge(const model::Model& model, topology::Dart dart) {
    // The key is looked up by the representative of the edge's cell, so any dart of the edge finds
    // the same key.
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, topology::Dim::One));
    if (!key || !model.contains(*key)) return std::unexpected(SweepError::DartWithoutEdge{dart});
    // The dart is passed along with the key because the key alone does not say which way the loop
    // runs through the edge.
    const auto view = model::views::EdgeCore(model, *key, dart).classify();
    const auto piece = view.core().trimmed_curve();
    // Cut to the used interval before any conversion, so that the NURBS form covers just this
    // piece.
    auto trimmed = piece.curve.trimmed_native(piece.interval.start.value, piece.interval.end.value);
    if (!trimmed) return std::unexpected(SweepError::EdgeWithoutNurbs{trimmed.error(), *key});
    // A piece that is already NURBS is taken as it is.
    if (const auto* nurbs = trimmed->get_if<NurbsCurve>()) return SectionEdge{*nurbs, *key};
    auto converted = trimmed->to_nurbs();
    if (!converted) return std::unexpected(SweepError::EdgeWithoutNurbs{converted.error(), *key});
    return SectionEdge{std::move(*converted), *key};
}

std::expected<std::vector<SectionLoop>, SweepError> SweepPlan::read(const model::Model& model, topology::FaceKey face) {
    std::vector<SectionLoop> loops;
    // The face is viewed unreversed, as it is where the sweep takes its normal, so loop direction
    // and normal belong to the same side.
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        SectionLoop section;
        section.edges.reserve(loop.darts().size());
        for (const topology::Dart dart : loop.darts()) {
            // The order of the darts is kept, since the walls are later sewn each to the next by
            // index. The first edge that fails ends the whole read.
            auto edge = read_edge(model, dart);
            if (!edge) return std::unexpected(edge.error());
            section.edges.push_back(std::move(*edge));
        }
        loops.push_back(std::move(section));
    }
    return loops;
}

std::expected<std::optional<WallFace>, SweepError> SweepPlan::build(ModelEdit& edit, const WallGroup& group,
                                                                    const SectionEdge& section) {
    if (const auto* sampled = group.get_if<WallGroup::Sampled>()) return build_sampled(edit, *sampled, section);
    // Anything that is not Sampled is taken as a Corner; std::get would throw if the group held
    // something else.
    return build_corner(edit, std::get<WallGroup::Corner>(group.value), section);
}

Curve corner_arc(const geometry::Axis& axis, const Point3& point, double angle) {
    const Vector3& k = axis.direction;
    const double squared = k.length_squared();
    // The circle's centre is the foot of the point on the axis. Without a usable direction the
    // axis origin takes its place.
    const Point3 foot = squared >= tolerance::squared_length ? axis.origin + (dot(point - axis.origin, k) / squared) * k
                                                             : axis.origin;
    // The circle runs counterclockwise about its z, so a negative angle flips z. Just the sign of
    // angle counts here; its size does not shorten the circle.
    const Vector3 z = angle >= 0.0 ? k : -k;
    // As the x direction of the frame, this makes the circle start at the point itself. For the z
    // axis, the point (2, 0, 5) and a negative angle, the centre is (0, 0, 5), the radius is 2 and
    // the circle sets off towards negative y.
    const Vector3 x = point - foot;
    const double radius = x.length();
    // A point on the axis turns on no circle; the sweep never asks for one.
    const Vector3 direction = radius > tolerance::length ? x : Vector3{1.0, 0.0, 0.0};
    return geometry::dim3::Circle{{geometry::dim3::Frame::from_xz(foot, direction, z)}, radius};
}

}  // namespace vorel::builders::sweep
