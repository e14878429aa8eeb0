#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "blend/errors.h"
#include "blend/kind.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}
namespace vorel::model::views {
struct Edge;
}

// What a fillet or chamfer is asked to touch, and the resolution of that
// selection into the 2D corners, solid edges and solid vertices to blend.
// Nothing here changes the model (but for its lazily built indexes).
namespace vorel::builders::blend::target {

using errors::BlendError;

// One cell selected for a blend: a tag (0 vertex, 1 edge, 2 profile,
// 3 face) followed by the cell's key.
struct BlendSelection {
    enum class Tag : std::uint32_t { Vertex = 0, Edge = 1, Profile = 2, Face = 3 };
    using Variant = std::variant<topology::VertexKey, topology::EdgeKey, topology::ProfileKey, topology::FaceKey>;

    Variant key;

    [[nodiscard]] Tag tag() const { return static_cast<Tag>(key.index()); }

    friend bool operator==(const BlendSelection&, const BlendSelection&) = default;
};

// The cells of one model to blend, in the caller's order; repeats are
// allowed, and the order decides only which refusal comes first.
using BlendTarget = std::vector<BlendSelection>;

// One 2D corner: a vertex where exactly two edges of a wire, or of one loop
// of a free face, meet. `incoming` lies at the corner on the arriving edge,
// `outgoing` at the corner on the leaving edge; alpha_1 links them.
struct CornerRef {
    topology::VertexKey vertex;
    // The free face whose loop holds the corner; none for a wire's corner.
    std::optional<topology::FaceKey> face;
    topology::Dart incoming;
    topology::Dart outgoing;

    friend bool operator==(const CornerRef&, const CornerRef&) = default;
};

// The resolved selection, each list ascending by key and without repeats.
struct ResolvedTarget {
    std::vector<CornerRef> corners;
    std::vector<topology::EdgeKey> edges;
    // Solid vertices to cut off (chamfers only).
    std::vector<topology::VertexKey> corner_cuts;

    friend bool operator==(const ResolvedTarget&, const ResolvedTarget&) = default;
};

using CornerMap = std::map<topology::VertexKey, CornerRef>;

// The selection resolved against `model`: profiles and faces expanded into
// their corners or edges, every solid edge continued along the edges that
// continue it tangentially. The first refusal, in selection order, ends it;
// a resolution that selects nothing is EmptyTarget.
[[nodiscard]] std::expected<ResolvedTarget, BlendError> resolve_target(const model::Model& model,
                                                                       const BlendTarget& target, BlendKind kind);

// The corner of a wire at `vertex` (a live key): OpenProfileEnd at a wire's
// end, AmbiguousCorner where other than two edges of one wire meet.
[[nodiscard]] std::expected<CornerRef, BlendError> wire_corner(const model::Model& model, topology::VertexKey vertex);

// The corners of one boundary loop of `face`, in loop order; `loop` holds
// the loop's darts, each at the start of its edge. A position without a
// registered vertex yields nothing.
[[nodiscard]] std::vector<CornerRef> loop_corners(const model::Model& model, topology::FaceKey face,
                                                  const std::vector<topology::Dart>& loop);

// Adds the corners of one loop of `face` that are not flat to `corners`;
// AmbiguousCorner when the map already holds a different corner at one of
// its vertices.
[[nodiscard]] std::expected<void, BlendError> expand_loop_corners(const model::Model& model, topology::FaceKey face,
                                                                  const std::vector<topology::Dart>& loop,
                                                                  CornerMap& corners);

// Whether the edges arriving at `incoming` and leaving at `outgoing`
// continue each other: their tangents are parallel and alike (a cusp is a
// corner).
[[nodiscard]] bool is_flat_corner(const model::Model& model, topology::Dart incoming, topology::Dart outgoing);

// Whether the two faces at `edge` continue each other along it (normals
// compared at three points); an edge of other than two faces is not flat.
[[nodiscard]] bool is_flat_edge(const model::Model& model, const model::views::Edge& edge);

// The unit direction in which the bounded edge `edge` leaves `vertex`, or
// none (a closed or vertex-less edge, a vertex at neither or both ends, a
// zero tangent).
[[nodiscard]] std::optional<geometry::Vector3> leaving(const model::Model& model, topology::EdgeKey edge,
                                                       topology::VertexKey vertex);

}  // namespace vorel::builders::blend::target
