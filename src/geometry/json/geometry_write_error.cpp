/*
 * Words the message for a refused write from the number or the broken rule.
 */
#include "geometry/json/geometry_write_error.h"

#include "support/check.h"
#include "support/float_text.h"

namespace vorel::geometry::json {

std::string GeometryWriteError::display() const {
    switch (kind) {
        case Kind::non_finite_number:
            return "cannot write the non-finite number " + support::debug_float(value) + " in " +
                   std::string(type_text) + " as JSON";
        case Kind::invalid_value: return "cannot write " + std::string(type_text) + " as JSON: " + reason;
    }
    // Reached only when kind holds neither enumerator, since both cases return.
    support::fail("unknown geometry write error");
}

}  // namespace vorel::geometry::json
