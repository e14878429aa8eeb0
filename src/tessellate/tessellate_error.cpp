/*
 * Maps each tessellation error to text through two independent switches, one giving a readable
 * sentence and the other the bare enumerator name.
 */
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate {

std::string display(TessellateError error) {
    // There is no default label, so compilers that warn about unhandled enumerators can flag one
    // added to the enum but not here.
    switch (error) {
        case TessellateError::UnreadableBoundary: return "the face's boundary could not be read in parameter space";
        case TessellateError::EmptyBoundary: return "the face's boundary encloses no area in parameter space";
        case TessellateError::NotSimplePolygon:
            return "the face's boundary would not reduce to a triangulable simple polygon";
        case TessellateError::UnboundedDomain: return "a face with no enclosing loop needs a bounded support domain";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; without
    // it, control would run off the end, which is undefined behaviour.
    return "unknown tessellation error";
}

std::string debug(TessellateError error) {
    // A new enumerator needs a case here as well as in `display`, or it prints as "Unknown".
    switch (error) {
        case TessellateError::UnreadableBoundary: return "UnreadableBoundary";
        case TessellateError::EmptyBoundary: return "EmptyBoundary";
        case TessellateError::NotSimplePolygon: return "NotSimplePolygon";
        case TessellateError::UnboundedDomain: return "UnboundedDomain";
    }
    return "Unknown";
}

}  // namespace vorel::tessellate
