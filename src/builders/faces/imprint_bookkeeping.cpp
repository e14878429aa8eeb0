/*
 * Helpers for splitting a face in stages; they keep no state and work on what they are given. The
 * axis functions choose between u and v for the measures built on them: the length of one turn
 * round a surface and the distance a chain of imprints runs. Sections name imprints by position,
 * so `remap_section_indices` has to bring them to the final numbering before
 * `check_imprints_realized` compares them with the required positions.
 */
#include "builders/faces/imprint_bookkeeping.h"

#include <algorithm>
#include <cmath>

#include "support/check.h"

namespace vorel::builders::faces {
namespace {

constexpr std::size_t loop_samples_per_imprint = 16;
// Rows across a seam at which its two edges are compared.
constexpr int seam_samples = 8;

}  // namespace

double coordinate_along(geometry::Point2 p, geometry::dim2::Axis2 axis) {
    return axis == geometry::dim2::Axis2::U ? p.x : p.y;
}

geometry::dim2::Axis2 other_axis(geometry::dim2::Axis2 axis) {
    return axis == geometry::dim2::Axis2::U ? geometry::dim2::Axis2::V : geometry::dim2::Axis2::U;
}

std::optional<double> period_along(const geometry::dim3::SurfacePeriodicity& periodicity, geometry::dim2::Axis2 axis) {
    return axis == geometry::dim2::Axis2::U ? periodicity.period_u() : periodicity.period_v();
}

std::optional<double> once_round_along(const geometry::dim3::Surface& surface, geometry::dim2::Axis2 axis) {
    if (const auto period = period_along(surface.periodicity(), axis)) return period;
    // Without a period, only a NURBS surface is examined for a seam.
    if (surface.get_if<geometry::dim3::nurbs::NurbsSurface>() == nullptr) return std::nullopt;
    const auto domain = surface.domain();
    const bool along_u = axis == geometry::dim2::Axis2::U;
    const auto& range = along_u ? domain.u : domain.v;
    const auto& other = along_u ? domain.v : domain.u;
    const double lo = range.start.value;
    const double hi = range.end.value;
    const double width = hi - lo;
    // An infinite, NaN or empty range has no two edges to compare.
    if (!std::isfinite(width) || !(width > 0.0)) return std::nullopt;
    // Both ends are included, so nine rows are compared: for a cross range from 0 to 4 they lie at
    // 0, 0.5, 1 and so on up to 4.
    for (int k = 0; k <= seam_samples; ++k) {
        const double w = other.start.value + (other.end.value - other.start.value) * k / seam_samples;
        const auto at = [&](double x) { return along_u ? surface.point_at(x, w) : surface.point_at(w, x); };
        // One open row is enough to refuse. The negated test also refuses a NaN distance, which
        // `>` would let through.
        if (!(geometry::distance(at(lo), at(hi)) <= imprint_tolerance)) return std::nullopt;
    }
    return width;
}

std::vector<FaceImprint> WrappingChain::imprints() const {
    std::vector<FaceImprint> imprints;
    imprints.reserve(links.size());
    // Cloned, so the chain keeps its own imprints.
    for (const auto& link : links) imprints.push_back(link.imprint.clone());
    return imprints;
}

double WrappingChain::travel() const { return travel_along(axis); }

double WrappingChain::travel_along(geometry::dim2::Axis2 direction) const {
    // Adding to -0.0 returns the other term unchanged, even when that is -0.0; a start at +0.0
    // would lose that sign.
    double sum = -0.0;
    for (const auto& link : links) {
        const auto& pcurve = link.imprint.pcurve;
        // Only steps inside links count. Links running from 4 to 6 and then from 0 to 3 give 2 + 3
        // = 5: the jump from 6 back to 0 at a seam is left out.
        sum += coordinate_along(pcurve.point_at(1.0), direction) - coordinate_along(pcurve.point_at(0.0), direction);
    }
    return sum;
}

std::vector<topology::LoopDefinition> ring_boundary(geometry::dim2::Axis2 axis, topology::Dart first,
                                                    topology::Dart second) {
    return {topology::LoopDefinition::wrapping(first, axis), topology::LoopDefinition::wrapping(second, axis)};
}

// To be applied once per numbering: with the table {5, 2} a section at 0 becomes 5, and a second
// pass would look up position 5 and fail the check.
void remap_section_indices(std::span<FaceImprintSplit> splits, std::span<const std::size_t> table) {
    for (auto& split : splits) {
        for (auto& section : split.sections) {
            VOREL_CHECK(section.imprint < table.size(), "section imprint position outside the stage's table");
            section.imprint = table[section.imprint];
        }
    }
}

// Both reversals are needed to keep the ends joined: A to B, B to C, C to A becomes A to C, C to
// B, B to A.
std::vector<FaceImprint> reversed_imprint_loop(std::span<const FaceImprint> loop) {
    std::vector<FaceImprint> reversed;
    reversed.reserve(loop.size());
    for (auto it = loop.rbegin(); it != loop.rend(); ++it) reversed.push_back(it->reversed());
    return reversed;
}

std::expected<void, FaceImprintSplitError> check_imprints_realized(topology::FaceKey face,
                                                                   std::span<const FaceImprintSplit> splits,
                                                                   std::span<const std::size_t> open_records,
                                                                   std::span<const std::size_t> closed_positions,
                                                                   std::span<const std::size_t> open_table) {
    std::vector<std::size_t> realized;
    for (const auto& split : splits) {
        for (const auto& section : split.sections) realized.push_back(section.imprint);
    }
    // Sorted for the binary search below; repeated positions do no harm.
    std::ranges::sort(realized);
    std::vector<std::size_t> required(closed_positions.begin(), closed_positions.end());
    for (const std::size_t record : open_records) {
        // A record beyond the open table is passed over, not reported.
        if (record < open_table.size()) required.push_back(open_table[record]);
    }
    // Sorting makes the first miss the smallest: with 0 and 2 realised and 2, 1, 0 required,
    // position 1 is reported.
    std::ranges::sort(required);
    for (const std::size_t position : required) {
        if (!std::ranges::binary_search(realized, position)) {
            return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, position});
        }
    }
    return {};
}

