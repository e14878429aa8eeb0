/*
 * Turns one surface instance of a STEP exchange into a kernel surface, with lengths in mm and
 * angles in radians. read_surface looks the instance up and sends a multi-record one to
 * read_rational and the rest to read_simple, which picks a reader by the record's keyword.
 * Analytic surfaces take their frame and numbers through read_placed, while both B-spline forms
 * end in assemble. Nothing is kept between calls: the context is only read, and the first failure
 * ends the read and travels up unchanged as a StepError.
 */
#include "exchange/step/convert/surfaces.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "exchange/step/convert/curves.h"
#include "exchange/step/convert/nurbs.h"
#include "exchange/step/convert/placement.h"
#include "exchange/step/schema/bspline_fragments.h"
#include "exchange/step/schema/locate.h"

namespace vorel::exchange::step::convert {

using geometry::Axis;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Cone;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::SurfaceOfRevolution;
using geometry::dim3::Torus;
using geometry::dim3::nurbs::ControlNet;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsSurface;
using geometry::nurbs::NurbsError;
using part21::EntityId;
using part21::ParsedInstance;
using part21::Record;
using part21::Value;
using schema::Attributes;
using schema::Located;
using schema::Origin;
using schema::SchemaError;

namespace {

using SurfaceResult = std::expected<Surface, StepError>;

// Used both for point rows of unequal length and for a weight grid too small to cover the points.
constexpr const char* ragged_grid = "a control-point grid whose rows are not all the same length";

SchemaError invalid(const Origin& origin, std::string detail) {
    return SchemaError{SchemaError::Invalid{origin, std::move(detail)}};
}

GeometryError unsupported(const ParsedInstance& instance) {
    return GeometryError{GeometryError::UnsupportedSurfaceEntity{Origin::of(instance), instance.instance.spelling()}};
}

// The placement and the numbers after it of an analytic surface record:
// (name, position, numbers...), every attribute checked before the
// placement is read.
template <std::size_t N>
struct Placed {
    // Stays default-constructed until read_placed has read every number, so a Placed reaches a
    // caller only when all of it was read.
    Frame frame;
    std::array<double, N> numbers{};
};

// N is how many reals follow the position: 0 for a plane, 1 for a cylinder or sphere, 2 for a cone
// or torus. The numbers come back in file units, because only the caller knows which are lengths
// and which are angles.
template <std::size_t N>
std::expected<Placed<N>, StepError> read_placed(const ReadContext& context, const Located& surface) {
    auto attributes = surface.named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto position = attributes->reference();
    if (!position) return std::unexpected(position.error());
    Placed<N> out;
    for (double& number : out.numbers) {
        auto read = attributes->real();
        if (!read) return std::unexpected(read.error());
        number = *read;
    }
    // The surface's own origin is passed as the referrer, since the surface is what names the
    // placement, not the face that led here.
    auto frame = read_placement(context.exchange, surface.origin, *position, context.length_scale);
    if (!frame) return std::unexpected(frame.error());
    out.frame = *frame;
    return out;
}

SurfaceResult read_cone(const ReadContext& context, const Located& surface) {
    auto placed = read_placed<2>(context, surface);
    if (!placed) return std::unexpected(placed.error());
    const auto [radius, semi_angle] = placed->numbers;
    // The angle takes angle_scale and the radius length_scale; swapping them would still compile.
    // In a file in degrees, a semi_angle of 45 becomes about 0.785 and passes the test below,
    // while 90 becomes about 1.571, whose cosine is near 6e-17, and is refused.
    const double half_angle = semi_angle * context.angle_scale;
    // A product that overflows is no angle either: NaN fails this test too.
    if (!(std::abs(std::cos(half_angle)) > 1e-9)) {
        return std::unexpected(GeometryError{GeometryError::InvalidConeAngle{half_angle}});
    }
    return Cone{placed->frame, radius * context.length_scale, half_angle};
}

// SURFACE_OF_REVOLUTION(name, swept_curve, axis_position) with the axis an
// AXIS1_PLACEMENT(name, location, axis); an absent axis is (0, 0, 1).
SurfaceResult read_revolution(const ReadContext& context, const Located& surface) {
    // Both references are taken from the record before either is followed, so a malformed record
    // is reported ahead of a problem in the swept curve, and a problem in the curve ahead of one
    // in the axis.
    auto attributes = surface.named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto swept = attributes->reference();
    if (!swept) return std::unexpected(swept.error());
    auto axis_id = attributes->reference();
    if (!axis_id) return std::unexpected(axis_id.error());
    auto curve = read_curve(context, surface.origin, *swept);
    if (!curve) return std::unexpected(curve.error());

    auto placement = schema::locate(context.exchange, surface.origin, *axis_id, "AXIS1_PLACEMENT");
    if (!placement) return std::unexpected(placement.error());
    auto axis_attributes = placement->named_attributes();
    if (!axis_attributes) return std::unexpected(axis_attributes.error());
    auto location = axis_attributes->reference();
    if (!location) return std::unexpected(location.error());
    std::optional<EntityId> direction_id;
    // The third parameter is read only if the record has one. A record with just two, or one whose
    // third reads as absent, leaves direction_id empty and so keeps the default z axis set below.
    if (placement->record->params.size() > 2) {
        auto read = axis_attributes->optional_reference();
        if (!read) return std::unexpected(read.error());
        direction_id = *read;
    }
    // From here on the referrer is the axis placement, because it, and not the surface, refers to
    // the point and the direction.
    auto origin = read_point(context.exchange, placement->origin, *location, context.length_scale);
    if (!origin) return std::unexpected(origin.error());
    Vector3 direction{0.0, 0.0, 1.0};
    if (direction_id) {
        auto read = read_direction(context.exchange, placement->origin, *direction_id);
        if (!read) return std::unexpected(read.error());
        direction = *read;
    }
    return SurfaceOfRevolution{std::move(*curve), Axis{*origin, direction}};
}

// The points of the grid column by column, so that point (i, j) lands at
// j nu + i; the weights in the same order.
SurfaceResult assemble(const ReadContext& context, const Origin& origin, const schema::BSplineSurface& surface) {
    // The outer index i of the grid runs along u and the inner index j along v, so nu is the
    // number of rows and nv the length of a row. An empty grid gives nv = 0 without touching
    // front().
    const auto& grid = surface.spline.control_points;
    const std::size_t nu = grid.size();
    const std::size_t nv = grid.empty() ? 0 : grid.front().size();
    for (const auto& row : grid) {
        if (row.size() != nv) return std::unexpected(invalid(origin, ragged_grid));
    }
    std::vector<Point3> points;
    points.reserve(nu * nv);
    // The v loop must stay the outer one: the net is handed over as a flat list with u varying
    // fastest. With nu = 2 and nv = 3, point (1, 2) is pushed last, at 2 * 2 + 1 = 5.
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = 0; i < nu; ++i) {
            auto point = read_point(context.exchange, origin, grid[i][j], context.length_scale);
            if (!point) return std::unexpected(point.error());
            points.push_back(*point);
        }
    }
    // A surface without weights gets 1.0 for every point, which makes the rational form equal to
    // the plain one and lets both kinds share the construction below.
    std::vector<double> weights(nu * nv, 1.0);
    if (surface.weights) {
        const auto& rows = surface.weights->rows;
        // The weights are indexed below with the bounds of the point grid, so each of the first nu
        // rows must reach nv entries. Surplus rows or entries pass this check and are not used.
        if (rows.size() < nu) return std::unexpected(invalid(origin, ragged_grid));
        for (std::size_t i = 0; i < nu; ++i) {
            if (rows[i].size() < nv) return std::unexpected(invalid(origin, ragged_grid));
        }
        for (std::size_t j = 0; j < nv; ++j) {
            for (std::size_t i = 0; i < nu; ++i) weights[j * nu + i] = rows[i][j];
        }
    }

