/*
 * Joins the debug texts of a range's two ends.
 */
#include "geometry/interval.h"

namespace vorel::geometry {

std::string Interval::debug() const { return "Interval { start: " + start.debug() + ", end: " + end.debug() + " }"; }

}  // namespace vorel::geometry
