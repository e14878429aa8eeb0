/*
 * Computes for each corner the chord or arc that replaces it and the two cut points on its edges.
 * Both edges are first read as pieces in the direction of travel, the incoming one ending at the
 * corner and the outgoing one starting there, and a chart flattens the corner's plane to 2D. A
 * chord is measured off by arc length in space, while an arc comes from a search over candidate
 * centres in the chart. The cut points are last converted to each edge's own parameter, which may
 * run the other way.
 */
#include "blend/corner/plan.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "blend/corner/support.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/tolerance.h"
#include "model/model.h"
#include "model/views/edge_core.h"
#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::corner {

namespace {

using errors::BlendError;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector2;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using geometry::tolerance::length;
using model::Model;
using target::CornerRef;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::VertexKey;

// How far (mm) a point may lie off a curve or off the corner's plane, and
// a tangent point off its circle: sqrt(1e-9).
constexpr double on_curve = 3.1622776601683795e-05;
// The cosine above which two unit directions count as one (1 - sqrt(1e-9)).
constexpr double tangent_cosine = 0.9999683772233983;
constexpr double turn = 2.0 * std::numbers::pi;

// The reason is only a view; the callers here pass string literals, which live as long as the
// program.
BlendError unsupported(VertexKey vertex, std::string_view reason) {
    return BlendError::UnsupportedCorner{vertex, reason};
}

BlendError misfit(VertexKey vertex, std::string_view reason) { return BlendError::VertexMisfit{vertex, reason}; }

double native_at(const TrimmedCurve& piece, double s) { return piece.interval.at(geometry::NormalizedParam{s}).value; }

Point3 point_at(const TrimmedCurve& piece, double s) { return piece.curve.point_at(native_at(piece, s)); }

// The derivative per unit of normalised parameter.
Vector3 derivative_at(const TrimmedCurve& piece, double s) {
    // The factor end minus start keeps its sign, so a piece whose interval runs downwards still
    // gets a tangent in its direction of travel. The sense of a round is decided from these
    // tangents.
    return (piece.interval.end.value - piece.interval.start.value) * piece.curve.derivative_at(native_at(piece, s), 1);
}

// The normalised parameter of `p`, a point of the piece's curve, along the
// piece; a conic's angle is first moved by whole turns next to the middle of
// the piece.
double fraction_of(const TrimmedCurve& piece, const Point3& p) {
    double t = piece.curve.parameter_at(p);
    if (piece.curve.is<geometry::dim3::Circle>() || piece.curve.is<geometry::dim3::Ellipse>()) {
        const double middle = native_at(piece, 0.5);
        // An angle is only known up to whole turns, and the wrong one would give a fraction
        // outside [0, 1]. On a piece from 270 to 450 degrees, with its middle at 360, an angle of
        // 10 is moved by one turn to 370 and lands inside.
        t += std::round((middle - t) / turn) * turn;
    }
    return piece.interval.fraction_of(geometry::NativeParam{t}).value;
}

bool is_line_or_arc(const TrimmedCurve& piece) {
    return piece.curve.is<geometry::dim3::Line>() || piece.curve.is<geometry::dim3::Circle>();
}

// The two edges at one corner: the incoming piece ends at the corner, the
// outgoing piece starts there; `reversed` when a piece runs against its
// edge's own orientation.
struct CornerEdges {
    TrimmedCurve incoming;
    TrimmedCurve outgoing;
    EdgeKey incoming_edge;
    EdgeKey outgoing_edge;
    bool incoming_reversed = false;
    bool outgoing_reversed = false;
};

// Compares the dart stored with the edge to the dart the piece is viewed from; true means that
// parameter s of the piece is 1 - s of the edge.
bool runs_against_edge(const Model& model, EdgeKey edge, Dart view) {
    const auto* record = model.edges().get(edge);
    VOREL_CHECK(record != nullptr, "edge key should be in map");
    const auto colour = model.cell_orientation_from_seed(record->dart, view, Dim::One);
    VOREL_CHECK(colour.has_value(), "edge orientation requires dart to belong to edge");
    return *colour;
}

std::expected<CornerEdges, BlendError> read_corner(const Model& model, const CornerRef& corner) {
    // The incoming edge is viewed from its far end, so that its piece arrives at the corner with s
    // = 1. The outgoing edge is viewed from the corner's own dart and leaves with s = 0. The
    // bevel, the round and the trims all rely on this.
    const Dart far = model.topology().alpha(0, corner.incoming);
    const auto incoming = model.get_key<model::Cell1>(model.cell_representative(corner.incoming, Dim::One));
    const auto outgoing = model.get_key<model::Cell1>(model.cell_representative(corner.outgoing, Dim::One));
    if (!incoming || !outgoing) return std::unexpected(unsupported(corner.vertex, "one of its sides is not an edge"));
    VOREL_CHECK(model.edges().contains(*incoming) && model.edges().contains(*outgoing), "edge key should be in map");
    return CornerEdges{model::views::EdgeCore(model, *incoming, far).trimmed_curve(),
                       model::views::EdgeCore(model, *outgoing, corner.outgoing).trimmed_curve(),
                       *incoming,
                       *outgoing,
                       runs_against_edge(model, *incoming, far),
                       runs_against_edge(model, *outgoing, corner.outgoing)};
}

// The chart of the corner's plane: the corner point as origin, u along the
// outgoing edge's tangent, v = normal x u.
struct Chart {
    Point3 origin;
    Vector3 u;
    Vector3 v;
    Vector3 normal;

