/*
 * Turns a FrameError kind into its sentence or its short name.
 */
#include "geometry/dim3/frame_error.h"

#include "support/check.h"

namespace vorel::geometry::dim3 {

std::string FrameError::message() const {
    switch (kind) {
        case Kind::Zero: return "frame direction is zero";
        case Kind::Parallel: return "frame directions are parallel";
        case Kind::NotPerpendicular: return "frame directions are not perpendicular";
    }
    // Reached only when kind holds a value outside the enumerators. With no default case,
    // compilers that check enum switches can point out a newly added kind.
    support::fail("unknown frame error kind");
}

std::string FrameError::debug() const {
    switch (kind) {
        case Kind::Zero: return "Zero";
        case Kind::Parallel: return "Parallel";
        case Kind::NotPerpendicular: return "NotPerpendicular";
    }
    support::fail("unknown frame error kind");
}

}  // namespace vorel::geometry::dim3
