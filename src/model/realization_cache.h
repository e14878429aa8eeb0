#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "geometry/dim3/trimmed_curve.h"
#include "model/face_loop_cache.h"
#include "model/face_measure_cache.h"
#include "model/model_parts.h"
#include "model/views/face_realization.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {

// What a realization is computed for: the model revision, the cell, the
// orientation of the view and the kind of request (only the first is used).
template <class Key>
struct Request {
    std::uint64_t revision = 0;
    Key key;
    bool reversed = false;
    std::uint8_t kind = 0;

    friend bool operator==(const Request&, const Request&) = default;
};

template <class Key>
struct RequestHash {
    std::size_t operator()(const Request<Key>& request) const noexcept {
        std::size_t seed = std::hash<std::uint64_t>{}(request.revision);
        const auto mix = [&seed](std::size_t value) {
            seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        };
        mix(std::hash<Key>{}(request.key));
        mix(request.reversed ? 1 : 0);
        mix(request.kind);
        return seed;
    }
};

// One map of computed realizations behind its own lock. The lock is held
// only for a lookup or an insert, never while a realization is computed, so
// two callers may compute the same one; the first insert wins and the other
// caller uses the stored value.
template <class Key, class Value>
class RealizationMap {
public:
    using Shared = std::shared_ptr<const Value>;

    // The stored realization of `request`, else the one `compute` gives
    // (stored unless another caller stored one meanwhile), else none when the
    // computation gives none; nothing is stored then.
    [[nodiscard]] std::optional<Shared> get_or_compute(const Request<Key>& request,
                                                       const std::function<std::optional<Value>()>& compute) {
        if (auto stored = find(request)) return stored;
        std::optional<Value> computed = compute();
        if (!computed) return std::nullopt;
        auto fresh = std::make_shared<const Value>(std::move(*computed));
        auto guard = lock();
        const auto [entry, inserted] = entries_.try_emplace(request, std::move(fresh));
        return entry->second;
    }

    [[nodiscard]] std::optional<Shared> find(const Request<Key>& request) {
        auto guard = lock();
        const auto found = entries_.find(request);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }

    [[nodiscard]] std::size_t size() {
        auto guard = lock();
        return entries_.size();
    }

    void clear() {
        auto guard = lock();
        // Clearing empties every bucket, however few entries there are.
        if (!entries_.empty()) entries_.clear();
    }

private:
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    std::mutex mutex_;
    std::unordered_map<Request<Key>, Shared, RequestHash<Key>> entries_;
};

// The computed realizations of a model's cells: edge realizations (trimmed
// curves) and face realizations (per face view orientation), created and
// emptied with the model's other derived data. Entries carry the revision,
// so those of an earlier revision never match. Beside them the traced
// boundary cycles of faces, which outlive changes and are checked before
// use, and the volume shares of face views, which outlive every change and
// are checked before use.
// A change of the model empties the maps read from the parts it changed
// (`drop`).
struct RealizationCache {
    RealizationMap<topology::EdgeKey, geometry::dim3::TrimmedCurve> edges;
    RealizationMap<topology::FaceKey, views::FaceRealization> faces;
    FaceLoopCache face_loops;
    FaceMeasureCache face_volumes;

    // Empties the maps read from one of `changed`. Realizations read curves,
    // surfaces, points and loops of any kind, so only the log leaves them;
    // a face's cycles read the map, the face's record and the edge and face
    // owners of the embedding index, so a change of one of those sends them
    // to be checked.
    void drop(ModelParts changed) {
        using Part = ModelParts::Part;
        if (changed.meets(ModelParts::state())) {
            edges.clear();
            faces.clear();
        }
        if (changed.meets(ModelParts(Part::Map) | Part::Embedding | Part::Edges | Part::Faces)) face_loops.changed();
    }

    // Empties the maps whose entries carry the revision, which no request of
    // a later revision matches. The face cycles read no revision.
    void drop_revision() {
        edges.clear();
        faces.clear();
    }
};

}  // namespace vorel::model
