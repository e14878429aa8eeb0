/*
 * Flattens the face map of a lineage into a list of pairs and hands interior probing on to
 * `classify`, with no state kept between calls.
 */
#include "boolean/solid_domain.h"

#include "boolean/classify.h"

namespace vorel::builders::boolean {

std::vector<std::pair<topology::FaceKey, topology::FaceKey>> SolidDomain::fragments(const BooleanLineage& lineage) {
    std::vector<std::pair<topology::FaceKey, topology::FaceKey>> pairs;
    for (const auto& [source, faces] : lineage.faces) {
        // A source split into three faces gives three pairs that repeat its key; one with an empty
        // list gives none.
        for (const topology::FaceKey face : faces) pairs.emplace_back(source, face);
    }
    return pairs;
}

std::expected<FragmentProbe, BooleanError> SolidDomain::probe(const model::Model& model, topology::FaceKey face,
                                                              double trim_tolerance, double clearance) {
    return classify::probe(model, face, trim_tolerance, clearance);
}

}  // namespace vorel::builders::boolean