    // Directions are projected as they are, while points are first taken relative to the origin.
    // Both drop the part along the normal, so going to the chart and back returns the same point
    // only for points in the plane.
    [[nodiscard]] Vector2 to_chart(const Vector3& d) const { return {geometry::dot(d, u), geometry::dot(d, v)}; }
    [[nodiscard]] Point2 to_chart(const Point3& p) const { return Point2::from_vector(to_chart(p - origin)); }
    [[nodiscard]] Point3 to_space(const Point2& p) const { return origin + p.x * u + p.y * v; }
};

std::optional<Vector3> circle_normal(const TrimmedCurve& piece) {
    if (const auto* circle = piece.curve.get_if<geometry::dim3::Circle>()) return circle->plane.frame.z_dir;
    return std::nullopt;
}

// The unit normal of the corner's plane: the face's plane, else an arc's
// axis, else the turn from the incoming tangent into the outgoing one.
std::expected<Vector3, BlendError> corner_normal(const Model& model, const CornerRef& corner, const CornerEdges& edges,
                                                 const Vector3& incoming, const Vector3& outgoing) {
    if (corner.face) {
        const auto* face = model.faces().get(*corner.face);
        VOREL_CHECK(face != nullptr, "face key should be in map");
        const auto* plane = face->surface.get_if<geometry::dim3::Plane>();
        if (plane == nullptr) return std::unexpected(unsupported(corner.vertex, "its face is not planar"));
        return plane->frame.z_dir;
    }
    // An arc fixes the plane by itself, even where the two tangents are parallel and their cross
    // product vanishes. Only two edges without a circle reach the cross product below.
    if (const auto normal = circle_normal(edges.incoming)) return *normal;
    if (const auto normal = circle_normal(edges.outgoing)) return *normal;
    const Vector3 turned = geometry::cross(incoming, outgoing);
    const double size = turned.length();
    // Dividing by both lengths would give the sine of the angle between the tangents, so the limit
    // does not depend on how long the edges are. It holds for edges running straight on as well as
    // for edges folding back, and a zero tangent also ends here.
    if (size <= length * incoming.length() * outgoing.length()) {
        return std::unexpected(unsupported(corner.vertex, "its edges double back on each other"));
    }
    return turned / size;
}

std::expected<Chart, BlendError> corner_chart(const Model& model, const CornerRef& corner, const CornerEdges& edges) {
    const Point3 at = point_at(edges.outgoing, 0.0);
    const Vector3 outgoing = derivative_at(edges.outgoing, 0.0);
    const auto normal = corner_normal(model, corner, edges, derivative_at(edges.incoming, 1.0), outgoing);
    if (!normal) return std::unexpected(normal.error());
    // u must be perpendicular to the normal, or the chart would distort distances and the round's
    // radius with them. An outgoing tangent almost along the normal leaves nothing to normalise
    // and is refused.
    const Vector3 in_plane = outgoing - geometry::dot(outgoing, *normal) * *normal;
    const double size = in_plane.length();
    if (size <= length)
        return std::unexpected(unsupported(corner.vertex, "its outgoing edge leaves the corner's plane"));
    const Vector3 u = in_plane / size;
    const Chart chart{at, u, geometry::cross(*normal, u), *normal};
    for (const TrimmedCurve* piece : {&edges.incoming, &edges.outgoing}) {
        // The two ends are enough for a line; an arc could bulge out of the plane between ends
        // that lie in it, so the middle is tested too.
        for (const double s : {0.0, 0.5, 1.0}) {
            if (std::abs(geometry::dot(point_at(*piece, s) - at, *normal)) > on_curve) {
                return std::unexpected(unsupported(corner.vertex, "its edges do not lie in one plane"));
            }
        }
    }
    return chart;
}

// The point at `distance` (mm) of arc length from the corner along one side.
std::expected<Point3, BlendError> bevel_point(const TrimmedCurve& side, bool corner_at_end, double distance,
                                              VertexKey vertex) {
    // The fraction below is distance over length, which is right only where arc length grows
    // evenly with the parameter, as on lines and circles. On an ellipse it would give a point at
    // another distance.
    if (!is_line_or_arc(side)) return std::unexpected(unsupported(vertex, "its edges are neither lines nor arcs"));
    const double side_length = side.length();
    // The cut has to leave more than the length tolerance of the edge; a distance equal to the
    // whole edge is refused.
    if (distance >= side_length - length) {
        return std::unexpected(misfit(vertex, "the distance reaches past the end of an edge"));
    }
    // On a 10 mm side a distance of 2 mm gives 0.2: the outgoing side is cut at s = 0.2 and the
    // incoming side, whose corner is at s = 1, at 0.8.
    const double along = distance / side_length;
    return point_at(side, corner_at_end ? 1.0 - along : along);
}

// The chord and its two cut points.
struct Replacement {
    TrimmedCurve curve;
    Point3 incoming;
    Point3 outgoing;
};

std::expected<Replacement, BlendError> bevel(const CornerEdges& edges, double distance, VertexKey vertex) {
    const auto incoming = bevel_point(edges.incoming, true, distance, vertex);
    if (!incoming) return std::unexpected(incoming.error());
    const auto outgoing = bevel_point(edges.outgoing, false, distance, vertex);
    if (!outgoing) return std::unexpected(outgoing.error());
    const Vector3 chord = *outgoing - *incoming;
    const double chord_length = chord.length();
    // Far from the origin two cut points a tiny distance apart can round to
    // one point, leaving the chord without a direction.
    if (!(chord_length > length)) return std::unexpected(misfit(vertex, "its two cut points coincide"));
    const geometry::dim3::Line line{geometry::Axis{*incoming, chord / chord_length}, chord_length};
    return Replacement{{line, {geometry::NativeParam{0.0}, geometry::NativeParam{1.0}}}, *incoming, *outgoing};
}

// The support is the whole line or circle under the piece, without its ends. A centre found from
// it can therefore touch the edge's extension, which the search has to rule out afterwards.
std::expected<Support, BlendError> support_of(const TrimmedCurve& side, const Chart& chart, VertexKey vertex) {
    if (const auto* line = side.curve.get_if<geometry::dim3::Line>()) {
        // The direction is made a unit vector again because offsets, feet and meeting points use
        // it as one.
        return Support{
            Support::Line{chart.to_chart(line->axis.origin), chart.to_chart(line->axis.direction).normalized()}};
    }
    if (const auto* circle = side.curve.get_if<geometry::dim3::Circle>()) {
        return Support{Support::Circle{chart.to_chart(circle->plane.frame.origin), circle->radius}};
    }
    return std::unexpected(unsupported(vertex, "its edges are neither lines nor arcs"));
}

// A centre that passed every test, with what the arc needs.
struct Round {
    Point2 centre;
    // +1 when the arc turns counterclockwise in the chart from the incoming edge to the outgoing
    // one, -1 when clockwise.
    double sense = 1.0;
    double angle = 0.0;
    Point3 incoming;
    Point3 outgoing;
    // The arc length (mm) removed from both edges together.
    double cost = 0.0;
};

// Tests candidate centres of a round of one radius at one corner and keeps
// the one that cuts least from the two edges.
class RoundSearch {
public:
    // The edges and the chart are kept by reference and must outlive the search; the supports are
    // owned. The two lengths are computed once because the cost of a candidate needs them.
    RoundSearch(const CornerEdges& edges, const Chart& chart, Support incoming, Support outgoing, double radius)
        : edges_(edges),
          chart_(chart),
          incoming_(std::move(incoming)),
          outgoing_(std::move(outgoing)),
          radius_(radius),
          incoming_length_(edges.incoming.length()),
          outgoing_length_(edges.outgoing.length()) {}

