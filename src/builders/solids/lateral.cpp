/*
 * Turns an edge and a sweep vector into a lateral face, geometry first and topology second.
 * prepare_lateral_face reads the model, picks a support surface and places four corners in its
 * parameter plane. The builders then add darts to the caller's edit, sew them and lay pcurves
 * between those corners, as a quadrilateral or as a ring closed by a seam. In the quadrilateral,
 * side k runs from corner k to the next on darts 2k and 2k + 1, so corner order, dart numbering
 * and pcurve direction must change together. The builders do not call check_direction, so a caller
 * runs it beforehand.
 */
#include "builders/solids/lateral.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "builders/scaffold.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/tolerance.h"
#include "geometry/unit_vector3.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"
#include "topology/face_attr.h"

namespace vorel::builders::solids {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;
namespace dim3 = geometry::dim3;
namespace tolerance = geometry::tolerance;

// The plane of a straight lateral: x along the chord, y the part of the
// vector across it. Whether the vector runs along the chord is a matter of
// the angle between them, so the sine is compared with the angular
// tolerance: comparing the cross product itself, an area, with a length
// tolerance would refuse every sweep of a solid a few micrometres across.
// The part across is taken again against the unit chord, so that a vector
// nearly along the chord still gives a frame whose axes are perpendicular
// after rounding; one too short to carry a direction is refused like a
// vector along the chord.
std::optional<dim3::Frame> straight_lateral_frame(const Point3& start, const Vector3& chord, const Vector3& vector) {
    const double lengths = vector.length() * chord.length();
    // Written as a negated greater-than so that NaN is refused too, as is a zero vector or chord,
    // for which 0 > 0 is false. The division by the squared chord below relies on this.
    if (!(cross(vector, chord).length() > tolerance::angle * lengths)) return std::nullopt;
    // Removes the projection on the chord. With chord (4, 0, 0) and vector (3, 0, 5) the factor is
    // 12 / 16 = 0.75, which leaves (0, 0, 5).
    const Vector3 across = vector - chord * (dot(vector, chord) / chord.length_squared());
    if (across.length_squared() <= tolerance::squared_length) return std::nullopt;
    const Vector3 x = chord.normalized();
    const Vector3 y = across - x * dot(across, x);
    return dim3::Frame::from_xy(start, geometry::UnitVector3::assume_unit(x), y);
}

// Any offset along the frame's normal is dropped, so the point must lie in the plane. A chord (4,
// 0, 0) from the origin swept by (3, 0, 5) gives the corners (0, 0), (4, 0), (7, 5) and (3, 5):
// the lean of the sweep stays in x.
Point2 plane_coordinates(const dim3::Frame& frame, const Point3& p) {
    const Vector3 offset = p - frame.origin;
    return {dot(offset, frame.x_dir), dot(offset, frame.y_dir)};
}

bool is_conic(const dim3::Curve& curve) { return curve.is<dim3::Circle>() || curve.is<dim3::Ellipse>(); }

}  // namespace