bool is_component_piece(std::optional<std::size_t> excluded, std::size_t candidate, const FaceImprintGraph& graph,
                        const std::unordered_set<std::size_t>& component) {
    // With no excluded piece the comparison is false, so nothing is ruled out. These early answers
    // come before the range check, so an empty component never looks at the graph.
    if (component.empty() || excluded == candidate) return false;
    VOREL_CHECK(candidate < graph.pieces.size(), "imprint graph piece out of range");
    const auto& piece = graph.pieces[candidate];
    return component.contains(piece.a) && component.contains(piece.b);
}

std::expected<std::vector<std::pair<topology::Dart, topology::Dart>>, FaceImprintSplitError> section_loop_partners(
    const model::Model& model, topology::FaceKey face, std::span<const SectionLoopEdge> first,
    std::span<const SectionLoopEdge> second) {
    std::vector<std::pair<topology::Dart, topology::Dart>> pairs;
    for (const auto& edge : first) {
        // Compared in the parameter plane with the ends swapped: an edge from (0, 0) to (1, 0)
        // matches one from (1, 0) to (0, 0), not one running the same way.
        const auto partner = std::ranges::find_if(second, [&](const SectionLoopEdge& other) {
            return geometry::distance(other.start_uv, edge.end_uv) <= imprint_tolerance &&
                   geometry::distance(other.end_uv, edge.start_uv) <= imprint_tolerance;
        });
        if (partner == second.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, edge.dart});
        // The partner starts where this edge ends, so alpha_0 is taken to reach the partner's dart
        // at this edge's start; sewing the darts as stored would join opposite ends.
        pairs.emplace_back(edge.dart, model.topology().alpha(topology::Dim::Zero, partner->dart));
    }
    return pairs;
}

std::vector<geometry::Point2> imprint_loop_samples(std::span<const FaceImprint> loop) {
    std::vector<geometry::Point2> samples;
    samples.reserve(loop.size() * loop_samples_per_imprint);
    for (const auto& imprint : loop) {
        for (std::size_t k = 0; k < loop_samples_per_imprint; ++k) {
            // The cast matters: in whole numbers k / 16 would be 0 for each k, and the samples
            // would collapse onto the imprint's start.
            samples.push_back(imprint.pcurve.point_at(static_cast<double>(k) / loop_samples_per_imprint));
        }
    }
    return samples;
}

}  // namespace vorel::builders::faces
