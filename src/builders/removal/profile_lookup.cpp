/*
 * Finds the profile on a dart's wire, walking the wire once and caching both the walk and the
 * answer. Questions go through wire_index, which turns a dart into a position in wires_. The
 * profile is filled in on first demand, from a table built once over the model's profiles.
 */
#include "builders/removal/profile_lookup.h"

#include <algorithm>

#include "model/profile_iterator.h"
#include "support/check.h"

namespace vorel::builders::removal {

using topology::Dart;
using topology::ProfileKey;

std::size_t ProfileLookup::wire_index(Dart dart) {
    if (const auto found = wire_of_.find(dart); found != wire_of_.end()) return found->second;
    auto darts = model::ProfileIterator::component(*model_, dart);
    VOREL_CHECK(!darts.empty(), "profile component cannot be empty");
    // A wire walked from any of its darts gives the same darts, so each dart
    // names the wire it was met on.
    const std::size_t index = wires_.size();
    for (const Dart d : darts) wire_of_.emplace(d, index);
    wires_.push_back({std::move(darts), std::nullopt});
    return index;
}

// The reference points into wires_, so it holds only until a lookup meets a new wire and the
// vector grows.
const std::vector<Dart>& ProfileLookup::wire(Dart dart) { return wires_[wire_index(dart)].darts; }

std::optional<ProfileKey> ProfileLookup::key(Dart dart) {
    const std::size_t index = wire_index(dart);
    // The outer optional tells whether the wire was read, the inner whether it has a profile, so a
    // wire without one is not searched again.
    if (!wires_[index].key) wires_[index].key = read_key(wires_[index].darts);
    return *wires_[index].key;
}

std::optional<ProfileKey> ProfileLookup::read_key(const std::vector<Dart>& darts) {
    if (!profiles_at_) {
        profiles_at_.emplace();
        for (const auto& [key, profile] : model_->profiles()) (*profiles_at_)[profile.dart].push_back(key);
    }
    std::vector<ProfileKey> candidates;
    for (const Dart d : darts) {
        if (const auto found = profiles_at_->find(d); found != profiles_at_->end()) {
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        }
    }
    if (candidates.empty()) return std::nullopt;
    // Live keys order as their slots do, the order the index enters them in.
    std::ranges::sort(candidates);
    ProfileKey held = candidates.front();
    if (candidates.size() == 1) return held;
    const auto& order = model_->transaction_key_order();
    // Without a key order the smallest key wins: candidates 4 and 7 give 4.
    if (!order) return held;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (order->prefers_candidate(held, candidates[i])) held = candidates[i];
    }
    return held;
}

}  // namespace vorel::builders::removal
