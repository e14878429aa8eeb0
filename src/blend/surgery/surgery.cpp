/*
 * Gives callers one flat list of a new face's bounds, whether they are stored as a band or a loop.
 */
#include "blend/surgery/surgery.h"

#include "support/check.h"

namespace vorel::builders::blend::surgery {

// The pointers reach into `face` and hold only while its bounds stay in place.
std::vector<const Bound*> bounds_of(const NewFace& face) {
    std::vector<const Bound*> bounds;
    if (const auto* band = face.boundary.get_if<NewFaceBoundary::Band>()) {
        VOREL_CHECK(band->bounds != nullptr, "a band holds its two bounds");
        bounds.push_back(&band->bounds->first);
        bounds.push_back(&band->bounds->second);
        return bounds;
    }
    for (const auto& bound : face.boundary.get_if<NewFaceBoundary::Loop>()->bounds) bounds.push_back(&bound);
    return bounds;
}

}  // namespace vorel::builders::blend::surgery
