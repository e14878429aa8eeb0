#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "model/views/face_loop_cycles.h"
#include "topology/cell_key.h"

namespace vorel::topology {
struct DartRenumbering;
}

namespace vorel::model {

// The traced boundary cycles of faces, kept across changes of the model:
// each entry holds what its trace read (`views::FaceLoopCycles::reads`), so
// that a reader checks it against the model as it stands before using it
// (see `views::Face::loops`). An entry traced or checked since the last
// change of a part that traces read (`changed`) is current and used as it
// is. Behind its own lock like `RealizationMap`.
class FaceLoopCache {
public:
    using Shared = std::shared_ptr<const views::FaceLoopCycles>;

    // The entry of `key`, and whether it is current.
    struct Found {
        Shared cycles;
        bool current = false;
    };

    [[nodiscard]] std::optional<Found> find(topology::FaceKey key) {
        auto guard = lock();
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        return Found{found->second.cycles, found->second.checked == generation_};
    }

    // Keeps `cycles`, traced or checked against the model as it stands, as
    // the current entry of `key`, unless another caller kept one meanwhile;
    // gives the entry kept.
    Shared keep(topology::FaceKey key, Shared cycles) {
        auto guard = lock();
        auto& entry = entries_[key];
        if (entry.cycles == nullptr || entry.checked != generation_) entry = {std::move(cycles), generation_};
        return entry.cycles;
    }

    // Drops the entries of the keys `live` refuses (faces no longer in the
    // model), once there are more than `limit`.
    void prune(std::size_t limit, const std::function<bool(topology::FaceKey)>& live) {
        auto guard = lock();
        if (entries_.size() <= limit) return;
        std::erase_if(entries_, [&live](const auto& entry) { return !live(entry.first); });
    }

    // Follows a removal of isolated darts from the model's map: every entry
    // takes the new numbers of its darts, and an entry that holds a removed
    // dart goes. Nothing else changes: the entries are checked before their
    // next use as after any change.
    void renumber(const topology::DartRenumbering& renumbering);

    // Every entry stays, to be checked before its next use.
    void changed() {
        auto guard = lock();
        ++generation_;
    }

    [[nodiscard]] std::size_t size() {
        auto guard = lock();
        return entries_.size();
    }

    void clear() {
        auto guard = lock();
        entries_.clear();
    }

private:
    struct Entry {
        Shared cycles;
        // The generation at which the cycles were traced or last checked.
        std::uint64_t checked = 0;
    };

    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    std::mutex mutex_;
    std::unordered_map<topology::FaceKey, Entry> entries_;
    std::uint64_t generation_ = 0;
};

}  // namespace vorel::model
