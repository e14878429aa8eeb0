/*
 * Reads points, directions and axis placements from STEP records and writes them back. A placement
 * is read in two stages: first its references, in attribute order, then the records they name,
 * from which a right-handed orthonormal frame is built. Only points take the length scale;
 * directions are brought to unit length instead. Writing applies no scale and adds the point and
 * directions first, because the placement's record refers to them by id.
 */
#include "exchange/step/convert/placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "exchange/step/schema/locate.h"
#include "exchange/step/schema/units.h"

namespace vorel::exchange::step::convert {

using geometry::dim3::Frame;
using geometry::dim3::FrameError;
using part21::EntityId;
using part21::Record;
using part21::Value;
using schema::Origin;
using schema::SchemaError;
using schema::SchemaResult;

namespace {

// Attribute 1 of the record of `keyword` behind `id`: three numbers.
SchemaResult<std::array<double, 3>> read_triple(const part21::StepExchange& exchange, const Origin& referrer,
                                                EntityId id, std::string_view keyword, Origin* found = nullptr) {
    auto located = schema::locate(exchange, referrer, id, keyword);
    if (!located) return std::unexpected(located.error());
    // Set as soon as the record is located, so that the caller can report a bad value against this
    // record rather than the one that refers to it.
    if (found != nullptr) *found = located->origin;
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    return attributes->reals<3>();
}

Record triple_record(const char* keyword, double x, double y, double z) {
    return Record{keyword, {Value::text(""), Value::list({Value::real(x), Value::real(y), Value::real(z)})}};
}

SchemaError frame_error(const Origin& origin, FrameError::Kind kind) {
    return SchemaError{SchemaError::Frame{origin, FrameError{kind}}};
}

// The direction perpendicular to the unit axis `a` that stands in for a
// missing ref_direction: (1, 0, 0), or (0, 1, 0) for an axis along x,
// projected onto the plane normal to `a` as a x (h x a) = h (a.a) - a (a.h).
// The component along h is written as the sum of the other two squares, so
// that an axis close to x loses no digits to cancellation.
Vector3 default_reference(const Vector3& a) {
    // For a unit axis this is the squared sine of its angle to x, and also the squared length of
    // the vector returned below. The result is therefore not unit, and the caller must normalise
    // it. The axis (0, 0, 1) gives 1 and the reference (1, 0, 0); the axis (1, 0, 0) gives 0 and
    // falls to (0, 1, 0).
    const double off_x = a.y * a.y + a.z * a.z;
    if (off_x <= 1e-18) return {-a.y * a.x, a.x * a.x + a.z * a.z, -a.y * a.z};
    return {off_x, -a.x * a.y, -a.x * a.z};
}

}  // namespace

SchemaResult<Point3> read_point(const part21::StepExchange& exchange, const Origin& referrer, EntityId id,
                                double length_scale) {
    auto xyz = read_triple(exchange, referrer, id, "CARTESIAN_POINT");
    if (!xyz) return std::unexpected(xyz.error());
    const auto [x, y, z] = *xyz;
    return Point3{x * length_scale, y * length_scale, z * length_scale};
}

SchemaResult<Vector3> read_direction(const part21::StepExchange& exchange, const Origin& referrer, EntityId id) {
    Origin origin;
    auto xyz = read_triple(exchange, referrer, id, "DIRECTION", &origin);
    if (!xyz) return std::unexpected(xyz.error());
    Vector3 v{(*xyz)[0], (*xyz)[1], (*xyz)[2]};
    // The test is exact, without a tolerance: however short, a vector with a non-zero component
    // still has an orientation.
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) {
        return std::unexpected(
            SchemaError{SchemaError::Invalid{origin, "a direction with no length has no orientation"}});
    }
    // For (1e-200, 0, 0) the square underflows to 0, and for (1e200, 0, 0) it overflows to
    // infinity; dividing by the largest component turns both into (1, 0, 0).
    const double s = v.length_squared();
    if (s == 0.0 || !std::isfinite(s)) {
        // The squares underflow or overflow: divide by the largest component
        // first, so that every non-zero finite direction comes out unit.
        const double largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        v = v / largest;
    }
    return v / std::sqrt(v.length_squared());
}

