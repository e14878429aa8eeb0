/*
 * Writes the surface under a face as STEP records and hands back the name of the surface instance.
 * write_support picks the writer by the kind of surface: those given by a frame and a few lengths
 * or angles go through placed, while cones, surfaces of revolution and NURBS surfaces have writers
 * of their own. Each writer adds the records it refers to first, since a record needs their names.
 * Only the cone, the revolution and an unsupported kind can end in an error.
 */
#include "exchange/step/topology/support_surface.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "exchange/step/convert/curves.h"
#include "exchange/step/convert/nurbs.h"
#include "exchange/step/convert/placement.h"
#include "exchange/step/schema/bspline_fragments.h"
#include "geometry/point3.h"

namespace vorel::exchange::step::topology {

namespace {

using convert::write_placement;
using convert::write_point;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using part21::EntityId;
using part21::Record;
using part21::Value;

using SupportResult = std::expected<EntityId, StepError>;

// The largest half angle CONICAL_SURFACE takes: pi/2 less 1e-9.
constexpr double max_half_angle = 1.5707963257948965;
// The smallest half angle taken, itself excluded; towards zero a cone degenerates into a cylinder.
constexpr double min_half_angle = 1e-9;

// Writes a surface whose parameters are a name, a placement and then plain numbers. The numbers go
// out in the order given, so callers must pass them in the order the entity declares: for a cone
// the radius, then the half angle.
EntityId placed(InstanceBuilder& builder, const char* keyword, const Frame& frame,
                std::initializer_list<double> reals) {
    const EntityId placement = write_placement(builder, frame);
    Record record{keyword, {Value::text(""), Value::ref(placement)}};
    for (const double r : reals) record.params.push_back(Value::real(r));
    return builder.add_shared(std::move(record));
}

// A cone with half angle a - pi sign(a) is the same point set as one with
// a; the written angle must lie strictly inside (0, pi/2), so a negative one
// is written positive about the reversed axis.
SupportResult write_cone(InstanceBuilder& builder, const geometry::dim3::Cone& cone) {
    double a = cone.half_angle;
    // Shifting by pi keeps the tangent and so the slope: 2.5 becomes about -0.64 and -2 becomes
    // about 1.14. There is one shift at most, so 5.0, whose cosine is positive, stays as it is and
    // fails the range test below.
    if (std::cos(a) < 0.0) a -= std::numbers::pi * (a > 0.0 ? 1.0 : -1.0);
    // Written as a negated conjunction so that a NaN angle, for which both comparisons are false,
    // is refused too. The error carries the angle as stored, not the shifted one.
    if (!(std::abs(a) > min_half_angle && std::abs(a) < max_half_angle)) {
        return std::unexpected(GeometryError{GeometryError::InvalidConeAngle{cone.half_angle}});
    }
    Frame frame = cone.frame;
    // A negative angle means the radius grows against z_dir. Turning z_dir round makes it grow
    // along the axis, while the origin stays, so the reference radius still holds there: -0.64 is
    // written as 0.64.
    if (a < 0.0) {
        frame = Frame::from_xz(cone.frame.origin, cone.frame.x_dir, -cone.frame.z_dir);
        a = -a;
    }
    return placed(builder, "CONICAL_SURFACE", frame, {cone.reference_radius, a});
}

SupportResult write_revolution(InstanceBuilder& builder, const geometry::dim3::SurfaceOfRevolution& surface) {
    // The profile comes first because it is the only step here that can fail; on an error no axis
    // records have been added.
    auto profile = convert::write_curve(builder, surface.curve);
    if (!profile) return std::unexpected(profile.error());
    const EntityId origin = write_point(builder, surface.axis.origin);
    const EntityId direction = convert::write_direction(builder, surface.axis.direction);
    const EntityId axis = builder.add_shared(
        Record{"AXIS1_PLACEMENT", {Value::text(""), Value::ref(origin), Value::ref(direction)}});
    return builder.add_shared(
        Record{"SURFACE_OF_REVOLUTION", {Value::text(""), Value::ref(*profile), Value::ref(axis)}});
}

// Converts counts to the signed integers the spline records take. The iterator pair converts
// element by element, which a braced list of the values would reject as narrowing.
std::vector<std::int64_t> signed_counts(const std::vector<std::size_t>& counts) {
    return {counts.begin(), counts.end()};
}

EntityId write_nurbs(InstanceBuilder& builder, const geometry::dim3::nurbs::NurbsSurface& surface) {
    const auto& net = surface.control_points();
    const std::size_t nu = net.nu();
    const std::size_t nv = net.nv();
    // The weight all others are compared with; an empty net has no point to read, so it takes 1.
    const double first_weight = nu * nv > 0 ? net.at(0, 0).weight() : 1.0;

    schema::SurfaceSpline spline;
    spline.u_degree = static_cast<std::int64_t>(surface.degree_u());
    spline.v_degree = static_cast<std::int64_t>(surface.degree_v());
    schema::SurfaceWeights weights;
    bool rational = false;
    spline.control_points.reserve(nu);
    weights.rows.reserve(nu);
    for (std::size_t i = 0; i < nu; ++i) {
        std::vector<EntityId> row;
        std::vector<double> weight_row;
        row.reserve(nv);
        weight_row.reserve(nv);
        for (std::size_t j = 0; j < nv; ++j) {
            const auto& point = net.at(i, j);
            row.push_back(write_point(builder, point.cartesian()));
            weight_row.push_back(point.weight());
            // Equal weights cancel out of a rational surface, so only a difference makes it
            // rational: weights of 2 throughout are written without weights, while 1 beside 0.7
            // needs them.
            if (std::abs(point.weight() - first_weight) > 1e-9) rational = true;
        }
        spline.control_points.push_back(std::move(row));
        weights.rows.push_back(std::move(weight_row));
    }
    const auto coincide = [&](std::size_t i, std::size_t j) {
        return geometry::distance(net.at(0, 0).cartesian(), net.at(i, j).cartesian()) <= 1e-9;
    };
    // The size tests run first, so that an empty net is never indexed and a single row or column
    // is not compared with itself.
    spline.u_closed = nu >= 2 && nv >= 1 && coincide(nu - 1, 0);
    spline.v_closed = nv >= 2 && nu >= 1 && coincide(0, nv - 1);

    // STEP lists each distinct knot once with its multiplicity: 0, 0, 0, 1, 1, 1 becomes knots 0,
    // 1 with multiplicities 3, 3.
    const convert::KnotList u = convert::compress_knots(surface.knots_u().values());
    const convert::KnotList v = convert::compress_knots(surface.knots_v().values());
    const schema::SurfaceKnots knots{signed_counts(u.multiplicities), signed_counts(v.multiplicities), u.knots,
                                     v.knots};

    // Without weights one record is enough, holding the name, the spline's parameters and the
    // knots' parameters in the order of inheritance.
    if (!rational) {
        Record record{"B_SPLINE_SURFACE_WITH_KNOTS", {Value::text("")}};
        for (Value& value : spline.params()) record.params.push_back(std::move(value));
        for (Value& value : knots.params()) record.params.push_back(std::move(value));
        return builder.add(std::move(record));
    }
    Value::List weight_rows;
    weight_rows.reserve(weights.rows.size());
    for (const auto& row : weights.rows) {
        Value::List values;
        values.reserve(row.size());
        for (const double w : row) values.push_back(Value::real(w));
        weight_rows.push_back(Value::list(std::move(values)));
    }
    // A rational surface with knots is two subtypes at once, which Part 21 writes as a complex
    // instance. Each partial record holds only the attributes its own entity declares, and the
    // records must stand in alphabetical order, where the O of BOUNDED sorts before the underscore
    // of B_SPLINE.
    return builder.add_complex({
        Record{"BOUNDED_SURFACE", {}},
        Record{"B_SPLINE_SURFACE", spline.params()},
        Record{"B_SPLINE_SURFACE_WITH_KNOTS", knots.params()},
        Record{"GEOMETRIC_REPRESENTATION_ITEM", {}},
        Record{"RATIONAL_B_SPLINE_SURFACE", {Value::list(std::move(weight_rows))}},
        schema::representation_item(),
        Record{"SURFACE", {}},
    });
}

}  // namespace

SupportResult write_support(InstanceBuilder& builder, const Surface& surface) {
    using namespace geometry::dim3;
    if (const auto* plane = surface.get_if<Plane>()) return placed(builder, "PLANE", plane->frame, {});
    if (const auto* cylinder = surface.get_if<Cylinder>()) {
        return placed(builder, "CYLINDRICAL_SURFACE", cylinder->frame, {cylinder->radius});
    }
    if (const auto* sphere = surface.get_if<Sphere>()) {
        return placed(builder, "SPHERICAL_SURFACE", sphere->frame, {sphere->radius});
    }
    if (const auto* cone = surface.get_if<Cone>()) return write_cone(builder, *cone);
    if (const auto* torus = surface.get_if<Torus>()) {
        return placed(builder, "TOROIDAL_SURFACE", torus->frame, {torus->major_radius, torus->minor_radius});
    }
    if (const auto* revolution = surface.get_if<SurfaceOfRevolution>()) return write_revolution(builder, *revolution);
    if (const auto* nurbs = surface.get_if<nurbs::NurbsSurface>()) return write_nurbs(builder, *nurbs);
    // Whatever no branch above took ends here under the label Ruled, so a new kind of surface
    // needs its own branch before this line.
    return std::unexpected(GeometryError{GeometryError::UnsupportedSurfaceKind{"Ruled"}});
}

}  // namespace vorel::exchange::step::topology
