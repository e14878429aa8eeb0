/*
 * Turns the results of cutting a face along imprints into edges, section records and lookup
 * tables. Chord cuts still need their edges, so they are registered here one by one through the
 * model edit; chain edges already exist and are only paired with their links. The loop helpers
 * convert between seeds and loop definitions, and the pcurve collector reads the model without
 * changing it.
 */
#include "builders/faces/imprint_values.h"

#include <algorithm>
#include <utility>

#include "builders/faces/loop_queries.h"
#include "support/check.h"
#include "topology/edit/edit_event.h"

namespace vorel::builders::faces {

using topology::Dart;
using topology::Dim;

geometry::dim3::Curve support_along(const geometry::dim3::TrimmedCurve& piece) {
    // An interval from 2 to 0.5 gives the reversed curve; equal ends keep the curve as it is.
    if (piece.interval.start.value > piece.interval.end.value) return piece.curve.reversed();
    return piece.curve;
}

std::pair<double, double> whole_imprint_range(bool reversed) {
    return reversed ? std::pair{1.0, 0.0} : std::pair{0.0, 1.0};
}

std::vector<FaceImprintSection> chord_sections(model::edit::ModelEdit& edit, topology::FaceKey face,
                                               std::span<const ChordStep> steps,
                                               std::span<const std::array<Dart, 4>> cuts) {
    // The loop below indexes `cuts` by the step count, so the lengths must agree before any edge
    // is added.
    VOREL_CHECK(steps.size() == cuts.size(), "every chord step must have its cut darts");
    std::vector<FaceImprintSection> sections;
    sections.reserve(steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto& step = steps[k];
        const auto edge = edit.add_edge_with_origin({cuts[k][0], support_along(step.imprint.curve), {}},
                                                    topology::edit::EditOrigin::from_many(
                                                        {topology::edit::EditKey(face)}));
        // The section carries the step's own index, not `k`, so it still names the right imprint
        // when the steps are in another order.
        sections.push_back({edge, step.index, whole_imprint_range(step.reversed)});
    }
    return sections;
}

std::vector<FaceImprintSection> chain_sections(std::span<const topology::EdgeKey> edges,
                                               std::span<const ChainLink> links) {
    std::vector<FaceImprintSection> sections;
    // Three edges and two links give two sections.
    const std::size_t count = std::min(edges.size(), links.size());
    for (std::size_t k = 0; k < count; ++k) sections.push_back({edges[k], links[k].index, links[k].range});
    return sections;
}

void append_inner_loops(std::vector<topology::LoopDefinition>& loops, std::span<const Dart> seeds) {
    for (const Dart seed : seeds) loops.push_back(topology::LoopDefinition::inner(seed));
}

std::vector<Dart> loop_seeds(std::span<const topology::LoopDefinition> loops) {
    std::vector<Dart> seeds;
    seeds.reserve(loops.size());
    for (const auto& loop : loops) seeds.push_back(loop.seed());
    return seeds;
}

std::expected<std::unordered_map<Dart, geometry::dim2::TrimmedCurve2>, FaceImprintSplitError> wrapping_loop_pcurves(
    const model::Model& model, topology::FaceKey face, const topology::PcurveMap& pcurves, Dart seed) {
    const auto& map = model.topology();
    std::unordered_map<Dart, geometry::dim2::TrimmedCurve2> collected;
    // The wire walk passes over the cut that joins the loop to the face's
    // other loop, so only this loop's uses are collected.
    for (const Dart dart : walked_loop(model, seed)) {
        const geometry::dim2::TrimmedCurve2* found = nullptr;
        // The dart's own entry wins. Alpha_2 comes last because it crosses to the other side of
        // the edge, which on a seam can be another use with a different pcurve.
        for (const Dart candidate : {dart, map.alpha(Dim::Zero, dart), map.alpha(Dim::Two, dart)}) {
            const auto it = pcurves.find(candidate);
            if (it != pcurves.end()) {
                found = &it->second;
                break;
            }
        }
        if (found == nullptr) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
        // Filed under the walked dart even when a partner held the entry.
        collected.emplace(dart, *found);
    }
    return collected;
}

}  // namespace vorel::builders::faces
