#include "exchange/step/topology/edge_use.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "exchange/step/convert/curves.h"
#include "exchange/step/convert/placement.h"
#include "exchange/step/schema/locate.h"
#include "exchange/step/topology/use_pcurve.h"
#include "model/views/edge_core.h"

namespace vorel::exchange::step::topology {

using geometry::Interval;
using geometry::Point3;
using geometry::dim3::Curve;
using geometry::dim3::TrimmedCurve;
using part21::EntityId;
using schema::Origin;
using schema::SchemaError;

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;
// Squared distance (mm^2) under which two vertex positions coincide.
constexpr double coincident_squared = 1e-18;

// How far (relative to the extent of the use's stretch of curve) and at
// least how many file uncertainties a vertex may stand from its curve: a
// vertex farther off names another stretch of the curve than the one the
// writer meant, and a pcurve fitted to that stretch bounds another face.
constexpr double vertex_reach_relative = 0.01;
constexpr double vertex_reach_uncertainties = 10.0;

constexpr const char* vertex_off_curve_text = "a vertex of the edge lies off its curve";

constexpr const char* closed_edge_text =
    "a closed edge on a curve with no period has its corner                              somewhere other than "
    "where the curve closes";

// The ORIENTED_EDGE's edge and orientation: attributes 1 and 2 must be
// there but are not examined.
struct OrientedEdge {
    EntityId edge;
    bool orientation = true;
    Origin origin;
};

std::expected<OrientedEdge, StepError> read_oriented_edge(const part21::StepExchange& exchange, const Origin& loop,
                                                          EntityId id) {
    auto located = schema::locate(exchange, loop, id, "ORIENTED_EDGE");
    if (!located) return std::unexpected(located.error());
    constexpr std::string_view leading[] = {schema::expectation::name, schema::expectation::derived,
                                            schema::expectation::derived};
    const std::size_t count = located->record->params.size();
    if (count < std::size(leading)) return std::unexpected(located->attributes().bad(count, leading[count]));
    auto attributes = located->attributes(3);
    auto edge = attributes.reference();
    if (!edge) return std::unexpected(edge.error());
    auto orientation = attributes.boolean();
    if (!orientation) return std::unexpected(orientation.error());
    return OrientedEdge{*edge, *orientation, located->origin};
}

struct EdgeCurve {
    EntityId start;
    EntityId end;
    EntityId geometry;
    bool same_sense = true;
    Origin origin;
};

std::expected<EdgeCurve, StepError> read_edge_curve(const part21::StepExchange& exchange, const Origin& oriented,
                                                    EntityId id) {
    auto located = schema::locate(exchange, oriented, id, "EDGE_CURVE");
    if (!located) return std::unexpected(located.error());
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    EdgeCurve out;
    out.origin = located->origin;
    for (EntityId* field : {&out.start, &out.end, &out.geometry}) {
        auto read = attributes->reference();
        if (!read) return std::unexpected(read.error());
        *field = *read;
    }
    auto same_sense = attributes->boolean();
    if (!same_sense) return std::unexpected(same_sense.error());
    out.same_sense = *same_sense;
    return out;
}

bool is_conic(const Curve& curve) {
    return std::holds_alternative<geometry::dim3::Circle>(curve.value) ||
           std::holds_alternative<geometry::dim3::Ellipse>(curve.value);
}

// The remainder of `angle` by a full turn, in [0, 2pi).
double turn_remainder(double angle) {
    const double r = std::fmod(angle, full_turn);
    return r < 0.0 ? r + full_turn : r;
}

// On a NURBS curve whose ends meet (within `tolerance`, mm), a vertex
// there has two parameters, one at each end of the domain: the use takes
// the one that makes it run the way it goes along the curve. A section
// curve that closes is often written whole under each of its edges.
void settle_closing_point(const geometry::dim3::nurbs::NurbsCurve& nurbs, const Point3& first, const Point3& second,
                          bool forward, double tolerance, double& ta, double& tb) {
    const auto [lo, hi] = nurbs.domain();
    const Point3 start = nurbs.point_at(lo);
    if (!(geometry::distance(start, nurbs.point_at(hi)) <= tolerance)) return;
    const bool first_closes = geometry::distance(first, start) <= tolerance;
    const bool second_closes = geometry::distance(second, start) <= tolerance;
    if (first_closes == second_closes) return;
    if (first_closes) {
        ta = forward ? lo : hi;
    } else {
        tb = forward ? hi : lo;
    }
}

// The native parameters (t_a, t_b) of the use's first and second point.
std::expected<std::pair<double, double>, StepError> span_of(const Curve& curve, const EdgeCurve& edge, bool same_vertex,
                                                            const Point3& first, const Point3& second, bool forward,
                                                            double tolerance) {
    if (!same_vertex || is_conic(curve)) {
        double ta = curve.parameter_at(first);
        double tb = curve.parameter_at(second);
        if (const auto* nurbs = std::get_if<geometry::dim3::nurbs::NurbsCurve>(&curve.value)) {
            settle_closing_point(*nurbs, first, second, forward, tolerance, ta, tb);
        }
        if (!is_conic(curve)) return std::pair{ta, tb};
        // At most one turn, in the direction the use runs.
        const bool whole = geometry::distance_squared(first, second) <= coincident_squared;
        if (forward) {
            tb = ta + (whole ? full_turn : turn_remainder(tb - ta));
        } else {
            ta = tb + (whole ? full_turn : turn_remainder(ta - tb));
        }
        return std::pair{ta, tb};
    }
    const auto* nurbs = std::get_if<geometry::dim3::nurbs::NurbsCurve>(&curve.value);
    // The model reads a closed edge as the whole curve only where it closes
    // within its own tolerances; a looser closure would read as an edge of
    // no length.
    if (nurbs == nullptr || !model::views::closes_around(curve, first)) {
        return std::unexpected(SchemaError{SchemaError::Invalid{edge.origin, closed_edge_text}});
    }
    const auto [lo, hi] = nurbs->domain();
    return forward ? std::pair{lo, hi} : std::pair{hi, lo};
}

// Whether both vertices stand on the curve at the ends of the use's span,
// within the reach the file's uncertainty and the span's extent allow.
bool vertices_on_curve(const Curve& curve, std::pair<double, double> span, const Point3& first, const Point3& second,
                       double tolerance) {
    const Point3 a = curve.point_at(span.first);
    const Point3 b = curve.point_at(span.second);
    const Point3 mid = curve.point_at((span.first + span.second) / 2.0);
    const double extent = geometry::distance(a, mid) + geometry::distance(mid, b);
    const double reach = std::max(vertex_reach_relative * extent, vertex_reach_uncertainties * tolerance);
    return geometry::distance(a, first) <= reach && geometry::distance(b, second) <= reach;
}

}  // namespace

