#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_periodicity.h"
#include "geometry/point2.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_boundary.h"

// The books kept while a face is split in stages: which imprint each new
// edge realises, which way loops of imprints run, which section edges face
// each other, and whether every imprint was realised in the end.
namespace vorel::builders::faces {

// The coordinate of `p` along `axis`: u for U, v for V.
[[nodiscard]] double coordinate_along(geometry::Point2 p, geometry::dim2::Axis2 axis);

// The parameter direction other than `axis`.
[[nodiscard]] geometry::dim2::Axis2 other_axis(geometry::dim2::Axis2 axis);

// The period of `periodicity` along `axis`; none where it does not wrap.
[[nodiscard]] std::optional<double> period_along(const geometry::dim3::SurfacePeriodicity& periodicity,
                                                 geometry::dim2::Axis2 axis);

// How far a chain runs along `axis` to go once round `surface`: the period
// where the surface wraps, else the width of its domain where its two edges
// across `axis` meet in one seam (a NURBS wall lofted round closed sections,
// which closes without wrapping); none otherwise.
[[nodiscard]] std::optional<double> once_round_along(const geometry::dim3::Surface& surface,
                                                     geometry::dim2::Axis2 axis);

// Imprints joined end to end that run around the periodic direction `axis`
// of a face.
struct WrappingChain {
    std::vector<ChainLink> links;
    geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;

    // Copies of the links' imprints, in link order.
    [[nodiscard]] std::vector<FaceImprint> imprints() const;
    // The sum of the links' pcurve steps (end minus start) along the axis,
    // from -0.0: plus or minus one period for a chain once around.
    [[nodiscard]] double travel() const;
    // The same sum along `direction`.
    [[nodiscard]] double travel_along(geometry::dim2::Axis2 direction) const;
};

// One edge of a loop cut along a closed loop of imprints: the imprint, the
// dart at which the edge is built and the pcurve's end points.
struct SectionLoopEdge {
    FaceImprint imprint;
    topology::Dart dart;
    geometry::Point2 start_uv;
    geometry::Point2 end_uv;
};

// The two wrapping loops, at `first` and then at `second`, that bound a band
// around `axis`.
[[nodiscard]] std::vector<topology::LoopDefinition> ring_boundary(geometry::dim2::Axis2 axis, topology::Dart first,
                                                                  topology::Dart second);

// Replaces each section's imprint position p by `table[p]`, in place; a
// position outside the table is an internal failure.
void remap_section_indices(std::span<FaceImprintSplit> splits, std::span<const std::size_t> table);

// The loop run backwards: the imprints in reverse order, each reversed.
[[nodiscard]] std::vector<FaceImprint> reversed_imprint_loop(std::span<const FaceImprint> loop);

// Succeeds when every imprint that must be realised is named by a section:
// every closed position, and the open table's entry at each position that
// `open_records` names inside the table. Else ImprintNotRealized (face, the
// smallest such position that no section names).
[[nodiscard]] std::expected<void, FaceImprintSplitError> check_imprints_realized(
    topology::FaceKey face, std::span<const FaceImprintSplit> splits, std::span<const std::size_t> open_records,
    std::span<const std::size_t> closed_positions, std::span<const std::size_t> open_table);

// Whether the graph piece `candidate` may continue a walk of a closed
// component: it is not `excluded` and both its nodes are in `component`.
[[nodiscard]] bool is_component_piece(std::optional<std::size_t> excluded, std::size_t candidate,
                                      const FaceImprintGraph& graph, const std::unordered_set<std::size_t>& component);

// For each edge e of `first`, in order, the dart to sew it to: alpha_0 of the
// dart of the first edge of `second` that runs the same piece the other way
// (ends within 1e-9 of e's ends, swapped). Error: MissingPcurve (face, e's
// dart) for the first edge without one.
[[nodiscard]] std::expected<std::vector<std::pair<topology::Dart, topology::Dart>>, FaceImprintSplitError>
section_loop_partners(const model::Model& model, topology::FaceKey face, std::span<const SectionLoopEdge> first,
                      std::span<const SectionLoopEdge> second);

// The closed polygon of a loop of imprints: 16 points per imprint at
// s = k/16, k = 0 to 15 (its end is the next one's start).
[[nodiscard]] std::vector<geometry::Point2> imprint_loop_samples(std::span<const FaceImprint> loop);

}  // namespace vorel::builders::faces
