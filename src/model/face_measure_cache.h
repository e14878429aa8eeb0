#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "geometry/point3.h"
#include "model/views/face_measure_reads.h"
#include "topology/cell_key.h"

namespace vorel::topology {
struct DartRenumbering;
}

namespace vorel::model {

// The share of one face view in the signed volume of a shell, as measured
// over the view's chart: the box of the points the measurement sampled (none
// without any), and the flux of (x - origin_x, 0, 0) through the view.
struct FaceVolumeShare {
    std::optional<std::array<geometry::Point3, 2>> sample_box;
    double origin_x = 0.0;
    double flux = 0.0;
};

// A share kept with what the face read when it was measured.
struct KeptFaceVolume {
    views::FaceMeasureReads reads;
    FaceVolumeShare share;
};

// The volume shares of face views, kept across changes of the model: an
// entry holds for a view only while the view reads alike
// (`views::FaceMeasureReads::alike`), which its reader checks before use, so
// no change of the model needs to reach the entries. Behind its own lock
// like `RealizationMap`.
class FaceMeasureCache {
public:
    using Shared = std::shared_ptr<const KeptFaceVolume>;

    // The entry of the view of `key` in the orientation `reversed`, or null.
    [[nodiscard]] Shared find(topology::FaceKey key, bool reversed) {
        auto guard = lock();
        const auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        return found->second[reversed ? 1 : 0];
    }

    // Keeps `kept` as the entry of that view in place of any other.
    void keep(topology::FaceKey key, bool reversed, Shared kept) {
        auto guard = lock();
        entries_[key][reversed ? 1 : 0] = std::move(kept);
    }

    // Drops the entries of the keys `live` refuses (faces no longer in the
    // model), once more than `limit` faces have entries.
    void prune(std::size_t limit, const std::function<bool(topology::FaceKey)>& live) {
        auto guard = lock();
        if (entries_.size() <= limit) return;
        std::erase_if(entries_, [&live](const auto& entry) { return !live(entry.first); });
    }

    // Follows a removal of isolated darts from the model's map: every entry
    // takes the new numbers of its darts, and an entry that holds a removed
    // dart goes.
    void renumber(const topology::DartRenumbering& renumbering);

    // The number of faces with entries.
    [[nodiscard]] std::size_t size() {
        auto guard = lock();
        return entries_.size();
    }

    void clear() {
        auto guard = lock();
        entries_.clear();
    }

private:
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    std::mutex mutex_;
    // Per face the entries of its two views, unreversed first.
    std::unordered_map<topology::FaceKey, std::array<Shared, 2>> entries_;
};

}  // namespace vorel::model