std::expected<Point3, StepError> read_vertex(const part21::StepExchange& exchange, EntityId referrer,
                                             std::uint32_t referrer_line, EntityId vertex, double length_scale) {
    auto located = schema::locate(exchange, Origin{referrer, referrer_line}, vertex, "VERTEX_POINT");
    if (!located) return std::unexpected(located.error());
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto point = attributes->reference();
    if (!point) return std::unexpected(point.error());
    auto position = convert::read_point(exchange, located->origin, *point, length_scale);
    if (!position) return std::unexpected(position.error());
    return *position;
}

std::expected<PlannedUse, StepError> plan_use(const convert::ReadContext& context,
                                              const geometry::dim3::Surface& support, const Origin& loop,
                                              EntityId oriented, bool bound_orientation, ImportReport& report) {
    auto oriented_edge = read_oriented_edge(context.exchange, loop, oriented);
    if (!oriented_edge) return std::unexpected(oriented_edge.error());
    auto edge = read_edge_curve(context.exchange, oriented_edge->origin, oriented_edge->edge);
    if (!edge) return std::unexpected(edge.error());

    const bool along = oriented_edge->orientation == bound_orientation;
    const EntityId first_vertex = along ? edge->start : edge->end;
    const EntityId second_vertex = along ? edge->end : edge->start;
    const bool forward = along == edge->same_sense;

    auto curve = convert::read_curve(context, edge->origin, edge->geometry);
    if (!curve) return std::unexpected(curve.error());
    const auto& origin = edge->origin;
    auto first = read_vertex(context.exchange, origin.id, origin.line, first_vertex, context.length_scale);
    if (!first) return std::unexpected(first.error());
    auto second = read_vertex(context.exchange, origin.id, origin.line, second_vertex, context.length_scale);
    if (!second) return std::unexpected(second.error());

    // A file without an uncertainty still places a closing vertex within
    // a rounding of the curve's ends.
    const double closing_tolerance = std::max(context.tolerance, std::sqrt(coincident_squared));
    auto span = span_of(*curve, *edge, first_vertex == second_vertex, *first, *second, forward, closing_tolerance);
    if (!span) return std::unexpected(span.error());
    if (!vertices_on_curve(*curve, *span, *first, *second, closing_tolerance)) {
        return std::unexpected(SchemaError{SchemaError::Invalid{origin, vertex_off_curve_text}});
    }
    const TrimmedCurve piece{*curve, Interval{{span->first}, {span->second}}};
    auto pcurve = use_pcurve(context, support, piece, origin, report);
    if (!pcurve) return std::unexpected(pcurve.error());
    return PlannedUse{std::move(*curve), std::move(*pcurve),
                      edge->origin.id,   first_vertex,
                      second_vertex,     *first,
                      *second,           forward};
}

}  // namespace vorel::exchange::step::topology