std::expected<LateralSupport, ExtrudeError> prepare_lateral_face(const model::Model& model, Dart dart,
                                                                 const Vector3& vector, bool cylinders) {
    const auto& map = model.topology();
    const auto key = model.get_key<model::Cell1>(map.cell_representative(dart, Dim::One));
    if (!key) return std::unexpected(ExtrudeError::MissingEdgeCurve{dart});
    // Passing the dart makes the interval run in the dart's sense, so t1 may be smaller than t0.
    // The surface is built on the stored curve instead, and the corners must be given in that
    // curve's parameters.
    const auto edge = model::views::EdgeCore(model, *key, dart).classify();
    const auto trimmed = edge.core().trimmed_curve();
    const double t0 = trimmed.interval.start.value;
    const double t1 = trimmed.interval.end.value;
    const Point3 start = trimmed.curve.point_at(t0);
    const Point3 end = trimmed.curve.point_at(t0 + (t1 - t0));
    const auto* attr = model.edges().get(*key);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const dim3::Curve& curve = attr->curve;

    // The stored line serves just to choose the branch. The chord comes from the trimmed end
    // points, so it follows the dart.
    if (const auto* line = curve.get_if<dim3::Line>()) {
        static_cast<void>(line);
        const Vector3 chord = end - start;
        // Tested before the frame is built, because a zero chord would fail there as well and be
        // reported as DegenerateSweep.
        if (chord.length_squared() <= tolerance::squared_length) {
            return std::unexpected(ExtrudeError::ZeroLengthEdge{dart});
        }
        const auto frame = straight_lateral_frame(start, chord, vector);
        if (!frame) return std::unexpected(ExtrudeError::DegenerateSweep{dart});
        return LateralSupport{dim3::Plane{*frame},
                              start,
                              end,
                              {plane_coordinates(*frame, start), plane_coordinates(*frame, end),
                               plane_coordinates(*frame, end + vector), plane_coordinates(*frame, start + vector)}};
    }

    // Conics run over their own signed interval: an arc read against its
    // circle keeps its arc rather than the one that completes the turn.
    const double u0 = is_conic(curve) ? curve.parameter_at(start) : t0;
    // Adding the signed span keeps both the sense and the extent of the arc: u0 = 1.0 with an
    // interval from 2.0 to 0.5 gives u1 = -0.5. The value is deliberately not brought back into
    // one turn, since a full turn would then collapse to a zero span and add_wrapping_lateral
    // could not recognise it.
    const double u1 = u0 + (t1 - t0);
    if (const auto* circle = cylinders ? curve.get_if<dim3::Circle>() : nullptr) {
        const Vector3& axis = circle->plane.frame.z_dir;
        const double length = vector.length();
        // The cross product divided by the length is the sine of the angle to the axis, so a
        // vector against the axis passes too. Other circles fall through to the ruled surface.
        if (length > tolerance::length && cross(vector, axis).length() <= tolerance::angle * length) {
            // Keeping the circle's own x direction makes the cylinder's angle agree with the
            // circle's parameter, so u0 and u1 serve unchanged.
            const auto frame = dim3::Frame::from_xz(circle->plane.frame.origin,
                                                    geometry::UnitVector3::assume_unit(circle->plane.frame.x_dir),
                                                    geometry::UnitVector3::assume_unit(axis));
            // Signed: axis (0, 0, 1) and vector (0, 0, -5) give -5, and the top corners then lie
            // at negative v.
            const double height = dot(vector, axis);
            return LateralSupport{dim3::Cylinder{frame, circle->radius},
                                  start,
                                  end,
                                  {{{u0, 0.0}, {u1, 0.0}, {u1, height}, {u0, height}}}};
        }
    }
    // Here v is the fraction of the vector travelled, 0 to 1, whereas on the cylinder it is a
    // height.
    return LateralSupport{dim3::RuledSurface{curve, vector},
                          start,
                          end,
                          {{{u0, 0.0}, {u1, 0.0}, {u1, 1.0}, {u0, 1.0}}}};
}

geometry::dim2::TrimmedCurve2 corner_segment(const Point2& from, const Point2& to) {
    const auto step = to - from;
    // Measured as a space vector, whose length scales by the largest
    // component: the squares of a step beyond about 1e154 overflow.
    const double length = Vector3{step.x, step.y, 0.0}.length();
    // Fallback for coincident corners, which have no direction to normalise. Scale 0 keeps the
    // whole segment at `from`.
    geometry::dim2::Line2 line{from, {1.0, 0.0}, 0.0};
    // The scale makes parameter 1 land on `to`: from (0, 0) to (3, 4) the direction is (0.6, 0.8)
    // and the scale 5.
    if (length > tolerance::length) line = {from, step / length, length};
    return {line, {{0.0}, {1.0}}};
}

