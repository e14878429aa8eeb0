#pragma once

#include <string>

namespace vorel::tessellate {

// Why one face cannot be triangulated.
enum class TessellateError {
    // The boundary could not be laid out in the support's parameter plane.
    UnreadableBoundary,
    // A polygon to mesh has fewer than 3 points or no area.
    EmptyBoundary,
    // The loops would not merge into one simple polygon, or it would not cut
    // into triangles, or a strip cut failed.
    NotSimplePolygon,
    // A face without an enclosing loop on a support with an unbounded domain.
    UnboundedDomain,
};

// The fixed sentence of the error, without a closing full stop.
[[nodiscard]] std::string display(TessellateError error);
// The variant's name, as in "NotSimplePolygon".
[[nodiscard]] std::string debug(TessellateError error);

}  // namespace vorel::tessellate
