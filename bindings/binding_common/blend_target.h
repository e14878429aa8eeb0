#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "binding_common/shared_model.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

// One cell selected for a blend: a tag (0 vertex, 1 edge, 2 profile,
// 3 face) followed by the cell's key.
struct BlendSelection {
    enum class Tag : std::uint32_t { Vertex = 0, Edge = 1, Profile = 2, Face = 3 };
    using Variant = std::variant<topology::VertexKey, topology::EdgeKey, topology::ProfileKey, topology::FaceKey>;

    Variant key;

    [[nodiscard]] Tag tag() const { return static_cast<Tag>(key.index()); }

    friend bool operator==(const BlendSelection&, const BlendSelection&) = default;
};

// The selections behind a Python blend target: cells of one model, which
// the first accepted addition fixes.
struct SharedBlendTarget {
    std::vector<BlendSelection> selections;
    std::optional<SharedModel> model;

    // Appends `selection` of `model` and returns false; when the target
    // already holds another model, drops `model`, changes nothing and
    // returns true (rejected).
    [[nodiscard]] bool add(SharedModel model, BlendSelection selection);
};

}  // namespace vorel::binding_common
