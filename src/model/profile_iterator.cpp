#include "model/profile_iterator.h"

#include <algorithm>

#include "model/model.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::model {

using topology::Dart;

std::optional<Dart> turn_where(const Model& model, Dart dart) { return model.turn_where(dart); }

ProfileIterator::ProfileIterator(const Model& model, Dart start) : model_(&model), pending_(start) {
    VOREL_CHECK(start.value < model.topology().dart_count(), "index out of range: profile walk from " + start.debug());
}

std::optional<Dart> ProfileIterator::next() {
    if (!pending_) {
        if (!last_) return std::nullopt;
        const auto& map = model_->topology();
        if (along_edge_) {
            const Dart other = map.alpha(0, *last_);
            if (other != *last_) pending_ = other;
        } else {
            pending_ = turn_where(*model_, *last_);
        }
        along_edge_ = !along_edge_;
        if (!pending_ || yielded_.contains(*pending_)) {
            pending_.reset();
            last_.reset();
            return std::nullopt;
        }
    }
    last_ = pending_;
    pending_.reset();
    yielded_.insert(*last_);
    return last_;
}

std::optional<Dart> ProfileIterator::nth(std::size_t n) {
    for (std::size_t skipped = 0; skipped < n; ++skipped) {
        if (!next()) return std::nullopt;
    }
    return next();
}

std::vector<Dart> ProfileIterator::collect() {
    std::vector<Dart> darts;
    while (const auto dart = next()) darts.push_back(*dart);
    return darts;
}

std::vector<Dart> ProfileIterator::component(const Model& model, Dart dart) {
    // The walk from the dart covers the chain ahead of it; a walk from its
    // alpha_0 image crosses back and turns the other way, covering the rest.
    // Each walk yields a dart once, so only the darts of the first are
    // looked up.
    std::vector<Dart> darts = ProfileIterator(model, dart).collect();
    std::vector<Dart> ahead = darts;
    std::ranges::sort(ahead);
    for (Dart behind : ProfileIterator(model, model.topology().alpha(0, dart)).collect()) {
        if (!std::ranges::binary_search(ahead, behind)) darts.push_back(behind);
    }
    return darts;
}

}  // namespace vorel::model
