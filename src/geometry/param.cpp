/*
 * Turns a parameter's bare number into text, alike for both markers.
 */
#include "geometry/param.h"

#include "support/float_text.h"

namespace vorel::geometry {

template <class Marker>
std::string Param<Marker>::debug() const {
    return support::debug_float(value);
}

template <class Marker>
std::string Param<Marker>::display() const {
    return support::display_float(value);
}

// The member bodies are visible only here, so a new marker needs its own instantiation to link.
template struct Param<Native>;
template struct Param<Normalized>;

}  // namespace vorel::geometry