    const auto& spline = surface.spline;
    // Zero is tested for both directions before usable_degree sees either, so a v degree of zero
    // is reported even when the u degree is unusable too.
    if (spline.u_degree == 0 || spline.v_degree == 0) return std::unexpected(refused(NurbsError::DegreeZero{}));
    auto u_degree = usable_degree(spline.u_degree, nu, origin);
    if (!u_degree) return std::unexpected(u_degree.error());
    auto v_degree = usable_degree(spline.v_degree, nv, origin);
    if (!v_degree) return std::unexpected(v_degree.error());

    // Each direction's lists are checked as the knot vector would be before
    // either count is compared, as the surface constructor compares them.
    const auto& knots = surface.knots;
    // Only a failure matters here; the total itself is dropped. All checks on u come before those
    // on v, which decides the error reported when both are wrong.
    if (auto total = knot_total(knots.u_multiplicities, knots.u_knots, origin); !total) {
        return std::unexpected(total.error());
    }
    if (auto order = check_knot_order(knots.u_multiplicities, knots.u_knots); !order) {
        return std::unexpected(refused(order.error()));
    }
    if (auto total = knot_total(knots.v_multiplicities, knots.v_knots, origin); !total) {
        return std::unexpected(total.error());
    }
    if (auto order = check_knot_order(knots.v_multiplicities, knots.v_knots); !order) {
        return std::unexpected(refused(order.error()));
    }
    // A B-spline direction with n control points and degree p takes n + p + 1 knots: 4 points at
    // degree 3 need 8, which knots (0, 1) with multiplicities (4, 4) supply. This runs after the
    // order checks, so a wrong order is reported before a wrong count.
    auto u_full = expand_knots(knots.u_multiplicities, knots.u_knots, origin, nu + *u_degree + 1);
    if (!u_full) return std::unexpected(u_full.error());
    auto v_full = expand_knots(knots.v_multiplicities, knots.v_knots, origin, nv + *v_degree + 1);
    if (!v_full) return std::unexpected(v_full.error());

