#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "exchange/step/schema/origin.h"

namespace vorel::exchange::step {

// Why geometry could not be mapped between STEP entities and the kernel's
// curves and surfaces.
struct GeometryError {
    // A kernel surface kind (as the kernel spells it) without a STEP entity.
    struct UnsupportedSurfaceKind {
        std::string_view kind;
        friend bool operator==(const UnsupportedSurfaceKind&, const UnsupportedSurfaceKind&) = default;
    };
    struct UnsupportedCurveKind {
        std::string_view kind;
        friend bool operator==(const UnsupportedCurveKind&, const UnsupportedCurveKind&) = default;
    };
    // A surface or curve entity of the file without a mapping; `keyword` is
    // the instance's spelling.
    struct UnsupportedSurfaceEntity {
        schema::Origin origin;
        std::string keyword;
        friend bool operator==(const UnsupportedSurfaceEntity&, const UnsupportedSurfaceEntity&) = default;
    };
    struct UnsupportedCurveEntity {
        schema::Origin origin;
        std::string keyword;
        friend bool operator==(const UnsupportedCurveEntity&, const UnsupportedCurveEntity&) = default;
    };
    // A curve of a planar face that does not project onto its plane.
    struct PlaneProjection {
        schema::Origin origin;
        std::string detail;
        friend bool operator==(const PlaneProjection&, const PlaneProjection&) = default;
    };
    // A line without extent was to be written.
    struct DegenerateLine {
        friend constexpr bool operator==(DegenerateLine, DegenerateLine) = default;
    };
    // Knots, weights or control points the NURBS types refuse; `detail` is
    // the NURBS error's text.
    struct RefusedBSpline {
        std::string detail;
        friend bool operator==(const RefusedBSpline&, const RefusedBSpline&) = default;
    };
    // A cone half angle (rad) that CONICAL_SURFACE cannot express.
    struct InvalidConeAngle {
        double half_angle = 0.0;
        friend bool operator==(const InvalidConeAngle&, const InvalidConeAngle&) = default;
    };

    std::variant<UnsupportedSurfaceKind, UnsupportedCurveKind, UnsupportedSurfaceEntity, UnsupportedCurveEntity,
                 PlaneProjection, DegenerateLine, RefusedBSpline, InvalidConeAngle>
        value;

    [[nodiscard]] std::string display() const;

    friend bool operator==(const GeometryError&, const GeometryError&) = default;
};

}  // namespace vorel::exchange::step
