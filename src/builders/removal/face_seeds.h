#pragma once

#include <optional>
#include <vector>

#include "topology/dart.h"
#include "topology/face_attr.h"

namespace vorel::builders::removal {

// The seed of the face's first outer loop, or none (also for a closed face).
[[nodiscard]] inline std::optional<topology::Dart> first_outer_seed(const topology::FaceAttr& face) {
    const auto* loops = face.boundary.loop_list();
    if (loops == nullptr) return std::nullopt;
    for (const auto& loop : *loops) {
        if (loop.is_outer()) return loop.seed();
    }
    return std::nullopt;
}

// The seeds of the loops that are not outer loops, in boundary order.
[[nodiscard]] inline std::vector<topology::Dart> non_outer_seeds(const topology::FaceAttr& face) {
    std::vector<topology::Dart> seeds;
    if (const auto* loops = face.boundary.loop_list()) {
        for (const auto& loop : *loops) {
            if (!loop.is_outer()) seeds.push_back(loop.seed());
        }
    }
    return seeds;
}

// The face's loop seeds: the first outer seed, then every non-outer seed.
[[nodiscard]] inline std::vector<topology::Dart> seed_list(const topology::FaceAttr& face) {
    std::vector<topology::Dart> seeds;
    if (const auto outer = first_outer_seed(face)) seeds.push_back(*outer);
    for (topology::Dart seed : non_outer_seeds(face)) seeds.push_back(seed);
    return seeds;
}

}  // namespace vorel::builders::removal
