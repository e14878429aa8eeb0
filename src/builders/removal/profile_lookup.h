#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::builders::removal {

// The profile registered on the wire of a dart, as `model::Model::profile_key`
// names it, found from that wire alone: the profiles whose dart lies on the
// wire, a tie between them settled as the profile index settles it (in slot
// order, by the active transaction's key order). The index walks every wire
// of the model when it is rebuilt, and every change of the model drops it;
// a removal reads only the few wires around its cell, and a pass that
// removes one cell after another would otherwise pay for every wire once per
// removal. Each wire is walked once and remembered with its profile. The
// lookup holds while the model is unchanged; the model must outlive it.
class ProfileLookup {
public:
    explicit ProfileLookup(const model::Model& model) : model_(&model) {}

    // The darts of the wire component that holds `dart`, each once
    // (`model::ProfileIterator::component`, in the order of the walk that
    // first reached the wire).
    [[nodiscard]] const std::vector<topology::Dart>& wire(topology::Dart dart);
    // The profile registered on that wire, or none.
    [[nodiscard]] std::optional<topology::ProfileKey> key(topology::Dart dart);

private:
    struct Wire {
        std::vector<topology::Dart> darts;
        // Read on the first `key` for the wire.
        std::optional<std::optional<topology::ProfileKey>> key;
    };

    [[nodiscard]] std::size_t wire_index(topology::Dart dart);
    [[nodiscard]] std::optional<topology::ProfileKey> read_key(const std::vector<topology::Dart>& darts);

    const model::Model* model_;
    std::vector<Wire> wires_;
    std::unordered_map<topology::Dart, std::size_t> wire_of_;
    // Each live profile's dart with the keys on it, in slot order; read on
    // the first `key`.
    std::optional<std::unordered_map<topology::Dart, std::vector<topology::ProfileKey>>> profiles_at_;
};

}  // namespace vorel::builders::removal
