/*
 * Turns a PlanarityError into text in two styles, a sentence for people and a field listing for
 * debugging. Each public method passes the variant to std::visit with a stateless function object
 * that has one overload per alternative, so a new alternative does not compile until both objects
 * handle it. The alternatives that carry a dart, a distance and a tolerance share one template per
 * style.
 */
#include "topology/planar/planarity_error.h"

#include "support/float_text.h"

namespace vorel::topology::planar {

namespace {

// Takes any type with `dart`, `distance` and `tolerance` members; the caller's `what` is the only
// part that tells a point's sentence from a curve's.
template <class NonPlanar>
std::string display_distance(std::string_view what, const NonPlanar& error) {
    return std::string(what) + " at dart " + error.dart.debug() + " is not planar: distance " +
           support::display_float(error.distance) + " exceeds tolerance " + support::display_float(error.tolerance);
}

template <class NonPlanar>
std::string debug_distance(std::string_view name, const NonPlanar& error) {
    return std::string(name) + " { dart: " + error.dart.debug() +
           ", distance: " + support::debug_float(error.distance) +
           ", tolerance: " + support::debug_float(error.tolerance) + " }";
}

struct Display {
    std::string operator()(const TooFewDistinctPoints& error) const {
        return "too few distinct points to infer a plane: " + std::to_string(error.count);
    }
    std::string operator()(const NonPlanarPoint& error) const { return display_distance("point", error); }
    std::string operator()(const NonPlanarCurve& error) const { return display_distance("curve", error); }
    // The parameter has no name because this alternative has no fields to print.
    std::string operator()(const NonPlanarSurface&) const { return "surface is not planar"; }
};

struct Debug {
    std::string operator()(const TooFewDistinctPoints& error) const {
        return "TooFewDistinctPoints { count: " + std::to_string(error.count) + " }";
    }
    std::string operator()(const NonPlanarPoint& error) const { return debug_distance("NonPlanarPoint", error); }
    std::string operator()(const NonPlanarCurve& error) const { return debug_distance("NonPlanarCurve", error); }
    std::string operator()(const NonPlanarSurface&) const { return "NonPlanarSurface"; }
};

}  // namespace

std::string PlanarityError::display() const { return std::visit(Display{}, value); }

std::string PlanarityError::debug() const { return std::visit(Debug{}, value); }

}  // namespace vorel::topology::planar
