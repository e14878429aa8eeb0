/*
 * Renders a GeometryError as one line of text by visiting its variant with an overload per
 * alternative. Alternatives that carry an origin begin with it, so the reader can find the
 * instance; the others have no place to name.
 */
#include "exchange/step/geometry_error.h"

#include "support/float_text.h"

namespace vorel::exchange::step {

namespace {

// An alternative added to the variant needs an overload here, or std::visit does not compile.
struct Display {
    std::string operator()(const GeometryError::UnsupportedSurfaceKind& e) const {
        // The explicit std::string turns the string_view into something that can be joined with +.
        return "surface kind `" + std::string(e.kind) + "` has no STEP entity in this build";
    }
    std::string operator()(const GeometryError::UnsupportedCurveKind& e) const {
        return "curve kind `" + std::string(e.kind) + "` has no STEP entity in this build";
    }
    std::string operator()(const GeometryError::UnsupportedSurfaceEntity& e) const {
        return e.origin.display() + ": surface entity `" + e.keyword + "` has no mapping in this build";
    }
    std::string operator()(const GeometryError::UnsupportedCurveEntity& e) const {
        return e.origin.display() + ": curve entity `" + e.keyword + "` has no mapping in this build";
    }
    std::string operator()(const GeometryError::PlaneProjection& e) const {
        return e.origin.display() + ": curve does not project onto the face's plane: " + e.detail;
    }
    std::string operator()(const GeometryError::DegenerateLine&) const {
        return "a line with no extent has no STEP representation";
    }
    std::string operator()(const GeometryError::RefusedBSpline& e) const {
        return "a B-spline the NURBS types refuse: " + e.detail;
    }
    std::string operator()(const GeometryError::InvalidConeAngle& e) const {
        // The angle is printed in radians, after unit scaling, so 90 degrees in the file shows as
        // about 1.57.
        return "a cone of half angle " + support::display_float(e.half_angle) + " radians is not a `CONICAL_SURFACE`";
    }
};

}  // namespace

std::string GeometryError::display() const { return std::visit(Display{}, value); }

}  // namespace vorel::exchange::step
