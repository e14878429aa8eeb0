/*
 * Formats values for messages: coordinates of a point in the debug form, a lone number in the
 * display form.
 */
#include "builders/message_text.h"

#include "support/float_text.h"

namespace vorel::builders {

std::string point_text(const geometry::Point3& point) {
    return "[" + support::debug_float(point.x) + ", " + support::debug_float(point.y) + ", " +
           support::debug_float(point.z) + "]";
}

std::string float_text(double value) { return support::display_float(value); }

}  // namespace vorel::builders