    // The points are moved out here, so they must not be used after this call. nu and nv give the
    // flat lists their shape and must be the values used to fill them.
    auto net = ControlNet::from_cartesian(std::move(points), weights, nu, nv);
    if (!net) return std::unexpected(refused(net.error()));
    auto u_vector = KnotVector::create(std::move(*u_full));
    if (!u_vector) return std::unexpected(refused(u_vector.error()));
    auto v_vector = KnotVector::create(std::move(*v_full));
    if (!v_vector) return std::unexpected(refused(v_vector.error()));
    auto nurbs = NurbsSurface::create(*u_degree, *v_degree, std::move(*net), std::move(*u_vector),
                                      std::move(*v_vector));
    if (!nurbs) return std::unexpected(refused(nurbs.error()));
    // A file may hold knots whose ends are not repeated degree + 1 times. Clamping comes last
    // because it needs a complete surface, and it can fail as well.
    auto clamped = nurbs->clamped();
    if (!clamped) return std::unexpected(refused(clamped.error()));
    return Surface{std::move(*clamped)};
}

// Reads a complex instance, whose attributes are spread over several records. The records are
// found by keyword, so their order does not matter. Without the spline or knot record the instance
// is reported as unsupported; without the weight record it is reported as invalid.
SurfaceResult read_rational(const ReadContext& context, const ParsedInstance& instance) {
    const auto& records = instance.instance.records;
    const Record* spline_record = schema::first_record(records, "B_SPLINE_SURFACE");
    const Record* knot_record = schema::first_record(records, "B_SPLINE_SURFACE_WITH_KNOTS");
    if (spline_record == nullptr || knot_record == nullptr) return std::unexpected(unsupported(instance));
    const Origin origin = Origin::of(instance);
    Attributes spline_attributes(*spline_record, origin);
    Attributes knot_attributes(*knot_record, origin);
    // Each group has its own cursor, as the two sit in separate records, and neither cursor skips
    // a name first as named_attributes does for a simple record.
    auto groups = read_groups<schema::SurfaceSpline, schema::SurfaceKnots>(spline_attributes, knot_attributes);
    if (!groups) return std::unexpected(groups.error());
    schema::BSplineSurface surface{std::move(groups->first), std::move(groups->second), std::nullopt};
    const Record* rational = schema::first_record(records, "RATIONAL_B_SPLINE_SURFACE");
    if (rational == nullptr) {
        return std::unexpected(invalid(origin, "a complex instance with no RATIONAL_B_SPLINE_SURFACE record"));
    }
    Attributes weight_attributes(*rational, origin);
    const Value* rows = weight_attributes.next();
    // The null test must come first: next() may yield no value, and as_list() is called on what it
    // returned.
    if (rows == nullptr || rows->as_list() == nullptr) {
        return std::unexpected(weight_attributes.bad(0, schema::expectation::list));
    }
    auto weights = schema::real_grid(*rows->as_list(), origin);
    if (!weights) return std::unexpected(weights.error());
    surface.weights = std::move(*weights);
    return assemble(context, origin, surface);
}