SchemaResult<Frame> read_placement(const part21::StepExchange& exchange, const Origin& referrer, EntityId id,
                                   double length_scale) {
    auto located = schema::locate(exchange, referrer, id, "AXIS2_PLACEMENT_3D");
    if (!located) return std::unexpected(located.error());
    const Origin& origin = located->origin;
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto location = attributes->reference();
    if (!location) return std::unexpected(location.error());
    std::optional<EntityId> axis;
    std::optional<EntityId> reference;
    // The count includes the name and the location, so the axis is the third parameter and the
    // reference the fourth. A shorter record leaves them unset and takes the defaults below. The
    // attributes are read from one cursor, so the axis has to be read before the reference.
    const std::size_t count = located->record->params.size();
    if (count > 2) {
        auto read = attributes->optional_reference();
        if (!read) return std::unexpected(read.error());
        axis = *read;
    }
    if (count > 3) {
        auto read = attributes->optional_reference();
        if (!read) return std::unexpected(read.error());
        reference = *read;
    }

    auto point = read_point(exchange, origin, *location, length_scale);
    if (!point) return std::unexpected(point.error());
    // With neither direction given, z is (0, 0, 1), x becomes (1, 0, 0) and y follows as (0, 1,
    // 0).
    Vector3 a{0.0, 0.0, 1.0};
    if (axis) {
        auto read = read_direction(exchange, origin, *axis);
        if (!read) return std::unexpected(read.error());
        a = *read;
    }
    Vector3 r;
    if (reference) {
        auto read = read_direction(exchange, origin, *reference);
        if (!read) return std::unexpected(read.error());
        r = *read;
    } else {
        r = default_reference(a);
    }

    // The reference need not be perpendicular to the axis: its part along the axis is taken away.
    // For the axis (0, 0, 1), a reference of (0.6, 0, 0.8) leaves (0.6, 0, 0), which is then
    // scaled to (1, 0, 0).
    Vector3 x = r - (dot(r, a) / dot(a, a)) * a;
    // A remainder of 1e-9 or less means that the reference runs along the axis and fixes no x.
    // This has to be tested before the division by its length.
    if (dot(x, x) <= 1e-18) return std::unexpected(frame_error(origin, FrameError::Kind::Zero));
    x = x / x.length();
    if (cross(x, a).length() <= 1e-9) return std::unexpected(frame_error(origin, FrameError::Kind::Parallel));
    // Scaling a short remainder up magnifies its rounding: an error of 1e-16 along the axis in a
    // remainder of length 1e-8 becomes a tilt of 1e-8, which is refused here.
    if (std::abs(dot(x, a)) > 1e-9) return std::unexpected(frame_error(origin, FrameError::Kind::NotPerpendicular));
    // The order of the factors makes the frame right-handed: z cross x is y, and swapping them
    // would flip it.
    const Vector3 y_unscaled = cross(a, x);
    return Frame{*point, x, y_unscaled / y_unscaled.length(), a};
}

EntityId write_point(InstanceBuilder& builder, const Point3& point) {
    return builder.add_shared(triple_record("CARTESIAN_POINT", point.x, point.y, point.z));
}

EntityId write_direction(InstanceBuilder& builder, const Vector3& direction) {
    return builder.add_shared(triple_record("DIRECTION", direction.x, direction.y, direction.z));
}

// The y direction is not written, as `read_placement` rebuilds it from z and x; only a
// right-handed frame therefore reads back with the same y.
EntityId write_placement(InstanceBuilder& builder, const Frame& frame) {
    const EntityId location = write_point(builder, frame.origin);
    const EntityId axis = write_direction(builder, frame.z_dir);
    const EntityId reference = write_direction(builder, frame.x_dir);
    return builder.add_shared(schema::Axis2Placement3d{location, axis, reference}.record());
}

}  // namespace vorel::exchange::step::convert
