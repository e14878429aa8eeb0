/*
 * Rewrites the darts in the reads of the kept volume shares after isolated darts leave the map,
 * and erases a face once neither of its two views has an entry left.
 */
#include "model/face_measure_cache.h"

namespace vorel::model {

void FaceMeasureCache::renumber(const topology::DartRenumbering& renumbering) {
    auto guard = lock();
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        bool any = false;
        for (auto& kept : entry->second) {
            if (kept == nullptr) continue;
            auto reads = kept->reads.renumbered(renumbering);
            // The measured share holds no darts and is copied as it is.
            kept = reads ? std::make_shared<const KeptFaceVolume>(KeptFaceVolume{std::move(*reads), kept->share})
                         : nullptr;
            any = any || kept != nullptr;
        }
        entry = any ? std::next(entry) : entries_.erase(entry);
    }
}

}  // namespace vorel::model