    // Every centre at the radius from both supports, in the order of the
    // offsets and of their meeting points.
    [[nodiscard]] std::optional<Round> best() const {
        std::optional<Round> chosen;
        // A circle tangent to a support has its centre on an offset of that support, so centres
        // tangent to both lie where two offsets meet. Two crossing lines give four candidates, one
        // in each sector, and a pair with a circle can give up to eight.
        for (const Support& in : incoming_.offsets(radius_)) {
            for (const Support& out : outgoing_.offsets(radius_)) {
                for (const Point2& centre : meeting_points(in, out)) {
                    const auto round = tested(centre);
                    // The comparison is strict, so of two equal costs the earlier candidate stays
                    // and the result does not vary between runs.
                    if (round && (!chosen || round->cost < chosen->cost)) chosen = round;
                }
            }
        }
        return chosen;
    }

private:
    // Lying on an offset is not enough when the radius exceeds that of a circular edge. For an
    // edge circle of radius 3 and a round of 5, the inner offset has radius 2, but a centre on it
    // is only 1 from its nearest foot, so it is dropped.
    [[nodiscard]] bool at_radius(const Point2& foot, const Point2& centre) const {
        return std::abs(geometry::distance(foot, centre) - radius_) <= on_curve;
    }

    [[nodiscard]] Vector2 chart_tangent(const TrimmedCurve& piece, double s) const {
        return chart_.to_chart(derivative_at(piece, s)).normalized();
    }

