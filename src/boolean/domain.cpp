/*
 * Inverts the source-to-faces maps of all lineages into one flat list with an entry per face.
 */
#include "boolean/domain.h"

#include <map>

namespace vorel::builders::boolean {

std::vector<BoundaryFragment> fragment_list(std::span<const BooleanLineage> lineages) {
    // An ordered map: the hash order of the lineages never shows.
    std::map<topology::FaceKey, BoundaryFragment> by_face;
    // Inputs go in ascending order, so a face listed under inputs 0 and 2 ends up with input 2.
    for (std::size_t input = 0; input < lineages.size(); ++input) {
        for (const auto& [source, faces] : lineages[input].faces) {
            // A source cut into three faces gives three fragments, one with no faces none.
            for (const topology::FaceKey face : faces)
                by_face.insert_or_assign(face, BoundaryFragment{face, source, input});
        }
    }
    std::vector<BoundaryFragment> fragments;
    fragments.reserve(by_face.size());
    for (const auto& [face, fragment] : by_face) fragments.push_back(fragment);
    return fragments;
}

}  // namespace vorel::builders::boolean