std::expected<void, ExtrudeError> check_direction(const Vector3& vector) {
    if (vector.length_squared() <= tolerance::squared_length) return std::unexpected(ExtrudeError::ZeroDirection{});
    // A NaN component reaches this test because its squared length compares false above.
    if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z)) {
        return std::unexpected(ExtrudeError::NonFiniteDirection{});
    }
    return {};
}

std::expected<std::array<Dart, 8>, ExtrudeError> add_quad_darts(model::edit::ModelEdit& edit) {
    std::array<Dart, 8> darts{};
    for (auto& dart : darts) dart = edit.add_dart();
    for (std::size_t k = 0; k < 8; k += 2) {
        if (auto sewn = sew(edit, Dim::Zero, darts[k], darts[k + 1]); !sewn) return std::unexpected(sewn.error());
    }
    // Joins the end of one side to the start of the next. The modulo links dart 7 back to dart 0
    // and closes the cycle.
    for (std::size_t k = 1; k < 8; k += 2) {
        if (auto sewn = sew(edit, Dim::One, darts[k], darts[(k + 1) % 8]); !sewn) {
            return std::unexpected(sewn.error());
        }
    }
    return darts;
}

topology::PcurveMap quad_pcurves(const std::array<Dart, 8>& darts, const std::array<Point2, 4>& corners,
                                 bool reversed) {
    const std::size_t shift = reversed ? 1 : 0;
    topology::PcurveMap pcurves;
    for (std::size_t side = 0; side < 4; ++side) {
        auto pcurve = corner_segment(corners[side], corners[(side + 1) % 4]);
        pcurves.emplace(darts[2 * side + shift], reversed ? pcurve.reversed() : std::move(pcurve));
    }
    return pcurves;
}

std::expected<ExtrudedFaceLateral, ExtrudeError> add_quad_lateral(model::edit::ModelEdit& edit,
                                                                  const LateralSupport& support,
                                                                  topology::EdgeKey source, const Vector3& vector,
                                                                  bool reversed) {
    const auto darts = add_quad_darts(edit);
    if (!darts) return std::unexpected(darts.error());
    const auto origin = EditOrigin::from(source);
    // The profile is registered on dart 0 in both senses; `reversed` moves just the face's seed
    // and the pcurves.
    static_cast<void>(edit.add_profile_with_origin((*darts)[0], origin));
    // The reversed face reads each side from its other dart, the other way.
    auto pcurves = quad_pcurves(*darts, support.corners, reversed);
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(support.surface,
                                                                                 (*darts)[reversed ? 1 : 0], {},
                                                                                 std::move(pcurves)),
                                                origin);
    return ExtrudedFaceLateral{face, *darts, support.end_point, support.end_point + vector};
}

std::expected<topology::EdgeKey, ExtrudeError> add_side_edge(model::edit::ModelEdit& edit,
                                                             const ExtrudedFaceLateral& lateral,
                                                             std::optional<topology::VertexKey> vertex) {
    if (!vertex) return std::unexpected(ExtrudeError::MissingSideVertex{lateral.end_side()});
    const Vector3 rise = lateral.end_point_top - lateral.end_point;
    const double length = rise.length();
    // Needs a nonzero rise, because the direction is divided by its length.
    const dim3::Line line{{lateral.end_point, rise / length}, length};
    return edit.add_edge_with_origin({lateral.end_side(), line, {}}, EditOrigin::from(*vertex));
}