    // Example: the incoming edge runs from (0, 10) to the corner (0, 0), the outgoing one to (10,
    // 0), and the radius is 2. The centre (2, 2) has the feet (0, 2) and (2, 0), at s = 0.8 and
    // 0.2. Both turns are +2, so the sense is 1, the angle is pi/2 and the cost is 2 + 2 = 4 mm.
    // The centre (2, -2) fails because its foot (0, -2) is off the incoming edge.
    [[nodiscard]] std::optional<Round> tested(const Point2& centre) const {
        const auto in_foot = incoming_.foot(centre);
        const auto out_foot = outgoing_.foot(centre);
        if (!in_foot || !out_foot) return std::nullopt;
        if (!at_radius(*in_foot, centre) || !at_radius(*out_foot, centre)) return std::nullopt;
        const Point3 in_point = chart_.to_space(*in_foot);
        const Point3 out_point = chart_.to_space(*out_foot);
        // The feet were taken on the unbounded supports; here they must also lie on the trimmed
        // pieces.
        if (!edges_.incoming.contains(in_point, on_curve) || !edges_.outgoing.contains(out_point, on_curve)) {
            return std::nullopt;
        }
        const double s_in = fraction_of(edges_.incoming, in_point);
        const double s_out = fraction_of(edges_.outgoing, out_point);
        const Vector2 in_radius = *in_foot - centre;
        const Vector2 out_radius = *out_foot - centre;
        // With a unit tangent this is the radius times the sine of the angle between radius and
        // tangent: near plus or minus the radius where the circle touches the edge. The incoming
        // edge sets the sense, and the outgoing edge then has to agree with it.
        const double in_turn = geometry::cross(in_radius, chart_tangent(edges_.incoming, s_in));
        const double sense = in_turn < 0.0 ? -1.0 : 1.0;
        const double out_turn = geometry::cross(out_radius, chart_tangent(edges_.outgoing, s_out));
        // Turning with this sense the circle meets each edge tangentially and
        // runs along it in its direction of travel.
        if (!(sense * in_turn / radius_ >= tangent_cosine) || !(sense * out_turn / radius_ >= tangent_cosine)) {
            return std::nullopt;
        }
        // atan2 gives the short way round, with a sign; the sense and the added turn make it the
        // sweep actually travelled, in [0, 2 pi). A quarter turn against the sense comes out as
        // -pi/2 and becomes 3 pi/2, which the next test refuses.
        double angle = std::fmod(sense * std::atan2(geometry::cross(in_radius, out_radius),
                                                    geometry::dot(in_radius, out_radius)),
                                 turn);
        if (angle < 0.0) angle += turn;
        // An arc of half a turn or more, or one with almost no sweep, is no round of the corner.
        // Written as a negation, the test also refuses NaN.
        if (!(angle > on_curve && angle < std::numbers::pi)) return std::nullopt;
        // Neither tangent point may sit on the corner.
        if (!(s_in < tangent_cosine && s_out > on_curve)) return std::nullopt;
        const double cost = (1.0 - s_in) * incoming_length_ + s_out * outgoing_length_;
        return Round{centre, sense, angle, in_point, out_point, cost};
    }

