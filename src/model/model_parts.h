#pragma once

#include <cstdint>

namespace vorel::model {

// The parts of a model that its derived data is computed from: the map, the
// embedding, the six record stores and the active transaction's event log.
// An edit names the parts it changes, and only the data read from one of
// them is dropped.
class ModelParts {
public:
    enum Part : std::uint16_t {
        Map = 1U << 0U,
        Embedding = 1U << 1U,
        Vertices = 1U << 2U,
        Edges = 1U << 3U,
        Profiles = 1U << 4U,
        Faces = 1U << 5U,
        Sheets = 1U << 6U,
        Solids = 1U << 7U,
        Log = 1U << 8U,
    };

    constexpr ModelParts() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a single part is a set of parts.
    constexpr ModelParts(Part part) : bits_(part) {}

    // The persistent state: every part but the log.
    [[nodiscard]] static constexpr ModelParts state() {
        return ModelParts(Map) | Embedding | Vertices | Edges | Profiles | Faces | Sheets | Solids;
    }
    [[nodiscard]] static constexpr ModelParts all() { return state() | Log; }
    // The parts that an embedding index is laid from: the map, the records
    // and the anchors of vertices, edges, faces and solids.
    [[nodiscard]] static constexpr ModelParts embedding_index() {
        return ModelParts(Map) | Embedding | Vertices | Edges | Faces | Solids;
    }
    // The parts that a shell component is traced from: the owners of faces
    // and volumes only, which the face and solid anchors and the records lay.
    [[nodiscard]] static constexpr ModelParts shell_components() {
        return ModelParts(Map) | Embedding | Faces | Solids;
    }

    friend constexpr ModelParts operator|(ModelParts a, ModelParts b) { return ModelParts(a.bits_ | b.bits_); }
    [[nodiscard]] constexpr bool meets(ModelParts other) const { return (bits_ & other.bits_) != 0; }
    [[nodiscard]] constexpr bool empty() const { return bits_ == 0; }

private:
    constexpr explicit ModelParts(unsigned bits) : bits_(static_cast<std::uint16_t>(bits)) {}

    std::uint16_t bits_ = 0;
};

}  // namespace vorel::model