std::expected<std::optional<topology::FaceKey>, ExtrudeError> add_wrapping_lateral(model::edit::ModelEdit& edit,
                                                                                   const Vector3& vector, Dart bottom,
                                                                                   Dart top) {
    auto support = prepare_lateral_face(edit.model(), bottom, vector);
    if (!support) return std::unexpected(support.error());
    const auto& c = support->corners;
    const auto span = c[1] - c[0];
    const auto periods = support->surface.periodicity();
    const auto wraps = [](double delta, std::optional<double> period) {
        // The absolute value accepts an edge read either way: spans of 2 pi and -2 pi both match a
        // period of 2 pi, while a half turn does not.
        return period.has_value() && std::fabs(std::fabs(delta) - *period) <= tolerance::length;
    };
    std::optional<geometry::dim2::Axis2> axis;
    if (wraps(span.x, periods.period_u())) {
        axis = geometry::dim2::Axis2::U;
    } else if (wraps(span.y, periods.period_v())) {
        axis = geometry::dim2::Axis2::V;
    }
    // Returns before any dart is added, so the caller can build a quadrilateral on an untouched
    // edit.
    if (!axis) return std::optional<topology::FaceKey>{};

    // One seam (d0 d1 | d5 d4) between the bottom side d6 d7 and the top
    // side d2 d3.
    static constexpr std::array<scaffold::Link, 10> links{{{Dim::Zero, 0, 1},
                                                           {Dim::Zero, 2, 3},
                                                           {Dim::Zero, 4, 5},
                                                           {Dim::Zero, 6, 7},
                                                           {Dim::One, 1, 2},
                                                           {Dim::One, 3, 4},
                                                           {Dim::One, 5, 6},
                                                           {Dim::One, 7, 0},
                                                           {Dim::Two, 0, 5},
                                                           {Dim::Two, 1, 4}}};
    // The alpha_2 links fold the cycle into a ring. Going 7, 0, 5, 6 joins both ends of the bottom
    // side at one point, and 2, 1, 4, 3 does the same at the top. Darts 6, 7, 2 and 3 stay free in
    // alpha_2 for the caps.
    const auto made = scaffold::linked_darts(edit, 8, links);
    if (!made) return std::unexpected(ExtrudeError(made.error()));
    const std::vector<Dart>& darts = *made;
    const auto& model = edit.model();
    const auto source = model.get_key<model::Cell1>(model.topology().cell_representative(bottom, Dim::One));
    // prepare_lateral_face has already found this key from the same dart, so a failure here is a
    // broken invariant rather than bad input.
    VOREL_CHECK(source.has_value(), "wrapping lateral must have a source edge");
    const auto origin = EditOrigin::from(*source);
    // The seam leaves two separate boundary loops, so there is one profile for each.
    static_cast<void>(edit.add_profile_with_origin(darts[6], origin));
    static_cast<void>(edit.add_profile_with_origin(darts[2], origin));
    topology::PcurveMap pcurves;
    pcurves.emplace(darts[6], corner_segment(c[0], c[1]));
    // The top runs back from the end corner to the start corner, continuing the turn begun by the
    // bottom. The seam sides get no pcurve.
    pcurves.emplace(darts[2], corner_segment(c[2], c[3]));
    auto attr = topology::FaceAttr::with_loops(support->surface,
                                               {topology::LoopDefinition::wrapping(darts[6], *axis),
                                                topology::LoopDefinition::wrapping(darts[2], *axis)},
                                               std::move(pcurves));
    // The face must exist before the seam can be assigned to it, as the ownership record holds its
    // key.
    const auto face = edit.add_face_with_origin(std::move(attr), origin);
    // The seam is the face's own cut: no edge record, the face owns it.
    edit.own_cell(Dim::One, edit.model().topology().cell_representative(darts[0], Dim::One),
                  topology::embedding::EntityOwner::face(face));
    if (auto sewn = sew(edit, Dim::Two, darts[6], bottom); !sewn) return std::unexpected(sewn.error());
    // Dart 3 rather than 2: dart 6 sits at corner 0 and dart 3 at corner 3, both at the source's
    // start. Sewing dart 2 would join the copied edge the wrong way round.
    if (auto sewn = sew(edit, Dim::Two, darts[3], top); !sewn) return std::unexpected(sewn.error());
    return std::optional<topology::FaceKey>{face};
}

}  // namespace vorel::builders::solids
