/*
 * Resolves a face key to an unreversed view through the seed dart in its record, checking both
 * lookups.
 */
#include "model/views/shape.h"

#include "model/views/cell_lookup.h"
#include "support/check.h"

namespace vorel::model::views {

Face face_of_shape(const Model& model, topology::FaceKey key) {
    const auto* record = model.faces().get(key);
    VOREL_CHECK(record != nullptr, "face key should be in map");
    // The view is built from what is registered at the seed.
    const auto registered = face_at(model, record->seed());
    VOREL_CHECK(registered.has_value(), "FaceAttr must be registered to produce a Face view");
    return Face(model, *registered, false);
}

}  // namespace vorel::model::views