// Handles an instance of one record; records[0] must exist. The Located built here borrows the
// instance and its record, so both must outlive the call.
SurfaceResult read_simple(const ReadContext& context, const ParsedInstance& instance) {
    const Record& record = instance.instance.records[0];
    const Located surface{&instance, &record, Origin::of(instance)};
    const double scale = context.length_scale;
    if (record.is("PLANE")) {
        auto placed = read_placed<0>(context, surface);
        if (!placed) return std::unexpected(placed.error());
        return Plane{placed->frame};
    }
    if (record.is("CYLINDRICAL_SURFACE") || record.is("SPHERICAL_SURFACE")) {
        auto placed = read_placed<1>(context, surface);
        if (!placed) return std::unexpected(placed.error());
        // The two entities differ only in the type built. A radius of 2 in a file in inches, at
        // 25.4 mm per unit, gives 50.8.
        if (record.is("SPHERICAL_SURFACE")) return Sphere{placed->frame, placed->numbers[0] * scale};
        return Cylinder{placed->frame, placed->numbers[0] * scale};
    }
    if (record.is("CONICAL_SURFACE")) return read_cone(context, surface);
    if (record.is("TOROIDAL_SURFACE")) {
        // Nothing relates the radii: a torus whose tube crosses its axis reads
        // as written.
        auto placed = read_placed<2>(context, surface);
        if (!placed) return std::unexpected(placed.error());
        return Torus{placed->frame, placed->numbers[0] * scale, placed->numbers[1] * scale};
    }
    if (record.is("SURFACE_OF_REVOLUTION")) return read_revolution(context, surface);
    if (record.is("B_SPLINE_SURFACE_WITH_KNOTS")) {
        auto attributes = surface.named_attributes();
        if (!attributes) return std::unexpected(attributes.error());
        // In a simple record the knot attributes follow the spline attributes, so the same cursor
        // serves both groups and carries on where the first one ends.
        auto groups = read_groups<schema::SurfaceSpline, schema::SurfaceKnots>(*attributes, *attributes);
        if (!groups) return std::unexpected(groups.error());
        return assemble(context, surface.origin, {std::move(groups->first), std::move(groups->second), std::nullopt});
    }
    return std::unexpected(unsupported(instance));
}

}  // namespace

// An id the exchange does not hold fails with the referrer in the error, since there is no
// instance whose origin could be named.
std::expected<Surface, StepError> read_surface(const ReadContext& context, const Origin& referrer, EntityId id) {
    const ParsedInstance* instance = context.exchange.get(id);
    if (instance == nullptr) return std::unexpected(SchemaError{SchemaError::UndefinedReference{referrer, id}});
    if (instance->instance.records.size() > 1) return read_rational(context, *instance);
    return read_simple(context, *instance);
}

}  // namespace vorel::exchange::step::convert
