#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::healing {

// The cell a skip names: a vertex or an edge.
struct HealedCell : support::VariantAccess<HealedCell> {
    using Variant = std::variant<topology::VertexKey, topology::EdgeKey>;
    Variant value;

    template <class Key>
        requires std::is_constructible_v<Variant, Key&&> && (!std::is_same_v<std::remove_cvref_t<Key>, HealedCell>)
    HealedCell(Key&& key) : value(std::forward<Key>(key)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] static HealedCell vertex(topology::VertexKey key) { return {key}; }
    [[nodiscard]] static HealedCell edge(topology::EdgeKey key) { return {key}; }

    friend bool operator==(const HealedCell&, const HealedCell&) = default;

    // "Edge(EdgeKey(3v1))".
    [[nodiscard]] std::string debug() const;
    // The key on its own line, indented by four spaces and followed by ",".
    [[nodiscard]] std::string debug_pretty() const;
};

// Why a pass left a cell in place.
enum class SkipReason : std::uint8_t {
    NotRemovable,
    NotBetweenTwoCells,
    LoopWouldSplit,
    PeriodicSurface,
    WouldUnboundFace,
    NotOuterLoop,
    MissingGeometry,
    CurvesNotJoinable,
    SurfacesNotJoinable,
    PcurveNotJoinable,
    Unregistered,
};

// The variant's name, as in "NotOuterLoop".
[[nodiscard]] std::string debug(SkipReason reason);

// Whether a healing run lists the cells it skipped, each with its reason.
enum class SkipListing : std::uint8_t { Listed, Omitted };

// What healing removed, merged and skipped. The change lists grow over all
// iterations; `skipped` holds the last iteration's skips only.
struct HealingReport {
    std::vector<topology::VertexKey> removed_vertices;
    // (survivor, absorbed) of every edge join.
    std::vector<std::pair<topology::EdgeKey, topology::EdgeKey>> merged_edges;
    std::vector<topology::EdgeKey> removed_edges;
    std::vector<topology::EdgeKey> removed_seams;
    // (survivor, absorbed) of every face merge.
    std::vector<std::pair<topology::FaceKey, topology::FaceKey>> merged_faces;
    std::vector<topology::FaceKey> reshaped_faces;
    std::vector<std::pair<HealedCell, SkipReason>> skipped;
    // The number of the last iteration run, from 1.
    std::uint32_t iterations = 0;

    friend bool operator==(const HealingReport&, const HealingReport&) = default;

    // The number of removed vertices, edges and seams.
    [[nodiscard]] std::size_t changes() const {
        return removed_vertices.size() + removed_edges.size() + removed_seams.size();
    }
};

}  // namespace vorel::healing