    const CornerEdges& edges_;
    const Chart& chart_;
    Support incoming_;
    Support outgoing_;
    double radius_;
    double incoming_length_;
    double outgoing_length_;
};

std::expected<Replacement, BlendError> round(const CornerEdges& edges, const Chart& chart, double radius,
                                             VertexKey vertex) {
    auto incoming = support_of(edges.incoming, chart, vertex);
    if (!incoming) return std::unexpected(incoming.error());
    auto outgoing = support_of(edges.outgoing, chart, vertex);
    if (!outgoing) return std::unexpected(outgoing.error());
    const auto chosen = RoundSearch(edges, chart, std::move(*incoming), std::move(*outgoing), radius).best();
    if (!chosen) return std::unexpected(misfit(vertex, "no circle of this radius fits in the corner"));
    const Point3 centre = chart.to_space(chosen->centre);
    const Vector3 to_start = chosen->incoming - centre;
    // x points at the incoming cut, so parameter 0 lies there. Turning z over for a clockwise
    // round makes the angle grow in the direction of travel, and the interval can run from 0 up to
    // the positive sweep.
    const auto frame = geometry::dim3::Frame::from_xz(centre, to_start / to_start.length(),
                                                      chosen->sense * chart.normal);
    const geometry::dim3::Circle arc{geometry::dim3::Plane{frame}, radius};
    return Replacement{{arc, {geometry::NativeParam{0.0}, geometry::NativeParam{chosen->angle}}},
                       chosen->incoming,
                       chosen->outgoing};
}

// Converts the cut from the direction of travel to the edge's own direction: s = 0.8 on a reversed
// edge is stored as 0.2. Cuts from different corners of one edge can be compared only in this
// form.
CornerTrim trim_of(EdgeKey edge, const TrimmedCurve& side, const Point3& cut, bool reversed, bool corner_at_end) {
    const double s = fraction_of(side, cut);
    return {edge, cut, reversed ? 1.0 - s : s, corner_at_end};
}

std::expected<CornerPlan, BlendError> plan_corner(const Model& model, const CornerRef& corner, BlendKind kind,
                                                  double amount) {
    const auto edges = read_corner(model, corner);
    if (!edges) return std::unexpected(edges.error());
    // The bevel does not use the chart, but building it first makes a bevel refuse corners that
    // are not planar, just as a round does.
    const auto chart = corner_chart(model, corner, *edges);
    if (!chart) return std::unexpected(chart.error());
    auto replacement = kind == BlendKind::Bevel ? bevel(*edges, amount, corner.vertex)
                                                : round(*edges, *chart, amount, corner.vertex);
    if (!replacement) return std::unexpected(replacement.error());
    // The corner is at s = 1 of the incoming piece and s = 0 of the outgoing one. A reversed edge
    // swaps its ends, hence the negated flag for the incoming trim and the plain one for the
    // outgoing trim.
    return CornerPlan{std::move(replacement->curve),
                      trim_of(edges->incoming_edge, edges->incoming, replacement->incoming, edges->incoming_reversed,
                              !edges->incoming_reversed),
                      trim_of(edges->outgoing_edge, edges->outgoing, replacement->outgoing, edges->outgoing_reversed,
                              edges->outgoing_reversed),
                      corner};
}

}  // namespace

std::expected<std::vector<CornerPlan>, BlendError> plan_corners(const Model& model,
                                                                std::span<const target::CornerRef> corners,
                                                                BlendKind kind, double amount) {
    std::vector<CornerPlan> plans;
    plans.reserve(corners.size());
    for (const CornerRef& corner : corners) {
        // Each corner is planned as if it were alone. Two corners that share an edge can both
        // succeed although their cuts pass each other, which check_trim_overlap detects.
        auto plan = plan_corner(model, corner, kind, amount);
        if (!plan) return std::unexpected(plan.error());
        plans.push_back(std::move(*plan));
    }
    return plans;
}

}  // namespace vorel::builders::blend::corner
