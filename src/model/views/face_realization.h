#pragma once

#include "geometry/dim3/surface.h"
#include "model/views/unwrapped_face_domain.h"

namespace vorel::model::views {

// What a face view's orientation is read from: its loops laid into one
// chart, a copy of its surface and the view's orientation. Immutable once
// cached.
struct FaceRealization {
    UnwrappedFaceDomain domain;
    geometry::dim3::Surface surface;
    bool reversed = false;
};

}  // namespace vorel::model::views
