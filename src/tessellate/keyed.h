#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "tessellate/face.h"
#include "tessellate/tessellate_error.h"
#include "topology/cell_key.h"

namespace vorel::tessellate {

// One run of a buffer owned by a cell: `count` entries from `start`.
template <class Key>
struct CellRange {
    Key key;
    std::uint64_t start = 0;
    std::uint64_t count = 0;

    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The mesh of a shape keyed by cell: the triangles of all faces over one
// position and normal buffer, the polylines of all edges in one point
// buffer, and every vertex with its point (mm). Face ranges count indices,
// edge ranges points; both tile their buffers in order.
struct Tessellation {
    std::vector<geometry::Point3> positions;
    std::vector<geometry::Vector3> normals;
    std::vector<std::uint32_t> indices;
    std::vector<CellRange<topology::FaceKey>> faces;
    std::vector<geometry::Point3> edge_points;
    std::vector<CellRange<topology::EdgeKey>> edges;
    std::vector<std::pair<topology::VertexKey, geometry::Point3>> vertices;

    friend bool operator==(const Tessellation&, const Tessellation&) = default;
};

// The face that could not be triangulated, and why.
struct FaceTessellationFailure {
    topology::FaceKey face;
    TessellateError error;

    friend bool operator==(const FaceTessellationFailure&, const FaceTessellationFailure&) = default;
};

using TessellationResult = std::expected<Tessellation, FaceTessellationFailure>;

// The items whose keys occur for the first time, in their order.
template <class View, class KeyOf>
[[nodiscard]] std::vector<View> first_of_each(std::span<const View> views, KeyOf key_of) {
    std::vector<View> kept;
    kept.reserve(views.size());
    std::unordered_set<decltype(key_of(views.front()))> seen;
    for (const View& view : views) {
        if (seen.insert(key_of(view)).second) kept.push_back(view);
    }
    return kept;
}

// One record of the faces (triangulated), the edges (as polylines) and the
// vertices, each cell once at its first occurrence, in list order. The
// first face that cannot be triangulated ends the call with its key.
[[nodiscard]] TessellationResult assemble(std::span<const model::views::Face> faces,
                                          std::span<const model::views::Edge> edges,
                                          std::span<const model::views::Vertex> vertices,
                                          const TessellationSettings& settings);

// The record of a solid (every shell), a face, a profile and an edge.
[[nodiscard]] TessellationResult tessellate_with(const model::views::Solid& solid,
                                                 const TessellationSettings& settings);
[[nodiscard]] TessellationResult tessellate_with(const model::views::Face& face, const TessellationSettings& settings);
[[nodiscard]] TessellationResult tessellate_with(const model::views::Profile& profile,
                                                 const TessellationSettings& settings);
[[nodiscard]] TessellationResult tessellate_with(const model::views::EdgeCore& edge,
                                                 const TessellationSettings& settings);

}  // namespace vorel::tessellate
