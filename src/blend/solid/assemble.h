#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/section/edge_section.h"
#include "blend/surgery/surgery.h"
#include "blend/vertex/blend.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct BlendNetwork;
}

// The last planning step of a solid blend: the network's edge sections and
// vertex treatments turned into surgery records, every pcurve the surgery
// needs computed on the way. The model is only read.
namespace vorel::builders::blend::solid {

using errors::BlendError;

// Appends to `surgery`, after what it already holds: for every network
// vertex its corners, its joints (with their insertions across existing
// faces) and the consumed vertex; for every network edge one cut (a rail on
// each of its two faces) and the blend face bounded by rail 0, the joints
// across the edge's end, rail 1 backwards and the joints across its start
// backwards (a band of the two rails for an edge without ends); and one face
// per patch of a treatment. `sections` and `blends` are indexed like the
// network's edges and vertices. Refusals: InconsistentSurgery for a bounded
// edge with an end no treatment closed, EdgeMisfit where a rail runs
// against its edge or is too short, and the pcurve errors. On a refusal the
// records appended so far stay.
[[nodiscard]] std::expected<void, BlendError> assemble(const model::Model& model, const network::BlendNetwork& network,
                                                       std::span<const section::edge_section::EdgeSection> sections,
                                                       std::span<const vertex::blend::VertexBlend> blends,
                                                       surgery::Surgery& surgery);

// The bound of a blend face along side `side` of cut `cut`, whose rail is
// `rail`: a pcurve on the section's surface, a line at constant second
// parameter for the ring and swept sections, which run along the rails in
// their first parameter. Reversed bounds walk their pcurve end first.
[[nodiscard]] std::expected<surgery::Bound, BlendError> rail_bound(const section::edge_section::EdgeSection& section,
                                                                   std::size_t cut, std::size_t side,
                                                                   const geometry::dim3::TrimmedCurve& rail,
                                                                   bool reversed);

// The bound of a face on `surface` along `curve`, meeting `target`.
[[nodiscard]] std::expected<surgery::Bound, BlendError> bound(const geometry::dim3::Surface& surface,
                                                              surgery::BoundTarget target,
                                                              const geometry::dim3::TrimmedCurve& curve, bool reversed);

}  // namespace vorel::builders::blend::solid
